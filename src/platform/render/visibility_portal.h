// visibility_portal.h — an opening between two rooms (visibility_room.h) that the camera can see
// through: a doorway, an arch, a window. The box, centred on the object, covers the opening
// across the wall's thickness. A door in it counts as open; the door itself is drawn by where
// its bounds lie, as everything is.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/visibility_room.h"

namespace engine {

class VisibilityPortal : public Component {
public:
    Vector3 size{1, 2, 0.2f};  // metres, as VisibilityRoom::size
    // The rooms on either side; both are required, and the order does not matter.
    Ref<VisibilityRoom> roomA, roomB;

    static void Reflect(TypeBuilder<VisibilityPortal>& type);
};

}  // namespace engine

// visibility_room.h — a room of the level for the renderer's culling: a box round the room's
// floor, walls and ceiling, centred on the object. From a camera inside a room the frame draws
// only the rooms it can see through their portals (visibility_portal.h); what lies in no room
// is always drawn, and a camera in no room draws everything its view reaches.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class VisibilityRoom : public Component {
public:
    // Metres along the object's axes (its rotation and scale apply, the box then taken
    // axis-aligned round them, which only ever grows it).
    Vector3 size{1, 1, 1};

    static void Reflect(TypeBuilder<VisibilityRoom>& type);
};

}  // namespace engine

// hide_touch_controls.h — keeps the on-screen touch controls hidden while enabled, even with the
// cursor locked: for scenes where nobody walks, such as the intro's phone, which a tap on its
// own button continues.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class HideTouchControls : public Component {
public:
    static void Reflect(TypeBuilder<HideTouchControls>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

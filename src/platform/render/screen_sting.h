// screen_sting.h — a sting for content to play on the screen: a cutscene's signal or a
// behaviour tree's action binds Play() next to the sting's sound.
//   { "type": "ScreenSting", "strength": 1, "seconds": 0.8 }
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class ScreenSting : public Component {
public:
    float strength = 1;  // 0..1
    float seconds = 0.8f;

    void Play();
    static void Reflect(TypeBuilder<ScreenSting>& type);
};

}  // namespace engine

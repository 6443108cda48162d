// audio_listener.h — where the world is heard from: put one on the camera. The listener takes the
// object's world position and orientation (looking along its -Z, +Y up) every frame. With several
// enabled, the one enabled last is used (and a warning is logged once).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
public:
    ~AudioListener() override;
    static void Reflect(TypeBuilder<AudioListener>& type) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* system_ = nullptr;
    bool registered_ = false;
};

}  // namespace engine

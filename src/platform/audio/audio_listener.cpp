/*
 * Puts a listener on the audio system's list while it is enabled; registered_ lets the destructor
 * take off one that was not disabled first, without removing it twice.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

namespace engine {

AudioListener::~AudioListener() {
    if (registered_) system_->RemoveListener(*this);
}

void AudioListener::OnEnable() {
    if (!system_) system_ = &gameObject().world().GetFacility<AudioSystem>();
    system_->AddListener(*this);
    registered_ = true;
}

void AudioListener::OnDisable() {
    if (!registered_) return;
    system_->RemoveListener(*this);
    registered_ = false;
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::AudioListener)

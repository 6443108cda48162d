/*
 * Works out the level distance leaves of a voice, and names the backends for the log.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>

namespace engine {

float DistanceGain(const VoiceParams& p, float distance) {
    if (!p.spatial) return 1;
    // Clamping gives full level inside minDistance. With distances 1 to 5, a voice 3 away gets 0.5
    // when linear and 1/3 when inverse.
    const float d = std::clamp(distance, p.minDistance, p.maxDistance);
    if (p.rolloff == AudioRolloff::Linear)
        return p.maxDistance > p.minDistance
                   ? 1 - (d - p.minDistance) / (p.maxDistance - p.minDistance)
                   : 1;
    return p.minDistance / d;
}

const char* AudioBackendName(AudioBackend backend) {
    switch (backend) {
        case AudioBackend::Null:
            return "silent";
        case AudioBackend::Loopback:
            return "OpenAL loopback";
        case AudioBackend::Device:
            return "OpenAL device";
    }
    return "?";
}

}  // namespace engine

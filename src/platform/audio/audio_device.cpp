#include "platform/audio/audio_device.h"

namespace engine {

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

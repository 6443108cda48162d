// A sound file, decoded as a scene's clip is ("clip": "sounds/beep_error.wav"); its seeds are
// WAV files.
#include "fuzz/fuzz_target.h"
#include "platform/audio/audio_clip.h"

ABISMO_FUZZ_TARGET(wav) {
    std::string error;
    if (!engine::AudioClip::Decode("fuzz", bytes, error)) return abismo_fuzz::Refused(error);
    return abismo_fuzz::kLoaded;
}

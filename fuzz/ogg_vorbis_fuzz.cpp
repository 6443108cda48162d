// A sound file, decoded as a scene's clip is ("clip": "sounds/door_open.ogg"), and, once it
// passes the load check, streamed as a music clip plays: a piece at a time to the end, then from
// the middle. Its seeds are Ogg Vorbis files.
#include "fuzz/fuzz_target.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/ogg_vorbis_decoder.h"
#include "platform/audio/ogg_vorbis_stream.h"

ABISMO_FUZZ_TARGET(ogg_vorbis) {
    std::string error;
    engine::PcmFormat format;
    if (engine::ProbeOggVorbis(bytes, format, error)) {
        engine::OggVorbisStream stream;
        std::string why;
        if (stream.Open(bytes, why)) {
            int16_t piece[2 * 777];
            while (stream.Read(piece, 777, why) > 0) {
            }
            if (stream.Seek(format.frames / 2, why)) stream.Read(piece, 777, why);
        }
    }
    if (!engine::AudioClip::Decode("fuzz", bytes, error)) return abismo_fuzz::Refused(error);
    return abismo_fuzz::kLoaded;
}

#include "app/headless_runner.h"

#include <cstdio>

#include "app/game_session.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/wav_format.h"

namespace app {
namespace {
constexpr uint64_t kDefaultFrames = 3600;    // one minute of game time
constexpr uint64_t kAutoplayFrames = 60000;  // the bot's whole game, with room to spare
}  // namespace

int RunHeadless(const RunnerOptions& options) {
    if (!options.screenshot.empty())
        std::fprintf(stderr, "abismo: --screenshot needs the window front end; none taken\n");
    int exitCode = 0;
    auto session = GameSession::Start(options, /*headless=*/true, exitCode);
    if (!session) return exitCode;
    engine::World& world = session->world();
    // --record: the loopback mix of the whole run, written as a 16-bit stereo WAV at the end.
    engine::MixCapture* recording = nullptr;
    if (!options.record.empty()) {
        recording = world.GetFacility<engine::AudioSystem>().ListenToMix();
        if (!recording) {
            std::fprintf(stderr, "abismo: --record: sound is off (no OpenAL loopback)\n");
            return 1;
        }
        recording->StartRecording();
    }
    FrameClock fixed;
    session->Run(session->frameLimit(options.autoplay ? kAutoplayFrames : kDefaultFrames), fixed);
    session->End();
    std::string error;
    if (recording && !engine::WriteWavFile(options.record, recording->Recorded(), error)) {
        std::fprintf(stderr, "abismo: --record: %s\n", error.c_str());
        return 1;
    }
    return session->RunExitCode();
}

}  // namespace app

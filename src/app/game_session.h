// game_session.h — what both front ends share: the world (headless or not), the trace, the timed
// input script, the build list and the first scene at the start, and the frame loop. The script
// feeds each command at the start of the frame it names, so its trace line carries that frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame_clock.h"
#include "app/runner_options.h"
#include "bot/autoplay.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/input_script.h"

namespace app {

class GameSession {
public:
    // Null, with the reason printed and `exitCode` set (1 bad trace or script, 2 the first
    // scene does not load), when the session cannot start.
    static std::unique_ptr<GameSession> Start(const RunnerOptions& options, bool headless,
                                              int& exitCode);

    engine::World& world() { return *world_; }
    // Runs frames until `frames` have run or the game asks to quit. Before each frame `pump`
    // (when given) takes the devices' events and answers false to end the run (the window
    // closed), and the bot, when one plays, has its turn (a bot that has finished asks the
    // world to quit); `clock` gives each frame its step. Returns the number of frames run.
    uint64_t Run(uint64_t frames, FrameClock& clock, const std::function<bool()>& pump = {});
    // One turn of that loop, for front ends whose frames are called back (a browser's animation
    // frames): false, with no frame run, once the game asked to quit or `pump` ended the run.
    bool Step(FrameClock& clock, const std::function<bool()>& pump = {});
    // The exit code of a run that went its length: 3 when a bot was playing and did not finish.
    int RunExitCode() const { return bot_ && !bot_->done() ? 3 : 0; }
    // --frames, or `otherwise` when not given.
    uint64_t frameLimit(uint64_t otherwise) const { return frames_.value_or(otherwise); }
    // Logs the end of the run.
    void End();

private:
    GameSession() = default;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::TraceSink> trace_;
    engine::InputScript script_;
    std::optional<uint64_t> frames_;
    std::unique_ptr<bot::Autoplay> bot_;  // --autoplay; its milestones go to standard output
};

}  // namespace app

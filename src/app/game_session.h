// game_session.h — the start-up both front ends share: the world (headless or not), the trace,
// the timed input script, the build list and the first scene. The front end then runs frames,
// calling FeedInputs before each one.
#pragma once

#include <cstdint>
#include <memory>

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
    // The script's commands due before frame `frame` (1 for the first frame), then the bot's.
    // A bot that has finished asks the world to quit.
    void FeedInputs(uint64_t frame);
    // --autoplay: the bot, or null. Its milestones go to standard output as they come.
    const bot::Autoplay* autoplay() const { return bot_.get(); }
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
    std::unique_ptr<bot::Autoplay> bot_;
};

}  // namespace app

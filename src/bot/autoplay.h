// autoplay.h — the bot behind --autoplay. It plays from the main menu to the finale as a player
// would: taps Play and "Tap to continue", closes the ads and notes that cover the screen, and in
// the building walks the navmesh, opens doors, carries the dialer to its slot, turns each drum
// to its word, types the sentence, takes the keycard to the panel, and runs and hides when
// Morvane comes. Everything it does goes through the input queue (move, look, use and the
// menu's taps), so it exercises what a player exercises.
//
// It reads the puzzles' answers from the scene itself (each dialer's target word, the machine's
// sentence), not from a copy of them, so it stays right when the level changes. The reckless
// mode walks at Morvane until the game is over.
//
// Progress is reported as milestones, each with its frame, through `onMilestone`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_body.h"
#include "bot/threat_sense.h"

namespace engine {
class World;
}

namespace bot {

enum class AutoplayMode { Finish, Reckless };

struct Milestone {
    uint64_t frame;
    std::string what;
};

class Autoplay {
public:
    explicit Autoplay(AutoplayMode mode = AutoplayMode::Finish) : mode_(mode) {}

    // Feeds the input of frame `frame`; call before the frame runs.
    void Tick(engine::World& world, uint64_t frame);
    // The finale was reached (Finish) or the game was lost (Reckless), and the main menu is back.
    bool done() const { return done_; }
    bool escaped() const { return escaped_; }
    bool gameOver() const { return gameOver_; }
    int captures() const { return captures_; }
    const std::vector<Milestone>& milestones() const { return milestones_; }

    std::function<void(const Milestone&)> onMilestone;

private:
    void Reach(const std::string& what);
    void TickMenu(engine::World& world);
    void TickIntro(engine::World& world);
    void TickGame(engine::World& world);
    // Taps the visible button whose label reads `text` (any, when empty) on an object named
    // `objectName` (any, when empty); false when there is none.
    bool TapButton(engine::World& world, const std::string& text,
                   const std::string& objectName = {});
    bool CoveredByAd(engine::World& world) const;
    void PlayTheGame(engine::World& world);
    void Recklessly(engine::World& world);
    // True (and the bot waits, out of sight) while the walk to `goal` and `dwell` seconds there
    // would cross Morvane's.
    bool Wary(const engine::Vector3& goal, float dwell);

    AutoplayMode mode_;
    uint64_t frame_ = 0;
    uint64_t lastTap_ = 0;
    uint64_t lastEscape_ = 0;
    int lastScene_ = -1;
    bool inGame_ = false;
    bool hadControl_ = false;
    bool captured_ = false;
    bool finale_ = false;
    bool done_ = false, escaped_ = false, gameOver_ = false;
    int captures_ = 0;
    std::string step_;  // the step of the escape under way, for the milestones
    BotBody body_;
    ThreatSense threat_;
    bool fleeing_ = false;
    uint64_t calmSince_ = 0;
    engine::Vector3 refuge_{0, 0, 0};
    uint64_t refugeFrame_ = 0;
    uint64_t waryFrom_ = 0, waryLast_ = 0, waryJudged_ = 0;
    engine::Vector3 waryGoal_{1e9f, 0, 0};
    bool inTheWay_ = false;
    int safeRuns_ = 0;
    // The sentence machine: where its door started, the last submission.
    std::optional<float> doorStart_;
    uint64_t submitted_ = 0;
    bool sentenceSolved_ = false;
    std::vector<Milestone> milestones_;
};

}  // namespace bot

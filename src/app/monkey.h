// monkey.h — random play for hardening. Taps and drags anywhere on the screen and on the touch
// controls, stick moves, looks, use, drop, pause and other keys at random frames, over every scene
// of the build list and through whatever scene changes they cause. It feeds the game's input queue
// through an input script written as it runs, so what it did replays with --script. After every
// frame it checks that every object's world pose is finite, that the player stands over the
// level's floor, and that nothing logged an error.
//
// A run is a string of lives: each starts a fresh game at a random scene of the build list, with a
// world seed of its own, and ends when the game quits (the main menu's Quit) or the run's frames
// are used up. Some lives in the building are guided: the autoplay bot plays their first few
// thousand frames, so the monkey also gets to the rooms, items and puzzles further in. One seed
// always gives the same run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/core/math.h"
#include "platform/script/input_script.h"

namespace engine {
class World;
}

namespace app {

struct RunnerOptions;
class GameSession;

struct MonkeyOptions {
    uint64_t seed = 1;
    uint64_t frames = 3600;         // in all, over as many lives as it takes
    std::optional<int> firstScene;  // the first life's build index; random otherwise
    std::string assetsDir;          // empty: the source tree's
    bool trace = false;             // every life's engine events on standard output
    // Whether lives that start in the building are guided: unset, two in three are; true or
    // false, all or none.
    std::optional<bool> guided;
    // Where a failing life's inputs are written; empty: monkey-<seed>.txt in the working folder.
    std::string scriptPath;
    // Called after every frame, before the checks (tests break the world here on purpose).
    std::function<void(engine::World&)> afterFrame;
};

struct MonkeyLife {
    uint64_t worldSeed = 0;
    int startScene = 0;
    uint64_t frames = 0;        // the world's frame count when the life ended
    uint64_t guidedFrames = 0;  // the bot's frames at its start (its inputs are not in the script)
    std::string script;         // its inputs, as an input script
    std::string endState;       // Monkey::StateDigest of its world at the end
};

struct MonkeyFailure {
    uint64_t frame = 0;  // the frame after which a check failed
    std::string what;
    std::string lastInput;   // "frame N: command", or empty when none was fed yet
    std::string scriptPath;  // the written script, or empty when it could not be written
    std::string replay;      // the command line that replays the life, or the run when guided
};

struct MonkeyReport {
    uint64_t frames = 0;  // frames run, over every life
    int lives = 0;
    int guidedLives = 0;
    int sceneChanges = 0;                     // loads the input caused
    std::array<uint64_t, 8> framesInScene{};  // by build index (the first eight)
    MonkeyLife lastLife;
    std::optional<MonkeyFailure> failure;
};

class Monkey {
public:
    explicit Monkey(MonkeyOptions options);
    MonkeyReport Run();

    // What is wrong with the world as it stands, or empty: a world pose that is not finite, or a
    // player who is not over the level's floor.
    static std::string CheckWorld(engine::World& world);
    // Runs up to `frames` frames of a session (stopping when the game quits) with the checks
    // after each, and the error log watched: the first fault as "after frame N: what", or empty.
    static std::string RunChecked(GameSession& session, uint64_t frames);
    // A digest of the world: its frame, its scene and every object's world pose, bit for bit.
    static std::string StateDigest(engine::World& world);

private:
    struct Finger {
        int id = 0;
        engine::Vector2 at{0, 0}, velocity{0, 0};
        int framesLeft = 0;
    };

    void RunLife(MonkeyReport& report);
    void Play(engine::World& world, uint64_t frame);
    void Add(uint64_t frame, engine::InputScript::Command command);
    engine::Vector2 AnyPoint();
    engine::Vector2 PointOnControls(engine::World& world);
    std::optional<engine::Vector2> PointOnButton(engine::World& world);
    uint64_t Below(uint64_t n) { return rng_() % n; }
    bool Chance(uint64_t oneIn) { return Below(oneIn) == 0; }
    float Between(float lo, float hi, float step);

    MonkeyOptions options_;
    std::mt19937_64 rng_;
    size_t scenes_ = 0;  // in the build list
    engine::InputScript script_;
    std::string scriptText_;
    std::string lastInput_;
    std::array<Finger, 2> fingers_{};
    int nextFinger_ = 1;
};

// --monkey SEED: a run of --frames frames (100,000 by default) headless. Exit code 0 when every
// check held, 4 when one failed (told on stderr with the seed, the frame, the last input and the
// written script that replays the life).
int RunMonkey(const RunnerOptions& options);
// --check (with --headless): the same checks after every frame of an ordinary run, a script's
// replay above all; exit code 4 at the first fault.
int RunHeadlessChecked(const RunnerOptions& options);

}  // namespace app

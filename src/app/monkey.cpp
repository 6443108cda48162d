/*
 * Plays the game with random input and stops at the first fault: a scene that does not load, an
 * exception, a logged error, a pose that is not finite or a player off the floor. Run divides its
 * frames into lives, each a new session; Play draws inputs from rng_, and Add puts them in both
 * the script fed to the world and the text saved for a replay. The order of the draws decides what
 * a seed plays. The crash handler reads that text through g_crash. RunChecked applies the frame
 * checks to ordinary sessions.
 */
#include "app/monkey.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

#include "app/frame_clock.h"
#include "app/game_session.h"
#include "app/runner_options.h"
#include "bot/autoplay.h"
#include "game/player_manager.h"
#include "interaction/layers.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/sensors/ray_sensor.h"
#include "platform/ui/button.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace app {
namespace {
using Command = engine::InputScript::Command;

// Input points are chosen on a screen of this size, whatever the size of the real one.
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
// A life is a game started afresh: long enough to wander the building, short enough that a run
// starts at every scene now and then.
constexpr uint64_t kLifeFrames = 36000;
// With lives capped at 36000 frames, a full run of this length has at least three, for example
// 36000, 36000 and 28000.
constexpr uint64_t kDefaultFrames = 100000;
// How far below the capsule's foot the floor may lie (a step off a sill, a frame of falling).
constexpr float kFloorSlack = 0.5f;

// The first error line logged since the last frame was checked.
class ErrorWatch : public engine::LogSink {
public:
    // The log holds this object's address, so a watch must stay in one place until its destructor
    // takes it off again.
    ErrorWatch() { engine::Log::AddSink(this); }
    ~ErrorWatch() override { engine::Log::RemoveSink(this); }
    void Write(engine::LogLevel level, std::string_view message) override {
        // Keeps the first error and ignores later ones. Nothing clears it, because the loops that
        // use a watch end as soon as it is set.
        if (level == engine::LogLevel::Error && first.empty())
            first = "an error was logged: " + std::string(message);
    }
    std::string first;
};

std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Visits depth first with a stack of its own, parents before children and siblings in order, and
// stops with false when a visit returns false. StateDigest depends on this order. A visit must not
// destroy or reparent objects, as the stack holds raw pointers.
template <class Visit>
bool EveryObject(engine::World& world, Visit&& visit) {
    std::vector<engine::GameObject*> stack(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
        engine::GameObject* go = stack.back();
        stack.pop_back();
        if (!visit(*go)) return false;
        // Pushed in reverse, so that the first child is popped first.
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    return true;
}

std::string Vec(const engine::Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

// What a crash leaves behind: the inputs of the life it ended, written with nothing but system
// calls (the heap may be what broke).
struct CrashNote {
    const std::string* script = nullptr;
    const std::string* lastInput = nullptr;
    char path[512] = {};
    char header[512] = {};
};
// Global because a signal handler receives no context of its own; the path and header are fixed
// buffers filled beforehand, so the handler has nothing to format.
CrashNote g_crash;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// write may accept only part of the data, so this continues from where it stopped and gives up on
// an error.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

extern "C" void OnCrash(int signal) {
    WriteAll(2, g_crash.header, std::strlen(g_crash.header));
    if (g_crash.lastInput && !g_crash.lastInput->empty()) {
        const char last[] = "  last input: ";
        WriteAll(2, last, sizeof last - 1);
        WriteAll(2, g_crash.lastInput->data(), g_crash.lastInput->size());
        WriteAll(2, "\n", 1);
    }
    if (g_crash.script) {
        int fd = open(g_crash.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            WriteAll(fd, g_crash.script->data(), g_crash.script->size());
            close(fd);
            const char written[] = "  inputs written to ";
            WriteAll(2, written, sizeof written - 1);
            WriteAll(2, g_crash.path, std::strlen(g_crash.path));
            WriteAll(2, "\n", 1);
        }
    }
    // With the default action restored, raising the signal again ends the process by that same
    // signal, so the caller sees the real cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace

// The seed is read from options_, since the parameter has been moved from; options_ must therefore
// be declared before rng_. Seed 7 with no path given writes to monkey-7.txt.
Monkey::Monkey(MonkeyOptions options) : options_(std::move(options)), rng_(options_.seed) {
    if (options_.scriptPath.empty())
        options_.scriptPath = "monkey-" + std::to_string(options_.seed) + ".txt";
}

MonkeyReport Monkey::Run() {
    MonkeyReport report;
    {
        // A temporary world, gone before the first life, tells how many scenes the build list has.
        engine::WorldConfig probe;
        probe.assetsDir = options_.assetsDir;
        scenes_ = engine::World(probe).scenes().buildList.size();
    }
    std::snprintf(g_crash.path, sizeof g_crash.path, "%s", options_.scriptPath.c_str());
    // These point at members that each life refills in place, so the handler sees the current life
    // without further updates.
    g_crash.script = &scriptText_;
    g_crash.lastInput = &lastInput_;
    for (int s : kCrashSignals) std::signal(s, OnCrash);
    while (report.frames < options_.frames && !report.failure) RunLife(report);
    // The handlers come off before the pointers are cleared, and both before the Monkey that owns
    // the strings can go.
    for (int s : kCrashSignals) std::signal(s, SIG_DFL);
    g_crash.script = g_crash.lastInput = nullptr;
    return report;
}

// Plays one life until its frame cap, the run's frame budget, a fault or a quit. Setting
// report.failure is what ends the loop in Run. A life whose scene does not load returns early and
// leaves lastLife as it was.
void Monkey::RunLife(MonkeyReport& report) {
    ++report.lives;
    MonkeyLife life;
    life.worldSeed = rng_();
    // A scene given in the options applies to the first life alone; later ones draw theirs. The
    // max keeps the range from being empty when the build list is, in which case scene 0 is tried.
    life.startScene = report.lives == 1 && options_.firstScene
                          ? *options_.firstScene
                          : int(Below(std::max<size_t>(scenes_, 1)));
    // A guided life: the bot plays its first frames, from a few rooms in to the last puzzles.
    constexpr int kGameScene = 2;
    // Unless the option decides, two in three of the lives that start in this scene are guided.
    // value_or evaluates its argument either way, so setting the option does not shift the later
    // draws.
    if (life.startScene == kGameScene && options_.guided.value_or(!Chance(3))) {
        // Gives 600 to 17599 frames to the bot.
        life.guidedFrames = 600 + Below(17000);
        ++report.guidedLives;
    }
    char replay[768];
    std::snprintf(replay, sizeof replay,
                  "./play --headless --check --seed %" PRIu64 " --scene %d --script %s",
                  life.worldSeed, life.startScene, options_.scriptPath.c_str());
    auto fail = [&](uint64_t frame, std::string what) {
        MonkeyFailure f;
        f.frame = frame;
        f.what = std::move(what);
        f.lastInput = lastInput_;
        // An unguided life can be replayed alone from its script, up to the failing frame. A
        // guided one also depends on the bot's moves, so its replay repeats the whole monkey run
        // up to the frames counted so far.
        f.replay = life.guidedFrames == 0
                       ? std::string(replay) + " --frames " + std::to_string(frame)
                       : "build/src/app/abismo --monkey " + std::to_string(options_.seed) +
                             " --frames " + std::to_string(report.frames) +
                             " (a guided life: the script holds the monkey's inputs only)";
        std::ofstream out(options_.scriptPath);
        out << "# monkey seed " << options_.seed << ", life " << report.lives << ": " << f.what
            << " after frame " << frame << "\n# " << f.replay << "\n"
            << scriptText_;
        // Set only after a good write, so RunMonkey does not name a file that was not written.
        if (out.good()) f.scriptPath = options_.scriptPath;
        report.failure = std::move(f);
    };

    // Each life starts with an empty script, because frame numbers begin again with its new world.
    script_ = engine::InputScript();
    scriptText_ = "# monkey seed " + std::to_string(options_.seed) + ", life " +
                  std::to_string(report.lives) + "\n# " + replay + "\n";
    lastInput_.clear();
    // Clears fingers left down by the previous life, which the new world has never seen touch.
    fingers_ = {};
    std::snprintf(g_crash.header, sizeof g_crash.header,
                  "monkey: seed %" PRIu64 ", life %d: crashed\n  replay: %s\n", options_.seed,
                  report.lives, replay);

    // No script is set here, so GameSession::Start installs no frame callback that the one below
    // would replace.
    RunnerOptions start;
    start.headless = true;
    start.seed = life.worldSeed;
    start.scene = life.startScene;
    start.assetsDir = options_.assetsDir;
    start.trace = options_.trace;
    int exitCode = 0;
    std::unique_ptr<GameSession> session = GameSession::Start(start, true, exitCode);
    if (!session) {
        fail(0, "scene " + std::to_string(life.startScene) + " does not load");
        return;
    }
    engine::World& world = session->world();
    bot::Autoplay guide;
    // Play must come before Feed, so that commands made for this frame are delivered in it. With
    // 600 guided frames the bot acts through frame 600 and the monkey from 601. The lambda refers
    // to life, so it is removed below before life is moved away.
    world.SetFrameBeginCallback([this, &world, &life] {
        const uint64_t frame = world.time().frameCount;
        if (frame > life.guidedFrames) Play(world, frame);
        script_.Feed(world, frame);
    });
    // Created after the session has started, so it hears errors logged by the frames and not by
    // the loading.
    ErrorWatch errors;
    FrameClock fixed;
    int scene = world.scenes().activeIndex;
    for (uint64_t frames = 0; frames < kLifeFrames && report.frames < options_.frames; ++frames) {
        std::string what;
        try {
            // The bot has its turn before the frame, as in an --autoplay run.
            if (world.time().frameCount + 1 <= life.guidedFrames)
                guide.Tick(world, world.time().frameCount + 1);
            // Zero means that the session refused the frame because a quit was requested, so
            // nothing is counted.
            if (session->Run(1, fixed) == 0) break;
        } catch (const std::exception& e) {
            what = std::string("the frame threw: ") + e.what();
        }
        // A frame that threw is counted too, which keeps the total in a replay command long enough
        // to reach it.
        ++report.frames;
        if (world.scenes().activeIndex != scene) {
            scene = world.scenes().activeIndex;
            ++report.sceneChanges;
        }
        // Scenes beyond the size of framesInScene, or with the index -1, are left out of the
        // tally.
        if (scene >= 0 && size_t(scene) < report.framesInScene.size())
            ++report.framesInScene[size_t(scene)];
        if (options_.afterFrame) options_.afterFrame(world);
        // The cause closest to the fault wins: an exception, then a logged error, and the walk
        // over the world only when neither occurred.
        if (what.empty()) what = errors.first;
        if (what.empty()) what = CheckWorld(world);
        if (!what.empty()) {
            fail(world.time().frameCount, what);
            break;
        }
        if (world.quitRequested()) break;
    }
    world.SetFrameBeginCallback(nullptr);
    life.frames = world.time().frameCount;
    life.script = scriptText_;
    // Taken while the session still exists, as it reads the live objects.
    life.endState = StateDigest(world);
    report.lastLife = std::move(life);
}

// Both ends can be drawn. Between(-1, 1, 20) picks a whole number from -20 to 20 and divides by
// 20, so 41 values are possible, such as -0.35. lo must not exceed hi, or the count would wrap
// when made unsigned.
float Monkey::Between(float lo, float hi, float perUnit) {
    // Whole steps of 1/perUnit, so the number the script prints reads back as the same float.
    const long first = std::lround(lo * perUnit), last = std::lround(hi * perUnit);
    return float(first + long(Below(uint64_t(last - first + 1)))) / perUnit;
}

// Braces evaluate left to right, so x is drawn before y with every compiler; the same holds for
// the other braced pairs of draws here.
engine::Vector2 Monkey::AnyPoint() {
    return {Between(0, kReferenceWidth - 1, 1), Between(0, kReferenceHeight - 1, 1)};
}

engine::Vector2 Monkey::PointOnControls(engine::World& world) {
    // The controls' layout on the reference screen, whether they show now or not.
    engine::TouchControls probe(world);
    probe.SetScreenSize({kReferenceWidth, kReferenceHeight});
    if (const auto* shown = world.FindFacility<engine::TouchControls>()) {
        // Laid out as the player's settings lay them out (their size, the mirrored layout).
        probe.sizeScale = shown->sizeScale;
        probe.leftHanded = shown->leftHanded;
    }
    const engine::TouchControls::Layout l = probe.layout();
    // The offsets form a square of 0.7 radii each way. Its corner is about 0.99 radii from the
    // centre, so before rounding each point lies within the circle.
    auto inCircle = [&](const engine::TouchControls::Circle& c) {
        return engine::Vector2{std::round(c.centre.x + Between(-1, 1, 20) * c.radius * 0.7f),
                               std::round(c.centre.y + Between(-1, 1, 20) * c.radius * 0.7f)};
    };
    auto inRect = [&](const engine::Rect& r) {
        return engine::Vector2{std::round(r.x + Between(0, 1, 20) * r.width),
                               std::round(r.y + Between(0, 1, 20) * r.height)};
    };
    // Mostly the stick and the look pad, as a player's thumbs; the pause button seldom, or the
    // game would spend its time on the pause screen.
    const uint64_t which = Below(100);
    // Out of 100 draws, about 30 go to the stick, 15 to its zone, 30 to the look pad, 15 to use, 8
    // to drop and 2 to pause.
    if (which < 30) return inCircle(l.stick);
    if (which < 45) return inRect(l.stickZone);
    if (which < 75) return inRect(l.lookPad);
    if (which < 90) return inCircle(l.use);
    if (which < 98) return inCircle(l.drop);
    return inCircle(l.pause);
}

// Picks one visible, interactable button and a point on it in reference coordinates; with none on
// show the answer is empty and the caller chooses another point.
std::optional<engine::Vector2> Monkey::PointOnButton(engine::World& world) {
    std::vector<engine::Button*> shown;
    for (engine::Button* b : world.FindObjectsByType<engine::Button>())
        if (b->visible() && b->interactable) shown.push_back(b);
    if (shown.empty()) return std::nullopt;
    engine::Button* b = shown[Below(shown.size())];
    const engine::UISystem* ui = world.FindFacility<engine::UISystem>();
    const engine::Vector2 screen = ui ? ui->screenSize() : engine::Vector2{1280, 720};
    const engine::Rect r = b->ScreenRect(screen);
    // Stays within the middle 80 percent of each side, away from the edges.
    engine::Vector2 p{r.x + Between(0.1f, 0.9f, 20) * r.width,
                      r.y + Between(0.1f, 0.9f, 20) * r.height};
    // Scales from the real screen to the reference one: x 1266 on a screen 2532 wide becomes 640.
    p = {std::round(p.x * kReferenceWidth / screen.x),
         std::round(p.y * kReferenceHeight / screen.y)};
    // A button may reach past the screen's edge, so the point is brought back inside.
    return engine::Vector2{std::clamp(p.x, 0.0f, kReferenceWidth - 1),
                           std::clamp(p.y, 0.0f, kReferenceHeight - 1)};
}

// The one way an input enters a life: the script, the replay text and the last-input note are
// updated together, which keeps the saved file equal to what was played.
void Monkey::Add(uint64_t frame, Command c) {
    c.frame = frame;
    script_.Add(c);
    const std::string line = std::to_string(frame) + " " + engine::InputScript::Describe(c);
    scriptText_ += line;
    scriptText_ += '\n';
    lastInput_ = "frame " + line;
}

// Chooses this frame's inputs. Each kind has its own chance, so a frame may hold none or several.
// Adding, removing or reordering a draw changes what existing seeds play from there on.
void Monkey::Play(engine::World& world, uint64_t frame) {
    auto command = [](Command::Kind kind) {
        Command c;
        c.kind = kind;
        return c;
    };
    // Fingers on the glass: lifted when their time is up, dragged meanwhile.
    for (Finger& f : fingers_) {
        // An id of 0 marks a free slot.
        if (f.id == 0) continue;
        Command c = command(Command::Lift);
        c.finger = f.id;
        // New touches are made after this loop, so a finger put down in frame 100 with one frame
        // left is lifted in frame 101.
        if (--f.framesLeft <= 0) {
            Add(frame, c);
            f.id = 0;
        } else if (f.velocity != engine::Vector2{0, 0}) {
            f.at = {std::clamp(f.at.x + f.velocity.x, 0.0f, kReferenceWidth - 1),
                    std::clamp(f.at.y + f.velocity.y, 0.0f, kReferenceHeight - 1)};
            c.kind = Command::Drag;
            c.value = f.at;
            Add(frame, c);
        }
    }
    if (Chance(40)) {
        auto free = std::find_if(fingers_.begin(), fingers_.end(),
                                 [](const Finger& f) { return f.id == 0; });
        // With all the slots in use, no new finger is put down this time.
        if (free != fingers_.end()) {
            const uint64_t where = Below(10);
            std::optional<engine::Vector2> at;
            if (where >= 8) at = PointOnButton(world);
            // Four in ten touches land anywhere, four on the controls and two on a button; when no
            // button is on show those two go to the controls as well.
            if (!at) at = where < 4 ? AnyPoint() : PointOnControls(world);
            // Ids keep counting up and are not reused, even across lives, so a new touch cannot be
            // taken for an earlier one.
            free->id = nextFinger_++;
            free->at = *at;
            // One touch in three is held for 10 to 179 frames, the rest for 1 to 6.
            free->framesLeft = Chance(3) ? 10 + int(Below(170)) : 1 + int(Below(6));
            free->velocity = Chance(2) ? engine::Vector2{Between(-20, 20, 1), Between(-20, 20, 1)}
                                       : engine::Vector2{0, 0};
            Command c = command(Command::Touch);
            c.finger = free->id;
            c.value = free->at;
            Add(frame, c);
        }
    }
    if (Chance(60)) {
        std::optional<engine::Vector2> at;
        if (Chance(2)) at = PointOnButton(world);
        Command c = command(Command::Tap);
        c.value = at ? *at : AnyPoint();
        Add(frame, c);
    }
    if (Chance(120)) {
        Command c = command(Command::Move);
        const uint64_t how = Below(20);
        // Of 20 draws, 3 give no movement, 7 a full (0, 1) and 10 a random vector.
        c.value = how < 3    ? engine::Vector2{0, 0}
                  : how < 10 ? engine::Vector2{0, 1}
                             : engine::Vector2{Between(-1, 1, 20), Between(-1, 1, 20)};
        Add(frame, c);
    }
    if (Chance(12)) {
        Command c = command(Command::Look);
        // One look in 50 is a sweep of up to 720 each way, the others at most 10.
        const float reach = Chance(50) ? 720.0f : 10.0f;
        c.value = {Between(-reach, reach, 2), Between(-reach, reach, 2)};
        Add(frame, c);
    }
    // Now and then what no thumb gives but a script may: a stick past its ring, a look of a
    // thousand turns or near the largest float.
    if (Chance(1000)) {
        static constexpr float kExtremes[] = {-3e38f, -1e6f, -5, 5, 1e6f, 3e38f};
        for (uint64_t n = 1 + Below(3); n > 0; --n) {
            Command c = command(Chance(2) ? Command::Look : Command::Move);
            c.value = {kExtremes[Below(std::size(kExtremes))],
                       Chance(2) ? 0.0f : kExtremes[Below(std::size(kExtremes))]};
            Add(frame, c);
        }
    }
    struct KeyChance {
        engine::KeyCode key;
        uint64_t oneIn;
    };
    static constexpr KeyChance kPresses[] = {{engine::KeyCode::Mouse0, 150},
                                             {engine::KeyCode::C, 400},
                                             {engine::KeyCode::Escape, 2500},
                                             {engine::KeyCode::Space, 400},
                                             {engine::KeyCode::Return, 800}};
    // Something usable under the view: a player would try it.
    if (PlayerManager* rig = PlayerManager::Instance())
        if (engine::RaySensor* view = rig->RaySensor();
            view && view->HasDetections() && Chance(20)) {
            // The chance is the last part of the test above, so a number is drawn only when the
            // view has a detection.
            Command c = command(Command::Press);
            c.key = engine::KeyCode::Mouse0;
            Add(frame, c);
        }
    // Each key has its own draw, so several can be pressed in the same frame.
    for (const KeyChance& k : kPresses) {
        if (!Chance(k.oneIn)) continue;
        Command c = command(Command::Press);
        c.key = k.key;
        Add(frame, c);
    }
    if (Chance(600)) {
        // Any key, held or let go.
        Command c = command(Chance(2) ? Command::Down : Command::Up);
        // Gives codes from 1 to Count - 1, leaving out 0. A key sent down here can stay held until
        // a later draw happens to release it.
        c.key = engine::KeyCode(1 + Below(uint64_t(engine::KeyCode::Count) - 1));
        Add(frame, c);
    }
}

// Returns an empty string when the world passes, otherwise a description of the first fault. The
// poses are checked first, so the floor test works with finite positions.
std::string Monkey::CheckWorld(engine::World& world) {
    std::string what;
    EveryObject(world, [&](engine::GameObject& go) {
        const engine::Matrix4& m = go.transform().localToWorldMatrix();
        const float* f = &m[0][0];
        // One infinite or NaN element among the 16 is enough to fail the object and stop the walk.
        if (std::all_of(f, f + 16, [](float v) { return std::isfinite(v); })) return true;
        what = "'" + PathOf(go) + "' has a world pose that is not finite: position " +
               Vec(go.transform().position());
        return false;
    });
    if (!what.empty()) return what;

    // In the level: over its floor, the floor no further below the capsule's foot than a step.
    PlayerManager* rig = PlayerManager::Instance();
    engine::GameObject* player = rig ? rig->player.Get() : nullptr;
    engine::PhysicsWorld* physics = world.FindFacility<engine::PhysicsWorld>();
    // Scenes without an active player or a physics world have no floor to test, so they pass.
    if (!player || !player->activeInHierarchy() || !physics) return {};
    const engine::Transform& t = player->transform();
    engine::Vector3 origin = t.position();
    float below = 0;
    if (auto* capsule = player->GetComponent<engine::CapsuleCollider>()) {
        // The ray starts at the capsule's centre and must reach its foot plus the slack: a height
        // of 1.8 at scale 1 gives 0.9 + 0.5 = 1.4. Without a capsule it starts at the player's
        // position and reaches 0.5.
        origin = t.TransformPoint(capsule->center);
        below = capsule->height * 0.5f * t.lossyScale().y;
    }
    engine::RaycastHit hit;
    // The mask holds the floor layer alone, so something on another layer between the player and
    // the floor does not count as a hit.
    if (physics->Raycast(origin, {0, -1, 0}, below + kFloorSlack, engine::LayerBit(Layers::kFloor),
                         hit))
        return {};
    return "the player at " + Vec(t.position()) + " is not over the level's floor";
}

// Steps an already started session, whose own script or bot supplies the input, and checks after
// each frame. An empty result means that no fault was found before the frames ran out or the game
// quit.
std::string Monkey::RunChecked(GameSession& session, uint64_t frames) {
    engine::World& world = session.world();
    ErrorWatch errors;
    FrameClock fixed;
    for (uint64_t i = 0; i < frames && !world.quitRequested(); ++i) {
        std::string what;
        try {
            if (session.Run(1, fixed) == 0) break;
        } catch (const std::exception& e) {
            what = std::string("the frame threw: ") + e.what();
        }
        if (what.empty()) what = errors.first;
        if (what.empty()) what = CheckWorld(world);
        if (!what.empty())
            return "after frame " + std::to_string(world.time().frameCount) + ": " + what;
    }
    return {};
}

int RunHeadlessChecked(const RunnerOptions& options) {
    int exitCode = 0;
    auto session = GameSession::Start(options, /*headless=*/true, exitCode);
    if (!session) return exitCode;
    // Without --frames this covers 3600 frames, a minute of game time, also when the bot plays.
    const std::string fault = Monkey::RunChecked(*session, session->frameLimit(3600));
    session->End();
    // A run without faults can still return 3 for an unfinished bot; a fault gives 4 whatever the
    // bot did.
    if (fault.empty()) return session->RunExitCode();
    std::fprintf(stderr, "abismo: %s\n", fault.c_str());
    return 4;
}

// Sums up the world in one line, so that two runs can be compared as text. The hash takes the
// matrices bit by bit in EveryObject's order, so a tiny drift, a reordered sibling or even -0 in
// place of 0 changes it.
std::string Monkey::StateDigest(engine::World& world) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the bits of every world matrix
    size_t objects = 0;
    EveryObject(world, [&](engine::GameObject& go) {
        const engine::Matrix4& m = go.transform().localToWorldMatrix();
        const auto* bytes = reinterpret_cast<const unsigned char*>(&m[0][0]);
        for (size_t i = 0; i < sizeof(float) * 16; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        ++objects;
        return true;
    });
    char buf[160];
    std::snprintf(buf, sizeof buf, "frame %" PRIu64 ", scene %d, %zu objects, poses %016" PRIx64,
                  world.time().frameCount, world.scenes().activeIndex, objects, hash);
    return buf;
}

// Turns the runner options into a monkey run, prints its totals and returns 0, or 4 when a life
// failed. The totals go to standard output and the failure to standard error.
int RunMonkey(const RunnerOptions& options) {
    MonkeyOptions m;
    m.seed = options.monkeySeed.value_or(1);
    m.frames = options.frames.value_or(kDefaultFrames);
    m.firstScene = options.scene;
    m.assetsDir = options.assetsDir;
    m.trace = options.trace;
    MonkeyReport r = Monkey(m).Run();
    std::printf("monkey: seed %" PRIu64 ": %" PRIu64
                " frames, %d lives (%d guided), %d scene"
                " changes; frames in scene 0: %" PRIu64 ", 1: %" PRIu64 ", 2: %" PRIu64 "\n",
                m.seed, r.frames, r.lives, r.guidedLives, r.sceneChanges, r.framesInScene[0],
                r.framesInScene[1], r.framesInScene[2]);
    if (!r.failure) return 0;
    const MonkeyFailure& f = *r.failure;
    std::fprintf(stderr, "monkey: seed %" PRIu64 ", life %d: after frame %" PRIu64 ": %s\n", m.seed,
                 r.lives, f.frame, f.what.c_str());
    if (!f.lastInput.empty()) std::fprintf(stderr, "  last input: %s\n", f.lastInput.c_str());
    if (!f.scriptPath.empty())
        std::fprintf(stderr, "  inputs written to %s\n", f.scriptPath.c_str());
    std::fprintf(stderr, "  replay: %s\n", f.replay.c_str());
    return 4;
}

}  // namespace app

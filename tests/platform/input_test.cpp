// Input: a key goes down in exactly one frame per press, held keys do not repeat, and input
// scripts parse (or fail naming file and line) and feed the same queue as devices.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/script/input_script.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace {

using engine::KeyCode;

// What a component sees of one key in each frame's Update.
struct KeySeen {
    bool down, held, up;
    friend bool operator==(const KeySeen&, const KeySeen&) = default;
    friend std::ostream& operator<<(std::ostream& os, const KeySeen& k) {
        return os << "{" << k.down << k.held << k.up << "}";
    }
};

class KeyWatcher : public engine::Component {
public:
    KeyCode key = KeyCode::E;
    std::vector<KeySeen> seen;
    std::vector<uint64_t> anyDownFrames;
    KeyCode queueInUpdate = KeyCode::None;

protected:
    void Update() override {
        using engine::Input;
        seen.push_back({Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)});
        if (Input::anyKeyDown()) anyDownFrames.push_back(engine::Time::frameCount());
        if (queueInUpdate != KeyCode::None) {
            gameObject().world().input().QueuePress(queueInUpdate);
            queueInUpdate = KeyCode::None;
        }
    }
};

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        watcher = &world.Spawn<KeyWatcher>("Watcher");
        world.StartScene();
    }
    engine::InputState& input() { return world.input(); }
    engine::testing::HeadlessWorld world;
    KeyWatcher* watcher = nullptr;
};

constexpr KeySeen kDown{true, true, false}, kHeld{false, true, false}, kUp{false, false, true},
    kIdle{false, false, false};

TEST_F(Keys, PressGoesDownForExactlyOneFrame) {
    world.Press(KeyCode::E);
    world.StepFrames(3);
    EXPECT_EQ(watcher->seen, (std::vector<KeySeen>{kDown, kUp, kIdle}));
    EXPECT_EQ(watcher->anyDownFrames, std::vector<uint64_t>{1});
}

TEST_F(Keys, HeldKeyDoesNotGoDownAgainUntilReleased) {
    input().QueueKeyDown(KeyCode::E);
    world.StepFrames(2);
    input().QueueKeyDown(KeyCode::E);  // a device's auto-repeat
    world.StepFrame();
    input().QueueKeyDown(KeyCode::E);
    world.StepFrame();
    input().QueueKeyUp(KeyCode::E);
    world.StepFrames(2);
    input().QueueKeyDown(KeyCode::E);  // a new press after the release
    world.StepFrame();
    EXPECT_EQ(watcher->seen, (std::vector<KeySeen>{kDown, kHeld, kHeld, kHeld, kUp, kIdle, kDown}));
}

TEST_F(Keys, DownAndUpInOneFrameStillGoDown) {
    input().QueueKeyDown(KeyCode::E);
    input().QueueKeyUp(KeyCode::E);
    world.StepFrames(2);
    EXPECT_EQ(watcher->seen, (std::vector<KeySeen>{{true, false, true}, kIdle}));
}

TEST_F(Keys, PressesInTwoFramesInARowGoDownTwice) {
    world.Press(KeyCode::E);
    world.StepFrame();
    world.Press(KeyCode::E);
    world.StepFrames(2);
    ASSERT_EQ(watcher->seen.size(), 3u);
    EXPECT_TRUE(watcher->seen[0].down);
    EXPECT_TRUE(watcher->seen[1].down);
    EXPECT_FALSE(watcher->seen[2].down);
}

TEST_F(Keys, InputQueuedDuringAFrameShowsInTheNextOne) {
    watcher->queueInUpdate = KeyCode::E;  // an on-screen button pressed during frame 1
    world.StepFrames(3);
    EXPECT_EQ(watcher->seen, (std::vector<KeySeen>{kIdle, kDown, kUp}));
}

TEST_F(Keys, MoveAxisHoldsLookDeltaIsPerFrame) {
    input().SetMoveAxis({0, 1});
    input().AddLookDelta({2, 1});
    input().AddLookDelta({3, -1});
    world.StepFrame();
    EXPECT_EQ(engine::Input::moveAxis(), engine::Vector2(0, 1));
    EXPECT_EQ(engine::Input::lookDelta(), engine::Vector2(5, 0));
    world.StepFrame();
    EXPECT_EQ(engine::Input::moveAxis(), engine::Vector2(0, 1));
    EXPECT_EQ(engine::Input::lookDelta(), engine::Vector2(0, 0));
}

TEST(KeyNames, RoundTrip) {
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(engine::KeyCodeFromName(engine::KeyCodeName(key)), key) << k;
    }
    EXPECT_EQ(engine::KeyCodeFromName("Banana"), KeyCode::None);
}

// --- input scripts ---------------------------------------------------------------------------

using Command = engine::InputScript::Command;

TEST(InputScript, ParsesEveryCommandInFrameOrder) {
    const std::string text =
        "# a walk to the door\n"
        "at frame 30 press Mouse0\n"
        "\n"
        "40 down W    # hold\n"
        "60 up W\n"
        "40 move 0 1\n"
        "  50 look 5 -2.5\n"
        "600 quit\n";
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, "walk.txt", error)) << error;
    struct Expected {
        uint64_t frame;
        Command::Kind kind;
        KeyCode key;
        engine::Vector2 value;
        int line;
    };
    const Expected expected[] = {
        {30, Command::Press, KeyCode::Mouse0, {0, 0}, 2},
        {40, Command::Down, KeyCode::W, {0, 0}, 4},
        {40, Command::Move, KeyCode::None, {0, 1}, 6},
        {50, Command::Look, KeyCode::None, {5, -2.5f}, 7},
        {60, Command::Up, KeyCode::W, {0, 0}, 5},
        {600, Command::Quit, KeyCode::None, {0, 0}, 8},
    };
    ASSERT_EQ(script.commands().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Command& c = script.commands()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.frame, expected[i].frame);
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_EQ(c.key, expected[i].key);
        EXPECT_EQ(c.value, expected[i].value);
        EXPECT_EQ(c.line, expected[i].line);
    }
    EXPECT_EQ(script.lastFrame(), 600u);
}

TEST(InputScript, FeedsTheWorldFrameByFrame) {
    engine::testing::HeadlessWorld world;
    auto& watcher = world.Spawn<KeyWatcher>("Watcher");
    world.StartScene();
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("2 press E\n4 down W\n6 up W\n3 move 1 0\n8 quit\n", "s.txt", error))
        << error;
    std::vector<uint64_t> wHeld;
    std::vector<float> strafe;
    for (uint64_t frame = 1; frame <= 20 && !world.quitRequested(); ++frame) {
        script.Feed(world, frame);
        world.StepFrame();
        if (engine::Input::GetKey(KeyCode::W)) wHeld.push_back(frame);
        strafe.push_back(engine::Input::moveAxis().x);
    }
    EXPECT_EQ(world.time().frameCount, 8u) << "quit ends the run after its frame";
    EXPECT_EQ(watcher.anyDownFrames, (std::vector<uint64_t>{2, 4}));
    EXPECT_EQ(watcher.seen[1], kDown);
    EXPECT_EQ(wHeld, (std::vector<uint64_t>{4, 5}));
    EXPECT_EQ(strafe, (std::vector<float>{0, 0, 1, 1, 1, 1, 1, 1}));
}

// A bell that counts the calls a script makes (Peal needs an argument a script cannot give).
class Bell : public engine::Component {
public:
    int rings = 0, peals = 0;
    void Ring() { ++rings; }
    void Peal(int n) { peals += n; }
    static void Reflect(engine::TypeBuilder<Bell>& type) {
        type.Method("Ring", &Bell::Ring);
        type.Method("Peal", &Bell::Peal);
    }
};
const bool kBellKnown = engine::TypeRegistry::Register<Bell>("ScriptBell");

TEST(InputScript, CallsABindableMethodOnItsFrame) {
    engine::testing::HeadlessWorld world;
    // Object names hold spaces: the path runs up to the component and the method.
    engine::GameObject& tower = world.SpawnObject("Bell Tower");
    auto& bell = world.Spawn<Bell>("Old Bell", &tower.transform());
    world.StartScene();
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("3 call Bell Tower/Old Bell ScriptBell Ring\n"
                     "5 call Bell  Tower/Old   Bell ScriptBell Ring\n"
                     "5 call Bell Tower/Nobody ScriptBell Ring\n",
                     "s.txt", error))
        << error;
    EXPECT_EQ(engine::InputScript::Describe(script.commands()[0]),
              "call Bell Tower/Old Bell ScriptBell Ring");
    std::vector<int> rings;
    for (uint64_t frame = 1; frame <= 6; ++frame) {
        script.Feed(world, frame);  // a missing object is a warning, the run goes on
        world.StepFrame();
        rings.push_back(bell.rings);
    }
    EXPECT_EQ(rings, (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(bell.peals, 0);
}

TEST(InputScript, MalformedLinesFailNamingFileAndLine) {
    ASSERT_TRUE(kBellKnown);
    struct Case {
        std::string text;
        std::string error;  // expected start of the message
    };
    const Case cases[] = {
        {"abc press A", "run.txt:1: 'abc' is not a frame number"},
        {"10x press A", "run.txt:1: '10x' is not a frame number"},
        {"-1 press A", "run.txt:1: '-1' is not a frame number"},
        {"1.5 press A", "run.txt:1: '1.5' is not a frame number"},
        {"at frame press A", "run.txt:1: 'press' is not a frame number"},
        {"10", "run.txt:1: expected '<frame> <command> ...'"},
        {"# comment\n\n10 jump", "run.txt:3: unknown command 'jump'"},
        {"10 press A\n20 press Banana", "run.txt:2: unknown key 'Banana'"},
        {"10 press", "run.txt:1: press takes one key name"},
        {"10 down A B", "run.txt:1: down takes one key name"},
        {"10 move 1", "run.txt:1: move takes two numbers"},
        {"10 look a b", "run.txt:1: look takes two numbers"},
        {"10 move 1 2x", "run.txt:1: move takes two numbers"},
        // Read as numbers by the library, but not positions or deltas
        {"300 look nan 0", "run.txt:1: look takes two numbers"},
        {"300 look 0 -nan", "run.txt:1: look takes two numbers"},
        {"1 move inf 0", "run.txt:1: move takes two numbers"},
        {"1 move 0 -infinity", "run.txt:1: move takes two numbers"},
        {"1 tap 1e39 10", "run.txt:1: tap takes two numbers"},
        {"1 tap 10 NAN", "run.txt:1: tap takes two numbers"},
        {"1 touch 1 5", "run.txt:1: touch takes a finger number and two numbers"},
        {"1 touch -1 5 5", "run.txt:1: touch takes a finger number and two numbers"},
        {"1 drag 1 5 nan", "run.txt:1: drag takes a finger number and two numbers"},
        {"1 lift", "run.txt:1: lift takes a finger number"},
        {"1 lift 1 2", "run.txt:1: lift takes a finger number"},
        {"1 call Bell ScriptBell",
         "run.txt:1: call takes an object path, a component and a method"},
        {"1 call Bell NoSuchPart Ring", "run.txt:1: unknown component type 'NoSuchPart'"},
        {"1 call Bell ScriptBell Toll",
         "run.txt:1: 'ScriptBell' has no bindable method 'Toll' without"},
        {"1 call Bell ScriptBell Peal",
         "run.txt:1: 'ScriptBell' has no bindable method 'Peal' without"},
    };
    for (const Case& c : cases) {
        engine::InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "run.txt", error)) << c.text;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text << "\n  got: " << error;
    }

    engine::InputScript script;
    std::string error;
    EXPECT_FALSE(script.LoadFile("/nonexistent/run.txt", error));
    EXPECT_NE(error.find("/nonexistent/run.txt"), std::string::npos) << error;
}

// Whatever feeds the queue, the frame's axes stay numbers in range: a look sum that would overflow
// a float stops at the bound, a NaN or infinite delta is dropped, a move past the stick's ring
// counts as its edge.
TEST(InputState, AxesStayFiniteAndInRange) {
    const float big = 3e38f, nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity(),
                most = engine::InputState::kMaxLookDegrees;
    struct Case {
        const char* name;
        std::vector<engine::Vector2> looks;
        engine::Vector2 move;
        engine::Vector2 wantLook, wantMove;
    };
    const Case cases[] = {
        {"ordinary", {{5, -2}, {1.5f, 1}}, {0.5f, -1}, {6.5f, -1}, {0.5f, -1}},
        {"a sum past the largest float", {{big, -big}, {big, -big}}, {0, 0}, {most, -most}, {0, 0}},
        {"not a number", {{2, 3}, {nan, 1}, {1, nan}}, {nan, 1}, {2, 3}, {0, 1}},
        {"infinite", {{inf, 0}, {0, -inf}, {1, 1}}, {-inf, inf}, {1, 1}, {-1, 1}},
        {"past the ring", {}, {5, -1e30f}, {0, 0}, {1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::InputState input;
        for (engine::Vector2 d : c.looks) input.AddLookDelta(d);
        input.SetMoveAxis(c.move);
        input.Poll();
        EXPECT_EQ(input.lookDelta(), c.wantLook);
        EXPECT_EQ(input.moveAxis(), c.wantMove);
    }
}

// Fingers reach the touch controls as on a phone: the stick sets the move axis while it is held,
// a drag on the look pad looks, and the controls let go of every finger when they hide.
TEST(InputScript, FingersWorkTheTouchControls) {
    engine::testing::HeadlessWorld world;
    world.StartScene();
    world.input().cursorLockState = engine::CursorLockMode::Locked;  // the controls show
    engine::InputScript script;
    std::string error;
    // The stick's ring is centred at (190, 530) with a radius of 120 reference pixels.
    ASSERT_TRUE(
        script.Parse("1 touch 1 190 530\n2 drag 1 190 410\n5 lift 1\n"
                     "6 touch 2 1000 300\n7 drag 2 1040 300\n8 lift 2\n"
                     "9 touch 3 190 530\n10 drag 3 310 530\n",
                     "fingers.txt", error))
        << error;
    std::vector<engine::Vector2> axis, look;
    for (uint64_t frame = 1; frame <= 12; ++frame) {
        if (frame == 12) world.input().cursorLockState = engine::CursorLockMode::None;
        script.Feed(world, frame);
        world.StepFrame();
        axis.push_back(world.input().moveAxis());
        look.push_back(world.input().lookDelta());
    }
    const std::vector<engine::Vector2> wantAxis = {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0},
                                                   {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(axis, wantAxis);
    EXPECT_EQ(look[6], (engine::Vector2{10, 0})) << "40 pixels at a quarter of a degree each";
    EXPECT_EQ(look[1], (engine::Vector2{0, 0})) << "the stick does not look";
}

}  // namespace

namespace {

TEST(InputScriptResume, CommandsOfFramesAlreadyRunAreNotFedAgain) {
    engine::testing::HeadlessWorld world;
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("5 press Mouse0\n8 press C\n", "resume.txt", error)) << error;
    script.SkipBefore(6);
    script.Feed(world, 10);
    world.StepFrame();
    EXPECT_FALSE(world.input().GetKeyDown(engine::KeyCode::Mouse0));
    EXPECT_TRUE(world.input().GetKeyDown(engine::KeyCode::C));
}

}  // namespace

namespace {

// A script written for the 1280 x 720 screen plays the same on any screen: the UI lays out by
// the screen's height from its anchors (by its width on a phone held upright), so a tap lands on
// the button it was aimed at, a pushed stick leans as far and a drag on the look pad turns as far.
TEST(InputScriptScreens, TapsAndFingersLandWhereTheUIPutTheirTargets) {
    const engine::Vector2 screens[] = {
        {1280, 720}, {844, 390}, {2400, 1080}, {1024, 768}, {1170, 2532}};
    struct Target {
        const char* name;
        engine::Vector2 anchor, offsetMin, offsetMax;
    };
    // Anchored left, in a centred panel far from the centre (a settings row's arrow), and in the
    // top right corner.
    const Target targets[] = {{"Left", {0, 0.5f}, {20, -30}, {120, 30}},
                              {"Arrow", {0.5f, 0.5f}, {400, -28}, {456, 28}},
                              {"Corner", {1, 0}, {-120, 20}, {-20, 80}}};
    for (engine::Vector2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        engine::testing::HeadlessWorld world;
        auto& canvas = world.Spawn<engine::Canvas>("Canvas");
        std::vector<int> presses(std::size(targets), 0);
        for (size_t i = 0; i < std::size(targets); ++i) {
            const Target& t = targets[i];
            auto& b = world.Spawn<engine::Button>(
                t.name,
                [&t](engine::Button& b) {
                    b.anchorMin = b.anchorMax = t.anchor;
                    b.offsetMin = t.offsetMin;
                    b.offsetMax = t.offsetMax;
                },
                &canvas.transform());
            b.onClick.AddListener(
                [&presses, i](std::span<const engine::ArgValue>) { ++presses[i]; });
        }
        world.StartScene();
        world.GetFacility<engine::UISystem>().SetScreenSize(screen);
        engine::TouchControls::Of(world).SetScreenSize(screen);
        engine::InputScript script;
        std::string error;
        // Each button's centre on the reference screen, then fingers on the stick (60 pixels
        // right of its centre, half its reach, then straight up to the edge of its ring) and on
        // the look pad (40 pixels, 10 degrees).
        ASSERT_TRUE(
            script.Parse("1 tap 70 360\n2 tap 1068 360\n3 tap 1210 50\n"
                         "5 touch 1 250 530\n6 drag 1 190 410\n"
                         "7 touch 2 1000 300\n8 drag 2 1040 300\n",
                         "screens.txt", error))
            << error;
        std::vector<engine::Vector2> axis, look;
        for (uint64_t frame = 1; frame <= 8; ++frame) {
            if (frame == 4) world.input().cursorLockState = engine::CursorLockMode::Locked;
            script.Feed(world, frame);
            world.StepFrame();
            axis.push_back(world.input().moveAxis());
            look.push_back(world.input().lookDelta());
        }
        EXPECT_EQ(presses, (std::vector<int>{1, 1, 1}));
        EXPECT_NEAR(axis[4].x, 0.5f, 1e-4f);
        EXPECT_NEAR(axis[4].y, 0, 1e-4f);
        EXPECT_NEAR(axis[5].x, 0, 1e-4f);
        EXPECT_NEAR(axis[5].y, 1, 1e-4f);
        EXPECT_NEAR(look[7].x, 10, 1e-3f);
        EXPECT_NEAR(look[7].y, 0, 1e-3f);
    }
}

}  // namespace

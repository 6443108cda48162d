// The on-screen touch controls feed the same input as the keys: the stick the move axis, the
// look pad look degrees, the buttons Mouse0 (use), C (drop) and Escape (pause). They only take
// fingers while the cursor is locked.
#include "platform/ui/touch_controls.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing/headless_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hide_touch_controls.h"

namespace {

using engine::KeyCode;
using engine::Vector2;
using Control = engine::TouchControls::Control;

class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.StartScene();
        world.input().cursorLockState = engine::CursorLockMode::Locked;
    }
    engine::testing::HeadlessWorld world;
    engine::TouchControls& touch = engine::TouchControls::Of(world);
};

TEST_F(TouchControlsTest, ButtonsPressTheirKeysForOneFrame) {
    engine::TouchControls::Layout l = touch.layout();
    struct Case {
        const char* name;
        Vector2 at;
        KeyCode key;
    } cases[] = {{"use", l.use.centre, KeyCode::Mouse0},
                 {"drop", l.drop.centre, KeyCode::C},
                 {"pause", l.pause.centre, KeyCode::Escape}};
    int finger = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(touch.PointerDown(++finger, c.at));
        world.StepFrame();
        EXPECT_TRUE(world.input().GetKeyDown(c.key));
        touch.PointerUp(finger);
        world.StepFrame();
        EXPECT_FALSE(world.input().GetKey(c.key));
    }
}

TEST_F(TouchControlsTest, StickSetsTheMoveAxisAndRecentresOnRelease) {
    engine::TouchControls::Circle ring = touch.layout().stick;
    struct Case {
        Vector2 offset;  // from the ring's centre, in radii (screen y down)
        Vector2 axis;
    } cases[] = {{{0, 0}, {0, 0}},
                 {{1, 0}, {1, 0}},
                 {{0, -1}, {0, 1}},
                 {{-0.5f, 0}, {-0.5f, 0}},
                 {{0, 3}, {0, -1}}};  // beyond the ring: full speed
    ASSERT_TRUE(touch.PointerDown(7, ring.centre));
    for (const Case& c : cases) {
        touch.PointerMove(7, ring.centre + c.offset * ring.radius);
        EXPECT_NEAR(touch.moveAxis().x, c.axis.x, 1e-4);
        EXPECT_NEAR(touch.moveAxis().y, c.axis.y, 1e-4);
    }
    // A second finger in the stick's zone does not take it over.
    touch.PointerDown(8, ring.centre + Vector2(ring.radius, 0));
    EXPECT_NEAR(touch.moveAxis().y, -1, 1e-4);
    touch.PointerUp(7);
    EXPECT_EQ(touch.moveAxis(), Vector2(0, 0));
    EXPECT_FALSE(touch.held(Control::Stick));
}

TEST_F(TouchControlsTest, LookPadTurnsByDegreesPerPixelScaledToTheScreen) {
    struct Case {
        Vector2 screen;
        Vector2 drag;  // pixels; screen y down
        Vector2 look;  // degrees: yaw right, pitch up
    } cases[] = {{{1280, 720}, {10, -4}, {2.5f, 1.0f}}, {{2560, 1440}, {20, 8}, {2.5f, -1.0f}}};
    for (const Case& c : cases) {
        touch.SetScreenSize(c.screen);
        Vector2 start{c.screen.x * 0.7f, c.screen.y * 0.4f};
        ASSERT_EQ(touch.ControlAt(start), Control::LookPad);
        ASSERT_TRUE(touch.PointerDown(3, start));
        touch.PointerMove(3, start + c.drag * 0.5f);
        touch.PointerMove(3, start + c.drag);
        world.StepFrame();
        EXPECT_NEAR(world.input().lookDelta().x, c.look.x, 1e-4);
        EXPECT_NEAR(world.input().lookDelta().y, c.look.y, 1e-4);
        touch.PointerUp(3);
    }
}

// The look pad's frame is a hint for a new player: it stays through the first nudges, fades as
// the view is dragged round and does not come back with the next finger.
TEST_F(TouchControlsTest, LookPadHintFadesWithDragTravelAndStaysGone) {
    touch.SetScreenSize({2560, 1440});  // twice 720p: travel counts in 720p pixels
    const Vector2 start{1800, 600};
    EXPECT_FLOAT_EQ(touch.lookPadHint(), 1);
    struct Step {
        float pixels;  // out and back again: twice this in screen pixels, this in 720p pixels
        float hint;
    } steps[] = {{100, 1}, {20, 1}, {120, 0.5f}, {119, 0.004167f}, {400, 0}};
    ASSERT_TRUE(touch.PointerDown(4, start));
    float sign = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pixels);
        touch.PointerMove(4, start + Vector2(sign * s.pixels, 0));
        touch.PointerMove(4, start);
        sign = -sign;
        EXPECT_NEAR(touch.lookPadHint(), s.hint, 1e-4);
    }
    touch.PointerUp(4);
    ASSERT_TRUE(touch.PointerDown(5, start));
    EXPECT_FLOAT_EQ(touch.lookPadHint(), 0);
    touch.PointerUp(5);
}
TEST_F(TouchControlsTest, TakeNoFingersWhileTheCursorIsFree) {
    engine::TouchControls::Layout l = touch.layout();
    world.input().cursorLockState = engine::CursorLockMode::None;
    EXPECT_FALSE(touch.shown());
    EXPECT_FALSE(touch.PointerDown(1, l.use.centre));
    EXPECT_FALSE(touch.PointerDown(2, l.stick.centre));
    world.StepFrame();
    EXPECT_FALSE(world.input().anyKeyDown());
    EXPECT_EQ(touch.moveAxis(), Vector2(0, 0));
}

TEST_F(TouchControlsTest, StayHiddenWhileAnyHideTouchControlsIsEnabled) {
    engine::TouchControls::Layout l = touch.layout();
    auto& first = world.Spawn<engine::HideTouchControls>("Intro");
    auto& second = world.Spawn<engine::HideTouchControls>("Phone");
    EXPECT_FALSE(touch.shown());
    EXPECT_FALSE(touch.PointerDown(1, l.use.centre));
    first.SetEnabled(false);
    EXPECT_FALSE(touch.shown()) << "the other one still hides them";
    world.Destroy(second.gameObject());
    world.StepFrame();
    EXPECT_TRUE(touch.shown());
    EXPECT_TRUE(touch.PointerDown(2, l.use.centre));
}

}  // namespace

namespace {

// A UI button under a finger beats the stick's zone and the look pad, not the control buttons.
TEST(TouchControlsRouting, AUIButtonUnderAZoneGetsTheTap) {
    engine::testing::HeadlessWorld world;
    int taps = 0;
    auto& button = world.Spawn<engine::Button>("Continue");
    world.AddTo<engine::Canvas>(button.gameObject());
    world.StartScene();
    world.input().cursorLockState = engine::CursorLockMode::Locked;
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    button.onClick.AddListener([&](std::span<const engine::ArgValue>) { ++taps; });
    engine::TouchControls::Layout l = touch.layout();

    struct Case {
        const char* where;
        engine::Vector2 at;
        int taps;
    };
    for (Case c : {Case{"stick zone", l.stick.centre, 1}, Case{"use button", l.use.centre, 0}}) {
        SCOPED_TRACE(c.where);
        taps = 0;
        // The button covers the whole screen, so it lies under every control.
        button.anchorMin = {0, 0};
        button.anchorMax = {1, 1};
        button.offsetMin = button.offsetMax = {0, 0};
        touch.FingerDown(7, c.at);
        touch.PointerUp(7);
        EXPECT_EQ(taps, c.taps);
    }
}

}  // namespace

namespace {

bool Inside(const engine::TouchControls::Circle& c, Vector2 screen) {
    const float slack = 0.5f;
    return c.centre.x - c.radius >= -slack && c.centre.y - c.radius >= -slack &&
           c.centre.x + c.radius <= screen.x + slack && c.centre.y + c.radius <= screen.y + slack;
}

// Every control is on the screen and no two lie over each other, at every size the settings
// offer, either hand, on the screens a phone or tablet gives the game held either way up: a
// finger on one never reaches another, and none is cut off at an edge.
TEST(TouchControlsLayout, EveryControlFitsApartOnEveryScreen) {
    engine::testing::HeadlessWorld world;
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    const Vector2 screens[] = {{1280, 720}, {2532, 1170}, {1170, 2532},
                               {1024, 768}, {768, 1024},  {2400, 1080}};
    for (const Vector2 screen : screens) {
        for (const float size : {0.5f, 1.0f, 1.5f}) {
            for (const bool leftHanded : {false, true}) {
                SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y << ", size "
                                                << size << (leftHanded ? ", left-handed" : ""));
                touch.sizeScale = size;
                touch.leftHanded = leftHanded;
                const engine::TouchControls::Layout l = touch.LayoutFor(screen);
                const std::pair<const char*, engine::TouchControls::Circle> circles[] = {
                    {"stick", l.stick}, {"use", l.use}, {"drop", l.drop}, {"pause", l.pause}};
                for (size_t i = 0; i < std::size(circles); ++i) {
                    const auto& [name, c] = circles[i];
                    EXPECT_TRUE(Inside(c, screen)) << "the " << name << " leaves the screen";
                    for (size_t j = i + 1; j < std::size(circles); ++j) {
                        const auto& [otherName, o] = circles[j];
                        EXPECT_GT(glm::length(c.centre - o.centre), c.radius + o.radius)
                            << "the " << name << " lies over the " << otherName;
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// The use and drop buttons' words read at arm's length on a phone held either way at the usual
// control size and larger (12 of its 390 points across the short side), and stay inside their
// circles at every size.
TEST(TouchControlsLayout, TheButtonsWordsReadOnAPhone) {
    engine::testing::HeadlessWorld world;
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    const Vector2 phones[] = {{844, 390}, {2532, 1170}, {390, 844}, {1170, 2532}};
    for (const Vector2 screen : phones)
        for (const float size : {0.5f, 1.0f, 1.5f}) {
            SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y << ", size " << size);
            touch.sizeScale = size;
            const engine::TouchControls::Layout l = touch.LayoutFor(screen);
            const struct {
                const char* word;
                float px;
                engine::TouchControls::Circle circle;
            } buttons[] = {{"USE", l.useText, l.use}, {"DROP", l.dropText, l.drop}};
            for (const auto& b : buttons) {
                const float across = 0.62f * b.px * std::strlen(b.word);  // DejaVu's capitals
                EXPECT_LE(across, 2 * b.circle.radius) << b.word << " inside its circle";
                if (size >= 1) {
                    EXPECT_GE(b.px, 12.0f / 390 * std::min(screen.x, screen.y)) << b.word;
                }
            }
        }
}

}  // namespace

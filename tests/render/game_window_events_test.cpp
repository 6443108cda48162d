// The window front end's part of the app's life cycle: SDL's background, focus, minimise and
// visibility events make the app away (InputState::appFocused) until every one of them is undone,
// a phone's back key arrives as Escape, and a screen whose GL context cannot be made is an error,
// not the lack of a display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl_test_display.h"
#include "platform/testing/headless_world.h"

namespace {

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<test::GlTestDisplay>();
        window_ = display_->Open(320, 180, why_);
        if (!window_) GTEST_SKIP() << "no window (offscreen driver, X display, Xvfb): " << why_;
        world_ = std::make_unique<engine::testing::HeadlessWorld>();
        world_->StartScene();
        Pump({});  // whatever the window itself had to say
    }
    void TearDown() override {
        world_.reset();
        display_.reset();
    }

    // Feeds `events` through the window into the world and runs the frame that polls them.
    void Pump(const std::vector<SDL_Event>& events) {
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        window_->PumpEvents(*world_);
        world_->StepFrame();
    }

    std::unique_ptr<test::GlTestDisplay> display_;
    engine::GameWindow* window_ = nullptr;
    std::unique_ptr<engine::testing::HeadlessWorld> world_;
    std::string why_;
};

TEST_F(WindowEvents, TheAppIsAwayUntilEveryReasonForItIsUndone) {
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        bool focused;  // after the frame that polls them
        bool wentAway;
    };
    const Step steps[] = {
        {"the phone switches apps",
         {AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERBACKGROUND)},
         false,
         true},
        {"and back",
         {AppEvent(SDL_APP_WILLENTERFOREGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)},
         true,
         false},
        {"the focus goes to another window",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
         false,
         true},
        {"the window is minimised too", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, false, false},
        {"the focus comes back, the window still minimised",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false,
         false},
        {"restored", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, true, false},
        {"the page is hidden (a browser tab)", {WindowEvent(SDL_WINDOWEVENT_HIDDEN)}, false, true},
        {"and shown", {WindowEvent(SDL_WINDOWEVENT_SHOWN)}, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Pump(s.events);
        EXPECT_EQ(world_->input().appFocused(), s.focused);
        EXPECT_EQ(world_->input().appWentAway(), s.wentAway);
        Pump({});  // the frames after the one that polled the change are held, or not
        EXPECT_EQ(world_->frameHeld(), !s.focused);
    }
}

TEST_F(WindowEvents, ThePhonesBackKeyIsEscape) {
    Pump({Key(SDL_KEYDOWN, SDLK_AC_BACK)});
    EXPECT_TRUE(world_->input().GetKeyDown(engine::KeyCode::Escape));
    Pump({Key(SDL_KEYUP, SDLK_AC_BACK)});
    EXPECT_TRUE(world_->input().GetKeyUp(engine::KeyCode::Escape));
}

TEST(GameWindowOpen, AScreenWithoutTheGlContextIsAnErrorNotANoDisplay) {
    engine::WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    options.drivers = {"offscreen"};
    options.glMajorVersion = 9;  // no GL ES 9
    engine::GameWindow window;
    std::string error;
    EXPECT_FALSE(window.Open(options, error));
    if (!window.displayFound()) GTEST_SKIP() << "no offscreen driver here: " << error;
    EXPECT_NE(error.find("no GL ES 9.0 context"), std::string::npos) << error;

    engine::GameWindow none;
    options.drivers = {"no-such-driver"};
    EXPECT_FALSE(none.Open(options, error));
    EXPECT_FALSE(none.displayFound()) << error;
}

}  // namespace

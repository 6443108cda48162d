/*
 * Opens an SDL window with an OpenGL ES context and turns SDL's events into the engine's input.
 * Open tries the given video drivers in order and keeps the first that yields both window and
 * context. After that PumpEvents drives the rest: it passes on the screen size, hands queued
 * events to HandleEvent, builds the move axis from keys and stick, and lets ApplyCursor follow the
 * cursor state the game asked for. Mouse input takes one of three paths, depending on
 * relativeMouse_ and on whether the touch controls are shown: look movement, a finger on the
 * controls, or a tap on the UI.
 */
#include "platform/window/game_window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/world.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// The pointer id the mouse uses when it plays as a finger on the touch controls.
constexpr int64_t kMousePointer = -1;
// Turns relative mouse movement into look angles: 100 pixels make 12 degrees.
constexpr float kMouseDegreesPerPixel = 0.12f;

// Letters and digits are mapped by their distance from the first one, so KeyCode must keep A to Z
// and Alpha0 to Alpha9 consecutive and in order. SDLK_c, for example, is 2 past SDLK_a and becomes
// A + 2. Keys not listed give None, which the callers drop.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // a phone's back key
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        // Both shift keys share one code, so the game cannot tell them apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::LeftShift;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

KeyCode MapMouseButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT:
            return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE:
            return KeyCode::Mouse2;
        default:
            return KeyCode::None;
    }
}

// Whether the current context draws with Mesa's llvmpipe. Asked through SDL, so the window
// links no GL library of its own.
[[maybe_unused]] bool RendersWithLlvmpipe() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRenderer = 0x1F01;  // GL_RENDERER
    // Needs a current context, since glGetString answers for that one. A missing function or a
    // null name counts as some other renderer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kRenderer) : nullptr;
    return name && std::strstr(reinterpret_cast<const char*>(name), "llvmpipe") != nullptr;
}

}  // namespace

GameWindow::~GameWindow() {
    // The context goes before the window it was made for, and SDL itself is shut down last.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || !driver_.empty()) SDL_Quit();
}

bool GameWindow::Open(const WindowOptions& options, std::string& error) {
    options_ = options;
    error.clear();
    displayFound_ = false;
    for (const std::string& driver : options.drivers) {
        // SDL reads this variable when its video part starts, so it has to be set before SDL_Init.
        // An empty entry leaves the choice to SDL.
        if (!driver.empty()) setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        // Touches stay touches and the mouse stays the mouse: each has its own path below.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        std::string tried = driver.empty() ? "default driver" : driver;
        // Adds this driver's failure to the message and undoes whatever was opened, so the next
        // driver starts afresh. The SDL error is read first because the clean-up calls may replace
        // it. Several failures are joined with "; ", each as driver, step and SDL's own text.
        auto fail = [&](const char* what) {
            if (!error.empty()) error += "; ";
            error += tried + ": " + what + ": " + SDL_GetError();
            if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
            if (window_) SDL_DestroyWindow(window_);
            context_ = nullptr;
            window_ = nullptr;
            SDL_Quit();
        };
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            fail("no video");
            continue;
        }
        // Left to itself SDL falls back to drivers that show nothing; a player needs a screen.
        std::string chosen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // Only SDL's own choice is turned down here; a driver named in the options is accepted
        // even if it shows nothing.
        if (driver.empty() && (chosen == "offscreen" || chosen == "dummy" || chosen == "evdev")) {
            // Put in as SDL's error so that fail picks it up like any other.
            SDL_SetError("only the '%s' video driver, which shows nothing", chosen.c_str());
            fail("no screen");
            continue;
        }
        // Stays true even if the window or context fails afterwards, which separates having no
        // display from having no usable GL.
        displayFound_ = true;
        // These must be set before the window is created, and again for each driver because
        // SDL_Init resets them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, options.glMajorVersion);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.glMinorVersion);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
        const bool mayReopen = false;  // the page's canvas, and a browser's WebGL behind it
#else
        const bool mayReopen = options.depthlessOnLlvmpipe;
#endif
        // Shown only once it is the one kept (below), so a second opening does not flash.
        if (options.hidden || mayReopen) flags |= SDL_WINDOW_HIDDEN;
        // Held outside the lambda because create returns a pointer into this string, which must
        // still be alive when fail reads it.
        const std::string noContext = "no GL ES " + std::to_string(options.glMajorVersion) + "." +
                                      std::to_string(options.glMinorVersion) + " context";
        // The window and its context; "" when both are there, else what is missing.
        auto create = [&](bool depth) -> const char* {
            // Depth and stencil belong to the pixel format chosen with the window, so changing
            // them takes a new window and not just a new context.
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth ? 8 : 0);
            window_ =
                SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
            if (!window_) return "no window";
            context_ = SDL_GL_CreateContext(window_);
            if (!context_) return noContext.c_str();
            SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
            return "";
        };
        // A non-empty string means failure. The window may exist by then without a context, and
        // fail removes it.
        if (const char* missing = create(true); *missing) {
            fail(missing);
            continue;
        }
        // The renderer's name can only be asked once a context is current, so the first window is
        // opened with depth and replaced if llvmpipe turns out to draw it.
        if (mayReopen && RendersWithLlvmpipe()) {
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
            SDL_DestroyWindow(window_);
            // Cleared so that, should the second opening fail, fail does not delete the old
            // context again.
            context_ = nullptr;
            window_ = nullptr;
            if (const char* missing = create(false); *missing) {
                fail(missing);
                continue;
            }
        }
        if (mayReopen && !options.hidden) SDL_ShowWindow(window_);
        // Applies to the current context, so it comes after the one being kept has been made.
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
        // Drops the messages of drivers that failed before this one succeeded.
        error.clear();
        return true;
    }
    return false;
}

// In pixels, which on a high-density screen can be more than the window's own size. Without a
// window it is zero by zero.
Vector2 GameWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

// Mouse events come in window units while the UI works in drawable pixels. With a 640 by 360
// window over a 1280 by 720 drawable, 100, 50 becomes 200, 100. The lower bound of 1 avoids
// dividing by zero.
Vector2 GameWindow::WindowToDrawable(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vector2 d = drawableSize();
    return {x * d.x / float(std::max(ww, 1)), y * d.y / float(std::max(wh, 1))};
}

void GameWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void GameWindow::PointerDown(World& world, int64_t id, Vector2 p) {
    TouchControls::Of(world).FingerDown(id, p);
}

void GameWindow::HandleEvent(World& world, const SDL_Event& e) {
    InputState& input = world.input();
    TouchControls& touch = TouchControls::Of(world);
    Vector2 size = drawableSize();
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // Both background events set the same flag, so the second one changes nothing and
            // queues nothing.
            SetAway(world, inBackground_, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetAway(world, inBackground_, false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases made while another window has the focus may not arrive here, so
                    // touches in progress are let go now.
                    touch.ReleaseAll();
                    SetAway(world, unfocused_, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetAway(world, unfocused_, false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetAway(world, minimised_, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetAway(world, minimised_, false);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    SetAway(world, hidden_, true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    SetAway(world, hidden_, false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated downs; only the first is a press.
            if (!e.key.repeat)
                if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) input.QueueKeyDown(k);
            break;
        case SDL_KEYUP:
            if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) input.QueueKeyUp(k);
            break;
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes out of touches are skipped, as the finger events below
            // already carry them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (relativeMouse_) {
                input.AddLookDelta(
                    {e.motion.xrel * kMouseDegreesPerPixel, -e.motion.yrel * kMouseDegreesPerPixel},
                    LookDevice::Mouse);
            } else if (mouseFingerDown_) {
                touch.PointerMove(kMousePointer,
                                  WindowToDrawable(float(e.motion.x), float(e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // While the mouse steers the view it has no position on the screen, so its buttons act
            // purely as keys and no UI button is tapped.
            if (relativeMouse_) {
                if (KeyCode k = MapMouseButton(e.button.button); k != KeyCode::None)
                    input.QueueKeyDown(k);
                break;
            }
            Vector2 p = WindowToDrawable(float(e.button.x), float(e.button.y));
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (touch.shown()) {
                    mouseFingerDown_ = true;
                    PointerDown(world, kMousePointer, p);
                    break;  // the mouse is a finger here: it presses what it touches
                }
                // The tap does not end the handling: the click is also queued as Mouse0 below,
                // whether or not a button took it.
                world.GetFacility<UISystem>().Tap(p);
            }
            if (KeyCode k = MapMouseButton(e.button.button); k != KeyCode::None)
                input.QueueKeyDown(k);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Goes by how the press began and not by whether the controls are shown now, so a
            // press that started as a finger also ends as one if the controls hide in between.
            if (e.button.button == SDL_BUTTON_LEFT && mouseFingerDown_) {
                mouseFingerDown_ = false;
                touch.PointerUp(kMousePointer);
                break;
            }
            if (KeyCode k = MapMouseButton(e.button.button); k != KeyCode::None)
                input.QueueKeyUp(k);
            break;
        case SDL_FINGERDOWN: {
            // Combines the finger's id with its touch device's id. Down, motion and up must build
            // it the same way, or the controls would not recognise the finger.
            int64_t id = int64_t(e.tfinger.fingerId) ^ (int64_t(e.tfinger.touchId) << 32);
            // SDL gives finger positions as fractions of the window: 0.5, 0.25 on a 1280 by 720
            // drawable is 640, 180.
            Vector2 p{e.tfinger.x * size.x, e.tfinger.y * size.y};
            if (touch.shown())
                PointerDown(world, id, p);
            else
                world.GetFacility<UISystem>().Tap(p);
            break;
        }
        case SDL_FINGERMOTION: {
            int64_t id = int64_t(e.tfinger.fingerId) ^ (int64_t(e.tfinger.touchId) << 32);
            // Passed on without asking whether the controls are shown, as is the release below, so
            // a finger that went down on them can still be followed to its end.
            touch.PointerMove(id, {e.tfinger.x * size.x, e.tfinger.y * size.y});
            break;
        }
        case SDL_FINGERUP: {
            int64_t id = int64_t(e.tfinger.fingerId) ^ (int64_t(e.tfinger.touchId) << 32);
            touch.PointerUp(id);
            break;
        }
        default:
            break;
    }
}

// Four separate reasons can keep the app away, and only a change in the combined answer is queued.
// If the window loses focus and is then minimised, only the first queues a loss; restoring it
// queues nothing until the focus returns too. The reason passed in must be one of the four
// members, because the result is read from them before and after it is set.
void GameWindow::SetAway(World& world, bool& reason, bool on) {
    const bool wasAway = inBackground_ || unfocused_ || minimised_ || hidden_;
    reason = on;
    const bool away = inBackground_ || unfocused_ || minimised_ || hidden_;
    if (away != wasAway) world.input().QueueAppFocus(!away);
}

void GameWindow::ApplyCursor(World& world) {
    const InputState& input = world.input();
    bool wantRelative = input.cursorLockState == CursorLockMode::Locked && !options_.mouseAsFinger;
    if (wantRelative != relativeMouse_) {
        // Relative mode can be refused (some drivers have no pointer grab): then the mouse
        // plays as a finger on the touch controls.
        relativeMouse_ =
            SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE) == 0 && wantRelative;
        // Remembered in the window's own copy of the options, so a refused request is not repeated
        // every frame.
        if (wantRelative && !relativeMouse_) options_.mouseAsFinger = true;
    }
    bool show = input.cursorVisible && !relativeMouse_;
    if (show != cursorShown_) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        cursorShown_ = show;
    }
}

void GameWindow::PumpEvents(World& world) {
    Vector2 size = drawableSize();
    // Sizes are passed on before any event is handled, so taps in this frame are tested against
    // the current layout.
    world.GetFacility<UISystem>().SetScreenSize(size);
    TouchControls& touch = TouchControls::Of(world);
    touch.SetScreenSize(size);
    // Noted before the events so that controls hidden while they are handled can be noticed
    // afterwards.
    bool wasShown = touch.shown();

    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(world, e);

    // The move axis: held keys plus the stick, at most full speed.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    Vector2 axis{0, 0};
    // Scancodes name positions on the keyboard, so these four keys stay in the same place on other
    // layouts. Opposite keys held together cancel out.
    if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) axis.y += 1;
    if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) axis.y -= 1;
    if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) axis.x += 1;
    if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) axis.x -= 1;
    // Comes before moveAxis is read, so that touches are let go before the stick is added to the
    // axis.
    if (!touch.shown() && wasShown) touch.ReleaseAll();
    axis += touch.moveAxis();
    float len = glm::length(axis);
    // W and D together give 1, 1 with length 1.41, which is brought back to about 0.71, 0.71.
    // Shorter axes are kept as they are, so a half-pushed stick stays at half.
    if (len > 1) axis /= len;
    // The devices set the axis only when they change it, so a script's move holds meanwhile.
    if (axis != deviceAxis_) world.input().SetMoveAxis(axis);
    deviceAxis_ = axis;
    ApplyCursor(world);
}

}  // namespace engine

/*
 * Runs one game in a window through a Run object that lasts from a successful Start to Finish.
 * Start opens the window, then the GL renderer, then the session, and installs a render callback,
 * so drawing, screenshots and the swap happen inside the world frame that Step asks for. Step
 * refuses further frames at the frame limit or when the session refuses one. Finish takes a
 * picture still owed, detaches the callback and settles the exit code.
 */
#include "app/desktop_runner.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/game_session.h"
#include "app/photo_view.h"
#include "platform/core/log.h"
#include "platform/files/asset_root.h"
#include "platform/haptics/haptics.h"
#include "platform/render/gl_renderer.h"
#include "platform/settings/settings_service.h"
#include "platform/window/game_window.h"
#include "platform/window/sdl_haptics_device.h"

namespace app {
namespace {
constexpr uint64_t kScreenshotFrames = 120;
}  // namespace

// Members are destroyed in reverse order, so the session and its world go first, then the
// renderer, then the window: keep the declarations in this order.
struct DesktopRunner::Run {
    RunnerOptions options;
    engine::GameWindow window;
    engine::GlRenderer renderer;
    std::unique_ptr<GameSession> session;
    FrameClock clock;
    uint64_t frames = 0;  // the run's length
    uint64_t run = 0;     // frames run so far
    uint64_t drawn = 0;   // frames drawn and swapped
    // Set by Save but not by the numbered pictures, so Finish can tell whether the last picture is
    // still owed. It is set even when the write fails, and Finish does not try again.
    bool saved = false;
    int exitCode = 0;
    std::string error;
    // Auto quality times the first frames of a run played by hand; a screenshot keeps High, so
    // its picture repeats.
    engine::QualityChooser chooser;
    bool chooserReported = false;
    std::chrono::steady_clock::time_point lastFrame;

    bool screenshot() const { return !options.screenshot.empty(); }
    void Save() {
        SaveAs(options.screenshot);
        saved = true;
    }
    // A failed write is printed and makes the exit code 1, but the run goes on.
    void SaveAs(const std::string& file) {
        if (!renderer.SaveScreenshot(file, error)) {
            std::fprintf(stderr, "abismo: %s\n", error.c_str());
            exitCode = 1;
        }
    }
    void Draw() {
        engine::Vector2 size = window.drawableSize();
        // Declared outside the if, so the scope lasts until Render has returned.
        std::optional<PhotoViewScope> view;
        if (options.view) view.emplace(session->world(), *options.view);
        renderer.Render(session->world(), int(size.x), int(size.y));
    }
};

// Defined here because unique_ptr needs the complete Run to delete it, and the header only
// declares that type.
DesktopRunner::DesktopRunner() = default;
DesktopRunner::~DesktopRunner() = default;

engine::World* DesktopRunner::world() {
    return run_ && run_->session ? &run_->session->world() : nullptr;
}

uint64_t DesktopRunner::framesDrawn() const {
    return run_ ? run_->drawn : 0;
}

bool DesktopRunner::Start(const RunnerOptions& options, DesktopOutcome& outcome) {
    run_ = std::make_unique<Run>();
    Run& r = *run_;
    r.options = options;
    const bool screenshot = r.screenshot();
    engine::WindowOptions windowOptions;
    windowOptions.mouseAsFinger = options.touch;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    if (screenshot) {
        // A picture needs no screen: without one, render offscreen.
        windowOptions.drivers = {"", "offscreen"};
        windowOptions.vsync = false;
    }
    // No screen at all is a headless run; a screen the game cannot draw on is an error.
    if (!r.window.Open(windowOptions, r.error)) {
        // The first field is true when no display was found, which main answers by running
        // headless; a window that fails on a display that exists ends the program with code 1.
        outcome = {!r.window.displayFound(), r.error, 1};
        run_.reset();
        return false;
    }
    const std::string assetsDir = engine::AssetRoot::Find(options.assetsDir);
    if (!r.renderer.Init(assetsDir, r.error)) {
        outcome = {false, "GL: " + r.error, 1};
        run_.reset();
        return false;
    }
    r.renderer.settings.renderScale = options.renderScale;

    int exitCode = 0;
    r.session = GameSession::Start(options, /*headless=*/false, exitCode);
    if (!r.session) {
        // The session has already printed its reason, so the text stays empty and the code alone
        // is passed on.
        outcome = {false, {}, exitCode};
        run_.reset();
        return false;
    }
    engine::World& world = r.session->world();
    world.GetFacility<engine::Haptics>().UseDevice(engine::SdlHapticsDevice::Open());

    // Without --frames a screenshot run lasts 120 frames and any other run has no practical limit.
    r.frames = r.session->frameLimit(screenshot ? kScreenshotFrames
                                                : std::numeric_limits<uint64_t>::max());
    r.chooserReported = screenshot;
    r.lastFrame = std::chrono::steady_clock::now();
    // The captured references hold because Run sits on the heap behind run_, and Finish removes
    // the callback before freeing it.
    world.SetRenderCallback([&r, &world] {
        // Read again on every frame, so a change in the settings shows at the next draw; a quality
        // given in the options overrides it.
        r.renderer.settings.quality =
            r.options.quality ? *r.options.quality
                              : world.GetFacility<engine::SettingsService>().current().quality;
        const auto now = std::chrono::steady_clock::now();
        if (!r.screenshot()) {
            r.chooser.AddFrame(std::chrono::duration<float, std::milli>(now - r.lastFrame).count());
            r.renderer.settings.autoLevel = r.chooser.level();
            if (r.chooser.decided() && !r.chooserReported) {
                r.chooserReported = true;
                engine::Log::Info(std::string("graphics: auto quality is ") +
                                  engine::QualityLevelName(r.chooser.level()) + " (" +
                                  std::to_string(int(r.chooser.medianMs() + 0.5f)) +
                                  " ms a frame over the first frames)");
            }
        }
        r.lastFrame = now;
        r.Draw();
        const uint64_t frame = world.time().frameCount;
        // With 120 frames and a picture every 30, frames 30, 60 and 90 get numbered files and 120
        // gets the plain name.
        if (r.screenshot() && frame == r.frames)
            r.Save();
        else if (r.screenshot() && r.options.screenshotEvery &&
                 frame % r.options.screenshotEvery == 0)
            r.SaveAs(NumberedScreenshot(r.options.screenshot, frame));
        // Swapped after the pictures are saved, since a GL back buffer need not keep its contents
        // past a swap.
        r.window.Swap();
        ++r.drawn;
    });

    const double ticks = double(SDL_GetPerformanceFrequency());
    r.clock = FrameClock::ForDesktop(
        options, [ticks] { return double(SDL_GetPerformanceCounter()) / ticks; });
    return true;
}

bool DesktopRunner::Step() {
    if (!run_) return false;
    Run& r = *run_;
    if (r.run >= r.frames) return false;
    engine::World& world = r.session->world();
    // Events are pumped before the world steps, so a close request seen here ends the run without
    // another frame.
    const bool stepped = r.session->Step(r.clock, [&r, &world] {
        r.window.PumpEvents(world);
        return !r.window.closeRequested();
    });
    if (stepped) ++r.run;
    return stepped;
}

DesktopOutcome DesktopRunner::Finish() {
    if (!run_) return {};
    Run& r = *run_;
    if (r.screenshot() && !r.saved) {
        // The run ended early (a script's quit): the picture is of the world as it stands.
        r.Draw();
        r.Save();
    }
    r.session->world().SetRenderCallback(nullptr);
    r.session->End();
    int exitCode = r.exitCode;
    // A failed picture's code 1 takes precedence over the code 3 of a bot that did not finish.
    if (exitCode == 0) exitCode = r.session->RunExitCode();
    run_.reset();
    return {false, {}, exitCode};
}

DesktopOutcome RunDesktop(const RunnerOptions& options) {
    DesktopRunner runner;
    DesktopOutcome outcome;
    if (!runner.Start(options, outcome)) return outcome;
    while (runner.Step()) {
    }
    return runner.Finish();
}

}  // namespace app

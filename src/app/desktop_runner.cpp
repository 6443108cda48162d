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

DesktopOutcome RunDesktop(const RunnerOptions& options) {
    const bool screenshot = !options.screenshot.empty();
    engine::WindowOptions windowOptions;
    windowOptions.mouseAsFinger = options.touch;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    if (screenshot) {
        // A picture needs no screen: without one, render offscreen.
        windowOptions.drivers = {"", "offscreen"};
        windowOptions.vsync = false;
    }
    engine::GameWindow window;
    std::string error;
    // No screen at all is a headless run; a screen the game cannot draw on is an error.
    if (!window.Open(windowOptions, error)) return {!window.displayFound(), error, 1};

    engine::GlRenderer renderer;
    const std::string assetsDir = engine::AssetRoot::Find(options.assetsDir);
    if (!renderer.Init(assetsDir, error)) return {false, "GL: " + error, 1};
    renderer.settings.renderScale = options.renderScale;

    int exitCode = 0;
    auto session = GameSession::Start(options, /*headless=*/false, exitCode);
    if (!session) return {false, {}, exitCode};
    engine::World& world = session->world();
    world.GetFacility<engine::Haptics>().UseDevice(engine::SdlHapticsDevice::Open());

    const uint64_t frames =
        session->frameLimit(screenshot ? kScreenshotFrames : std::numeric_limits<uint64_t>::max());
    bool saved = false;
    auto save = [&] {
        if (!renderer.SaveScreenshot(options.screenshot, error)) {
            std::fprintf(stderr, "abismo: %s\n", error.c_str());
            exitCode = 1;
        }
        saved = true;
    };
    // Auto quality times the first frames of a run played by hand; a screenshot keeps High, so
    // its picture repeats.
    engine::QualityChooser chooser;
    bool chooserReported = screenshot;
    auto lastFrame = std::chrono::steady_clock::now();
    world.SetRenderCallback([&] {
        renderer.settings.quality =
            options.quality ? *options.quality
                            : world.GetFacility<engine::SettingsService>().current().quality;
        const auto now = std::chrono::steady_clock::now();
        if (!screenshot) {
            chooser.AddFrame(std::chrono::duration<float, std::milli>(now - lastFrame).count());
            renderer.settings.autoLevel = chooser.level();
            if (chooser.decided() && !chooserReported) {
                chooserReported = true;
                engine::Log::Info(std::string("graphics: auto quality is ") +
                                  engine::QualityLevelName(chooser.level()) + " (" +
                                  std::to_string(int(chooser.medianMs() + 0.5f)) +
                                  " ms a frame over the first frames)");
            }
        }
        lastFrame = now;
        engine::Vector2 size = window.drawableSize();
        {
            std::optional<PhotoViewScope> view;
            if (options.view) view.emplace(world, *options.view);
            renderer.Render(world, int(size.x), int(size.y));
        }
        if (screenshot && world.time().frameCount == frames) save();
        window.Swap();
    });

    const double ticks = double(SDL_GetPerformanceFrequency());
    FrameClock clock = FrameClock::ForDesktop(
        options, [ticks] { return double(SDL_GetPerformanceCounter()) / ticks; });
    session->Run(frames, clock, [&] {
        window.PumpEvents(world);
        return !window.closeRequested();
    });
    if (screenshot && !saved) {
        // The run ended early (a script's quit): the picture is of the world as it stands.
        engine::Vector2 size = window.drawableSize();
        std::optional<PhotoViewScope> view;
        if (options.view) view.emplace(world, *options.view);
        renderer.Render(world, int(size.x), int(size.y));
        save();
    }
    world.SetRenderCallback(nullptr);
    session->End();
    if (exitCode == 0) exitCode = session->RunExitCode();
    return {false, {}, exitCode};
}

}  // namespace app

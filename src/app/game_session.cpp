/*
 * Builds a world from the runner options and advances it frame by frame for the windowed and
 * headless front ends. Start stops at the first failure, and puts the trace, settings and script
 * callback in place before the first scene loads. Step consults the quit flag, the pump and the
 * bot, in that order, before it steps the world; Run just repeats Step.
 */
#include "app/game_session.h"

#include <cstdio>

#include "platform/core/scene_manager.h"
#include "platform/files/file_source.h"
#include "platform/render/gltf_loader.h"
#include "platform/settings/file_settings_store.h"
#include "platform/settings/settings_service.h"

namespace app {

std::unique_ptr<GameSession> GameSession::Start(const RunnerOptions& options, bool headless,
                                                int& exitCode) {
    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<GameSession> s(new GameSession);
    engine::WorldConfig config;
    config.headless = headless;
    // Nothing draws in a headless run: textures are checked as scenes load, never decoded.
    engine::GltfLoader::DecodeImagesOnLoad(!headless);
    config.seed = options.seed;
    config.assetsDir = options.assetsDir;
    s->world_ = std::make_unique<engine::World>(config);
    s->frames_ = options.frames;
    engine::World& world = *s->world_;

    if (options.trace) {
        s->trace_ = std::make_unique<engine::TraceSink>(
            options.traceFile.empty() ? "-" : options.traceFile);
        if (!s->trace_->ok()) {
            std::fprintf(stderr, "abismo: cannot write the trace to %s\n",
                         options.traceFile.c_str());
            exitCode = 1;
            return nullptr;
        }
    }

    // A player's own run keeps their settings between runs. Runs that must come out the same
    // every time (scripts, screenshots, the bot, headless ones) start from the defaults and save
    // nothing, unless given a settings file.
    std::string settingsPath = options.settingsFile;
    const bool byHand =
        !headless && options.script.empty() && options.screenshot.empty() && !options.autoplay;
    if (settingsPath.empty() && byHand) settingsPath = engine::FileSettingsStore::DefaultPath();
    if (!settingsPath.empty())
        world.GetFacility<engine::SettingsService>().Use(
            std::make_unique<engine::FileSettingsStore>(settingsPath));

    std::string error;
    if (!options.script.empty()) {
        if (!s->script_.LoadFile(options.script, error)) {
            std::fprintf(stderr, "abismo: %s\n", error.c_str());
            exitCode = 1;
            return nullptr;
        }
        // A raw pointer to the heap object stays valid when the unique_ptr is handed to the
        // caller, and the session owns the world that holds this callback.
        GameSession* session = s.get();
        world.SetFrameBeginCallback([session] {
            engine::World& w = *session->world_;
            session->script_.Feed(w, w.time().frameCount);
        });
    }

    // Whatever the first scene, its templates, sounds and pictures come from the assets folder.
    if (!engine::FileSource::Current().IsFolder(world.assetsDir())) {
        std::fprintf(stderr, "abismo: %s: no such assets folder\n", world.assetsDir().c_str());
        exitCode = 2;
        return nullptr;
    }
    std::string path;
    // Stays -1 for a scene opened by file, which has no place in the build list.
    int buildIndex = -1;
    if (!options.sceneFile.empty()) {
        path = options.sceneFile;
    } else {
        buildIndex = options.scene.value_or(0);
        const auto& list = world.scenes().buildList;
        if (list.empty() && !world.scenes().buildListError.empty()) {
            // A missing assets folder or build list, not a missing scene.
            std::fprintf(stderr, "abismo: %s\n", world.scenes().buildListError.c_str());
            exitCode = 2;
            return nullptr;
        }
        // With three scenes the valid indices are 0 to 2. The negative test must come before the
        // cast to size_t, which would turn -1 into a huge number.
        if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
            std::fprintf(stderr, "abismo: no scene with build index %d (the build list has %zu)\n",
                         buildIndex, list.size());
            exitCode = 2;
            return nullptr;
        }
        path = world.assetsDir() + "/" + list[static_cast<size_t>(buildIndex)];
    }
    if (!engine::SceneManager::LoadSceneFileNow(world, path, buildIndex, error)) {
        std::fprintf(stderr, "abismo: %s\n", error.c_str());
        exitCode = 2;
        return nullptr;
    }
    if (options.autoplay) {
        s->bot_ = std::make_unique<bot::Autoplay>(options.reckless ? bot::AutoplayMode::Reckless
                                                                   : bot::AutoplayMode::Finish);
        s->bot_->onMilestone = [](const bot::Milestone& m) {
            std::printf("autoplay: frame %llu: %s\n", static_cast<unsigned long long>(m.frame),
                        m.what.c_str());
            // Flushed so that each milestone appears at once even when standard output is a pipe
            // or a file.
            std::fflush(stdout);
            engine::Log::Info("autoplay: " + m.what);
        };
    }
    exitCode = 0;
    return s;
}

uint64_t GameSession::Run(uint64_t frames, FrameClock& clock, const std::function<bool()>& pump) {
    uint64_t run = 0;
    while (run < frames && Step(clock, pump)) ++run;
    return run;
}

// A false answer means that the world was not stepped and the clock was not read, so callers count
// just the true ones.
bool GameSession::Step(FrameClock& clock, const std::function<bool()>& pump) {
    engine::World& world = *world_;
    if (world.quitRequested()) return false;
    if (pump && !pump()) return false;
    // Asked a second time because the pump's events may have made the game request a quit.
    if (world.quitRequested()) return false;
    if (bot_) {
        // The count still names the last frame run, so the bot is told the number of the coming
        // one: 41 after 40 frames.
        bot_->Tick(world, world.time().frameCount + 1);
        // The frame below still runs after the bot finishes; the next call to Step sees the
        // request and stops.
        if (bot_->done()) world.RequestQuit();
    }
    world.StepFrame(clock.Next());
    return true;
}

// Reports only: it prints the line for an unfinished bot and logs the frame count, while the world
// lives on until the session is destroyed.
void GameSession::End() {
    if (bot_ && !bot_->done())
        std::printf("autoplay: did not finish in %llu frames\n",
                    static_cast<unsigned long long>(world_->time().frameCount));
    engine::Log::Info("run ended after " + std::to_string(world_->time().frameCount) + " frames");
}

}  // namespace app

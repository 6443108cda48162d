/*
 * Turns scene requests into a swap of the world's objects, keeping all state in the world's
 * SceneManagerState. A request only fills the single pending slot; FinishPendingLoad later builds
 * the file through SceneBuilder and hands the objects to Switch, which unloads the old scene and
 * adopts the new one. LoadSceneFileNow skips the slot and does both at once. Building comes before
 * unloading on both routes, so a SceneError leaves the current scene in place. Requests by index
 * need LoadBuildList to have succeeded first, since an empty list rejects every index.
 */
#include "platform/core/scene_manager.h"

#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/files/file_source.h"

namespace engine {
namespace {

// Drops folder and extension: "assets/scenes/yard.json" gives "yard".
std::string SceneName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// A leading '/' marks a path as already full; anything else, including an empty string, is joined
// to the assets folder.
std::string FullScenePath(World& world, const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return relative;
    return world.assetsDir() + "/" + relative;
}

void Request(World& world, int buildIndex, bool async, const std::shared_ptr<AsyncLoadState>& op) {
    auto& s = world.scenes();
    // A bad index returns before the slot is touched, so an earlier pending request survives it.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(s.buildList.size())) {
        Log::Error("no scene with build index " + std::to_string(buildIndex));
        if (op) op->failed = op->done = true;
        return;
    }
    auto p = std::make_unique<SceneManagerState::Pending>();
    p->buildIndex = buildIndex;
    p->path = FullScenePath(world, s.buildList[static_cast<size_t>(buildIndex)]);
    p->async = async;
    p->requestFrame = world.time().frameCount;
    p->op = op;
    // A later request replaces an earlier one not yet swapped in; the replaced operation ends
    // (as failed), so whoever waits on it is not left waiting.
    if (s.pending && s.pending->op) s.pending->op->failed = s.pending->op->done = true;
    s.pending = std::move(p);
}

// The order matters: code reached from UnloadScene still reads the old active index and name,
// while code reached from AdoptScene reads the new ones.
void Switch(World& world, std::vector<std::unique_ptr<GameObject>> objects, int buildIndex,
            const std::string& path) {
    auto& s = world.scenes();
    world.UnloadScene();
    s.activeIndex = buildIndex;
    s.activePath = path;
    s.activeName = SceneName(path);
    s.history.push_back({buildIndex, path, world.time().frameCount});
    Log::Info("scene loaded: " + std::to_string(buildIndex) + " (" + s.activeName + ")");
    world.AdoptScene(std::move(objects));
}

}  // namespace

void SceneManager::LoadScene(int buildIndex) {
    Request(World::Current(), buildIndex, false, {});
}

// The state is shared between the returned operation and the pending request, so the caller can
// poll it after the request is gone. isDone() also turns true when the load fails or is replaced.
AsyncOperation SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoadState>();
    Request(World::Current(), buildIndex, true, op);
    return AsyncOperation(op);
}

int SceneManager::activeSceneIndex() {
    return World::Current().scenes().activeIndex;
}
// The reference points into the world's state, so its text changes with the next switch; copy it
// to keep the old name.
const std::string& SceneManager::activeSceneName() {
    return World::Current().scenes().activeName;
}
int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(World::Current().scenes().buildList.size());
}

bool SceneManager::LoadBuildList(World& world, std::string& error) {
    auto& s = world.scenes();
    s.buildList.clear();
    s.buildListError.clear();
    auto fail = [&](std::string why) {
        // Copied here first because the next line moves the string away.
        s.buildListError = why;
        error = std::move(why);
        return false;
    };
    const FileSource& files = FileSource::Current();
    if (!files.IsFolder(world.assetsDir()))
        return fail(world.assetsDir() + ": no such assets folder");
    std::string path = world.assetsDir() + "/scenes/build.json";
    if (!files.Exists(path)) return fail(path + ": no build list");
    std::vector<std::string> list;
    try {
        json j = SceneBuilder::ParseFile(path);
        if (!j.contains("scenes") || !j["scenes"].is_array())
            return fail(path + ": expected a \"scenes\" array");
        for (const json& e : j["scenes"]) {
            if (!e.is_string()) return fail(path + ": scene entries are file paths");
            list.push_back(e.get<std::string>());
        }
    } catch (const SceneError& e) {
        return fail(e.message);
    }
    s.buildList = std::move(list);  // all or nothing: half a list would shift the build indices
    return true;
}

// Takes the path as given, without joining it to the assets folder, and leaves any pending request
// waiting.
bool SceneManager::LoadSceneFileNow(World& world, const std::string& path, int buildIndex,
                                    std::string& error) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        objects = SceneBuilder::BuildFile(world, path);
    } catch (const SceneError& e) {
        error = e.message;
        return false;
    }
    Switch(world, std::move(objects), buildIndex, path);
    return true;
}

void SceneManager::FinishPendingLoad(World& world) {
    auto& s = world.scenes();
    if (!s.pending) return;
    SceneManagerState::Pending& p = *s.pending;
    // An async request passes here twice: the first call builds and returns, the second finds it
    // prepared and goes straight to the swap. A plain request does both in one call.
    if (!p.prepared) {
        try {
            p.staged = SceneBuilder::BuildFile(world, p.path);
        } catch (const SceneError& e) {
            Log::Error("scene load failed: " + e.message);
            if (p.op) p.op->failed = p.op->done = true;
            s.pending.reset();
            return;  // the running scene keeps running
        }
        p.prepared = true;
        if (p.async) {
            // Background load: built now, swapped in at the start of the next frame.
            if (p.op) p.op->progress = 0.9f;
            return;
        }
    }
    // Emptying the slot before Switch means a request made during the swap lands in a free slot
    // and is kept for the next call.
    std::unique_ptr<SceneManagerState::Pending> done = std::move(s.pending);
    Switch(world, std::move(done->staged), done->buildIndex, done->path);
    if (done->op) {
        done->op->progress = 1;
        done->op->done = true;
    }
}

}  // namespace engine

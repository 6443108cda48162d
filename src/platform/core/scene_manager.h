// scene_manager.h — scenes by build index. LoadScene replaces the running scene at the start of
// the next frame; LoadSceneAsync prepares the new scene during the next frame and replaces the
// running one at the start of the frame after. A load is all-or-nothing: a scene file that does
// not build leaves the running scene running and logs one error naming file, object and field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;

struct AsyncLoadState {
    bool done = false;
    bool failed = false;
    float progress = 0;
};

class AsyncOperation {
public:
    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<AsyncLoadState> s) : state_(std::move(s)) {}
    bool isDone() const { return state_ && state_->done; }
    float progress() const { return state_ ? state_->progress : 0; }

private:
    std::shared_ptr<AsyncLoadState> state_;
};

struct SceneLoadRecord {
    int buildIndex;
    std::string path;
    uint64_t frame;
};

struct SceneManagerState {
    std::vector<std::string> buildList;  // scene files, relative to the assets folder
    std::string buildListError;          // why the world started with no build list, or empty
    int activeIndex = -1;
    std::string activePath;
    std::string activeName;
    std::vector<SceneLoadRecord> history;  // every completed load, in order

    struct Pending {
        int buildIndex = -1;
        std::string path;
        bool async = false;
        bool prepared = false;
        uint64_t requestFrame = 0;
        std::vector<std::unique_ptr<GameObject>> staged;
        std::shared_ptr<AsyncLoadState> op;
    };
    std::unique_ptr<Pending> pending;
};

class SceneManager {
public:
    static void LoadScene(int buildIndex);
    static AsyncOperation LoadSceneAsync(int buildIndex);
    static int activeSceneIndex();
    static const std::string& activeSceneName();
    static int sceneCountInBuildSettings();

    // Reads assets/scenes/build.json (a "scenes" array of files) into the world's build list;
    // on failure the list is empty and the reason is also kept in `buildListError`.
    static bool LoadBuildList(World& world, std::string& error);
    // Builds and switches to a scene file now (the runner's first scene); false with the error.
    static bool LoadSceneFileNow(World& world, const std::string& path, int buildIndex,
                                 std::string& error);
    // Frame step 1.
    static void FinishPendingLoad(World& world);
};

}  // namespace engine

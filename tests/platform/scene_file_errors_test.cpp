// Scene files that do not build: one error naming the file, the object path and the field, and
// the scene that was running keeps running with nothing of the rejected file awake.
#include <gtest/gtest.h>

#include "support/temp_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"

namespace {

using test::TempFiles;

std::vector<std::string> gAwake;  // objects whose ErrProbe awoke
int gUpdates = 0;

struct Setting {
    float volume = 1;
    static void Reflect(engine::TypeBuilder<Setting>& type) {
        type.Field("volume", &Setting::volume).Range(0, 1);
    }
};

class ErrProbe : public engine::Component {
public:
    int count = 0;
    int level = 0;
    std::vector<int> levels;
    Setting setting;
    engine::Ref<engine::GameObject> target;
    engine::Ref<ErrProbe> buddy;
    engine::Event onUse;
    void Use() {}

    static void Reflect(engine::TypeBuilder<ErrProbe>& type) {
        type.Field("count", &ErrProbe::count);
        type.Field("level", &ErrProbe::level).Range(0, 10);
        type.Field("levels", &ErrProbe::levels).Range(0, 10);
        type.Field("setting", &ErrProbe::setting);
        type.Field("target", &ErrProbe::target);
        type.Field("buddy", &ErrProbe::buddy);
        type.Field("onUse", &ErrProbe::onUse);
        type.Method("Use", &ErrProbe::Use);
    }

protected:
    void Awake() override { gAwake.push_back(gameObject().name()); }
    void Update() override { ++gUpdates; }
};


// A scene whose object Hall/Lamp has `component` and the extra object keys `extra`; its sibling
// Hall/Switch has no components.
std::string LampScene(const std::string& component, const std::string& extra = "") {
    return R"({"objects": [{"name": "Hall", "components": [{"type": "ErrProbe"}], "children": [
        {"name": "Switch"},
        {"name": "Lamp", )" +
           extra + R"("components": [)" + component + R"(]}]}]})";
}

constexpr const char* kRunning = R"({"objects": [
  {"name": "Room", "components": [{"type": "ErrProbe", "level": 3}]}
]})";

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> mentions;  // besides the file's path
};

std::vector<Case> Cases(const std::string& brokenTemplatePath) {
    return {
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"Hall\",\n   \"components\": [}\n]}",
         {":3:", "malformed JSON"}},
        {"unknown type", LampScene(R"({"type": "Chandelier"})"),
         {"object 'Hall/Lamp'", "'Chandelier'", "unknown component type"}},
        {"unknown field", LampScene(R"({"type": "ErrProbe", "colour": 3})"),
         {"object 'Hall/Lamp'", "component 'ErrProbe'", "field 'colour'", "unknown field"}},
        {"unknown object key", LampScene(R"({"type": "ErrProbe"})", R"("colour": 3, )"),
         {"object 'Hall/Lamp'", "field 'colour'", "unknown key"}},
        {"wrong value type", LampScene(R"({"type": "ErrProbe", "count": "three"})"),
         {"object 'Hall/Lamp'", "field 'count'", "expected an integer"}},
        {"wrong type in the pose", LampScene(R"({"type": "ErrProbe"})", R"("position": [1, "x", 3], )"),
         {"object 'Hall/Lamp'", "field 'position'"}},
        {"out of range", LampScene(R"({"type": "ErrProbe", "level": 11})"),
         {"object 'Hall/Lamp'", "field 'level'", "out of range"}},
        {"out of range in a list", LampScene(R"({"type": "ErrProbe", "levels": [1, 12]})"),
         {"object 'Hall/Lamp'", "field 'levels'", "12", "out of range"}},
        {"out of range in a record", LampScene(R"({"type": "ErrProbe", "setting": {"volume": 2}})"),
         {"object 'Hall/Lamp'", "field 'setting.volume'", "out of range"}},
        {"layer out of range", LampScene(R"({"type": "ErrProbe"})", R"("layer": 40, )"),
         {"object 'Hall/Lamp'", "field 'layer'", "out of range"}},
        {"dangling reference", LampScene(R"({"type": "ErrProbe", "target": "Hall/Nobody"})"),
         {"object 'Hall/Lamp'", "field 'target'", "dangling reference 'Hall/Nobody'"}},
        {"reference to a missing component",
         LampScene(R"({"type": "ErrProbe", "buddy": "../Switch"})"),
         {"object 'Hall/Lamp'", "field 'buddy'", "'../Switch' has no such component"}},
        {"bad binding method",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Explode"}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "Explode"}},
        {"binding to a missing object",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Cellar", "component": "ErrProbe", "method": "Use"}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "Cellar"}},
        {"broken template",
         R"({"objects": [{"template": ")" + brokenTemplatePath + R"(", "name": "Toy 1"}]})",
         {brokenTemplatePath, "object 'Toy'", "field 'level'", "out of range"}},
    };
}

TEST(SceneFileErrors, OneErrorNamingFileObjectAndFieldAndTheRunningSceneKeepsRunning) {
    TempFiles files;
    std::string brokenTemplate = files.Write(
        "toy.json", R"({"name": "Toy", "components": [{"type": "ErrProbe", "level": -1}]})");
    for (const Case& c : Cases(brokenTemplate)) {
        SCOPED_TRACE(c.name);
        gAwake.clear();
        engine::testing::HeadlessWorld world;
        std::string badPath = files.Write("bad.json", c.text);
        world.scenes().buildList = {files.Write("running.json", kRunning), badPath};
        engine::SceneManager::LoadScene(0);
        world.StepFrame();
        ASSERT_EQ(gAwake, std::vector<std::string>{"Room"});
        engine::GameObject* room = world.Find("Room");
        size_t roots = world.roots().size();

        engine::LogCapture log;
        engine::SceneManager::LoadScene(1);
        gUpdates = 0;
        world.StepFrames(2);

        std::vector<std::string> errors;
        for (const auto& e : log.entries)
            if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
        ASSERT_EQ(errors.size(), 1u);
        const std::string& error = errors[0];
        EXPECT_NE(error.find(badPath), std::string::npos) << error;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' missing from: " << error;

        EXPECT_EQ(world.Find("Room"), room);
        EXPECT_EQ(world.roots().size(), roots);
        EXPECT_EQ(gUpdates, 2) << "the running scene still updates";
        EXPECT_EQ(gAwake, std::vector<std::string>{"Room"}) << "nothing of the rejected file woke";
        EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 0);
        EXPECT_EQ(world.scenes().history.size(), 1u);
    }
}

TEST(SceneFileErrors, FailedAsyncLoadEndsAndFailedFirstLoadReportsTheError) {
    TempFiles files;
    gAwake.clear();
    engine::testing::HeadlessWorld world;
    std::string bad = files.Write("bad.json", LampScene(R"({"type": "ErrProbe", "level": 99})"));
    world.scenes().buildList = {files.Write("running.json", kRunning), bad};
    engine::SceneManager::LoadScene(0);
    world.StepFrame();

    engine::LogCapture log;
    engine::AsyncOperation op = engine::SceneManager::LoadSceneAsync(1);
    world.StepFrames(3);
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(log.Count("field 'level'"), 1);
    EXPECT_NE(world.Find("Room"), nullptr);
    EXPECT_EQ(gAwake, std::vector<std::string>{"Room"});

    std::string error;
    EXPECT_FALSE(engine::SceneManager::LoadSceneFileNow(world, bad, 1, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_NE(error.find("object 'Hall/Lamp'"), std::string::npos) << error;
    EXPECT_NE(world.Find("Room"), nullptr);
}

}  // namespace

ENGINE_REGISTER_TYPE(ErrProbe)
ENGINE_REGISTER_TYPE(Setting)

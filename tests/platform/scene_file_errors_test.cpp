// Scene files that do not build: one error naming the file, the object path and the field, and
// the scene that was running keeps running with nothing of the rejected file awake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/physics/layer_mask.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using test::TempFiles;

// Loads scene files that break one rule each and checks the error text and the state of the world
// afterwards. ErrProbe is the component they use: its fields cover the kinds of value a file can
// get wrong, and its Awake and Update feed the two globals, which show whether a rejected file
// woke anything and whether the running scene still steps. LampScene puts the fault at Hall/Lamp,
// while Nested, Scene and Instance build the deep and self-including files. The globals outlive a
// world, so a test resets them before relying on them.
std::vector<std::string> gAwake;  // objects whose ErrProbe awoke
// Counts the updates of all probes together, so a probe that slipped in from a rejected file would
// push it past the expected number.
int gUpdates = 0;

// A record held inside a component; a fault in it is reported with the dotted path,
// 'setting.volume'.
struct Setting {
    float volume = 1;
    static void Reflect(engine::TypeBuilder<Setting>& type) {
        type.Field("volume", &Setting::volume).Range(0, 1);
    }
};

enum class Mood { Calm, Wary, Angry };
}  // namespace

// A specialization of an engine template cannot be declared inside the anonymous namespace, so
// that one is closed above and opened again below.
template <>
struct engine::EnumNames<Mood> {
    // In the order of the enumerators: the edge test loads "Wary" by name and 2 as Angry, and both
    // must agree with the enum. Three names give the range [0, 2] that the error quotes.
    static constexpr const char* names[] = {"Calm", "Wary", "Angry"};
};

namespace {

// Carries a plain int, a float, an enum, a layer mask, ranged numbers, a record, two sorts of
// reference and an event, so that one component type serves nearly all the cases.
class ErrProbe : public engine::Component {
public:
    // Declared without a Range, so only the limits of an int bound it: 2147483647 loads and
    // 2147483648 is refused.
    int count = 0;
    float speed = 0;
    Mood mood = Mood::Calm;
    // Read as a layer mask: a file may give a number, -1 for all layers, or a list of layers from
    // 0 to 31.
    uint32_t mask = 0;
    int level = 0;
    std::vector<int> levels;
    Setting setting;
    engine::Ref<engine::GameObject> target;
    // Needs more than an existing object: the object named must also have an ErrProbe, which
    // Hall/Switch lacks.
    engine::Ref<ErrProbe> buddy;
    engine::Event onUse;
    // The bodies are empty because only the signatures matter: no argument, an int and a float
    // give the binding cases something to convert to.
    void Use() {}
    void Hit(int) {}
    void Dim(float) {}

    static void Reflect(engine::TypeBuilder<ErrProbe>& type) {
        type.Field("count", &ErrProbe::count);
        type.Field("level", &ErrProbe::level).Range(0, 10);
        // On a list the range holds for each element, so [1, 12] is refused because of the 12.
        type.Field("levels", &ErrProbe::levels).Range(0, 10);
        type.Field("setting", &ErrProbe::setting);
        type.Field("target", &ErrProbe::target);
        type.Field("buddy", &ErrProbe::buddy);
        type.Field("onUse", &ErrProbe::onUse);
        type.Field("speed", &ErrProbe::speed);
        type.Field("mood", &ErrProbe::mood);
        type.Field("mask", &ErrProbe::mask);
        type.Method("Use", &ErrProbe::Use);
        type.Method("Hit", &ErrProbe::Hit);
        type.Method("Dim", &ErrProbe::Dim);
    }

protected:
    // Records the name rather than a count, so a failure shows which object woke.
    void Awake() override { gAwake.push_back(gameObject().name()); }
    void Update() override { ++gUpdates; }
};

// A scene whose object Hall/Lamp has `component` and the extra object keys `extra`; its sibling
// Hall/Switch has no components.
std::string LampScene(const std::string& component, const std::string& extra = "") {
    // Hall has a probe of its own: it is the target of the binding cases, and it would show up in
    // gAwake if the rejected scene came alive. A non-empty extra is pasted in front of the
    // "components" key, so it must end with a comma.
    return R"({"objects": [{"name": "Hall", "components": [{"type": "ErrProbe"}], "children": [
        {"name": "Switch"},
        {"name": "Lamp", )" +
           extra + R"("components": [)" + component + R"(]}]}]})";
}

// The scene that has to survive: a single root with a single probe, so it adds one name to gAwake
// and one update per frame.
constexpr const char* kRunning = R"({"objects": [
  {"name": "Room", "components": [{"type": "ErrProbe", "level": 3}]}
]})";

struct Case {
    const char* name;
    std::string text;
    // Each piece must occur somewhere in the one error; their order is not checked.
    std::vector<std::string> mentions;  // besides the file's path
};

// Built at run time because the last row refers to a template file whose path is known only once
// it has been written.
std::vector<Case> Cases(const std::string& brokenTemplatePath) {
    // The numbers sit just past a limit or would turn into a legal value if cut short. 1e400 is
    // beyond a double, 1e39 fits a double but not a float, whose top is near 3.4e38. 4294967301 is
    // 2^32 + 5, so keeping its low 32 bits would make it layer 5, and 18446744073709551615 would
    // become a mask with every bit set. In the malformed file ":3:" is the line where the stray
    // brace stands.
    return {
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"Hall\",\n   \"components\": [}\n]}",
         {":3:", "malformed JSON"}},
        {"unknown type",
         LampScene(R"({"type": "Chandelier"})"),
         {"object 'Hall/Lamp'", "'Chandelier'", "unknown component type"}},
        {"unknown field",
         LampScene(R"({"type": "ErrProbe", "colour": 3})"),
         {"object 'Hall/Lamp'", "component 'ErrProbe'", "field 'colour'", "unknown field"}},
        {"unknown object key",
         LampScene(R"({"type": "ErrProbe"})", R"("colour": 3, )"),
         {"object 'Hall/Lamp'", "field 'colour'", "unknown key"}},
        {"wrong value type",
         LampScene(R"({"type": "ErrProbe", "count": "three"})"),
         {"object 'Hall/Lamp'", "field 'count'", "expected an integer"}},
        {"wrong type in the pose",
         LampScene(R"({"type": "ErrProbe"})", R"("position": [1, "x", 3], )"),
         {"object 'Hall/Lamp'", "field 'position'"}},
        {"out of range",
         LampScene(R"({"type": "ErrProbe", "level": 11})"),
         {"object 'Hall/Lamp'", "field 'level'", "out of range"}},
        {"out of range in a list",
         LampScene(R"({"type": "ErrProbe", "levels": [1, 12]})"),
         {"object 'Hall/Lamp'", "field 'levels'", "12", "out of range"}},
        {"out of range in a record",
         LampScene(R"({"type": "ErrProbe", "setting": {"volume": 2}})"),
         {"object 'Hall/Lamp'", "field 'setting.volume'", "out of range"}},
        {"layer out of range",
         LampScene(R"({"type": "ErrProbe"})", R"("layer": 40, )"),
         {"object 'Hall/Lamp'", "field 'layer'", "out of range"}},
        {"dangling reference",
         LampScene(R"({"type": "ErrProbe", "target": "Hall/Nobody"})"),
         {"object 'Hall/Lamp'", "field 'target'", "dangling reference 'Hall/Nobody'"}},
        {"reference to a missing component",
         LampScene(R"({"type": "ErrProbe", "buddy": "../Switch"})"),
         {"object 'Hall/Lamp'", "field 'buddy'", "'../Switch' has no such component"}},
        {"a required reference left out",
         LampScene(R"({"type": "VisibilityPortal", "roomB": null})"),
         {"object 'Hall/Lamp'", "component 'VisibilityPortal'", "field 'roomA'",
          "required field missing"}},
        {"a portal into what is no room",
         LampScene(R"({"type": "VisibilityPortal", "roomA": "../Switch", "roomB": "../Switch"})"),
         {"object 'Hall/Lamp'", "field 'roomA'", "'../Switch' has no such component"}},
        {"bad binding method",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Explode"}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "Explode"}},
        {"binding to a missing object",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Cellar", "component": "ErrProbe", "method": "Use"}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "Cellar"}},
        // Numbers are refused where they do not fit their field, never wrapped or made infinite.
        {"number too large for a double",
         LampScene(R"({"type": "ErrProbe"})", R"("position": [1e400, 0, 0], )"),
         {"object 'Hall/Lamp'", "field 'position'", "1e400", "out of range"}},
        {"number too large for a double in a component",
         LampScene(R"({"type": "ErrProbe", "speed": -1e400})"),
         {"object 'Hall/Lamp'", "component 'ErrProbe'", "field 'speed'", "-1e400", "out of range"}},
        {"number too large for a double where a string goes",
         LampScene(R"({"type": "ErrProbe"})", R"("tag": 1e400, )"),
         {"object 'Hall/Lamp'", "field 'tag'", "expected a string"}},
        {"number too large for a float",
         LampScene(R"({"type": "ErrProbe"})", R"("position": [0, 1e39, 0], )"),
         {"object 'Hall/Lamp'", "field 'position'", "out of range for a float"}},
        {"float field too large",
         LampScene(R"({"type": "ErrProbe", "speed": 3.5e38})"),
         {"object 'Hall/Lamp'", "field 'speed'", "out of range for a float"}},
        {"layer past 2^32",
         LampScene(R"({"type": "ErrProbe"})", R"("layer": 4294967301, )"),
         {"object 'Hall/Lamp'", "field 'layer'", "4294967301", "out of range"}},
        {"negative layer",
         LampScene(R"({"type": "ErrProbe"})", R"("layer": -1, )"),
         {"object 'Hall/Lamp'", "field 'layer'", "out of range"}},
        {"int field past its top",
         LampScene(R"({"type": "ErrProbe", "count": 2147483648})"),
         {"object 'Hall/Lamp'", "field 'count'", "2147483648", "out of range"}},
        {"int field past its bottom",
         LampScene(R"({"type": "ErrProbe", "count": -2147483649})"),
         {"object 'Hall/Lamp'", "field 'count'", "out of range"}},
        {"int field past a long long",
         LampScene(R"({"type": "ErrProbe", "count": 18446744073709551615})"),
         {"object 'Hall/Lamp'", "field 'count'", "out of range"}},
        {"int in a list past its top",
         LampScene(R"({"type": "ErrProbe", "levels": [1, 4294967301]})"),
         {"object 'Hall/Lamp'", "field 'levels", "out of range"}},
        {"enum past its last name",
         LampScene(R"({"type": "ErrProbe", "mood": 3})"),
         {"object 'Hall/Lamp'", "field 'mood'", "out of range [0, 2]"}},
        {"enum far past its last name",
         LampScene(R"({"type": "ErrProbe", "mood": 100000})"),
         {"object 'Hall/Lamp'", "field 'mood'", "out of range"}},
        {"negative enum",
         LampScene(R"({"type": "ErrProbe", "mood": -1})"),
         {"object 'Hall/Lamp'", "field 'mood'", "out of range"}},
        {"layer mask that would wrap to all layers",
         LampScene(R"({"type": "ErrProbe", "mask": 18446744073709551615})"),
         {"object 'Hall/Lamp'", "field 'mask'", "layer mask"}},
        {"layer list past 2^32",
         LampScene(R"({"type": "ErrProbe", "mask": [4294967301]})"),
         {"object 'Hall/Lamp'", "field 'mask'", "0..31"}},
        {"binding object argument that is not a path",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Use", "args": [{"object": 5}]}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "expected an object path"}},
        {"binding int argument past its top",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Hit", "args": [4294967301]}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "out of range"}},
        {"binding float argument too large",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Dim", "args": [1e39]}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "out of range for a float"}},
        {"binding argument too large for a double",
         LampScene(R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Dim", "args": [1e400]}]})"),
         {"object 'Hall/Lamp'", "field 'onUse[0]'", "1e400", "out of range"}},
        {"broken template",
         R"({"objects": [{"template": ")" + brokenTemplatePath + R"(", "name": "Toy 1"}]})",
         {brokenTemplatePath, "object 'Toy'", "field 'level'", "out of range"}},
    };
}

// Each case first gets the good scene running, then asks for the bad one and compares the world
// with what it was before.
TEST(SceneFileErrors, OneErrorNamingFileObjectAndFieldAndTheRunningSceneKeepsRunning) {
    TempFiles files;
    // Level -1 lies below the field's range of 0 to 10. The error has to name this template and
    // its object 'Toy', not just the scene that uses it.
    std::string brokenTemplate = files.Write(
        "toy.json", R"({"name": "Toy", "components": [{"type": "ErrProbe", "level": -1}]})");
    for (const Case& c : Cases(brokenTemplate)) {
        SCOPED_TRACE(c.name);
        gAwake.clear();
        // A new world for each case, so the roots and the scene history start afresh.
        engine::testing::HeadlessWorld world;
        std::string badPath = files.Write("bad.json", c.text);
        // The position in this list is the index LoadScene takes: 0 is the good scene, 1 the bad
        // one.
        world.scenes().buildList = {files.Write("running.json", kRunning), badPath};
        engine::SceneManager::LoadScene(0);
        world.StepFrame();
        ASSERT_EQ(gAwake, std::vector<std::string>{"Room"});
        // Kept as a pointer to tell the same Room from one that was torn down and built again.
        engine::GameObject* room = world.Find("Room");
        size_t roots = world.roots().size();

        // Capture starts before the request, so an error is caught whether it is logged by the
        // call or by a later frame.
        engine::LogCapture log;
        engine::SceneManager::LoadScene(1);
        // Reset after the good scene's first frame, so two more frames of one probe give exactly
        // 2.
        gUpdates = 0;
        world.StepFrames(2);

        std::vector<std::string> errors;
        for (const auto& e : log.entries)
            if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
        // Fatal, because the next line reads the first element. More than one error would also
        // fail: a single fault must not set off a string of reports.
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
        // Only the good scene was ever entered; the failed load leaves no entry.
        EXPECT_EQ(world.scenes().history.size(), 1u);
    }
}

// Covers the other two ways to load: the asynchronous one, which reports through the log, and the
// immediate one, which hands its error back to the caller.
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
    // A failed load still counts as done, so code that waits on the operation does not wait for
    // ever.
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(log.Count("field 'level'"), 1);
    EXPECT_NE(world.Find("Room"), nullptr);
    EXPECT_EQ(gAwake, std::vector<std::string>{"Room"});

    std::string error;
    // Here the result is false and the text comes back in error. Room must outlive this failure as
    // well.
    EXPECT_FALSE(engine::SceneManager::LoadSceneFileNow(world, bad, 1, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_NE(error.find("object 'Hall/Lamp'"), std::string::npos) << error;
    EXPECT_NE(world.Find("Room"), nullptr);
}

// Values at the very edge of what their field holds still load, exactly as written.
TEST(SceneFileErrors, NumbersAtTheEdgeOfTheirFieldLoad) {
    TempFiles files;
    engine::testing::HeadlessWorld world;
    // Each value is the last one its field accepts, or close to it: layer 31, both ends of an int,
    // 3.4e38 just under the largest float, the last mood and both ends of the levels range. The
    // mask is given once as 4294967295 and once as -1, which stand for the same 32 bits.
    std::string path = files.Write("edge.json", R"({"objects": [
      {"name": "A", "layer": 31, "position": [3.4e38, -3.4e38, 1e-400],
       "components": [{"type": "ErrProbe", "count": -2147483648, "speed": -3.4e38, "mood": 2,
                       "mask": 4294967295, "levels": [0, 10]}]},
      {"name": "B", "layer": 0,
       "components": [{"type": "ErrProbe", "count": 2147483647, "mood": "Wary", "mask": -1}]}
    ]})");
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, path, -1, error)) << error;
    engine::GameObject* a = world.Find("A");
    engine::GameObject* b = world.Find("B");
    // Both are dereferenced below, so a missing object has to end the test here.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->layer(), 31);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 3.4e38f);
    // 1e-400 is too small for a double and loads as 0; only numbers that are too large are
    // refused.
    EXPECT_EQ(a->transform().localPosition().z, 0.0f);
    const ErrProbe* pa = a->GetComponent<ErrProbe>();
    const ErrProbe* pb = b->GetComponent<ErrProbe>();
    EXPECT_EQ(pa->count, INT_MIN);
    EXPECT_FLOAT_EQ(pa->speed, -3.4e38f);
    EXPECT_EQ(pa->mood, Mood::Angry);
    EXPECT_EQ(pa->mask, 0xffffffffu);
    EXPECT_EQ(pb->count, INT_MAX);
    EXPECT_EQ(pb->mood, Mood::Wary);
    // -1 is accepted for a mask as all layers, although a negative layer is refused.
    EXPECT_EQ(pb->mask, engine::kAllLayers);
}

// The first scene failing to build ends the game with exit code 2 and the one error, whatever
// the value that failed it, in the game's own components as in any other.
TEST(SceneFileErrors, AFirstSceneThatDoesNotBuildEndsTheGameWithExitCode2) {
    // component and extra go to LampScene as they are, so an extra must end with a comma here too.
    struct FirstScene {
        const char* name;
        std::string component;
        std::string extra;
        std::vector<std::string> mentions;
    };
    const std::vector<FirstScene> cases = {
        {"number too large for a double",
         R"({"type": "ErrProbe"})",
         R"("position": [1e400, 0, 0], )",
         {"field 'position'", "1e400"}},
        {"enemy state past the last one",
         R"({"type": "EnemyAi", "currentState": 7})",
         "",
         {"component 'EnemyAi'", "field 'currentState'", "out of range"}},
        {"binding object argument that is not a path",
         R"({"type": "ErrProbe", "onUse": [
             {"target": "Hall", "component": "ErrProbe", "method": "Use", "args": [{"object": 5}]}]})",
         "",
         {"field 'onUse[0]'", "expected an object path"}},
    };
    TempFiles files;
    for (const FirstScene& c : cases) {
        SCOPED_TRACE(c.name);
        app::RunnerOptions options;
        options.sceneFile = files.Write("first.json", LampScene(c.component, c.extra));
        // Starts at a value the test does not expect, so the 2 must have been set by Start.
        int exitCode = -1;
        ::testing::internal::CaptureStderr();
        auto session = app::GameSession::Start(options, /*headless=*/true, exitCode);
        // gtest allows one stderr capture at a time, so it has to end before the next case begins
        // one. Ending it before the checks also lets their messages reach the console.
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(session);
        EXPECT_EQ(exitCode, 2);
        EXPECT_NE(err.find(options.sceneFile), std::string::npos) << err;
        EXPECT_NE(err.find("object 'Hall/Lamp'"), std::string::npos) << err;
        for (const std::string& m : c.mentions)
            EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' missing from: " << err;
    }
}

// `levels` objects, each the only child of the one before: {"name": "N", "children": [...]}.
std::string Nested(int levels, const std::string& innermost = R"({"name": "N"})") {
    // The innermost object counts as a level, so there are levels - 1 wrappers: Nested(3) opens
    // two, adds the innermost and closes two. Nested(1) is the innermost alone. It loops instead
    // of recursing, so 10,000 levels cost the test no stack.
    std::string text;
    for (int i = 1; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += innermost;
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

// Wraps one object as the only root of a scene file.
std::string Scene(const std::string& object) {
    return R"({"objects": [)" + object + "]}";
}
// The path and name are pasted in unescaped, so they must hold no quotes or backslashes. The
// default name, Shelf, is what the expected errors look for.
std::string Instance(const std::string& templatePath, const std::string& name = "Shelf") {
    return R"({"name": ")" + name + R"(", "template": ")" + templatePath + R"("})";
}

// Nesting a build cannot finish (a template inside itself) or that would take the stack down:
// one error naming where it happened and, for templates, the chain that led there.
TEST(SceneFileErrors, NestingPastTheLimitsIsOneErrorNamingTheTemplateChain) {
    TempFiles files;
    // The paths are put together before any file exists, because the templates name each other:
    // a.json has to mention b.json before that is written.
    std::string dir = files.dir().string() + "/";
    std::string self = dir + "self.json", a = dir + "a.json", b = dir + "b.json";
    files.Write("self.json", R"({"name": "Box", "children": [)" + Instance(self, "Inner") + "]}");
    files.Write("a.json", R"({"name": "A", "children": [)" + Instance(b, "ToB") + "]}");
    // Goes back to a.json by another spelling, with "./" in it. The loop must still be noticed,
    // and the expected chain shows the plain path.
    files.Write("b.json",
                R"({"name": "B", "children": [)" + Instance(dir + "./a.json", "ToA") + "]}");
    files.Write("rooted.json", Instance(dir + "rooted.json", "Again"));  // its own root
    // t0 includes t1 ... includes t16: 17 templates, one more than may nest.
    for (int i = 0; i <= 16; ++i)
        files.Write("t" + std::to_string(i) + ".json",
                    i < 16 ? Instance(dir + "t" + std::to_string(i + 1) + ".json", "T")
                           : std::string(R"({"name": "Last"})"));
    // Legal by itself at 100 levels. Placed at level 158 of a scene, its root takes that level and
    // its deepest object lands at 157 + 100 = 257, one past the limit.
    files.Write("tall.json", Nested(100));
    struct StructureCase {
        const char* name;
        std::string scene;
        std::vector<std::string> mentions;
    };
    // 257 levels test the exact limit and 10,000 test that the refusal comes before the stack runs
    // out. For templates the error lists the files in the order they were entered, joined by
    // arrows and, for a loop, ending with the one that came round again.
    std::vector<StructureCase> cases = {
        {"children 10,000 deep",
         Scene(Nested(10000)),
         {"object 'N/N/N", "field 'children'", "objects nest deeper than 256 levels"}},
        {"one level past the limit", Scene(Nested(257)), {"objects nest deeper than 256 levels"}},
        {"a template instance taking objects past the limit",
         Scene(Nested(158, Instance(dir + "tall.json", "Tall"))),
         {"tall.json", "objects nest deeper than 256 levels"}},
        {"a template including itself",
         Scene(Instance(self)),
         {"object 'Shelf'", "field 'template'", "object 'Box/Inner'", "includes itself",
          self + " -> " + self}},
        {"a template including itself through another",
         Scene(Instance(a)),
         {"object 'Shelf'", "object 'A/ToB'", "object 'B/ToA'", "includes itself",
          a + " -> " + b + " -> " + a}},
        {"a template that is its own root",
         Scene(Instance(dir + "rooted.json")),
         {"includes itself", dir + "rooted.json -> " + dir + "rooted.json"}},
        {"templates 17 deep",
         Scene(Instance(dir + "t0.json")),
         {"templates nest deeper than 16", dir + "t0.json -> " + dir + "t1.json -> ",
          dir + "t15.json -> " + dir + "t16.json"}},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with no scene, so any root left at the end would be a leftover of the failed
        // build.
        engine::testing::HeadlessWorld world;
        std::string path = files.Write("scene.json", c.scene);
        std::string error;
        EXPECT_FALSE(engine::SceneManager::LoadSceneFileNow(world, path, 0, error));
        // Position 0: the error opens with the scene file's path even when the fault lies in a
        // template it includes.
        EXPECT_EQ(error.find(path), 0u) << error;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' missing from: " << error;
        EXPECT_TRUE(world.roots().empty());
    }
}

}  // namespace

// Makes the type known under the name the JSON uses. It stands outside the anonymous namespace,
// whose names are still visible in the rest of the file.
ENGINE_REGISTER_TYPE(ErrProbe)
ENGINE_REGISTER_TYPE(Setting)

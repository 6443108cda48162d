// Scene loads and templates: when LoadScene and LoadSceneAsync swap the scene, what survives a
// load, the load history, and template instances (pose, overrides, references inside them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using test::TempFiles;

using Log = std::vector<std::string>;
// Shared by SceneProbe and UnloadWatcher, which append to it from engine callbacks, so the order
// of entries is the order of the calls. It outlives a single test, so a test that reads it must
// start from an emptied log.
Log gLog;
// Moves the entries out and leaves the log empty, so what a test reads covers only the frames
// stepped since the previous Take.
Log Take() {
    return std::exchange(gLog, {});
}
bool Has(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Logs its lifecycle with the frame number; asks for a scene load from its Update if told to.
class SceneProbe : public engine::Component {
public:
    // Compared for equality with the frame number, so the request is made in one frame only. The
    // default of -1 matches no frame, and a probe asks for nothing until a test sets this.
    int loadAtFrame = -1;
    // Build index passed to LoadScene, that is, a position in the world's buildList. It has no
    // effect while loadAtFrame is -1.
    int load = 0;
    // The strings given here are the keys the scene JSON uses: "load": 1 in first.json ends up in
    // the load field of the probe on Old.
    static void Reflect(engine::TypeBuilder<SceneProbe>& type) {
        type.Field("loadAtFrame", &SceneProbe::loadAtFrame);
        type.Field("load", &SceneProbe::load);
    }

protected:
    // Builds entries such as "Old.Update@2". The tests match these strings whole, so a change to
    // the format must be made in each expectation too.
    void Note(const char* what) {
        gLog.push_back(gameObject().name() + "." + what + "@" +
                       std::to_string(engine::Time::frameCount()));
    }
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    // Notes the update before asking for the load, so the frame that makes the request still shows
    // its own Update entry.
    void Update() override {
        Note("Update");
        if (static_cast<int>(engine::Time::frameCount()) == loadAtFrame)
            engine::SceneManager::LoadScene(load);
    }
    void OnDestroy() override { Note("OnDestroy"); }
};

// A part of a template: a number to override and a reference inside the template.
class ToyPart : public engine::Component {
public:
    int value = 0;
    // Written in JSON as a path. The tests use one from a root ("Toy/Wheel"), one relative to the
    // holder ("../Horn") and the holder itself (".").
    engine::Ref<engine::GameObject> target;
    // Shared ownership keeps the template usable for as long as the part lives. Stays null when
    // the JSON has no "copy" key.
    std::shared_ptr<engine::Template> copy;  // a template to make copies of later
    static void Reflect(engine::TypeBuilder<ToyPart>& type) {
        type.Field("value", &ToyPart::value);
        type.Field("target", &ToyPart::target);
        type.Field("copy", &ToyPart::copy);
    }
};

// Sees the unload coming.
class UnloadWatcher : public engine::Facility {
public:
    explicit UnloadWatcher(engine::World&) {}
    void BeforeSceneUnload() override {
        gLog.push_back("before unload@" + std::to_string(engine::Time::frameCount()));
    }
};

// Gives each test a fresh world with two scenes on disk, 0 being first.json and 1 being
// second.json. Members are destroyed in reverse order, so the world goes before the files it
// loaded from; keep files declared first.
class SceneLoads : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // The order matters, as the position in this list is the index the tests load by. Old
        // carries "load": 1 but no loadAtFrame, so it stays quiet unless a test arms it.
        world.scenes().buildList = {
            files.Write("first.json", R"({"objects": [
                {"name": "Old", "components": [{"type": "SceneProbe", "load": 1}]},
                {"name": "Keeper", "persistent": true, "components": [{"type": "SceneProbe"}]},
                {"name": "Carried", "children": [
                  {"name": "Pocket", "components": [{"type": "SceneProbe"}]}]}
            ]})"),
            files.Write("second.json", R"({"objects": [
                {"name": "New", "components": [{"type": "SceneProbe"}]}
            ]})"),
        };
    }
    // Loads the first scene and runs its first frame.
    void StartFirst() {
        // The request is only carried out inside StepFrame, which is frame 1. Tests that begin
        // with StartFirst therefore have frame 2 as their next step, and the final Take drops the
        // entries of frame 1.
        engine::SceneManager::LoadScene(0);
        world.StepFrame();
        Take();
    }
    // Build indices of the completed loads, oldest first, so {0, 1} means the first scene and then
    // the second.
    std::vector<int> History() {
        std::vector<int> out;
        for (const auto& r : world.scenes().history) out.push_back(r.buildIndex);
        return out;
    }
    TempFiles files;
    engine::testing::HeadlessWorld world;
};

// Follows one request across two frames: Old asks during frame 2 and is still there when that
// frame ends, then frame 3 unloads it, wakes New and runs New's Start and Update in the same step.
TEST_F(SceneLoads, LoadSceneReplacesTheSceneAtTheStartOfTheNextFrame) {
    StartFirst();
    world.Find("Old")->GetComponent<SceneProbe>()->loadAtFrame = 2;
    // Called only so that the world has the watcher before the unload; the result is not needed.
    world.GetFacility<UnloadWatcher>();
    world.StepFrame();  // frame 2: Old asks for scene 1 from its Update
    EXPECT_NE(world.Find("Old"), nullptr) << "still running until the frame ends";
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 0);
    // Drops the entries of frame 2, so that log.front() below is the first event of frame 3.
    Take();
    double timeBefore = world.time().time;

    world.StepFrame();
    EXPECT_GT(world.time().time, timeBefore) << "a load does not reset the clock";
    Log log = Take();
    EXPECT_TRUE(Has(log, "Old.OnDestroy@3"));
    EXPECT_FALSE(Has(log, "Old.Update@3"));
    EXPECT_TRUE(Has(log, "New.Awake@3"));
    EXPECT_TRUE(Has(log, "New.Start@3"));
    EXPECT_TRUE(Has(log, "New.Update@3"));
    EXPECT_EQ(log.front(), "before unload@3") << "facilities hear of the unload first";
    // Compares positions in the log. A missing New.Awake would make the second find return end()
    // and pass here, so this relies on the Has checks above.
    EXPECT_LT(std::find(log.begin(), log.end(), "Old.OnDestroy@3"),
              std::find(log.begin(), log.end(), "New.Awake@3"));
    EXPECT_EQ(world.Find("Old"), nullptr);
    EXPECT_NE(world.Find("New"), nullptr);
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "second");
    EXPECT_EQ(History(), (std::vector<int>{0, 1}));
    // The record carries the frame of the swap, 3, and not frame 2 in which the load was asked
    // for.
    EXPECT_EQ(world.scenes().history.back().frame, 3u);
}

// The asynchronous load takes one frame more than LoadScene: asked for after frame 1, prepared in
// frame 2, swapped in at frame 3. Until the swap the new scene can't be found, is not in the
// history and the operation is not done.
TEST_F(SceneLoads, LoadSceneAsyncPreparesDuringTheNextFrameAndSwapsAtTheOneAfter) {
    StartFirst();
    engine::AsyncOperation op = engine::SceneManager::LoadSceneAsync(1);
    world.StepFrame();  // frame 2: prepared; the old scene runs on, the new one is not awake
    Log log = Take();
    EXPECT_TRUE(Has(log, "Old.Update@2"));
    EXPECT_FALSE(Has(log, "New.Awake@2"));
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(world.Find("New"), nullptr);
    EXPECT_EQ(History(), std::vector<int>{0});

    world.StepFrame();  // frame 3: swapped in at its start
    log = Take();
    EXPECT_TRUE(Has(log, "Old.OnDestroy@3"));
    EXPECT_FALSE(Has(log, "Old.Update@3"));
    EXPECT_TRUE(Has(log, "New.Awake@3"));
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(op.progress(), 1.0f);
    // Runs frames 4 to 6 to show that a finished operation does not swap its scene in a second
    // time.
    world.StepFrames(3);
    EXPECT_EQ(History(), (std::vector<int>{0, 1})) << "one record per load";
}

// Covers both ways to persist: Keeper through "persistent" in its JSON, Pocket through a call at
// run time. Survivors keep updating but get no second Awake or Start, and no OnDestroy.
TEST_F(SceneLoads, PersistentObjectsSurviveLoadsWithoutWakingAgain) {
    StartFirst();
    engine::DontDestroyOnLoad(*world.Find("Carried/Pocket"));  // keeps its whole tree
    engine::SceneManager::LoadScene(1);
    world.StepFrame();
    Log log = Take();
    EXPECT_TRUE(Has(log, "Old.OnDestroy@2"));
    EXPECT_FALSE(Has(log, "Keeper.OnDestroy@2"));
    EXPECT_FALSE(Has(log, "Pocket.OnDestroy@2"));
    EXPECT_TRUE(Has(log, "Keeper.Update@2"));
    EXPECT_TRUE(Has(log, "Pocket.Update@2"));
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_NE(world.Find("Carried/Pocket"), nullptr);

    // Loading the scene that is already active still replaces it: the New from frame 2 is
    // destroyed and another wakes in frame 3.
    engine::SceneManager::LoadScene(1);  // and through a second load
    world.StepFrame();
    log = Take();
    EXPECT_FALSE(Has(log, "Keeper.Awake@3"));
    EXPECT_FALSE(Has(log, "Keeper.Start@3"));
    EXPECT_TRUE(Has(log, "Keeper.Update@3"));
    EXPECT_TRUE(Has(log, "New.OnDestroy@3"));
    EXPECT_TRUE(Has(log, "New.Awake@3"));
    // Old went in the first load and the first New in the second. Carried survives as well but
    // holds no probe, so it does not count.
    EXPECT_EQ(world.FindObjectsByType<SceneProbe>().size(), 3u);  // Keeper, Pocket, the new New
}

// Traces to indices {0, 1, 0} at frames {1, 2, 4}: StartFirst loads in frame 1, scene 1 beats
// scene 0 in frame 2, and the asynchronous load is prepared in frame 3 and completes in frame 4.
// The dropped request and the bad index leave no record.
TEST_F(SceneLoads, HistoryRecordsEachCompletedLoadOnce) {
    StartFirst();
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::LoadScene(1);  // asked for in the same frame: the later one wins
    world.StepFrame();
    engine::SceneManager::LoadSceneAsync(0);
    world.StepFrames(2);
    // Set up before the bad request, so the message is caught whether it is logged by the call or
    // by the frame after it.
    engine::LogCapture log;
    engine::SceneManager::LoadScene(7);  // no such scene: nothing happens
    world.StepFrame();
    EXPECT_TRUE(log.Contains("no scene with build index 7"));
    EXPECT_EQ(History(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 0);
    std::vector<uint64_t> frames;
    for (const auto& r : world.scenes().history) frames.push_back(r.frame);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 4}));
}

// Two loads compete: scene 1 is prepared in frame 2, but Old's request for scene 0 from the same
// frame is the one that swaps in at frame 3. The operation must still report done although its
// scene never appears.
TEST_F(SceneLoads, AnAsyncLoadOverriddenByALaterRequestStillFinishes) {
    StartFirst();
    engine::AsyncOperation op = engine::SceneManager::LoadSceneAsync(1);
    world.Find("Old")->GetComponent<SceneProbe>()->loadAtFrame = 2;
    // Overrides the 1 from first.json. The Old that comes in with the reload reads its fields from
    // the file again, so its loadAtFrame is -1 and it does not ask for another load.
    world.Find("Old")->GetComponent<SceneProbe>()->load = 0;
    world.StepFrames(3);  // frame 2 prepares scene 1, then Old asks for scene 0 instead
    EXPECT_EQ(History(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(op.isDone()) << "a loading screen waiting on it must not wait forever";
    EXPECT_EQ(world.Find("New"), nullptr);
}

// --- templates -------------------------------------------------------------------------------

constexpr const char* kToy = R"({
  "name": "Toy", "position": [9, 9, 9],
  "components": [{"type": "ToyPart", "value": 1, "target": "Toy/Wheel"}],
  "children": [
    {"name": "Wheel", "components": [{"type": "ToyPart", "value": 2, "target": "../Horn"}]},
    {"name": "Horn", "components": [{"type": "ToyPart", "value": 3, "target": "."}]}
  ]
})";

// Dereferences without a check, so the object passed in must carry a ToyPart.
ToyPart& Part(engine::GameObject& go) {
    return *go.GetComponent<ToyPart>();
}

// Both copies are roots made from the same template, so "Toy/Wheel" would be ambiguous if it were
// looked up by name across the world. The loop checks that each copy's references lead to its own
// children.
TEST(Templates, InstantiateMakesARootCopyAtThePoseWithItsOwnReferences) {
    gLog.clear();
    TempFiles files;
    engine::testing::HeadlessWorld world;
    world.StartScene();
    std::string error;
    // On failure the result is null and error holds the reason, which the assertion below prints.
    auto toy = engine::AssetTraits<engine::Template>::Load(files.Write("toy.json", kToy), error);
    ASSERT_TRUE(toy) << error;

    // The pose passed in replaces the template's own position of (9, 9, 9). Forward is -Z, so a
    // yaw of 90 degrees turns it to -X; Wheel has no rotation of its own, which is why its
    // forward.x is expected to be -1 below.
    engine::GameObject* a =
        world.Instantiate(*toy, {1, 2, 3}, engine::EulerToQuaternion({0, 90, 0}));
    engine::GameObject* b = world.Instantiate(*toy, {-1, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    for (engine::GameObject* go : {a, b}) {
        EXPECT_EQ(go->transform().parent(), nullptr);
        EXPECT_NE(std::find(world.roots().begin(), world.roots().end(), go), world.roots().end());
        engine::GameObject* wheel = &go->transform().Find("Wheel")->gameObject();
        engine::GameObject* horn = &go->transform().Find("Horn")->gameObject();
        EXPECT_EQ(Part(*go).target.Get(), wheel) << "references stay inside their own copy";
        EXPECT_EQ(Part(*wheel).target.Get(), horn);
        // Horn's "." names the object that holds the part, so the reference points back to Horn.
        EXPECT_EQ(Part(*horn).target.Get(), horn);
    }
    EXPECT_EQ(a->transform().position(), engine::Vector3(1, 2, 3));
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3f);
    // The child rides on the instance's pose.
    EXPECT_NEAR(a->transform().Find("Wheel")->forward().x, -1, 1e-5f);
    EXPECT_EQ(b->transform().position(), engine::Vector3(-1, 0, 0));
}

// Places the same template twice in a scene, once plain and once with a new pose and overrides, to
// show that changes to Toy 2 reach neither Toy 1 nor the template's values.
TEST(Templates, SceneInstancesTakeOverridesAndCanBeReferencedByTheirNewName) {
    TempFiles files;
    engine::testing::HeadlessWorld world;
    // In "set", an entry with "object" is applied to that path below the instance, while one
    // without it goes to the instance's root: Wheel gets 20 and Toy 2 itself gets 10. Horn is not
    // listed and keeps 3.
    world.scenes().buildList = {files.Write("room.json", R"({"objects": [
        {"template": ")" + files.Write("toy.json", kToy) + R"(", "name": "Toy 1"},
        {"template": ")" + files.Write("toy.json", kToy) + R"(", "name": "Toy 2",
         "position": [5, 0, 0],
         "set": [{"object": "./Wheel", "type": "ToyPart", "value": 20},
                 {"type": "ToyPart", "value": 10}]},
        {"name": "Shelf", "components": [{"type": "ToyPart", "target": "Toy 2/Horn"}]}
    ]})")};
    engine::LogCapture log;
    engine::SceneManager::LoadScene(0);
    world.StepFrame();
    // Stops here if the scene failed to load, since the lines below dereference what Find returns.
    // The first captured log message is printed as the likely reason.
    ASSERT_NE(world.Find("Toy 2"), nullptr) << (log.entries.empty() ? "" : log.entries[0].message);

    engine::GameObject& toy1 = *world.Find("Toy 1");
    engine::GameObject& toy2 = *world.Find("Toy 2");
    EXPECT_EQ(Part(toy1).value, 1);
    EXPECT_EQ(Part(*world.Find("Toy 1/Wheel")).value, 2);
    EXPECT_EQ(Part(toy2).value, 10);
    EXPECT_EQ(Part(*world.Find("Toy 2/Wheel")).value, 20);
    EXPECT_EQ(Part(*world.Find("Toy 2/Horn")).value, 3);
    EXPECT_EQ(Part(toy1).target.Get(), world.Find("Toy 1/Wheel"));
    // The template says "Toy/Wheel", yet this root is now called "Toy 2". The reference inside the
    // template has to hold after the rename.
    EXPECT_EQ(Part(toy2).target.Get(), world.Find("Toy 2/Wheel"));
    EXPECT_EQ(Part(*world.Find("Shelf")).target.Get(), world.Find("Toy 2/Horn"));
    EXPECT_EQ(toy2.transform().position(), engine::Vector3(5, 0, 0));
    EXPECT_EQ(toy1.transform().position(), engine::Vector3(9, 9, 9)) << "the template's own pose";
}

// Checks that root order is stable: leaving the list closes the gap, and joining it, by
// SetParent(nullptr) or CreateObject, appends at the end.
TEST_F(SceneLoads, RootsKeepTheirOrderAsTheyComeAndGo) {
    std::string path = files.Write("roots.json", R"({"objects": [
        {"name": "Lamp"},
        {"name": "Lamp", "children": [{"name": "Bulb"}]},
        {"name": "Shelf", "components": [{"type": "ToyPart", "target": "Lamp/Bulb"}]},
        {"name": "Desk"}
    ]})");
    std::string error;
    // Loads at once, without a frame step, so the roots can be inspected right after it.
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, path, 0, error)) << error;
    // Reads the roots anew at each call, so it reflects the changes made just before.
    auto names = [&] {
        std::vector<std::string> out;
        for (engine::GameObject* r : world.roots()) out.push_back(r->name());
        return out;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Lamp", "Lamp", "Shelf", "Desk"}));
    // Both lamps share a name, so they are told apart by their place in the root list.
    engine::GameObject* firstLamp = world.roots()[0];
    engine::GameObject* bulb = &world.roots()[1]->transform().Find("Bulb")->gameObject();
    engine::GameObject* shelf = world.Find("Shelf");
    engine::GameObject* desk = world.Find("Desk");
    EXPECT_EQ(Part(*shelf).target.Get(), bulb) << "the first root of that name holding the path";
    EXPECT_EQ(world.Find("Lamp/Bulb"), bulb);

    // The list is checked before any frame is stepped: a destroyed root leaves it immediately, as
    // does one given a parent. That leaves the second Lamp and Desk.
    world.Destroy(*firstLamp);
    shelf->transform().SetParent(&desk->transform());
    EXPECT_EQ(names(), (std::vector<std::string>{"Lamp", "Desk"}));
    // Bulb leaves the second Lamp here, which is why the pointer is still good after that Lamp is
    // destroyed below. Shelf comes back behind Bulb and not in its old place before Desk.
    bulb->transform().SetParent(nullptr);
    shelf->transform().SetParent(nullptr);
    engine::GameObject& made = world.CreateObject("Made");
    EXPECT_EQ(names(), (std::vector<std::string>{"Lamp", "Desk", "Bulb", "Shelf", "Made"}));
    world.StepFrame();
    // With the first Lamp gone, the name now finds the second one. Bulb moves under Made next, so
    // Desk, Shelf and Made remain.
    world.Destroy(*world.Find("Lamp"));
    bulb->transform().SetParent(&made.transform());
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Shelf", "Made"}));
    EXPECT_EQ(world.Find("Lamp"), nullptr);
    EXPECT_EQ(world.Find("Made/Bulb"), bulb);
    EXPECT_EQ(world.Find("Shelf"), shelf);
}

// `levels` objects, each the only child of the one before; the innermost is `innermost`.
std::string Nested(int levels, const std::string& innermost) {
    std::string text;
    // Opens levels - 1 wrappers, which the second loop closes again. Nested(3, X) puts X inside
    // two objects named N, and Nested(1, X) is X alone.
    for (int i = 1; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += innermost;
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

// Counts ancestors, so a root has depth 0 and an object on level n has depth n - 1.
int Depth(const engine::GameObject& go) {
    int depth = 0;
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent()) ++depth;
    return depth;
}

// Builds two chains in one scene: one tests how deep objects may nest, the other how deep
// templates may include templates. Each object has at most one child, so following child 0 reaches
// the innermost one.
TEST(Templates, NestingUpToTheLimitsLoads) {
    TempFiles files;
    engine::testing::HeadlessWorld world;
    std::string dir = files.dir().string() + "/";
    // JSON for an object that places a template under a new name. It only writes the path, so
    // t1.json can name t2.json before that file exists; the files just have to be there when the
    // scene is loaded.
    auto instance = [&](const std::string& file, const std::string& name) {
        return R"({"name": ")" + name + R"(", "template": ")" + dir + file + R"("})";
    };
    // 156 levels of the scene, then a template of 100 levels: 256 in all.
    files.Write("tall.json", Nested(100, R"({"name": "Top"})"));
    // t1 includes t2 ... includes t16: templates 16 deep.
    for (int i = 1; i <= 16; ++i)
        files.Write(
            "t" + std::to_string(i) + ".json",
            i < 16
                ? R"({"name": "T", "children": [)" +
                      instance("t" + std::to_string(i + 1) + ".json", i < 15 ? "T" : "Last") + "]}"
                : std::string(R"({"name": "Last"})"));
    // Nested(157, ...) makes 156 plain objects around the instance. The template's outermost
    // object takes level 157 itself, so its 100 levels end at level 256.
    std::string path =
        files.Write("deep.json", R"({"objects": [)" + Nested(157, instance("tall.json", "Tall")) +
                                     ", " + instance("t1.json", "Stack") + "]}");
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, path, 0, error)) << error;
    ASSERT_EQ(world.roots().size(), 2u);
    engine::GameObject* top = world.roots()[0];
    while (top->transform().childCount() > 0) top = &top->transform().GetChild(0)->gameObject();
    EXPECT_EQ(top->name(), "Top");
    // Level 256 has 255 ancestors.
    EXPECT_EQ(Depth(*top), 255);
    engine::GameObject* last = world.roots()[1];
    while (last->transform().childCount() > 0) last = &last->transform().GetChild(0)->gameObject();
    EXPECT_EQ(last->name(), "Last");
    // The roots of t1 to t16 form one chain of 16 objects, so the last has 15 ancestors.
    EXPECT_EQ(Depth(*last), 15);
}

// A "copy" field only holds a template for later, so a cycle through it can be loaded, whereas
// "template" places the objects right away. The test covers a direct cycle and one that passes
// through a second file.
TEST(Templates, ATemplateMayHoldItsOwnTemplateToCopyLater) {
    TempFiles files;
    engine::testing::HeadlessWorld world;
    world.StartScene();
    // The files name each other by full path, and breeder.json has to contain its own path before
    // it is written, so the directory is needed up front.
    std::string dir = files.dir().string() + "/";
    // A breeder holds itself; a nest holds a breeder among its objects, and the breeder's
    // template holds the nest.
    std::string breederPath = files.Write(
        "breeder.json", R"({"name": "Breeder", "components": [{"type": "ToyPart", "copy": ")" +
                            dir + R"(breeder.json"}]})");
    std::string nestPath = files.Write(
        "nest.json", R"({"name": "Nest", "children": [{"template": ")" + dir + R"(egg.json"}]})");
    files.Write("egg.json", R"({"name": "Egg", "components": [{"type": "ToyPart", "copy": ")" +
                                nestPath + R"("}]})");
    std::string error;
    auto breeder = engine::AssetTraits<engine::Template>::Load(breederPath, error);
    ASSERT_TRUE(breeder) << error;
    engine::GameObject* a = world.Instantiate(*breeder, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(a);
    // Compares pointers: the part holds the very template that was loaded, not a second reading of
    // the same file.
    EXPECT_EQ(Part(*a).copy, breeder);
    // Makes the next generation from the template held by the first copy, and the new copy again
    // holds that same template.
    engine::GameObject* b =
        world.Instantiate(*Part(*a).copy, {1, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(b);
    EXPECT_EQ(Part(*b).copy, breeder);

    auto nest = engine::AssetTraits<engine::Template>::Load(nestPath, error);
    ASSERT_TRUE(nest) << error;
    engine::GameObject* n = world.Instantiate(*nest, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(n);
    // Child 0 is the egg placed by nest.json. Its part leads back to the nest template, which was
    // still being read when the egg was reached.
    EXPECT_EQ(Part(n->transform().GetChild(0)->gameObject()).copy, nest);
}

// A template file rewritten on disk keeps its first reading until the templates are forgotten;
// then the next load reads the new file, and copies already made keep what they were made from.
TEST(Templates, ForgottenTemplatesAreReadAgainFromTheirFile) {
    TempFiles files;
    engine::testing::HeadlessWorld world;
    world.StartScene();
    std::string error;
    const std::string path = files.Write("crate.json", R"({"name": "Crate"})");
    auto first = engine::AssetTraits<engine::Template>::Load(path, error);
    ASSERT_TRUE(first) << error;
    engine::GameObject* old = world.Instantiate(*first, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(old);

    // Writes to the same path as before, so only the contents change and the next Load asks for an
    // already known file.
    files.Write("crate.json", R"({"name": "Barrel"})");
    EXPECT_EQ(engine::AssetTraits<engine::Template>::Load(path, error), first) << "cached";

    // Clears what Load remembers, but first still owns the old template and can go on making
    // copies.
    engine::SceneBuilder::ForgetTemplates();
    auto second = engine::AssetTraits<engine::Template>::Load(path, error);
    ASSERT_TRUE(second) << error;
    // A meaningful comparison because first is still held: the new template can't have been given
    // the old one's address.
    EXPECT_NE(second, first);
    engine::GameObject* fresh =
        world.Instantiate(*second, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), "Barrel");
    EXPECT_EQ(old->name(), "Crate");
    EXPECT_EQ(world.Instantiate(*first, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0))->name(), "Crate")
        << "a template still held builds what it read";
}

}  // namespace

// Ties the names used as "type" in the JSON above to these classes. UnloadWatcher needs no entry
// here, as it is asked for from code and not named in a scene.
ENGINE_REGISTER_TYPE(SceneProbe)
ENGINE_REGISTER_TYPE(ToyPart)

// Lifecycle order: Awake/OnEnable before any Start, execution order, late activation, Start
// waiting for enable, OnDisable/OnDestroy on destroy, the same order from a scene file, and which
// components the frame loop calls Update on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

// Shared by the probes of whatever worlds are alive, so a test that runs two worlds reads both
// from one log. Entries take the form "object.callback", such as "Child.Start", and stay until
// Take or a clear removes them.
std::vector<std::string> gLog;

class LifeProbe : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<LifeProbe>&) {}

protected:
    // Only the object's name tells entries apart, so probes in one test need distinct names for an
    // expected log to be unambiguous.
    void Note(const char* what) { gLog.push_back(gameObject().name() + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Runs before every default-order component.
class EarlyProbe : public LifeProbe {
public:
    static void Reflect(engine::TypeBuilder<EarlyProbe>& type) {
        type.Inherit<LifeProbe>();
        // Lower orders run first: Early is spawned after Late, yet its Awake, Start and Update are
        // all expected ahead of Late's.
        type.Order(-10);
    }
};

using Log = std::vector<std::string>;

// Takes the log so far and clears it.
Log Take() {
    // The exchange leaves an empty log behind, so successive calls split a test into phases.
    // Called as a bare statement, it just discards the setup's entries.
    return std::exchange(gLog, {});
}

// Late, Early (order -10), Parent { Child, Sleeper (inactive) }, Off (component disabled): built
// in code, in the same creation order as kLayoutScene.
void SpawnLayout(engine::testing::HeadlessWorld& world) {
    // Late comes first on purpose: only the execution order can then put Early ahead of it. Probes
    // of equal order are expected in creation order, so moving a line here changes the expected
    // logs.
    world.Spawn<LifeProbe>("Late");
    world.Spawn<EarlyProbe>("Early");
    auto& parent = world.Spawn<LifeProbe>("Parent");
    world.Spawn<LifeProbe>("Child", &parent.transform());
    // Callers run this before StartScene, so Sleeper is already inactive when the scene starts and
    // logs nothing, not even Awake.
    world.Spawn<LifeProbe>("Sleeper", &parent.transform()).gameObject().SetActive(false);
    // Off's object is active and only its component is disabled, so unlike Sleeper it still gets
    // Awake, but no OnEnable, Start or Update.
    world.Spawn<LifeProbe>("Off", [](LifeProbe& p) { p.SetEnabled(false); });
}

// Must mirror SpawnLayout object for object, since the logs of the two are compared entry by
// entry.
constexpr const char* kLayoutScene = R"({"objects": [
  {"name": "Late", "components": [{"type": "LifeProbe"}]},
  {"name": "Early", "components": [{"type": "EarlyProbe"}]},
  {"name": "Parent", "components": [{"type": "LifeProbe"}], "children": [
    {"name": "Child", "components": [{"type": "LifeProbe"}]},
    {"name": "Sleeper", "active": false, "components": [{"type": "LifeProbe"}]}]},
  {"name": "Off", "components": [{"type": "LifeProbe", "enabled": false}]}
]})";

// Three phases, each finished for all probes before the next begins: 9 Awake and OnEnable entries,
// 4 Starts, 4 Updates. Within the first phase a probe's OnEnable directly follows its own Awake.
// Off adds one entry and Sleeper none.
const Log kLayoutFirstFrame = {
    "Early.Awake",     "Early.OnEnable", "Late.Awake",     "Late.OnEnable", "Parent.Awake",
    "Parent.OnEnable", "Child.Awake",    "Child.OnEnable", "Off.Awake",     "Early.Start",
    "Late.Start",      "Parent.Start",   "Child.Start",    "Early.Update",  "Late.Update",
    "Parent.Update",   "Child.Update",
};

class Lifecycle : public ::testing::Test {
protected:
    // The log outlives each test's world, so entries an earlier test left untaken would otherwise
    // head this test's first Take.
    void SetUp() override { gLog.clear(); }
    engine::testing::HeadlessWorld world;
};

TEST_F(Lifecycle, AwakesWithTheirOnEnableComeBeforeAnyStartInExecutionOrder) {
    SpawnLayout(world);
    world.StartScene();
    world.StepFrame();
    EXPECT_EQ(Take(), kLayoutFirstFrame);
    world.StepFrame();
    // Awake, OnEnable and Start are one-time steps here, so the second frame holds nothing but
    // Updates.
    EXPECT_EQ(Take(), (Log{"Early.Update", "Late.Update", "Parent.Update", "Child.Update"}));
}

TEST_F(Lifecycle, ComponentAddedLaterRunsInItsExecutionOrderPlace) {
    world.Spawn<LifeProbe>("A");
    world.Spawn<LifeProbe>("B");
    world.StartScene();
    world.StepFrame();
    Take();

    world.Spawn<EarlyProbe>("Early");  // created last, but ordered first
    world.Spawn<LifeProbe>("C");
    // Taken before any frame is stepped: in a running scene, Awake and OnEnable happen during
    // Spawn itself, while Start waits for the next frame.
    EXPECT_EQ(Take(), (Log{"Early.Awake", "Early.OnEnable", "C.Awake", "C.OnEnable"}));
    world.StepFrame();
    // Both newcomers start before anything updates, and A and B do not start again. Early.Update
    // moves ahead of A and B although they were there first.
    EXPECT_EQ(Take(),
              (Log{"Early.Start", "C.Start", "Early.Update", "A.Update", "B.Update", "C.Update"}));
}

TEST_F(Lifecycle, ObjectInactiveAtLoadAwakesOnFirstActivation) {
    SpawnLayout(world);
    world.StartScene();
    world.StepFrames(3);
    Take();

    // The path lookup has to reach inactive objects too, as Sleeper has been off since before the
    // scene started.
    engine::GameObject* sleeper = world.Find("Parent/Sleeper");
    ASSERT_NE(sleeper, nullptr);
    sleeper->SetActive(true);
    // Both calls come from within SetActive, with no frame in between.
    EXPECT_EQ(Take(), (Log{"Sleeper.Awake", "Sleeper.OnEnable"}));
    world.StepFrame();
    EXPECT_EQ(Take(), (Log{"Sleeper.Start", "Early.Update", "Late.Update", "Parent.Update",
                           "Child.Update", "Sleeper.Update"}));

    // A second activation only enables again.
    sleeper->SetActive(false);
    sleeper->SetActive(true);
    EXPECT_EQ(Take(), (Log{"Sleeper.OnDisable", "Sleeper.OnEnable"}));
}

TEST_F(Lifecycle, ChildOfInactiveParentAwakesWhenTheParentIsActivated) {
    auto& parent = world.Spawn<LifeProbe>("P");
    world.Spawn<LifeProbe>("Kid", &parent.transform());
    // Only the parent is switched off. Kid's own active flag is untouched, so its silence below
    // comes from the hierarchy alone.
    parent.gameObject().SetActive(false);
    world.StartScene();
    world.StepFrames(2);
    EXPECT_EQ(Take(), Log{});

    parent.gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Log{"P.Awake", "P.OnEnable", "Kid.Awake", "Kid.OnEnable"}));
}

TEST_F(Lifecycle, StartWaitsUntilTheComponentIsEnabled) {
    SpawnLayout(world);
    world.StartScene();
    world.StepFrames(3);
    Take();

    auto* off = world.Find("Off")->GetComponent<LifeProbe>();
    off->SetEnabled(true);
    // Off had its Awake when the scene started, so enabling it adds OnEnable only.
    EXPECT_EQ(Take(), Log{"Off.OnEnable"});
    world.StepFrame();
    EXPECT_EQ(Take(), (Log{"Off.Start", "Early.Update", "Late.Update", "Parent.Update",
                           "Child.Update", "Off.Update"}));

    // Disabled again: no Update, no second Start when it comes back.
    off->SetEnabled(false);
    world.StepFrame();
    off->SetEnabled(true);
    world.StepFrame();
    // Two frames are in this log, one with Off disabled and one with it enabled again, hence a
    // single Off.Update. Counting keeps the other probes' updates out of the checks.
    Log log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Off.Start"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Off.Update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Off.OnDisable"), 1);
}

TEST_F(Lifecycle, DestroyRunsOnDisableThenOnDestroyOnTheSubtreeAtOnce) {
    SpawnLayout(world);
    world.StartScene();
    world.StepFrame();
    Take();

    // The never-awoken Sleeper gets neither call.
    world.Destroy(*world.Find("Parent"));
    // Depth first by object: Parent gets both of its calls before Child gets its first. The log is
    // taken without a step, which shows the calls do not wait for a frame.
    EXPECT_EQ(Take(),
              (Log{"Parent.OnDisable", "Parent.OnDestroy", "Child.OnDisable", "Child.OnDestroy"}));
    // A disabled component was never enabled: only OnDestroy.
    world.Destroy(*world.Find("Off"));
    EXPECT_EQ(Take(), Log{"Off.OnDestroy"});
    // Destroying a component alone.
    world.Destroy(*world.Find("Late")->GetComponent<LifeProbe>());
    EXPECT_EQ(Take(), (Log{"Late.OnDisable", "Late.OnDestroy"}));

    world.StepFrame();
    // Early is the only probe left: Parent took Child and Sleeper with it, and Off and Late's
    // component are gone.
    EXPECT_EQ(Take(), Log{"Early.Update"});
}

// Scene files for one test, in a directory of their own.
using SceneFiles = test::TempFiles;

TEST_F(Lifecycle, SceneFileLoadGivesTheSameOrderAsTheSameLayoutBuiltInCode) {
    SpawnLayout(world);
    world.StartScene();
    // The same number of frames as the loaded world runs below, so both logs should hold 21
    // entries: 17 from the first frame and 4 updates from the second.
    world.StepFrames(2);
    Log fromCode = Take();

    SceneFiles files;
    engine::testing::HeadlessWorld loaded;
    loaded.scenes().buildList = {files.Write("layout.json", kLayoutScene)};
    // The index refers to buildList, whose single entry is the file just written. The fixture's
    // world is not stepped again, so what follows in the shared log comes from the loaded one.
    engine::SceneManager::LoadScene(0);
    EXPECT_EQ(Take(), Log{}) << "a load waits for the next frame";
    loaded.StepFrames(2);
    Log fromFile = Take();

    EXPECT_EQ(fromFile, fromCode);
    // Guards the iterator arithmetic below, which would run past the end of a shorter log.
    ASSERT_GE(fromFile.size(), kLayoutFirstFrame.size());
    // Comparing with the fixed list as well catches a change that shifts the order of both ways of
    // building alike.
    EXPECT_EQ(Log(fromFile.begin(), fromFile.begin() + static_cast<long>(kLayoutFirstFrame.size())),
              kLayoutFirstFrame);

    // The builder alone builds without waking anything.
    auto objects =
        engine::SceneBuilder::BuildJson(loaded, engine::json::parse(kLayoutScene), "layout.json");
    // Nested objects count too: Late, Early, Parent, Child, Sleeper and Off.
    EXPECT_EQ(objects.size(), 6u);
    EXPECT_EQ(Take(), Log{});
}

// --- the update list ---------------------------------------------------------------------------

class Still : public engine::Component {};
class StillToo : public Still {};
class OpenTick : public engine::Component {
public:
    void Update() override {}
};
class PrivateTick : public engine::Component {
    // Private by the class default, so the check for an Update must not depend on access.
    void Update() override {}
};
class InheritedTick : public OpenTick {};
// Hides Update with another signature, on purpose (so clang's warning about it is held off
// here): Component's empty one is all that runs, but a type that names an Update of its own is
// kept in the list rather than guessed about.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
class OtherUpdate : public engine::Component {
public:
    // Takes an argument, so it hides the base's virtual function without overriding it.
    void Update(int) {}
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

TEST(UpdateList, HoldsOnlyTypesWithAnUpdateOfTheirOwn) {
    struct Case {
        const char* type;
        const engine::TypeInfo& info;
        bool hasUpdate;
    };
    const Case cases[] = {
        {"no Update", engine::TypeRegistry::Get<Still>(), false},
        {"a base without one", engine::TypeRegistry::Get<StillToo>(), false},
        {"public", engine::TypeRegistry::Get<OpenTick>(), true},
        {"protected", engine::TypeRegistry::Get<LifeProbe>(), true},
        {"private", engine::TypeRegistry::Get<PrivateTick>(), true},
        {"inherited public", engine::TypeRegistry::Get<InheritedTick>(), true},
        {"inherited protected", engine::TypeRegistry::Get<EarlyProbe>(), true},
        {"another signature", engine::TypeRegistry::Get<OtherUpdate>(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.info.hasUpdate, c.hasUpdate) << c.type;

    engine::testing::HeadlessWorld world;
    for (int i = 0; i < 5; ++i) world.Spawn<Still>("Still");
    world.Spawn<StillToo>("Still too");
    world.Spawn<OpenTick>("Open");
    world.Spawn<InheritedTick>("Inherited");
    world.StartScene();
    // Eight components are spawned, but the five Still and the one StillToo have no Update, which
    // leaves Open and Inherited.
    EXPECT_EQ(world.updatingComponents(), 2u);
    world.StepFrame();
    EXPECT_EQ(world.updatingComponents(), 2u);
    world.Spawn<PrivateTick>("Late");
    world.Spawn<Still>("Late still");
    // PrivateTick raises the count from 2 to 3, and the extra Still adds nothing.
    EXPECT_EQ(world.updatingComponents(), 3u) << "counted before their first frame";
    world.StepFrame();
    EXPECT_EQ(world.updatingComponents(), 3u);
    world.Destroy(*world.Find("Open"));
    world.StepFrame();
    EXPECT_EQ(world.updatingComponents(), 2u);
}

// An Update that turns off what comes after it in the same frame.
class Switcher : public engine::Component {
public:
    std::function<void()> act;

protected:
    void Update() override {
        // Emptying act before the call makes each action run once, and lets the test assign a new
        // one for a later frame.
        if (act) std::exchange(act, nullptr)();
    }
};

TEST(UpdateList, WhatAnEarlierUpdateTurnsOffIsNotUpdatedThatFrame) {
    struct Case {
        const char* what;
        std::function<void(engine::World&, LifeProbe&)> off, on;
        // Zero also marks the case that cannot be turned back on, and selects the shorter branch
        // in the loop.
        int updatesAfter;  // of the probe, over the two frames after the one it was turned off in
    };
    const Case cases[] = {
        {"object deactivated", [](auto&, LifeProbe& p) { p.gameObject().SetActive(false); },
         [](auto&, LifeProbe& p) { p.gameObject().SetActive(true); }, 1},
        {"parent deactivated",
         [](auto&, LifeProbe& p) { p.transform().parent()->gameObject().SetActive(false); },
         [](auto&, LifeProbe& p) { p.transform().parent()->gameObject().SetActive(true); }, 1},
        {"component disabled", [](auto&, LifeProbe& p) { p.SetEnabled(false); },
         [](auto&, LifeProbe& p) { p.SetEnabled(true); }, 1},
        {"component destroyed", [](engine::World& w, LifeProbe& p) { w.Destroy(p); },
         [](auto&, LifeProbe&) {}, 0},
    };
    for (const Case& c : cases) {
        // There is no Lifecycle fixture here to clear the log, and each case needs a fresh start.
        gLog.clear();
        engine::testing::HeadlessWorld world;
        // Spawned before the probe with the same order, so its Update runs first and can still
        // affect the probe within that frame.
        auto& first = world.Spawn<Switcher>("First");
        auto& holder = world.SpawnObject("Holder");
        auto& probe = world.Spawn<LifeProbe>("Probe", &holder.transform());
        world.StartScene();
        // Lets the probe wake, start and update once, so that a missing update later can only come
        // from being turned off.
        world.StepFrame();
        Take();
        first.act = [&] { c.off(world, probe); };
        world.StepFrame();
        Log log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Probe.Update"), 0) << c.what;
        // In this case the probe has been destroyed, so its reference must not be used again. The
        // loop moves on without calling on.
        if (c.updatesAfter == 0) {
            world.StepFrames(2);
            EXPECT_EQ(Take(), Log{}) << c.what;
            continue;
        }
        world.StepFrame();
        EXPECT_EQ(Take(), Log{}) << c.what << ": still off";
        first.act = [&] { c.on(world, probe); };
        world.StepFrame();
        log = Take();
        // Switched on by First's Update, the probe still has its turn ahead in that same frame, so
        // one update is already due.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Probe.Update"), c.updatesAfter)
            << c.what << ": back on";
    }
}

}  // namespace

// These are the two types kLayoutScene names in its "type" fields. The other components in this
// file are only created from code.
ENGINE_REGISTER_TYPE(LifeProbe)
ENGINE_REGISTER_TYPE(EarlyProbe)

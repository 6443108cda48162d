// Behaviour trees read from scene files: the composites, decorators, conditions, actions with
// their waits, and starting and stopping by the enabled flag.
#include "platform/ai/behaviour_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::BehaviourTree;
using engine::BtStatus;
using engine::json;

// What the trees call: each action notes its letter, `Ready` answers the flag.
class TreeProbe : public engine::Component {
public:
    std::vector<std::string> calls;
    bool ready = false;
    // Returns nothing, unlike Ready, which is why it can serve as an action but not as a
    // condition. A later test relies on that difference.
    void Note(std::string what) { calls.push_back(what); }
    bool Ready() { return ready; }
    // Act and Ready below refer to the methods by these strings; a change here has to be made
    // there too.
    static void Reflect(engine::TypeBuilder<TreeProbe>& type) {
        type.Method("Note", &TreeProbe::Note);
        type.Method("Ready", &TreeProbe::Ready);
    }
};

// An action node that calls Note with `what` at once and then holds the tree for `seconds` before
// the next node may run. With 0 the next node runs in the same tick.
json Act(const std::string& what, float seconds = 0) {
    return {{"kind", "action"},
            {"seconds", seconds},
            {"call",
             {{"target", "."}, {"component", "TreeProbe"}, {"method", "Note"}, {"args", {what}}}}};
}
// The kind decides what a false answer means: "condition" fails at once, while "waitUntil" keeps
// the tree Running and asks again.
json Ready(const char* kind = "condition") {
    return {{"kind", kind},
            {"call", {{"target", "."}, {"component", "TreeProbe"}, {"method", "Ready"}}}};
}
// Fields in `extra` are merged last, so they add to the node, as `count` does for repeat, or
// replace what was set here.
json Node(const char* kind, std::vector<json> children, json extra = json::object()) {
    json n = {{"kind", kind}, {"children", children}};
    n.update(extra);
    return n;
}

// A world with one object that carries the probe and the tree, loaded from scene JSON. The calls
// use target ".", so the probe has to be on the same object as the tree.
struct Tree {
    engine::testing::HeadlessWorld world;
    TreeProbe* probe = nullptr;
    BehaviourTree* tree = nullptr;

    // With `restart` false a finished tree stays finished, which suits tests that call Tick by
    // hand; `enabled` false loads the tree stopped.
    explicit Tree(const json& root, bool restart = true, bool enabled = true) {
        json scene = {{"objects",
                       {{{"name", "Enemy"},
                         {"components",
                          {{{"type", "TreeProbe"}},
                           {{"type", "BehaviourTree"},
                            {"treeName", "Patrol"},
                            {"enabled", enabled},
                            {"restartWhenComplete", restart},
                            {"root", root}}}}}}}};
        world.AdoptScene(engine::SceneBuilder::BuildJson(world, scene, "tree.json"));
        world.RunPendingStarts();
        engine::GameObject* go = world.Find("Enemy");
        probe = go->GetComponent<TreeProbe>();
        tree = go->GetComponent<BehaviourTree>();
    }
    // Joins the notes into one string, so that order and number of calls are compared at once.
    std::string Calls() const {
        std::string out;
        for (const auto& c : probe->calls) out += c;
        return out;
    }
};

// `ready` is what the probe answers; it has no effect in cases whose tree holds no Ready node.
struct CompositeCase {
    const char* name;
    json root;
    bool ready;
    BtStatus status;
    const char* calls;  // after one tick
};

class Composites : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(Composites, OneTickCallsInOrderAndReports) {
    const CompositeCase& c = GetParam();
    Tree t(c.root, false);
    // Set after the scene is loaded and before the tick, so the tree's first question already gets
    // the case's answer. No frame is stepped in this test; the tree advances by the explicit Tick.
    t.probe->ready = c.ready;
    EXPECT_EQ(t.tree->Tick(0.1f), c.status);
    EXPECT_EQ(t.Calls(), c.calls);
}

// The expected string shows where a composite stopped. In SequenceStopsAtFailure `b` is missing
// because the condition failed after `a`. In SelectorFailsWhenAllFail the inverter still runs `a`,
// then turns its success into a failure, so the letter appears although the tree fails.
INSTANTIATE_TEST_SUITE_P(
    Trees, Composites,
    ::testing::Values(
        CompositeCase{"SequenceRunsAll", Node("sequence", {Act("a"), Act("b")}), true,
                      BtStatus::Success, "ab"},
        CompositeCase{"SequenceStopsAtFailure", Node("sequence", {Act("a"), Ready(), Act("b")}),
                      false, BtStatus::Failure, "a"},
        CompositeCase{"SequencePassesTrueCondition",
                      Node("sequence", {Act("a"), Ready(), Act("b")}), true, BtStatus::Success,
                      "ab"},
        CompositeCase{"SelectorStopsAtSuccess", Node("selector", {Act("a"), Act("b")}), false,
                      BtStatus::Success, "a"},
        CompositeCase{"SelectorTriesNextAfterFailure", Node("selector", {Ready(), Act("b")}), false,
                      BtStatus::Success, "b"},
        CompositeCase{"SelectorFailsWhenAllFail",
                      Node("selector", {Ready(), Node("inverter", {Act("a")})}), false,
                      BtStatus::Failure, "a"},
        CompositeCase{"InverterTurnsFailureIntoSuccess", Node("inverter", {Ready()}), false,
                      BtStatus::Success, ""},
        CompositeCase{"WaitUntilRunsWhileFalse", Node("sequence", {Ready("waitUntil"), Act("a")}),
                      false, BtStatus::Running, ""},
        CompositeCase{"WaitUntilPassesWhenTrue", Node("sequence", {Ready("waitUntil"), Act("a")}),
                      true, BtStatus::Success, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tick that makes the call does not count towards the wait. After it come 0.3 s, 0.1 s and a
// tick of 0, so 0.4 s have passed and `b` is still held back. The last 0.1 s completes the 0.5 s,
// and `b` runs and finishes within that same tick.
TEST(BehaviourTrees, AnActionWaitsItsSecondsOfScaledTimeBeforeTheNext) {
    Tree t(Node("sequence", {Act("a", 0.5f), Act("b")}), false);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Running);
    EXPECT_EQ(t.Calls(), "a");
    for (int i = 0; i < 3; ++i) t.tree->Tick(0.1f);  // 0.3 s waited
    EXPECT_EQ(t.Calls(), "a");
    t.tree->Tick(0.1f);
    t.tree->Tick(0.0f);  // a paused frame does not bring the wait forward
    EXPECT_EQ(t.Calls(), "a");
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Success);
    EXPECT_EQ(t.Calls(), "ab");
}

// Unlike a sequence, which runs several instant actions in one tick, repeat gives control back
// after each round: two ticks Running, the third Success. A further tick reports Success again
// without calling the child.
TEST(BehaviourTrees, RepeatRunsItsChildCountTimesOnePerTick) {
    Tree t(Node("repeat", {Act("a")}, {{"count", 3}}), false);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Running);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Running);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Success);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Success);  // finished, not restarted
    EXPECT_EQ(t.Calls(), "aaa");
}

// Each frame runs the whole sequence once. The restart waits for the next frame; otherwise a tree
// of instant actions would never let the frame end.
TEST(BehaviourTrees, ACompletedTreeRestartsWhenAskedTo) {
    Tree t(Node("sequence", {Act("a"), Act("b")}), true);
    t.world.StepFrames(3);
    EXPECT_EQ(t.Calls(), "ababab");
}

TEST(BehaviourTrees, EnablingStartsFromTheRootAndDisablingStops) {
    // Each wait is 1 s, or about 60 frames. After 70 frames `a` is over and `b` is in the middle
    // of its own wait, which is where the tree gets disabled.
    Tree t(Node("sequence", {Act("a", 1), Act("b", 1)}), true, false);
    t.world.StepFrames(5);
    EXPECT_EQ(t.Calls(), "") << "a disabled tree does not run";
    t.tree->SetEnabled(true);
    t.world.StepFrames(70);  // past the first wait: b has been called
    EXPECT_EQ(t.Calls(), "ab");
    t.tree->SetEnabled(false);
    t.world.StepFrames(120);
    EXPECT_EQ(t.Calls(), "ab");
    t.tree->SetEnabled(true);  // not resumed at b: from the root again
    // One frame is enough to tell the two apart: a tree resumed inside `b` would still be waiting
    // and add nothing, while one begun at the root calls `a` at once.
    t.world.StepFrame();
    EXPECT_EQ(t.Calls(), "aba");
}

// Note is still called, hence the "x", but has no answer to give. That counts as a failure, so the
// sequence ends before `a`, and the log says why.
TEST(BehaviourTrees, AConditionOnAMethodThatAnswersNothingFailsAndSaysSo) {
    // Created before the tree, so that it also catches anything logged during loading.
    engine::LogCapture log;
    Tree t(
        Node(
            "sequence",
            {{{"kind", "condition"},
              {"call",
               {{"target", "."}, {"component", "TreeProbe"}, {"method", "Note"}, {"args", {"x"}}}}},
             Act("a")}),
        false);
    EXPECT_EQ(t.tree->Tick(0.1f), BtStatus::Failure);
    EXPECT_EQ(t.Calls(), "x");
    EXPECT_TRUE(log.Contains("cannot be a condition"));
}

// A wrong kind is reported when the scene is built, before it is adopted by the world or ticked,
// so a mistake in a scene file cannot pass as a tree that merely fails.
TEST(BehaviourTrees, AnUnknownNodeKindFailsTheLoad) {
    engine::testing::HeadlessWorld world;
    json scene = {
        {"objects",
         {{{"name", "E"},
           {"components", {{{"type", "BehaviourTree"}, {"root", {{"kind", "parallel"}}}}}}}}}};
    EXPECT_THROW(engine::SceneBuilder::BuildJson(world, scene, "bad.json"), engine::SceneError);
}

}  // namespace

// Needed for scene JSON to create the probe by name. It stands in this file because the type is in
// an unnamed namespace and cannot be named from another.
ENGINE_REGISTER_TYPE(TreeProbe)

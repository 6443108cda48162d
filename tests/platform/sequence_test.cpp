// Timed sequences and delayed calls: when each kind of wait resumes, nesting, stopping (by handle,
// all at once, from inside), what stops them with their component, and time scale 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/headless_world.h"

namespace {

using Log = std::vector<std::string>;
// Shared by the whole file because most of the sequences are free coroutines; SetUp clears it, and
// Take empties it between checks.
Log gLog;

// The stamp is the frame count at the time of the call: "seq@0" was noted before the first
// StepFrame, "seq@1" during it.
void Note(const std::string& what) {
    gLog.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
}
Log Take() {
    return std::exchange(gLog, {});
}
// Adding the "@" makes the whole name match: counting "never" leaves out "never either@3".
int CountOf(const Log& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) {
        return s.rfind(prefix + "@", 0) == 0;
    }));
}

// Runs sequences for the tests; optionally starts something from its Update.
class SeqHost : public engine::Component {
public:
    std::function<void(SeqHost&)> onUpdate;
    bool logUpdate = false;
    engine::SequenceHandle handle;

protected:
    void Update() override {
        if (logUpdate) Note("update");
        if (onUpdate) onUpdate(*this);
    }
};

// The tag is taken by value so that the coroutine keeps its own copy across waits; a reference
// could dangle. Started before the first frame, two steps give notes in frames 0 and 1 and "done"
// in frame 2.
engine::Sequence EveryNextFrame(std::string tag, int steps) {
    for (int i = 0; i < steps; ++i) {
        Note(tag);
        co_await engine::NextFrame{};
    }
    Note(tag + " done");
}

// Has no end of its own, so it runs until something stops it.
engine::Sequence EveryEndOfFrame(std::string tag) {
    for (;;) {
        Note(tag);
        co_await engine::WaitEndOfFrame{};
    }
}

engine::Sequence EverySeconds(std::string tag, float seconds) {
    for (;;) {
        Note(tag);
        co_await engine::WaitSeconds{seconds};
    }
}

engine::Sequence Inner(std::string tag) {
    Note(tag + " begin");
    co_await engine::NextFrame{};
    Note(tag + " end");
}

engine::Sequence Outer() {
    Note("outer begin");
    co_await Inner("inner");
    Note("outer middle");
    co_await Inner("second");
    Note("outer end");
}

class Sequences : public ::testing::Test {
protected:
    // Starts the scene but steps no frame, so what a test starts straight away is stamped @0.
    void SetUp() override {
        gLog.clear();
        host = &world.Spawn<SeqHost>("Host");
        world.StartScene();
    }
    engine::testing::HeadlessWorld world;
    SeqHost* host = nullptr;
};

// StartSequence runs the body up to its first wait before returning, hence a note at frame 0.
// Later steps come after Update; in frame 2 the loop is over and the body ends, so the handle no
// longer reports running.
TEST_F(Sequences, FirstStepRunsInsideStartSequenceThenOnePerFrameAfterUpdate) {
    host->logUpdate = true;
    auto h = host->StartSequence(EveryNextFrame("seq", 2));
    EXPECT_EQ(Take(), Log{"seq@0"});
    EXPECT_TRUE(h.IsRunning());
    world.StepFrames(3);
    EXPECT_EQ(Take(), (Log{"update@1", "seq@1", "update@2", "seq done@2", "update@3"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Sequences, StartedDuringUpdateNextFrameWaitsForTheNextFrameEndOfFrameForThisOne) {
    host->onUpdate = [](SeqHost& h) {
        // Starts both just once, inside frame 2's Update. NextFrame then holds until frame 3,
        // while the end of frame 2 is still to come, so "eof" is noted twice in that frame.
        if (engine::Time::frameCount() != 2) return;
        h.StartSequence(EveryNextFrame("next", 1));
        h.StartSequence(EveryEndOfFrame("eof"));
    };
    world.StepFrames(4);
    EXPECT_EQ(Take(), (Log{"next@2", "eof@2", "eof@2", "next done@3", "eof@3", "eof@4"}));
}

// No frame is under way at the start, so the first end of frame to come is that of frame 1.
TEST_F(Sequences, EndOfFrameStartedBetweenFramesResumesAtTheNextFrame) {
    host->StartSequence(EveryEndOfFrame("eof"));
    world.StepFrames(2);
    EXPECT_EQ(Take(), (Log{"eof@0", "eof@1", "eof@2"}));
}

TEST_F(Sequences, SecondsWaitInScaledTimeAndFreezeAtScaleZeroWhileEndOfFrameGoesOn) {
    constexpr float dt = 0.0625f;  // exact in binary: no rounding at the boundaries
    host->StartSequence(EverySeconds("timed", 0.125f));
    host->StartSequence(EveryEndOfFrame("eof"));
    Take();
    // Two frames of 0.0625 s make up the 0.125 s wait, so "timed" resumes in frames 2 and 4, ahead
    // of the end-of-frame step.
    world.StepFrames(4, dt);
    EXPECT_EQ(Take(), (Log{"eof@1", "timed@2", "eof@2", "eof@3", "timed@4", "eof@4"}));

    engine::Time::SetTimeScale(0);
    world.StepFrames(4, dt);
    Log log = Take();
    EXPECT_EQ(CountOf(log, "timed"), 0);
    EXPECT_EQ(CountOf(log, "eof"), 4);

    engine::Time::SetTimeScale(1);
    world.StepFrames(2, dt);  // the wait left over runs out in the second frame
    EXPECT_EQ(Take(), (Log{"eof@9", "timed@10", "eof@10"}));
}

TEST_F(Sequences, ALongFrameCountsAsATenthOfASecond) {
    host->StartSequence(EverySeconds("timed", 0.25f));
    Take();
    // Capped at 0.1 s a frame, the clock reads 0.1, 0.2, 0.3 and passes the 0.25 s wait in the
    // third frame; uncapped, the first frame would do.
    world.StepFrames(3, 0.5f);  // a hitch: the clock moves 0.1 s per frame, not 0.5 s
    EXPECT_EQ(Take(), Log{"timed@3"});
    EXPECT_NEAR(world.time().time, 0.3, 1e-6);
    EXPECT_NEAR(world.time().unscaledDeltaTime, 0.1f, 1e-6f);
}

// An awaited sequence starts inside the co_await, and its end resumes the caller in the same
// frame. So frame 1 ends the first inner one, goes on in Outer and begins the second without
// losing a frame.
TEST_F(Sequences, NestedSequenceRunsItsFirstStepAtOnceAndResumesTheCallerWhenDone) {
    auto h = host->StartSequence(Outer());
    EXPECT_EQ(Take(), (Log{"outer begin@0", "inner begin@0"}));
    world.StepFrame();
    EXPECT_EQ(Take(), (Log{"inner end@1", "outer middle@1", "second begin@1"}));
    EXPECT_TRUE(h.IsRunning());
    world.StepFrames(2);
    EXPECT_EQ(Take(), (Log{"second end@2", "outer end@2"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(Sequences, StopSequenceStopsThatOneOnly) {
    auto a = host->StartSequence(EveryEndOfFrame("a"));
    auto b = host->StartSequence(EveryEndOfFrame("b"));
    world.StepFrame();
    host->StopSequence(a);
    EXPECT_FALSE(a.IsRunning());
    world.StepFrame();
    EXPECT_EQ(Take(), (Log{"a@0", "b@0", "a@1", "b@1", "b@2"}));
    EXPECT_TRUE(b.IsRunning());
}

// Copies of a handle refer to the same finished run. A new sequence may take over its slot, so a
// stop through the old handle has to miss the new one.
TEST_F(Sequences, StoppingAFinishedSequenceDoesNothingEvenWhenItsSlotIsReused) {
    auto finished = host->StartSequence(EveryNextFrame("short", 1));
    world.StepFrame();
    ASSERT_FALSE(finished.IsRunning());
    auto stale = finished;
    auto next = host->StartSequence(EveryEndOfFrame("next"));
    host->StopSequence(stale);
    EXPECT_TRUE(next.IsRunning());
    world.StepFrame();
    EXPECT_EQ(CountOf(Take(), "next"), 2);
}

engine::Sequence StopsItself(SeqHost* host, bool all) {
    Note("before");
    co_await engine::NextFrame{};
    // The host's handle is set once StartSequence returns, which is why it is read here, after the
    // first wait.
    if (all)
        host->StopAllSequences();
    else
        host->StopSequence(host->handle);
    // The stop call returns into this body, which runs on to here; after this wait it must not
    // resume.
    co_await engine::NextFrame{};
    Note("never");
}

// The host's handle belongs to this outer sequence, so the inner one stops its own caller, and
// neither may resume.
engine::Sequence StopsItselfNested(SeqHost* host) {
    co_await StopsItself(host, false);
    Note("never either");
}

engine::Sequence DestroysItsObject(SeqHost* host) {
    co_await engine::NextFrame{};
    engine::Destroy(host->gameObject());
    co_await engine::NextFrame{};
    Note("never");
}

TEST_F(Sequences, SequenceMayStopItself) {
    struct Case {
        const char* name;
        std::function<engine::Sequence(SeqHost*)> make;
    };
    const Case cases[] = {
        {"by handle", [](SeqHost* h) { return StopsItself(h, false); }},
        {"stop all", [](SeqHost* h) { return StopsItself(h, true); }},
        {"from a nested sequence", [](SeqHost* h) { return StopsItselfNested(h); }},
        {"by destroying its object", [](SeqHost* h) { return DestroysItsObject(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::HeadlessWorld w;
        auto& h = w.Spawn<SeqHost>("Host");
        w.StartScene();
        // A copy: the host may be gone by the end.
        engine::SequenceHandle handle = h.handle = h.StartSequence(c.make(&h));
        w.StepFrames(4);
        Log log = Take();
        EXPECT_EQ(CountOf(log, "never"), 0);
        EXPECT_EQ(CountOf(log, "never either"), 0);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(w.sequences().runningCount(), 0u);
    }
}

TEST_F(Sequences, StopAllSequencesStopsOnlyThatComponentsSequences) {
    auto& other = world.Spawn<SeqHost>("Other");
    host->StartSequence(EveryEndOfFrame("a"));
    host->StartSequence(EverySeconds("b", 0));
    other.StartSequence(EveryEndOfFrame("other"));
    host->StopAllSequences();
    Take();
    world.StepFrames(2);
    EXPECT_EQ(Take(), (Log{"other@1", "other@2"}));
}

TEST_F(Sequences, DestroyOrDeactivationStopsThemDisablingDoesNot) {
    struct Case {
        const char* name;
        std::function<void(SeqHost&)> act;
        bool keepsRunning;
    };
    const Case cases[] = {
        {"component disabled", [](SeqHost& h) { h.SetEnabled(false); }, true},
        {"component destroyed", [](SeqHost& h) { engine::Destroy(h); }, false},
        {"object destroyed", [](SeqHost& h) { engine::Destroy(h.gameObject()); }, false},
        {"object deactivated",
         [](SeqHost& h) {
             h.gameObject().SetActive(false);
             h.gameObject().SetActive(true);  // coming back does not restart them
         },
         false},
        {"parent deactivated",
         [](SeqHost& h) { h.transform().parent()->gameObject().SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::HeadlessWorld w;
        auto& parent = w.SpawnObject("Parent");
        auto& h = w.Spawn<SeqHost>("Host", &parent.transform());
        w.StartScene();
        // A hundred steps outlast the four frames stepped here, so a stop cannot be mistaken for a
        // natural end.
        auto timed = h.StartSequence(EveryNextFrame("timed", 100));
        auto eof = h.StartSequence(EveryEndOfFrame("eof"));
        w.StepFrame();
        c.act(h);
        Take();
        w.StepFrames(3);
        Log log = Take();
        EXPECT_EQ(CountOf(log, "timed"), c.keepsRunning ? 3 : 0);
        EXPECT_EQ(CountOf(log, "eof"), c.keepsRunning ? 3 : 0);
        EXPECT_EQ(timed.IsRunning(), c.keepsRunning);
        EXPECT_EQ(eof.IsRunning(), c.keepsRunning);
    }
}

// The growing noise radius: one step per end of frame, wrapping to 0 at the maximum range.
class Grower : public engine::Component {
public:
    float speedRate = 1;
    float maxRange = 0;
    float radius = -1;

    // Stopping the old run first keeps a repeated trigger from leaving two sequences that both
    // grow the radius. StartSequence runs the first step at once, so with rate 1 and range 10 the
    // radius is already 1 on return, not 0.
    void TriggerNoise() {
        StopSequence(growth);
        radius = 0;
        growth = StartSequence(GrowRange());
    }

private:
    engine::Sequence GrowRange() {
        for (;;) {
            float next = radius + speedRate;
            // The maximum itself is not shown: with rate 1 and range 10, 9 + 1 gives 0.
            radius = next >= maxRange ? 0 : next;
            co_await engine::WaitEndOfFrame{};
        }
    }
    engine::SequenceHandle growth;
};

TEST(SequenceExample, RadiusGrowsOneStepPerFrameAndWrapsAtMaxRange) {
    engine::testing::HeadlessWorld world;
    auto& noise = world.Spawn<Grower>("Noise", [](Grower& g) { g.maxRange = 10; });
    world.StartScene();

    noise.TriggerNoise();
    std::vector<float> radii;
    for (int frame = 0; frame < 11; ++frame) {
        radii.push_back(noise.radius);
        world.StepFrame();
    }
    EXPECT_EQ(radii, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));

    noise.TriggerNoise();  // starts over, one sequence only
    world.StepFrame();
    // The loop's last frame had left 2; the restart sets 1 and this frame makes it 2, where a run
    // carried on would show 3.
    EXPECT_EQ(noise.radius, 2);
    EXPECT_EQ(world.sequences().runningCount(), 1u);
}

// --- delayed calls ---------------------------------------------------------------------------

TEST_F(Sequences, InvokeRunsOnceInScaledTimeNotBeforeTheNextFrame) {
    constexpr float dt = 0.0625f;
    host->Invoke([] { Note("two frames"); }, 0.125f);
    host->Invoke([] { Note("now"); }, 0);
    host->Invoke([] { Note("same time"); }, 0.125f);
    host->onUpdate = [](SeqHost& h) {
        // Calls run after Update, yet a zero delay asked for in Update waits for the next frame.
        // It fell due at 0.0625 s, so in frame 2 it goes ahead of those due at 0.125 s.
        if (engine::Time::frameCount() == 1) h.Invoke([] { Note("zero from update"); }, 0);
    };
    world.StepFrames(4, dt);
    // Calls due in the same frame run in the order they fell due, ties in the order asked for.
    EXPECT_EQ(Take(), (Log{"now@1", "zero from update@2", "two frames@2", "same time@2"}));

    host->onUpdate = nullptr;
    // Asked for after frame 4; frames 5 to 9 add no game time, so the one-frame delay runs out in
    // frame 10.
    host->Invoke([] { Note("paused"); }, dt);
    engine::Time::SetTimeScale(0);
    world.StepFrames(5, dt);
    EXPECT_EQ(Take(), Log{});
    engine::Time::SetTimeScale(1);
    world.StepFrame(dt);
    EXPECT_EQ(Take(), Log{"paused@10"});
}

TEST_F(Sequences, InvokeIsDroppedWithItsOwnerAndByCancelInvokes) {
    auto& other = world.Spawn<SeqHost>("Other");
    host->Invoke([] { Note("owner destroyed"); }, 0.1f);
    other.Invoke([] { Note("cancelled"); }, 0.1f);
    // Drops the calls asked for so far; the one added afterwards still runs, 0.1 s or six frames
    // of 1/60 s later.
    other.CancelInvokes();
    other.Invoke([] { Note("after cancel"); }, 0.1f);
    engine::Destroy(host->gameObject());
    world.StepSeconds(1);
    EXPECT_EQ(Take(), Log{"after cancel@6"});

    // Cancelled, or the owner destroyed, by a call due in the same frame.
    auto& third = world.Spawn<SeqHost>("Third");
    // These fall due together and run in the order asked, so the first call of each owner must
    // drop the second even though it is already due.
    other.Invoke([&] { other.CancelInvokes(); }, 0.1f);
    other.Invoke([] { Note("cancelled by an earlier call"); }, 0.1f);
    third.Invoke([&] { engine::Destroy(third); }, 0.1f);
    third.Invoke([] { Note("owner destroyed by an earlier call"); }, 0.1f);
    world.StepSeconds(1);
    EXPECT_EQ(Take(), Log{});
}

// --- where in the frame each kind of step runs -----------------------------------------------

// Notes its frame hooks; counts fixed steps.
class HookProbe : public engine::Facility {
public:
    explicit HookProbe(engine::World&) {}
    int fixedSteps = 0;
    bool log = true;
    void FixedStep(float dt) override {
        ++fixedSteps;
        if (log) Note("fixed");
    }
    void AfterPhysics() override {
        if (log) Note("after physics");
    }
    void Advance(float, float) override {
        if (log) Note("advance");
    }
    void EndFrame() override {
        if (log) Note("end frame");
    }
};

TEST_F(Sequences, FrameStepsRunInOrder) {
    world.GetFacility<HookProbe>();
    host->logUpdate = true;
    host->StartSequence(EveryEndOfFrame("eof"));
    host->StartSequence(EveryNextFrame("next", 5));
    host->Invoke([] { Note("invoke"); }, 0);
    // At 0.001 s the tween is shorter than the frame, so it finishes in frame 1.
    engine::Tweens::MoveLocalX(host->transform(), 1, 0.001f).OnComplete([] { Note("tween"); });
    Take();
    // 0.02 s holds exactly one physics step, so "fixed" is noted once.
    world.StepFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"fixed@1", "after physics@1", "update@1", "next@1", "invoke@1",
                           "tween@1", "advance@1", "eof@1", "end frame@1"}));
}

TEST_F(Sequences, FixedStepsEveryFiftiethOfAScaledSecond) {
    auto& probe = world.GetFacility<HookProbe>();
    probe.log = false;
    struct Case {
        float timeScale;
        int steps;  // in one second of 1/60 s frames
    };
    // Expected steps are 60 frames times 1/60 s times the scale, divided by 0.02 s: scale 2 gives
    // 2 / 0.02 = 100.
    for (Case c : {Case{1, 50}, Case{0.5f, 25}, Case{0, 0}, Case{2, 100}}) {
        engine::Time::SetTimeScale(c.timeScale);
        probe.fixedSteps = 0;
        world.StepFrames(60);
        // Part of a step left over from one case can shift the next count by one.
        EXPECT_NEAR(probe.fixedSteps, c.steps, 1) << c.timeScale;
    }
    engine::Time::SetTimeScale(1);
    probe.fixedSteps = 0;
    // 10 s / 0.02 s is exactly 500. A 1/60 s frame is shorter than a step, so unused time has to
    // carry from frame to frame for the count to come out.
    world.StepFrames(600);
    EXPECT_EQ(probe.fixedSteps, 500) << "no drift over ten seconds";
}

}  // namespace

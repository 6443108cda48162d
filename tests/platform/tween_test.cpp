// Tweens: the in-out sine ease, absolute local moves, relative turns about a local axis,
// completion callbacks, targets that die, and time scale 0.
#include <gtest/gtest.h>

#include <functional>

#include "platform/testing/headless_world.h"

namespace {

constexpr float kDt = 0.0625f;  // 1/16 s: exact in binary, so a 0.25 s tween ends in 4 frames
constexpr float kEps = 1e-5f;

// Gives a test a hook into the Update phase of a frame, so that it can start tweens from where
// game code would.
class TweenHost : public engine::Component {
public:
    std::function<void(TweenHost&)> onUpdate;

protected:
    void Update() override {
        // Calling an empty std::function throws, and most tests here leave the hook unset.
        if (onUpdate) onUpdate(*this);
    }
};

void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The fixture shares its name with engine::Tweens, so calls to the engine's class have to be
// qualified. The host is spawned before the scene starts, and its transform is what most tests
// move.
class Tweens : public ::testing::Test {
protected:
    void SetUp() override {
        host = &world.Spawn<TweenHost>("Host");
        world.StartScene();
    }
    engine::Transform& Target() { return host->transform(); }
    engine::testing::HeadlessWorld world;
    TweenHost* host = nullptr;
};

// 0.5 - 0.5 cos(pi t)
struct EasePoint {
    float t, eased;
};
// At t = 0.25 the cosine of pi/4 is 0.7071068, and 0.5 - 0.5 * 0.7071068 gives 0.1464466. The
// spacing of 0.25 matches one kDt frame of a 0.25 s tween, which lets the move test below walk the
// same table.
constexpr EasePoint kInOutSine[] = {
    {0.0f, 0.0f}, {0.25f, 0.1464466f}, {0.5f, 0.5f}, {0.75f, 0.8535534f}, {1.0f, 1.0f},
};

TEST(Ease, InOutSineAtAFewPoints) {
    for (const EasePoint& p : kInOutSine) {
        EXPECT_NEAR(engine::Evaluate(engine::Ease::InOutSine, p.t), p.eased, 1e-6f) << p.t;
        EXPECT_NEAR(engine::Evaluate(engine::Ease::Linear, p.t), p.t, 1e-6f) << p.t;
    }
    // Input past 1 must give exactly 1, so a frame that overshoots the duration cannot push a
    // value beyond its target.
    EXPECT_EQ(engine::Evaluate(engine::Ease::InOutSine, 1.5f), 1.0f) << "clamped";
}

TEST_F(Tweens, MoveLocalXFollowsTheEaseFromTheFrameAfterItsCreation) {
    Target().SetLocalPosition({2, 0, 0});
    engine::Tweens::MoveLocalX(Target(), 6, 0.25f);
    EXPECT_EQ(Target().localPosition().x, 2) << "nothing moves inside the call";
    for (const EasePoint& p : kInOutSine) {
        // The point at t = 0 is the moment of creation, checked above, and has no frame to step.
        if (p.t == 0) continue;
        world.StepFrame(kDt);
        // The move runs from 2 to 6, so after the first frame x is 2 + 4 * 0.1464466, about 2.586.
        EXPECT_NEAR(Target().localPosition().x, 2 + 4 * p.eased, kEps) << p.t;
    }
    world.StepFrame(kDt);
    // The end value is compared exactly: a finished tween has to land on its target, not merely
    // near it.
    EXPECT_EQ(Target().localPosition().x, 6);
    EXPECT_EQ(world.tweens().activeCount(), 0u);
}

TEST_F(Tweens, TweenMadeDuringUpdateStartsMovingTheNextFrame) {
    host->onUpdate = [](TweenHost& h) {
        // The frame check makes a single tween. It does not advance in the frame that creates it,
        // so x is still 0 after that frame; one more frame is half of its two-frame duration and
        // gives 0.5.
        if (engine::Time::frameCount() == 2) engine::Tweens::MoveLocalX(h.transform(), 1, 2 * kDt);
    };
    world.StepFrames(2, kDt);
    EXPECT_EQ(Target().localPosition().x, 0);
    world.StepFrame(kDt);
    EXPECT_NEAR(Target().localPosition().x, 0.5f, kEps);
}

TEST_F(Tweens, LocalMovesGoToAbsoluteTargetsAndTouchOnlyTheirAxis) {
    auto& parent = world.CreateObject("Parent");
    parent.transform().SetLocalPosition({100, 0, 0});
    Target().SetParent(&parent.transform(), false);
    Target().SetLocalPosition({2, 3, 4});

    engine::Tweens::MoveLocalX(Target(), -1, 0.25f);
    engine::Tweens::MoveLocalY(Target(), 5, 0.125f);
    // Four frames finish the X move, while the Y move is over after two and has to hold its value
    // for the rest. The parent at x = 100 is not rotated, so local -1 becomes world 99.
    world.StepFrames(4, kDt);
    ExpectNear(Target().localPosition(), {-1, 5, 4});
    ExpectNear(Target().position(), {99, 5, 4});

    // A second move to the same target stays there: targets are absolute, not offsets.
    engine::Tweens::MoveLocalY(Target(), 5, 0.125f);
    // A duration of 0.125 s takes two frames; the third shows that the value stays put.
    world.StepFrames(3, kDt);
    ExpectNear(Target().localPosition(), {-1, 5, 4});
}

TEST_F(Tweens, RotateLocalTurnsAboutTheObjectsOwnAxisRelativeToItsRotationThen) {
    Target().SetLocalEulerAngles({0, 90, 0});  // facing -X
    ExpectNear(Target().forward(), {-1, 0, 0});

    int done = 0;
    engine::Tweens::RotateLocal(Target(), {1, 0, 0}, 90, 0.25f).OnComplete([&] { ++done; });
    world.StepFrames(2, kDt);
    // Half way (eased 0.5): pitched up 45 degrees about its own right axis, still facing -X.
    ExpectNear(Target().forward(), {-0.7071068f, 0.7071068f, 0});
    world.StepFrames(2, kDt);
    // Its own right axis is world -Z: pitching about it points the forward straight up, where a
    // turn about world X would have left it facing -X.
    ExpectNear(Target().forward(), {0, 1, 0});
    ExpectNear(Target().right(), {0, 0, -1});
    EXPECT_EQ(done, 1);

    // A second turn adds to the first.
    engine::Tweens::RotateLocal(Target(), {1, 0, 0}, 90, 0.25f);
    world.StepFrames(4, kDt);
    // Another 90 degrees from straight up tips the forward over backwards, from the original -X to
    // +X.
    ExpectNear(Target().forward(), {1, 0, 0});
}

TEST_F(Tweens, CompletionRunsOnceAndMayStartTheNextTween) {
    int done = 0;
    // The first tween ends in the second frame and its callback starts the return move in that
    // same frame. The x of exactly 1 checked below shows that the new tween has not yet moved
    // anything.
    engine::Tweens::MoveLocalX(Target(), 1, 0.125f).OnComplete([&] {
        ++done;
        engine::Tweens::MoveLocalX(Target(), 0, 0.125f);
    });
    world.StepFrames(2, kDt);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Target().localPosition().x, 1);
    // The return move needs two frames. The others would expose a callback that ran again or a
    // tween that stayed in the list.
    world.StepFrames(10, kDt);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Target().localPosition().x, 0);
    EXPECT_EQ(world.tweens().activeCount(), 0u);
}

// A tween depends on its target and, through SetLink, on a second component that it does not move.
// Losing either one ends it without calling OnComplete.
TEST_F(Tweens, DroppedWithoutCallbackWhenTheTargetOrTheLinkDies) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject& target, TweenHost& link)> kill;
    };
    const Case cases[] = {
        {"target destroyed", [](engine::GameObject& t, TweenHost&) { engine::Destroy(t); }},
        {"target's parent destroyed",
         [](engine::GameObject& t, TweenHost&) {
             engine::Destroy(t.transform().parent()->gameObject());
         }},
        {"linked component destroyed",
         [](engine::GameObject&, TweenHost& l) { engine::Destroy(l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own world, so objects destroyed in one case are not missed in the
        // next.
        engine::testing::HeadlessWorld w;
        auto& parent = w.SpawnObject("Parent");
        auto& target = w.SpawnObject("Target", &parent.transform());
        auto& link = w.Spawn<TweenHost>("Link");
        w.StartScene();
        int done = 0;
        auto tween =
            engine::Tweens::MoveLocalX(target.transform(), 1, 0.25f).SetLink(link).OnComplete([&] {
                ++done;
            });
        w.StepFrame(kDt);
        // One of the tween's four frames has run by now. The eight that follow go well past its
        // end, so a tween that survived would have completed and raised done.
        c.kill(target, link);
        w.StepFrames(8, kDt);
        EXPECT_EQ(done, 0);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(w.tweens().activeCount(), 0u);
    }
}

TEST_F(Tweens, FrozenAtTimeScaleZero) {
    int done = 0;
    engine::Tweens::MoveLocalX(Target(), 1, 0.125f).OnComplete([&] { ++done; });
    world.StepFrame(kDt);
    float half = Target().localPosition().x;
    EXPECT_NEAR(half, 0.5f, kEps);
    engine::Time::SetTimeScale(0);
    world.StepFrames(10, kDt);
    // Frames still step by kDt here, but a time scale of 0 turns that into no elapsed time. The
    // position is compared exactly because nothing may drift while frozen.
    EXPECT_EQ(Target().localPosition().x, half);
    EXPECT_EQ(done, 0);
    // Restoring the scale lets the tween resume from half way, and one frame finishes it. The
    // scale is set through a static call, so it should not be left at 0 for whatever runs next.
    engine::Time::SetTimeScale(1);
    world.StepFrame(kDt);
    EXPECT_EQ(Target().localPosition().x, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, KillStopsWhereItIsWithoutCallback) {
    int done = 0;
    auto tween = engine::Tweens::MoveLocalX(Target(), 1, 0.125f).OnComplete([&] { ++done; });
    world.StepFrame(kDt);
    tween.Kill();
    world.StepFrames(4, kDt);
    // Kill leaves the target at the half-way 0.5 rather than jumping to the end value of 1. Only
    // one more frame was needed to finish, so the four stepped here would show a tween that went
    // on.
    EXPECT_NEAR(Target().localPosition().x, 0.5f, kEps);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(tween.IsActive());
}

}  // namespace

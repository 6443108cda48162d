/*
 * Checks the simulated ad network by stepping a world frame by frame and comparing the events it
 * raises with what is expected. Most tests start from NetworkFixture, whose SDK is already
 * initialised and which records each interstitial answer in `outcomes`. A test then adjusts the
 * config, asks for loads or shows, and steps the world, because load answers arrive from the frame
 * loop. The desktop tests turn headless off and work the ad overlay through its buttons or the
 * Escape key. Cursor and time scale are set through static calls, so the tests that change them
 * put them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "ads_fixture.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace {

using engine::AdErrorCode;
using engine::AdFormat;
using engine::AdInfo;
using engine::SimulatedAdNetwork;
using test::AdsWorld;

// The i-th well-formed unit.
std::string Unit(int i) {
    // Sixteen hex digits and the terminating null. Unit(0) gives "0000000000001000" and Unit(23)
    // gives "0000000000001017", so the generated ids never meet the fixture's own, which all lie
    // below 0x1000.
    char text[17];
    std::snprintf(text, sizeof text, "%016x", 0x1000 + i);
    return text;
}

// One answer to an interstitial load. The defaulted comparison includes `at` with no tolerance, so
// two equal lists agree in order, units, codes and exact times.
struct Outcome {
    std::string unit;
    int code;  // 0: filled
    double at;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Initialised network whose interstitial answers are recorded.
struct NetworkFixture : AdsWorld {
    std::vector<Outcome> outcomes;
    // Only its address matters: it is the owner key under which both handlers are added. The value
    // is never read.
    int handlerOwner = 0;
    // The handlers are added before initialisation, so no answer can be missed. They capture
    // `this`, so a fixture must stay where it was constructed and not be copied or moved while its
    // network is in use.
    explicit NetworkFixture(engine::WorldConfig config = {}) : AdsWorld(std::move(config)) {
        world.StartScene();
        network.interstitial.loaded.Add(&handlerOwner, [this](const std::string& u, const AdInfo&) {
            outcomes.push_back({u, 0, world.time().unscaledTime});
        });
        network.interstitial.loadFailed.Add(
            &handlerOwner, [this](const std::string& u, const engine::AdError& e) {
                outcomes.push_back({u, static_cast<int>(e.code), world.time().unscaledTime});
            });
        network.SetSdkKey(test::kSdkKey);
        network.InitializeSdk();
        // Longer than the 0.1 s initializeLatency set by AdsWorld, so the network is ready when a
        // test body begins.
        world.StepSeconds(0.2f);
    }
};

// One complete run from a seed: 24 loads asked for in the same frame, with fill, error code and
// latency all left to chance. The config is changed after initialisation but before the first
// load, so each request is made under these settings. Only the outcomes outlive the world.
std::vector<Outcome> RunLoads(uint64_t seed) {
    engine::WorldConfig config;
    config.seed = seed;
    NetworkFixture f(config);
    f.network.config().fillRate = 0.5f;
    f.network.config().latencyJitter = 1;
    f.network.config().loadErrorCodes = {204, -1000, -1009};
    for (int i = 0; i < 24; ++i) f.network.LoadInterstitial(Unit(i));
    f.world.StepSeconds(3);
    return f.outcomes;
}

// Seeds 7 and 7 must agree, and 8 must differ, or the seed would have no effect. The last two
// checks make sure run `a` holds both fills and failures; if all loads ended alike, equal lists
// would say nothing about the fill draws.
TEST(SimulatedAdNetwork, TheSameSeedReplaysFillsCodesAndLatenciesExactly) {
    std::vector<Outcome> a = RunLoads(7), b = RunLoads(7), c = RunLoads(8);
    ASSERT_EQ(a.size(), 24u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    int filled = 0;
    for (const Outcome& o : a) filled += o.code == 0;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 24);
}

// Both worlds use the default config, so their gameplay generators start alike. One world answers
// ten loads at a fill rate of 0.5 and the other does nothing; a single ad draw taken from
// world.random() would shift the next number and make the two differ.
TEST(SimulatedAdNetwork, ItsDrawsLeaveTheGameplayGeneratorAlone) {
    NetworkFixture with;
    with.network.config().fillRate = 0.5f;
    for (int i = 0; i < 10; ++i) with.network.LoadInterstitial(Unit(i));
    with.world.StepSeconds(1);
    engine::testing::HeadlessWorld without;
    EXPECT_EQ(with.world.random().NextU32(), without.random().NextU32());
}

TEST(SimulatedAdNetwork, FillRateDecidesHowManyLoadsFill) {
    struct Case {
        float fillRate;
        int minFilled, maxFilled;
    };
    // Rates 0 and 1 must be exact. At 0.3 the expected count is 120 of 400 with a standard
    // deviation of about 9.2, so the range 100 to 140 allows a little over two deviations either
    // way.
    for (const Case c : {Case{0, 0, 0}, Case{1, 400, 400}, Case{0.3f, 100, 140}}) {
        NetworkFixture f;
        f.network.config().fillRate = c.fillRate;
        for (int i = 0; i < 400; ++i) f.network.LoadInterstitial(Unit(i));
        f.world.StepSeconds(1);
        ASSERT_EQ(f.outcomes.size(), 400u);
        int filled = 0;
        for (const Outcome& o : f.outcomes) filled += o.code == 0;
        EXPECT_GE(filled, c.minFilled) << c.fillRate;
        EXPECT_LE(filled, c.maxFilled) << c.fillRate;
    }
}

TEST(SimulatedAdNetwork, AnswersComeFromTheFrameLoopAfterTheLatencyEvenWhilePaused) {
    NetworkFixture f;
    f.network.config().loadLatency = 0.5f;
    // Stops scaled time only. Latency is expected to run on unscaled time, which is also what
    // `outcomes` records.
    engine::Time::SetTimeScale(0);
    double asked = f.world.time().unscaledTime;
    f.network.LoadInterstitial(test::kInterUnit);
    EXPECT_TRUE(f.outcomes.empty());  // never inside the call
    f.world.StepSeconds(0.45f);
    EXPECT_TRUE(f.outcomes.empty());
    // The two steps bracket the latency: nothing after 0.45 s, an answer by 0.55 s.
    f.world.StepSeconds(0.1f);
    ASSERT_EQ(f.outcomes.size(), 1u);
    // An answer can only land on a frame, so it may come up to 1/60 s after the latency has
    // passed. The 1e-6 absorbs rounding.
    EXPECT_NEAR(f.outcomes[0].at - asked, 0.5, 1.0 / 60 + 1e-6);
    engine::Time::SetTimeScale(1);
}

// Requests made before initialisation are held, not refused, and even the malformed unit id is
// reported only once the SDK is up. The 2 s wait is far beyond the 0.5 s load latency, so silence
// there shows that the requests are waiting rather than merely slow.
TEST(SimulatedAdNetwork, UnknownUnitsAndRequestsBeforeInitialisation) {
    AdsWorld f;
    f.world.StartScene();
    int owner = 0;
    std::vector<std::string> failed;
    f.network.interstitial.loadFailed.Add(
        &owner, [&](const std::string& u, const engine::AdError& e) {
            failed.push_back(u + " " + engine::AdErrorCodeName(e.code));
        });
    f.network.LoadInterstitial(test::kInterUnit);
    f.network.LoadInterstitial("ENTER_A_UNIT");
    f.world.StepSeconds(2);
    EXPECT_TRUE(failed.empty());  // waiting for an initialisation nobody asked for
    f.network.SetSdkKey(test::kSdkKey);
    f.network.InitializeSdk();
    f.world.StepSeconds(1);
    EXPECT_EQ(failed, std::vector<std::string>{"ENTER_A_UNIT InvalidAdUnitId"});
    EXPECT_TRUE(f.network.IsInterstitialReady(test::kInterUnit));
}

TEST(SimulatedAdNetwork, AMalformedKeyIsRefusedWithoutLoggingIt) {
    // One key is a character short of the 86 in test::kSdkKey; the last has the right length but
    // ends in a character that is not accepted.
    const std::string keys[] = {"", std::string(85, 'k'), std::string(85, 'k') + "!"};
    for (const std::string& key : keys) {
        AdsWorld f;
        f.world.StartScene();
        f.network.SetSdkKey(key);
        f.network.InitializeSdk();
        f.world.StepSeconds(1);
        EXPECT_FALSE(f.network.IsInitialized());
        // Exactly one line over a whole second of frames: the refusal is logged once, not repeated
        // per frame.
        ASSERT_EQ(f.log.Count("SDK key is missing or malformed"), 1);
        // Searching for an empty string succeeds at position 0 of any line, so the check only
        // makes sense for a key with characters in it.
        if (!key.empty()) {
            for (const auto& l : f.log.lines) EXPECT_EQ(l.message.find(key), std::string::npos);
        }
    }
}

TEST(SimulatedAdNetwork, ShowsFailWhenNothingIsReadyOrAnotherAdIsOnScreen) {
    NetworkFixture f;
    int owner = 0;
    std::vector<std::string> failures;
    f.network.interstitial.displayFailed.Add(
        &owner, [&](const std::string& u, const engine::AdError& e, const AdInfo&) {
            failures.push_back(u + " " + engine::AdErrorCodeName(e.code));
        });
    f.network.LoadInterstitial(test::kInterUnit);
    f.network.LoadInterstitial(test::kOtherInterUnit);
    f.world.StepSeconds(1);
    // Three shows within one frame: a unit that was never loaded, one that takes the screen, and
    // one that is loaded but finds the screen taken. The fixture's testAdDuration of 0 keeps the
    // second ad open meanwhile.
    f.network.ShowInterstitial("00000000000000ff", "", "");
    f.network.ShowInterstitial(test::kInterUnit, "", "");
    f.network.ShowInterstitial(test::kOtherInterUnit, "", "");
    f.world.StepFrame();
    EXPECT_EQ(failures,
              (std::vector<std::string>{"00000000000000ff FullscreenAdNotReady",
                                        test::kOtherInterUnit + " FullscreenAdAlreadyShowing"}));
    EXPECT_FALSE(f.network.IsInterstitialReady(test::kInterUnit));  // used up
    // A refused show does not use up the loaded ad, so it can still be shown later.
    EXPECT_TRUE(f.network.IsInterstitialReady(test::kOtherInterUnit));
}

TEST(SimulatedAdNetwork, HeadlessTestAdsCloseAfterTheirDurationOrWhenClosed) {
    struct Case {
        float duration;
        bool closeByCall;
        double closedAfter;  // seconds from the show; negative: still open after 10
    };
    // In turn: an ad that closes itself after 2 s, one with duration 0 that stays open, and the
    // same kind closed by a call after 0.5 s.
    for (const Case c : {Case{2, false, 2}, Case{0, false, -1}, Case{0, true, 0.5}}) {
        NetworkFixture f;
        f.network.config().testAdDuration = c.duration;
        int owner = 0;
        // Negative means the hidden event has not come; the open case relies on this below.
        double hiddenAt = -1;
        f.network.interstitial.hidden.Add(&owner, [&](const std::string&, const AdInfo&) {
            hiddenAt = f.world.time().unscaledTime;
        });
        f.network.LoadInterstitial(test::kInterUnit);
        f.world.StepSeconds(1);
        double shownAt = f.world.time().unscaledTime;
        f.network.ShowInterstitial(test::kInterUnit, "", "");
        if (c.closeByCall) {
            f.world.StepSeconds(0.5f);
            f.network.CloseShownAd();
        }
        f.world.StepSeconds(10);
        if (c.closedAfter < 0) {
            EXPECT_TRUE(f.network.shownAd()) << c.duration;
            EXPECT_LT(hiddenAt, 0);
        } else {
            EXPECT_FALSE(f.network.shownAd());
            EXPECT_NEAR(hiddenAt - shownAt, c.closedAfter, 2.0 / 60 + 1e-6) << c.duration;
        }
    }
}

// The factors make each handler visible in the sum. Raise(1) gives 1 + 10 = 11; had the second
// handler of `a` replaced the first it would be 110, and with both kept 111. After `b` is removed
// only 1 is added, giving 12.
TEST(SimulatedAdNetwork, OneHandlerPerOwnerAndRemovedOnesStayQuiet) {
    engine::AdEvent<int> event;
    int a = 0, b = 0, calls = 0;
    event.Add(&a, [&](int v) { calls += v; });
    event.Add(&a, [&](int v) { calls += 100 * v; });  // ignored: a has one already
    event.Add(&b, [&](int v) { calls += 10 * v; });
    event.Raise(1);
    EXPECT_EQ(calls, 11);
    event.Remove(&b);
    event.Raise(1);
    EXPECT_EQ(calls, 12);
}

TEST(SimulatedAdNetwork, OnTheDesktopATestAdIsAnOverlayWhoseCloseButtonClosesIt) {
    engine::WorldConfig config;
    config.headless = false;
    NetworkFixture f(config);
    f.network.config().testAdDuration = 1;  // only headless ads close themselves
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    f.network.LoadRewardedAd(test::kRewardedUnit);
    f.world.StepSeconds(1);
    f.network.ShowRewardedAd(test::kRewardedUnit, "", "");
    engine::GameObject* overlay = f.world.Find("Test Ad");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->persistent());
    EXPECT_GE(overlay->GetComponent<engine::Canvas>()->sortOrder, 1000);
    f.world.StepFrame();  // the ad holds the game, and frees the cursor, from the next frame on
    EXPECT_TRUE(engine::Cursor::visible());
    f.world.StepSeconds(3);
    ASSERT_TRUE(f.network.shownAd());
    // Handlers are added after the ad has been up for a while, so `events` holds only what the two
    // button presses bring: a click from the body, then the reward before hidden from the close
    // button.
    int owner = 0;
    std::vector<std::string> events;
    f.network.rewarded.clicked.Add(&owner, [&](auto&, auto&) { events.push_back("clicked"); });
    f.network.rewarded.rewardReceived.Add(&owner,
                                          [&](auto&, auto&, auto&) { events.push_back("reward"); });
    f.network.rewarded.hidden.Add(&owner, [&](auto&, auto&) { events.push_back("hidden"); });
    f.world.Find("Test Ad/Body")->GetComponent<engine::Button>()->Press();
    f.world.StepFrame();
    f.world.Find("Test Ad/Close Button")->GetComponent<engine::Button>()->Press();
    f.world.StepFrame();
    EXPECT_FALSE(f.network.shownAd());
    EXPECT_EQ(f.world.Find("Test Ad"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"clicked", "reward", "hidden"}));
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(true);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
}

// Escape (a phone's back key) closes the overlay like its close button, and the game does not see
// the key. The cursor comes back as the game left it, also when the game changed it in the rest
// of the frame that showed the ad (the pause screen freeing it).
TEST(SimulatedAdNetwork, OnTheDesktopEscapeClosesTheOverlayLikeItsCloseButton) {
    engine::WorldConfig config;
    config.headless = false;
    NetworkFixture f(config);
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    f.network.LoadInterstitial(test::kInterUnit);
    f.world.StepSeconds(1);
    f.network.ShowInterstitial(test::kInterUnit, "", "");
    engine::Cursor::SetVisible(true);
    // Confined differs both from the Locked state before the show and from the None the ad sets,
    // so the final check can tell which state was restored.
    engine::Cursor::SetLockState(engine::CursorLockMode::Confined);
    f.world.StepFrame();
    ASSERT_NE(f.world.Find("Test Ad"), nullptr);
    EXPECT_TRUE(f.world.covered());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::None);
    f.world.Press(engine::KeyCode::Escape);
    f.world.StepFrame();
    EXPECT_FALSE(f.network.shownAd());
    EXPECT_EQ(f.world.Find("Test Ad"), nullptr);
    EXPECT_FALSE(f.world.covered());
    // Checked in the frame that closes the ad and again in the next, so the key press must not
    // reach the game late either.
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    f.world.StepFrame();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Confined);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
}

// Uses a plain HeadlessWorld because the AdsWorld constructor writes fillRate and loadLatency
// itself, which would hide whether the component's values arrived.
TEST(SimulatedAdNetwork, SettingsFromASceneComponentReachTheNetwork) {
    engine::testing::HeadlessWorld world;
    world.Spawn<engine::AdNetworkSettings>("Ad Network", [](engine::AdNetworkSettings& s) {
        s.fillRate = 0.25f;
        s.loadLatency = 2;
        s.loadErrorCodes = {-1001};
    });
    world.StartScene();
    const engine::AdNetworkConfig& c = world.GetFacility<SimulatedAdNetwork>().config();
    EXPECT_EQ(c.fillRate, 0.25f);
    EXPECT_EQ(c.loadLatency, 2);
    EXPECT_EQ(c.loadErrorCodes, std::vector<int>{-1001});
}

}  // namespace

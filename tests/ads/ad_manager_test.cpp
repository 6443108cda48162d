/*
 * Drives the ad scheduler and its unit rotator against a simulated ad network, checking which
 * interstitial comes up, at what time, and which unit the controller holds afterwards. Most tests
 * share a fixture that loads the ads before the scheduler joins the scene, so its first frame
 * already shows one. They then step the world and read the shown ad, the controller's unit and the
 * times of log lines. The game clock stands still while an ad is up, so stepped seconds and
 * scheduler seconds differ by the length of each ad. The other tests build a bare world or load
 * the real scenes.
 */
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "ads/ad_controller.h"
#include "ads/ad_data_rotator.h"
#include "ads_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "support/scene_fixture.h"

namespace {

using test::AdsWorld;
const std::vector<std::string> kMidUnits{"000000000000f000", "000000000000f001",
                                         "000000000000f002"};

// A started controller with a ready ad for every unit the scheduler may pick; the scheduler
// joins the running scene afterwards, so its scene start finds ads to show.
struct SchedulerFixture : AdsWorld {
    // Spawned by the member initializer, so the controller is already in the world when the
    // constructor body starts the scene.
    AdController& ads = SpawnController();
    AdManager* scheduler = nullptr;
    AdDataRotator* rotator = nullptr;

    explicit SchedulerFixture(bool timed = false, engine::Vector2 clamp = {10, 10},
                              std::vector<std::string> units = {kMidUnits[0], kMidUnits[1]}) {
        // Each ad closes by itself after one second, and that second is missing from game time:
        // two stepped seconds over the scene-start ad move the game on by one.
        network.config().testAdDuration = 1;
        world.StartScene();
        Settle();
        // All three units are loaded even when the rotator gets only two, so a test may pass the
        // full list. The second Settle gives these loads time to finish.
        for (const std::string& u : kMidUnits) network.LoadInterstitial(u);
        for (const char* u : {"000000000000e0a1", "000000000000e0a2", "000000000000e0a3"})
            network.LoadInterstitial(u);
        Settle();
        engine::GameObject& go = world.SpawnObject("Scheduler");
        rotator = &world.AddTo<AdDataRotator>(go, [&](AdDataRotator& r) {
            r.interRotatedData = units;
            r.levelStartInter = "000000000000e0a1";
            r.levelWinInter = "000000000000e0a2";
            r.levelLooseInter = "000000000000e0a3";
        });
        // The scheduler shares its object with the rotator added just before it; only the
        // controller is handed over by hand.
        scheduler = &world.AddTo<AdManager>(go, [&](AdManager& m) {
            m.adController = &ads;
            m.useTimedAds = timed;
            m.adsClamp = clamp;
        });
        // Clearing the log and taking the time right before the scheduler's first frame makes
        // counts and times start at its scene start. The scene-start draw is therefore the first
        // one counted.
        log.lines.clear();
        startTime = world.time().time;
        world.StepFrame();  // the scheduler's Start
    }
    // Game times at which interstitials were shown, in seconds after startTime; the revenue line
    // in the log stands for the show.
    std::vector<double> Shows() const {
        std::vector<double> out;
        for (double t : log.TimesOf("Interstitial revenue paid")) out.push_back(t - startTime);
        return out;
    }
    double startTime = 0;
};

TEST(AdManager, SceneStartShowsTheDrawnUnitAndFiveSecondsLaterShowsAgain) {
    SchedulerFixture f;
    ASSERT_TRUE(f.network.shownAd());
    // Entry 0 cannot come while the index is still 0.
    EXPECT_EQ(f.network.shownAd()->info.adUnitId, kMidUnits[1]);
    EXPECT_EQ(f.ads._adUnitId, kMidUnits[1]);
    EXPECT_EQ(f.scheduler->currentGameState, GameState::Playing);
    EXPECT_EQ(f.log.Count("current Ad Placement Index1"), 1);
    // Eight stepped seconds are enough for the five-second show: the first ad takes one of them,
    // which leaves seven of game time.
    f.world.StepSeconds(8);
    std::vector<double> shows = f.Shows();
    ASSERT_EQ(shows.size(), 2u);  // timer off: nothing else
    EXPECT_NEAR(shows[0], 0, 0.05);
    EXPECT_NEAR(shows[1], 5, 0.05);
    EXPECT_EQ(f.ads._adUnitId, kMidUnits[1]);  // the second show changes no unit
}

// A changed nextAdTime is the sign that a timed ad has fired, so the test steps frame by frame
// until it moves and collects each due time and drawn offset.
TEST(AdManager, TimedAdsComeAtTheDrawnIntervalsWhilePlaying) {
    struct Case {
        engine::Vector2 clamp;
    };
    for (const Case c : {Case{{10, 10}}, Case{{6, 9}}}) {
        SchedulerFixture f(true, c.clamp, kMidUnits);
        std::vector<double> due{f.scheduler->nextAdTime - f.startTime};
        std::vector<float> offsets{f.scheduler->offset};
        for (int i = 0; i < 4; ++i) {
            float before = f.scheduler->nextAdTime;
            while (f.scheduler->nextAdTime == before) f.world.StepFrame();
            due.push_back(f.scheduler->nextAdTime - f.startTime);
            offsets.push_back(f.scheduler->offset);
        }
        for (float o : offsets) {
            EXPECT_GE(o, c.clamp.x);
            EXPECT_LE(o, c.clamp.y);
        }
        // Each fired in the first frame past its due time and drew a new unit.
        std::vector<double> draws = f.log.TimesOf("current Ad Placement Index");
        // One draw from the scene start and four from the timed ads. That puts draw i against due
        // time i - 1, the one in force when it fired.
        ASSERT_EQ(draws.size(), 5u);
        for (size_t i = 1; i < draws.size(); ++i) {
            EXPECT_GT(draws[i] - f.startTime, due[i - 1]);
            EXPECT_LE(draws[i] - f.startTime, due[i - 1] + 1.0 / 60 + 1e-4);
        }
        // With equal bounds the offset is exactly 10, but it counts from the frame that fired, so
        // the gap may run up to one frame over.
        if (c.clamp.x == c.clamp.y) {
            for (size_t i = 1; i < due.size(); ++i)
                EXPECT_NEAR(due[i] - due[i - 1], 10, 1.0 / 60 + 1e-4);
        }
    }
}

TEST(AdManager, ATimedAdShowsTheCurrentUnitFirstThenSetsTheNext) {
    SchedulerFixture f(true, {3, 3});
    f.world.StepSeconds(2);  // the scene-start ad has closed and its unit reloaded
    ASSERT_FALSE(f.network.shownAd());
    ASSERT_TRUE(f.network.IsInterstitialReady(kMidUnits[1]));
    EXPECT_NEAR(f.world.time().time - f.startTime, 1, 0.05)
        << "the ad held the game for its second";
    // Game time goes from 1 to just past the due time of 3, and the ad then has most of its second
    // left, so it is still up for the checks.
    f.world.StepSeconds(2.1f);
    ASSERT_TRUE(f.network.shownAd());
    EXPECT_EQ(f.network.shownAd()->info.adUnitId, kMidUnits[1]);
    EXPECT_EQ(f.ads._adUnitId, kMidUnits[0]);  // two entries: the draw alternates
}

TEST(AdManager, EndPlayingStopsTimedAdsAndStartPlayCatchesUpAtOnce) {
    SchedulerFixture f(true, {10, 10});
    f.scheduler->endPlaying();
    EXPECT_FALSE(f.scheduler->isPlaying());
    f.world.StepSeconds(25);
    // The message without a number counts draws of any index.
    EXPECT_EQ(f.log.Count("current Ad Placement Index"), 1);  // the scene start's only
    // This due time passed long ago, at about 10 s of game time, which is why a single frame after
    // startPlay is enough to fire.
    float due = f.scheduler->nextAdTime;
    f.scheduler->startPlay();
    f.world.StepFrame();
    EXPECT_EQ(f.log.Count("current Ad Placement Index"), 2);
    EXPECT_GT(f.scheduler->nextAdTime, due);
}

TEST(AdManager, APausePostponesTheDueTimedAdByItsLength) {
    SchedulerFixture f(true, {10, 10});
    f.world.StepSeconds(4);
    engine::Time::SetTimeScale(0);
    f.world.StepSeconds(3);
    engine::Time::SetTimeScale(1);
    // Measured on the unscaled clock, because game time would leave out the second the five-second
    // ad holds the game.
    double resumedAt = f.world.time().unscaledTime;
    while (f.log.Count("current Ad Placement Index") < 2) f.world.StepFrame();
    // Game time 3 at the pause (the scene-start ad held the first second), so 7 s are left; the
    // five-second ad, shown meanwhile, holds the game for one more.
    EXPECT_NEAR(f.world.time().unscaledTime - resumedAt, 8, 0.05);
}

// Every timed ad sets the rewarded interstitials up again; with the placeholder unit each load
// fails, and over two hours of play the failures stay at the back-off's pace (one per 64 s once
// it has grown) instead of one more retry for every placement.
TEST(AdManager, TimedPlacementsLeaveAFailingFormatAtItsBackOffForHours) {
    SchedulerFixture f(true, {20, 40});
    f.ads.rewardedInterstitialAdUnitId = "ENTER_YOUR_REWARDED_INTERS_UNIT_ID";
    const double start = f.world.time().time;
    while (f.world.time().time - start < 2 * 3600) f.world.StepFrame(0.1f);  // of game time
    std::vector<double> failures = f.log.TimesOf("Rewarded interstitial ad failed to load");
    ASSERT_FALSE(failures.empty());
    std::vector<int> perTenMinutes(12, 0);
    // Sorts failures into ten-minute windows: one at 1250 s falls in window 2. The last frame can
    // step past two hours, and a failure there would index a thirteenth window, so it is dropped.
    for (double t : failures)
        if (size_t w = size_t((t - start) / 600); w < perTenMinutes.size()) ++perTenMinutes[w];
    // The first window may hold more, since early retries come closer together. After that 600 /
    // 64 is about 9.4, hence 9 or 10 per window.
    EXPECT_LE(perTenMinutes[0], 14);
    for (size_t w = 1; w < perTenMinutes.size(); ++w)
        EXPECT_TRUE(perTenMinutes[w] >= 9 && perTenMinutes[w] <= 10)
            << "minutes " << w * 10 << " to " << w * 10 + 10 << ": " << perTenMinutes[w];
}

TEST(AdManager, LevelPlacementsSetTheirUnitThenShowIt) {
    struct Case {
        void (AdManager::*placement)();
        std::string unit;
    };
    const Case cases[] = {{&AdManager::showLevelStartInter, "000000000000e0a1"},
                          {&AdManager::showLevelWinInter, "000000000000e0a2"},
                          {&AdManager::showLevelLooseInter, "000000000000e0a3"}};
    for (const Case& c : cases) {
        SchedulerFixture f;
        // The scene-start ad is still up; closing it first makes sure the ad checked below is the
        // placement's own.
        f.network.CloseShownAd();
        f.world.StepFrame();
        (f.scheduler->*c.placement)();
        EXPECT_EQ(f.ads._adUnitId, c.unit);
        ASSERT_TRUE(f.network.shownAd());
        EXPECT_EQ(f.network.shownAd()->info.adUnitId, c.unit);
    }
}

// The order is the reverse of the level placements: the held unit is shown first, and only then
// does the draw replace it.
TEST(AdManager, TheMidGamePlacementShowsThenDrawsTheNextUnit) {
    SchedulerFixture f;
    f.network.CloseShownAd();
    f.world.StepSeconds(1);
    f.scheduler->showMidInterAd();
    ASSERT_TRUE(f.network.shownAd());
    EXPECT_EQ(f.network.shownAd()->info.adUnitId, kMidUnits[1]);
    EXPECT_EQ(f.ads._adUnitId, kMidUnits[0]);
    EXPECT_EQ(f.scheduler->getLevelWinInterData(), "000000000000e0a2");
}

TEST(AdManager, ASecondSchedulerRemovesItsObjectUntilTheFirstIsGone) {
    engine::testing::HeadlessWorld world;
    AdManager& first = world.Spawn<AdManager>("First");
    world.StartScene();
    EXPECT_EQ(AdManager::_Instance.Get(), &first);
    engine::GameObject& second = world.SpawnObject("Second");
    world.AddTo<AdManager>(second);
    // The second object is gone as soon as the component is added, with no frame stepped in
    // between.
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(AdManager::_Instance.Get(), &first);
    engine::Destroy(first.gameObject());
    world.StepFrame();
    AdManager& third = world.Spawn<AdManager>("Third");
    EXPECT_TRUE(third.gameObject().alive());
    EXPECT_EQ(AdManager::_Instance.Get(), &third);
    // Six seconds reach past the show that comes five seconds after the start.
    world.StepSeconds(6);  // no controller, no rotator: nothing to call, nothing breaks
}

TEST(AdDataRotator, ADrawNeverRepeatsTheIndexItHoldsAndLogsEachIndex) {
    engine::testing::HeadlessWorld world;
    AdDataRotator& r = world.Spawn<AdDataRotator>("Rotator", [](AdDataRotator& a) {
        a.interRotatedData = kMidUnits;
        a.currentPlacementIndex = 2;  // reset at scene start
    });
    world.StartScene();
    EXPECT_EQ(r.currentPlacementIndex, 0);
    engine::LogCapture log;
    // Matches the index the scene start has just reset, so the very first draw is checked against
    // it too.
    int previous = 0;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        std::string unit = r.getMiddleInterData();
        ASSERT_NE(r.currentPlacementIndex, previous);
        EXPECT_EQ(unit, kMidUnits[static_cast<size_t>(r.currentPlacementIndex)]);
        EXPECT_EQ(log.entries.back().message,
                  "current Ad Placement Index" + std::to_string(r.currentPlacementIndex));
        previous = r.currentPlacementIndex;
        seen.insert(previous);
    }
    EXPECT_EQ(log.entries.size(), 200u);
    // As no draw repeats the last, missing an index would take 200 draws swinging between the
    // other two.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(AdDataRotator, FewerThanTwoEntriesEndTheDraw) {
    engine::testing::HeadlessWorld world;
    AdDataRotator& r = world.Spawn<AdDataRotator>("Rotator");
    world.StartScene();
    engine::LogCapture log;
    EXPECT_EQ(r.getMiddleInterData(), "");
    EXPECT_TRUE(log.entries.empty());
    // With one entry there is no other index to move to, so index 0 comes back and is logged on
    // each call; the empty list above logs nothing.
    r.interRotatedData = {"000000000000f000"};
    EXPECT_EQ(r.getMiddleInterData(), "000000000000f000");
    EXPECT_EQ(r.getMiddleInterData(), "000000000000f000");
    EXPECT_EQ(log.Count("current Ad Placement Index0"), 2);
}

// The real scenes: the menu's ads object survives the game and a second visit to the menu.
TEST(AdsInScenes, OneControllerAndOneSchedulerLiveThroughMenuGameAndMenu) {
    engine::testing::HeadlessWorld world;
    test::TimedLog log(world);
    test::LoadBuildScene(world, 0);
    world.StepSeconds(2);
    // Drops any scene load still pending after two seconds in the menu, so the loaded list below
    // is exactly 0, 2, 0.
    world.scenes().pending.reset();
    engine::SceneManager::LoadScene(2);
    world.StepSeconds(6);
    engine::SceneManager::LoadScene(0);
    world.StepSeconds(1);
    EXPECT_EQ(test::LoadedIndices(world), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(world.FindObjectsByType<AdController>().size(), 1u);
    EXPECT_EQ(world.FindObjectsByType<AdManager>().size(), 1u);
    EXPECT_NE(world.Find("AdController"), nullptr);
    EXPECT_EQ(log.Count("Ad SDK initialized"), 1);
    EXPECT_EQ(log.Count("Interstitial revenue paid"), 1);  // the one five seconds in
}

}  // namespace

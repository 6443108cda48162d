/*
 * Checks AdController against an ad network whose fill rate, latency and failures each test can
 * set, mostly by counting and timing log lines. A test spawns the controller, starts the scene and
 * lets the first loads settle, then shows, clicks and closes ads. Network settings have to be in
 * place before the loads or shows they are meant to affect. Frames are stepped after an action so
 * that its events can reach the log before it is read.
 */
#include "ads/ad_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ads_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace {

using engine::AdErrorCode;
using engine::AdFormat;
using test::AdsWorld;

// The member initialiser runs before the constructor body, so the controller is already in the
// world when the scene starts. Tests that need other network settings for the first loads, or
// another spawn, use AdsWorld directly.
struct StartedController : AdsWorld {
    AdController& ads = SpawnController();
    StartedController() {
        world.StartScene();
        Settle();
    }
};

TEST(AdController, SetUpInitialisesOnceRenamesAndSurvivesLoadsAndCreatesEveryFormat) {
    AdsWorld f;
    AdController& ads = f.SpawnController("Ad Root");
    f.world.StartScene();
    EXPECT_EQ(ads.gameObject().name(), "AdController");
    EXPECT_TRUE(ads.gameObject().persistent());
    f.Settle();
    // Asked twice, but the second request joined the first.
    EXPECT_EQ(f.log.Count("Ad SDK initialized"), 1);
    for (const char* line :
         {"Interstitial loaded", "Rewarded ad loaded", "Rewarded interstitial ad loaded",
          "Banner ad loaded", "MRec ad loaded"})
        EXPECT_EQ(f.log.Count(line), 1) << line;
    EXPECT_TRUE(f.network.IsInterstitialReady(test::kInterUnit));
    EXPECT_TRUE(f.network.IsRewardedInterstitialAdReady(test::kRewardedInterUnit));
    const auto* banner = f.network.FindView(AdFormat::Banner, test::kBannerUnit);
    const auto* mrec = f.network.FindView(AdFormat::MRec, test::kMRecUnit);
    // Stops the test here if a view is missing, since the lines below dereference both pointers.
    ASSERT_TRUE(banner && mrec);
    EXPECT_EQ(banner->position, engine::AdViewPosition::TopCenter);
    EXPECT_EQ(banner->background, engine::Color::Black());
    EXPECT_EQ(mrec->position, engine::AdViewPosition::BottomCenter);
    // Never shown by the controller itself.
    EXPECT_FALSE(banner->visible);
    EXPECT_FALSE(mrec->visible);
}

// Searches every line logged during set-up for the key as a substring, so a key embedded in a
// longer message also fails. No ad is shown here.
TEST(AdController, TheSdkKeyNeverReachesTheLog) {
    AdsWorld f;
    f.SpawnController();
    f.world.StartScene();
    f.Settle(3);
    for (const auto& line : f.log.lines)
        EXPECT_EQ(line.message.find(test::kSdkKey), std::string::npos);
}

// The set-up line appears twice because the set-up does run again. Handlers are judged by the
// display failure instead: had they been subscribed a second time, that single failure would be
// logged twice.
TEST(AdController, ASecondInitialisationReportRunsTheSetUpWithoutDoublingHandlers) {
    StartedController f;
    f.network.InitializeSdk();  // reported again
    f.world.StepFrames(2);
    EXPECT_EQ(f.log.Count("Ad SDK initialized"), 2);
    f.network.config().fillRate = 0;
    f.ads.showinters();  // nothing ready for the default unit: one display failure
    f.world.StepFrames(2);
    EXPECT_EQ(f.log.Count("Interstitial failed to display with error code: FullscreenAdNotReady"),
              1);
}

TEST(AdController, InterstitialRetriesBackOffUpTo64SecondsAndASuccessResetsTheDelay) {
    AdsWorld f;
    f.network.config().fillRate = 0;
    f.network.config().loadLatency = 0;
    AdController& ads = f.SpawnController();
    f.world.StartScene();
    // With instant loads the failures fall at about 0, 2, 6, 14, 30, 62, 126 and 190 s. The run of
    // 191 s therefore holds eight of them, which give the seven gaps checked below.
    f.world.StepSeconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1, 0.1f);
    std::vector<double> failures =
        f.log.TimesOf("Interstitial failed to load with error code: NoFill");
    // The loop reads up to failures[7], so fewer than eight must stop the test.
    ASSERT_GE(failures.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(failures[i + 1] - failures[i], expected[i], 0.25) << "failure " << i + 1;
    // The counter goes up by one per failure and is not capped, although the delay it leads to
    // stops growing at 64 s.
    EXPECT_EQ(ads.interstitialRetryAttempt, static_cast<int>(failures.size()));

    // The next retry fills; the failure after a dismissal waits 2 seconds again.
    f.network.config().fillRate = 1;
    // One second more than the longest delay, so the waiting retry has surely run and been filled.
    f.world.StepSeconds(65, 0.1f);
    EXPECT_EQ(ads.interstitialRetryAttempt, 0);
    f.network.config().fillRate = 0;
    ads.ShowInterstitial();
    f.world.StepFrame();
    f.network.CloseShownAd();
    f.world.StepSeconds(3, 0.1f);
    std::vector<double> after = f.log.TimesOf("Interstitial failed to load");
    // The dismissal's load fails at once and its retry fails 2 s later, which makes two more. The
    // next would come 4 s after that, outside the 3 s stepped.
    ASSERT_EQ(after.size(), failures.size() + 2);
    EXPECT_NEAR(after.back() - after[after.size() - 2], 2, 0.25);
    EXPECT_EQ(ads.interstitialRetryAttempt, 2);
}

// Breaks one format's unit only, so its back-off grows while the others load normally and must
// keep their counters at zero.
TEST(AdController, OneFormatsFailuresLeaveTheOthersDelaysAlone) {
    AdsWorld f;
    AdController& ads = f.world.Spawn<AdController>("Ads", [](AdController& a) {
        a.sdkKey = test::kSdkKey;
        a._adUnitId = test::kInterUnit;
        a.rewardedAdUnitId = "not a unit";  // fails for ever
        a.rewardedInterstitialAdUnitId = test::kRewardedInterUnit;
        a.bannerAdUnitId = test::kBannerUnit;
        a.mrecAdUnitId = test::kMRecUnit;
    });
    f.world.StartScene();
    f.world.StepSeconds(20, 0.1f);
    // Delays of 2, 4 and 8 s put the first four failures at about 0, 2, 6 and 14 s. Asking for
    // three leaves room for load time within the 20 s.
    EXPECT_GE(ads.rewardedRetryAttempt, 3);
    EXPECT_EQ(ads.interstitialRetryAttempt, 0);
    EXPECT_EQ(ads.rewardedInterstitialRetryAttempt, 0);
    // Each failure must be logged once and counted once.
    EXPECT_EQ(f.log.Count("Rewarded ad failed to load with error code: InvalidAdUnitId"),
              ads.rewardedRetryAttempt);
}

TEST(AdController, NoRetryFiresWhilePausedAndTheDelayRunsOnAfterwards) {
    AdsWorld f;
    f.network.config().fillRate = 0;
    f.network.config().loadLatency = 0;
    f.SpawnController();
    f.world.StartScene();
    f.world.StepSeconds(1);
    ASSERT_EQ(f.log.Count("Interstitial failed to load"), 1);
    double firstFailure = f.log.TimesOf("Interstitial failed to load")[0];
    f.world.StepSeconds(1);  // one of the two seconds gone
    engine::Time::SetTimeScale(0);
    f.world.StepSeconds(10);
    // The retry is due after 2 s, so a delay measured in real time would have fired during these
    // ten seconds.
    EXPECT_EQ(f.log.Count("Interstitial failed to load"), 1);
    engine::Time::SetTimeScale(1);
    // Game time now totals 3.2 s: enough for the retry due 2 s after the first failure, but not
    // for the next one, a further 4 s on.
    f.world.StepSeconds(1.2f);
    ASSERT_EQ(f.log.Count("Interstitial failed to load"), 2);
    // Two seconds of game time after the first, though twelve went by on the wall clock.
    EXPECT_NEAR(f.log.TimesOf("Interstitial failed to load")[1] - firstFailure, 2, 0.05);
}

// Changes the unit while an ad of the old one is on screen, to show that the reload reads the unit
// at dismissal and not at the time of the show.
TEST(AdController, DismissingAnInterstitialLoadsTheThenCurrentUnitAtOnce) {
    StartedController f;
    f.ads.ShowInterstitial();
    f.world.StepFrame();
    // Guards the dereference in the next check.
    ASSERT_TRUE(f.network.shownAd());
    EXPECT_EQ(f.network.shownAd()->info.adUnitId, test::kInterUnit);
    f.ads.setMidInterAdUnitId(test::kOtherInterUnit);
    EXPECT_FALSE(
        f.network.IsLoading(AdFormat::Interstitial, test::kOtherInterUnit));  // no load yet
    f.network.CloseShownAd();
    f.world.StepFrame();
    EXPECT_EQ(f.log.Count("Interstitial dismissed"), 1);
    EXPECT_TRUE(f.network.IsLoading(AdFormat::Interstitial, test::kOtherInterUnit));
    EXPECT_FALSE(f.network.IsLoading(AdFormat::Interstitial, test::kInterUnit));
}

// The old unit still has a ready ad, so showing nothing proves that readiness is asked of the new
// unit.
TEST(AdController, ShowInterstitialAfterAUnitChangeShowsOnlyAReadyAdOfTheNewUnit) {
    StartedController f;
    ASSERT_TRUE(f.network.IsInterstitialReady(test::kInterUnit));
    f.ads._adUnitId = test::kOtherInterUnit;
    f.ads.ShowInterstitial();
    f.world.StepFrames(2);
    EXPECT_FALSE(f.network.shownAd());
    EXPECT_FALSE(
        f.network.IsLoading(AdFormat::Interstitial, test::kOtherInterUnit));  // starts none
    // Loaded through the network, not the controller, because the show above must not have started
    // a load. The second show then succeeds on readiness alone.
    f.network.LoadInterstitial(test::kOtherInterUnit);
    f.Settle();
    f.ads.ShowInterstitial();
    ASSERT_TRUE(f.network.shownAd());
    EXPECT_EQ(f.network.shownAd()->info.adUnitId, test::kOtherInterUnit);
}

TEST(AdController, ARewardedAdThatCompletesLogsItsRewardAndReloads) {
    StartedController f;
    // Taken after set-up, so the difference at the end counts only what the show caused: one
    // reload.
    size_t loads = f.network.loadRequestCount();
    f.ads.showrewared();
    f.world.StepFrame();
    f.network.ClickShownAd();
    f.world.StepFrame();
    f.network.CloseShownAd();
    f.world.StepFrame();
    std::vector<std::string> lines;
    // rfind with position 0 is a prefix test. It leaves out the lines of the rewarded
    // interstitial, which begin differently, and the loaded line is dropped because set-up has
    // already logged one.
    for (const auto& l : f.log.lines)
        if (l.message.rfind("Rewarded ad", 0) == 0 && l.message != "Rewarded ad loaded")
            lines.push_back(l.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"Rewarded ad displayed", "Rewarded ad revenue paid",
                                               "Rewarded ad clicked", "Rewarded ad received reward",
                                               "Rewarded ad dismissed"}));
    EXPECT_EQ(f.network.loadRequestCount(), loads + 1);
    EXPECT_TRUE(f.network.IsLoading(AdFormat::Rewarded, test::kRewardedUnit));
}

// Repeats the format's set-up three times while nothing fills. Doubled handlers would show as
// extra lines per failure, and doubled retries as extra failures.
TEST(AdController, RewardedInterstitialShowsOnlyWhenReadyAndRepeatedSetUpsLogOnce) {
    AdsWorld f;
    f.network.config().fillRate = 0;
    f.network.config().loadLatency = 0;
    AdController& ads = f.SpawnController();
    f.world.StartScene();
    for (int i = 0; i < 3; ++i) ads.InitializeRewardedInterstitialAds();  // as each placement does
    f.world.StepSeconds(1);
    ads.ShowRewardedInterstitialAd();
    f.world.StepFrames(2);
    EXPECT_FALSE(f.network.shownAd());
    EXPECT_EQ(f.log.Count("Rewarded interstitial ad failed to load"), 1);
    // Steps past the retry at about 2 s but stops well before the following one at about 6 s, so
    // exactly two failures are expected.
    f.world.StepSeconds(2.2f);
    EXPECT_EQ(f.log.Count("Rewarded interstitial ad failed to load"), 2);  // one retry, not three
    EXPECT_EQ(ads.rewardedInterstitialRetryAttempt, 2);
}

// A format that fails for ever keeps to its back-off however often something asks it to load
// again: the scheduler setting the rewarded interstitials up at every placement, a show with
// nothing ready that reloads at once, the SDK reporting its initialisation again. One load is out
// at a time and one retry waits, so ten minutes bring the back-off's fourteen failures.
TEST(AdController, ReloadsAskedForWhileARetryWaitsKeepToTheBackOff) {
    // Pointers to members let one loop drive all the cases: each row names the counter to read,
    // the unit to spoil and the call that asks for another load.
    struct Case {
        const char* name;
        const char* failure;  // the failing format's load failure line
        int AdController::*counter;
        std::string AdController::*unit;                      // made a unit that does not exist
        std::function<void(AdsWorld&, AdController&)> again;  // every ten seconds
    };
    const Case cases[] = {
        {"placements", "Rewarded interstitial ad failed to load",
         &AdController::rewardedInterstitialRetryAttempt,
         &AdController::rewardedInterstitialAdUnitId,
         [](AdsWorld&, AdController& a) { a.InitializeRewardedInterstitialAds(); }},
        {"interstitial shown unready", "Interstitial failed to load",
         &AdController::interstitialRetryAttempt, &AdController::_adUnitId,
         [](AdsWorld&, AdController& a) { a.showinters(); }},
        {"rewarded shown unready", "Rewarded ad failed to load",
         &AdController::rewardedRetryAttempt, &AdController::rewardedAdUnitId,
         [](AdsWorld&, AdController& a) { a.showrewared(); }},
        {"initialisation reported again", "Interstitial failed to load",
         &AdController::interstitialRetryAttempt, &AdController::_adUnitId,
         [](AdsWorld& f, AdController&) { f.network.InitializeSdk(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld f;
        // Instant answers make the gap between two failures equal to the retry delay alone.
        f.network.config().loadLatency = 0;
        AdController& ads = f.SpawnController();
        ads.*c.unit = "ENTER_YOUR_AD_UNIT_ID";
        f.world.StartScene();
        for (int tenth = 1; tenth <= 6000; ++tenth) {
            f.world.StepSeconds(0.1f);
            // Every hundredth step of 0.1 s is 10 s, so the extra request is made 60 times. If any
            // of them started a load of its own, the count below would pass 14.
            if (tenth % 100 == 0) c.again(f, ads);
        }
        std::vector<double> failures = f.log.TimesOf(c.failure);
        // 2, 4, 8, 16 and 32 seconds, then 64: failures 1 to 6 in the first 62 s, 8 more by 600 s.
        EXPECT_EQ(failures.size(), 14u);
        // The gap before failure i is 2 to the power i, capped at 6: i = 1 gives 2 s, i = 5 gives
        // 32 s, and from i = 6 on it is 64 s.
        for (size_t i = 1; i < failures.size(); ++i)
            EXPECT_NEAR(failures[i] - failures[i - 1], std::pow(2.0, std::min<double>(6, i)), 0.25)
                << "failure " << i;
        EXPECT_EQ(ads.*c.counter, 14);
    }
}

// One interstitial load is out at a time, yet a reload asked for the scheduler's new unit while
// the old unit's load is out is not lost: it goes out when that load answers.
TEST(AdController, AReloadForANewUnitWaitsForTheLoadThatIsOut) {
    AdsWorld f;
    // Long enough to change the unit and ask for a reload while the first load is still out.
    f.network.config().loadLatency = 5;
    AdController& ads = f.SpawnController();
    f.world.StartScene();
    f.world.StepSeconds(1);
    ASSERT_TRUE(f.network.IsLoading(AdFormat::Interstitial, test::kInterUnit));
    ads._adUnitId = test::kOtherInterUnit;
    ads.showinters();  // nothing ready for the default unit: the failure asks for a reload
    f.world.StepFrames(2);
    EXPECT_EQ(f.log.Count("Interstitial failed to display"), 1);
    // The request is held back here; the checks after the next five seconds show that it was kept.
    EXPECT_FALSE(f.network.IsLoading(AdFormat::Interstitial, test::kOtherInterUnit));
    // The old unit's load, out since about the start, answers at about 5 s. The new unit's load
    // then begins and needs another 5 s, so at this point one is ready and the other still
    // loading.
    f.world.StepSeconds(5);
    EXPECT_TRUE(f.network.IsInterstitialReady(test::kInterUnit));
    EXPECT_TRUE(f.network.IsLoading(AdFormat::Interstitial, test::kOtherInterUnit));
    f.world.StepSeconds(5);
    EXPECT_TRUE(f.network.IsInterstitialReady(test::kOtherInterUnit));
    // One for each unit: the waiting reload went out once.
    EXPECT_EQ(f.log.Count("Interstitial loaded"), 2);
}

// Each format's load failure logs the code's name, or its number where it has none.
TEST(AdController, LoadFailureLinesNameTheErrorCode) {
    struct Case {
        int code;
        std::string name;
    };
    const Case cases[] = {{204, "NoFill"},
                          {-1000, "NetworkError"},
                          {-1001, "NetworkTimeout"},
                          {-5001, "AdLoadFailed"},
                          {4242, "4242"}};
    const char* prefixes[] = {
        "Interstitial failed to load with error code: ",
        "Rewarded ad failed to load with error code: ",
        "Rewarded interstitial ad failed to load with error code: ",
        "Banner ad failed to load with error code: ", "MRec ad failed to load with error code: "};
    for (const Case& c : cases) {
        AdsWorld f;
        f.network.config().fillRate = 0;
        // With no fill and a single code in the list, the loads of all five formats fail with the
        // code under test.
        f.network.config().loadErrorCodes = {c.code};
        f.SpawnController();
        f.world.StartScene();
        f.Settle();
        // Exactly one line per format and code. Settle has to end before the first retry, 2 s
        // after the failure, or the retrying formats would log a second one.
        for (const char* prefix : prefixes)
            EXPECT_EQ(f.log.Count(prefix + c.name), 1) << prefix << c.name;
    }
}

// The events of a shown ad, by format and outcome, as the log shows them.
TEST(AdController, ShowsLogTheirEventsAndReloadTheFullScreenFormats) {
    // Each row gives a show method, whether the display fails, the exact lines expected and the
    // format that must be loading afterwards. A failure rate of 0 lets the ad appear and 1 makes
    // the show fail.
    struct Case {
        const char* name;
        void (AdController::*show)();
        float displayFailureRate;
        std::vector<std::string> lines;  // after the show, in order
        AdFormat reloaded;               // loading again afterwards
    };
    const Case cases[] = {
        {"interstitial",
         &AdController::ShowInterstitial,
         0,
         {"Interstitial revenue paid", "Interstitial dismissed"},
         AdFormat::Interstitial},
        {"interstitial fails",
         &AdController::ShowInterstitial,
         1,
         {"Interstitial failed to display with error code: AdDisplayFailed"},
         AdFormat::Interstitial},
        {"rewarded interstitial",
         &AdController::ShowRewardedInterstitialAd,
         0,
         {"Rewarded interstitial ad displayed", "Rewarded interstitial ad revenue paid",
          "Rewarded interstitial ad received reward", "Rewarded interstitial ad dismissed"},
         AdFormat::RewardedInterstitial},
        {"rewarded fails",
         &AdController::showrewared,
         1,
         {"Rewarded ad failed to display with error code: AdDisplayFailed"},
         AdFormat::Rewarded},
    };
    for (const Case& c : cases) {
        StartedController f;
        f.network.config().displayFailureRate = c.displayFailureRate;
        // Marks the end of the set-up lines, so that only those caused by the show are compared.
        size_t before = f.log.lines.size();
        (f.ads.*c.show)();
        f.world.StepFrame();
        // Also called in the failing cases, where no ad came up; their expected lists leave no
        // room for a line from it.
        f.network.CloseShownAd();
        f.world.StepFrame();
        std::vector<std::string> lines;
        for (size_t i = before; i < f.log.lines.size(); ++i)
            lines.push_back(f.log.lines[i].message);
        // Comparing whole lists checks the order and also rejects extra lines, such as a reload
        // that finishes within these two frames.
        EXPECT_EQ(lines, c.lines) << c.name;
        // Still loading, not yet ready, because only a frame has passed since the reload was asked
        // for.
        EXPECT_TRUE(f.network.IsLoading(
            c.reloaded, c.reloaded == AdFormat::Interstitial ? test::kInterUnit
                        : c.reloaded == AdFormat::Rewarded   ? test::kRewardedUnit
                                                             : test::kRewardedInterUnit))
            << c.name;
    }
}

// Sends the banner one click while hidden and one while shown; the views are made visible and
// hidden again through the controller's own methods.
TEST(AdController, BannerAndMRecShowHideClickAndPayOnlyWhenShown) {
    StartedController f;
    f.network.ClickAdView(AdFormat::Banner, test::kBannerUnit);  // hidden: no click
    f.ads.showbanner();
    f.ads.showmrec();
    f.world.StepFrame();
    f.network.ClickAdView(AdFormat::Banner, test::kBannerUnit);
    f.network.ClickAdView(AdFormat::MRec, test::kMRecUnit);
    f.world.StepFrame();
    EXPECT_TRUE(f.network.FindView(AdFormat::Banner, test::kBannerUnit)->visible);
    f.ads.hidebanner();
    f.ads.hidemrec();
    EXPECT_FALSE(f.network.FindView(AdFormat::Banner, test::kBannerUnit)->visible);
    EXPECT_FALSE(f.network.FindView(AdFormat::MRec, test::kMRecUnit)->visible);
    // The banner was clicked twice, so a count of one means the hidden click was dropped. Revenue
    // is likewise expected once per view for its single showing.
    for (const char* line :
         {"Banner ad revenue paid", "Banner ad clicked", "MRec ad revenue paid", "MRec ad clicked"})
        EXPECT_EQ(f.log.Count(line), 1) << line;
}

// Set-up filled the unit in _adUnitId, not the default one that showinters asks for. The show
// therefore fails although an interstitial is ready.
TEST(AdController, ShowintersAsksForTheDefaultUnitWithoutCheckingAndTheFailureReloadsTheCurrent) {
    StartedController f;
    f.ads.showinters();
    f.world.StepFrame();
    EXPECT_FALSE(f.network.shownAd());
    EXPECT_EQ(f.log.Count("Interstitial failed to display with error code: FullscreenAdNotReady"),
              1);
    // The reload is for _adUnitId, which holds a ready ad: it reports loaded again.
    f.world.StepFrame();
    // One line from set-up and one from the reload that followed the failure.
    EXPECT_EQ(f.log.Count("Interstitial loaded"), 2);
}

TEST(AdController, InstanceCachesTheFirstActiveControllerUntilItIsDestroyed) {
    AdsWorld f;
    f.world.StartScene();
    EXPECT_EQ(AdController::Instance(), nullptr);  // none yet, and none is cached
    AdController& first = f.SpawnController("First");
    EXPECT_EQ(AdController::Instance(), &first);
    first.gameObject().SetActive(false);
    EXPECT_EQ(AdController::Instance(), &first);  // cached, though a search would find none
    engine::Destroy(first.gameObject());
    // Asked before another frame is stepped, so the cached controller must stop counting as soon
    // as it is destroyed.
    EXPECT_EQ(AdController::Instance(), nullptr);
    f.world.StepFrame();
    AdController& next = f.SpawnController("Next");
    EXPECT_EQ(AdController::Instance(), &next);
}

TEST(AdController, ASecondControllerRemovesItselfBeforeTouchingTheSdk) {
    StartedController f;
    engine::testing::HeadlessWorld& w = f.world;
    engine::GameObject& again = w.SpawnObject("Ads Again");
    w.AddTo<AdController>(again, [](AdController& a) { a.sdkKey = test::kSdkKey; });
    w.StepFrame();
    f.Settle();
    // Only the component goes; its object stays. Keeping its own name and not being persistent
    // shows that the second controller left before the renaming and the other set-up that the
    // first one went through.
    EXPECT_EQ(again.GetComponent<AdController>(), nullptr);
    EXPECT_EQ(again.name(), "Ads Again");
    EXPECT_FALSE(again.persistent());
    EXPECT_EQ(f.log.Count("Ad SDK initialized"), 1);
    EXPECT_EQ(AdController::Instance(), &f.ads);
}

}  // namespace

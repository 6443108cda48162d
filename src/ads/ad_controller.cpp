/*
 * Turns ad SDK events into the next ad load. Awake settles which controller drives the SDK, Start
 * subscribes to its ready event, and OnSdkInitialized then registers the handlers of each format
 * and asks for the first ads. The full-screen formats run the same loop: a load passes BeginLoad,
 * its answer passes EndLoad, and a dismissal, a failed display or a due retry loads again. One
 * LoadCycle and one retry counter per format hold the state of that loop. The banner and the MRec
 * have no loop; they are created once and then shown or hidden by unit.
 */
#include "ads/ad_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

using engine::AdError;
using engine::AdInfo;
using engine::AdReward;
using engine::AdSdk;

// Filled on demand by Instance, while active_ is filled by Awake. The two are independent: looking
// a controller up does not make it the one that drives the SDK.
engine::Ref<AdController> AdController::instance_;
engine::Ref<AdController> AdController::active_;

namespace {
// Returns a std::string so that the handlers can join it to a literal with +.
std::string Code(const AdError& error) {
    return engine::AdErrorCodeName(error.code);
}
}  // namespace

// When the search finds nothing the reference stays empty, so the next call searches again.
// Callers must be ready for null.
AdController* AdController::Instance() {
    if (!instance_) instance_ = engine::FindFirstObjectByType<AdController>();
    return instance_.Get();
}

void AdController::Awake() {
    // The scene that holds the controller was loaded again: the survivor keeps the SDK.
    if (active_ && active_.Get() != this) {
        // Removes only this component, not its game object. Returning here leaves drivesSdk false,
        // so the duplicate's OnDestroy does not touch the SDK's handlers.
        engine::Destroy(*this);
        return;
    }
    active_ = this;
    drivesSdk = true;
    AdSdk& sdk = AdSdk::Get();
    sdk.SetSdkKey(sdkKey);
    sdk.InitializeSdk();
    gameObject().SetName("AdController");
    engine::DontDestroyOnLoad(gameObject());
}

void AdController::Start() {
    // The handler is added before InitializeSdk is called again, so a ready report raised by this
    // call finds it. The call in Awake goes out before this controller has subscribed.
    AdSdk& sdk = AdSdk::Get();
    sdk.onSdkInitialized.Add(this, [this] { OnSdkInitialized(); });
    sdk.SetSdkKey(sdkKey);
    sdk.InitializeSdk();
}

void AdController::OnDestroy() {
    if (!drivesSdk) return;
    // The handlers capture this controller, so any left registered would run on a destroyed
    // object. They were all added with `this` as owner, which lets one call drop every one, even
    // those that only log.
    if (AdSdk* sdk = AdSdk::Find()) sdk->RemoveHandlers(this);
}

void AdController::OnSdkInitialized() {
    engine::Log::Info("Ad SDK initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeRewardedInterstitialAds();
    InitializeBannerAds();
    InitializeMRecAds();
}

// The counter goes on rising, but the exponent stops at 6: from 0 the delays are 2, 4, 8, 16, 32
// and 64 seconds, then 64 each time. A successful load sets the counter back to 0, so the next
// failure waits 2 seconds again.
float AdController::NextRetryDelay(int& attempt) {
    attempt += 1;
    return std::pow(2.0f, static_cast<float>(std::min(6, attempt)));
}

// Tracks loads, not loaded ads: once the answer is in, the next call may go out. While a load for
// unit A is out, asking for A again changes nothing, but asking for B sets askedAgain. The mark
// then stays until that load ends, even if A is asked for once more.
bool AdController::BeginLoad(LoadCycle& cycle, const std::string& unit) {
    if (cycle.retryPending) return false;  // the retry loads the then-current unit
    if (cycle.loading) {
        cycle.askedAgain = cycle.askedAgain || unit != cycle.unit;
        return false;
    }
    cycle.loading = true;
    cycle.unit = unit;
    cycle.askedAgain = false;
    return true;
}

// With A out and B asked for meanwhile, the answer for A returns true and the caller loads the
// unit current by then. An answer for a unit other than the one out leaves the cycle untouched.
// The mark is cleared here so that one request leads to one extra load.
bool AdController::EndLoad(LoadCycle& cycle, const std::string& unit) {
    if (!cycle.loading || unit != cycle.unit) return false;  // not the load that is out
    cycle.loading = false;
    bool again = cycle.askedAgain;
    cycle.askedAgain = false;
    return again;
}

// Callers run EndLoad first, so `loading` is still true here only when the failure belongs to some
// other load. In that case, or with a retry already waiting, the failure is logged and the counter
// stays as it is; several failures in a row therefore cannot lengthen the delay or stack up
// retries.
void AdController::RetryAfterFailure(LoadCycle& cycle, int& attempt, const std::string& line,
                                     void (AdController::*load)()) {
    if (cycle.retryPending || cycle.loading) {
        engine::Log::Info(line);  // one retry at a time; the one waiting (or the load out) goes on
        return;
    }
    float delay = NextRetryDelay(attempt);
    engine::Log::Info(line);
    cycle.retryPending = true;
    // `cycle` is captured by reference, so it must be one of this controller's own members and not
    // a local of the caller.
    Invoke(
        [this, &cycle, load] {
            // Cleared before the load, because BeginLoad refuses while a retry is pending; the
            // other way round the format would never load again.
            cycle.retryPending = false;
            (this->*load)();
        },
        delay);
}

// --- interstitials -------------------------------------------------------------------------------

void AdController::InitializeInterstitialAds() {
    // `this` is passed as the owner of each handler, which is what RemoveHandlers in OnDestroy
    // goes by.
    auto& events = AdSdk::Get().interstitial;
    events.loaded.Add(this, [this](const std::string& unit, const AdInfo&) {
        engine::Log::Info("Interstitial loaded");
        interstitialRetryAttempt = 0;
        // EndLoad must come before the reload, since BeginLoad turns down any load while one is
        // out.
        if (EndLoad(interstitialCycle_, unit)) LoadInterstitial();
    });
    events.loadFailed.Add(this, [this](const std::string& unit, const AdError& error) {
        // The result is ignored on purpose: the retry reads the unit when it runs, so a unit
        // changed in the meantime is picked up anyway.
        EndLoad(interstitialCycle_, unit);
        RetryAfterFailure(interstitialCycle_, interstitialRetryAttempt,
                          "Interstitial failed to load with error code: " + Code(error),
                          &AdController::LoadInterstitial);
    });
    events.displayFailed.Add(this, [this](const std::string&, const AdError& error, const AdInfo&) {
        engine::Log::Info("Interstitial failed to display with error code: " + Code(error));
        LoadInterstitial();
    });
    // The ad has been used up, so the next one is fetched now. The unit is read at this moment, so
    // one set while the ad was on screen is the one loaded.
    events.hidden.Add(this, [this](const std::string&, const AdInfo&) {
        engine::Log::Info("Interstitial dismissed");
        LoadInterstitial();
    });
    events.revenuePaid.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Interstitial revenue paid");
    });
    LoadInterstitial();
}

void AdController::LoadInterstitial() {
    if (BeginLoad(interstitialCycle_, _adUnitId)) AdSdk::Get().LoadInterstitial(_adUnitId);
}

// Only changes the unit and loads nothing. The new unit goes out with the next LoadInterstitial,
// for instance after a dismissal, while ShowInterstitial asks about it from now on.
void AdController::setMidInterAdUnitId(std::string adUnit) {
    _adUnitId = std::move(adUnit);
}

// Does nothing when the current unit is not ready, so callers may try at any moment.
void AdController::ShowInterstitial() {
    AdSdk& sdk = AdSdk::Get();
    if (sdk.IsInterstitialReady(_adUnitId)) sdk.ShowInterstitial(_adUnitId, "", "");
}

void AdController::showinters() {
    AdSdk::Get().ShowInterstitial(defaultInterstitialAdUnitId, "", "");
}

// --- rewarded ads --------------------------------------------------------------------------------

void AdController::InitializeRewardedAds() {
    auto& events = AdSdk::Get().rewarded;
    events.loaded.Add(this, [this](const std::string& unit, const AdInfo&) {
        engine::Log::Info("Rewarded ad loaded");
        rewardedRetryAttempt = 0;
        if (EndLoad(rewardedCycle_, unit)) LoadRewardedAd();
    });
    events.loadFailed.Add(this, [this](const std::string& unit, const AdError& error) {
        EndLoad(rewardedCycle_, unit);
        RetryAfterFailure(rewardedCycle_, rewardedRetryAttempt,
                          "Rewarded ad failed to load with error code: " + Code(error),
                          &AdController::LoadRewardedAd);
    });
    // This also covers showrewared, which shows without asking whether an ad is ready: if the SDK
    // answers with a failed display, a fresh load is asked for.
    events.displayFailed.Add(this, [this](const std::string&, const AdError& error, const AdInfo&) {
        engine::Log::Info("Rewarded ad failed to display with error code: " + Code(error));
        LoadRewardedAd();
    });
    events.displayed.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded ad displayed");
    });
    events.clicked.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("Rewarded ad clicked"); });
    events.hidden.Add(this, [this](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded ad dismissed");
        LoadRewardedAd();
    });
    events.rewardReceived.Add(this, [](const std::string&, const AdReward&, const AdInfo&) {
        engine::Log::Info("Rewarded ad received reward");  // nothing is granted
    });
    events.revenuePaid.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded ad revenue paid");
    });
    LoadRewardedAd();
}

void AdController::LoadRewardedAd() {
    if (BeginLoad(rewardedCycle_, rewardedAdUnitId)) AdSdk::Get().LoadRewardedAd(rewardedAdUnitId);
}

void AdController::showrewared() {
    AdSdk::Get().ShowRewardedAd(rewardedAdUnitId, "", "");
}

// --- rewarded interstitials ----------------------------------------------------------------------

void AdController::InitializeRewardedInterstitialAds() {
    auto& events = AdSdk::Get().rewardedInterstitial;
    events.loaded.Add(this, [this](const std::string& unit, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad loaded");
        rewardedInterstitialRetryAttempt = 0;
        if (EndLoad(rewardedInterstitialCycle_, unit)) LoadRewardedInterstitialAd();
    });
    events.loadFailed.Add(this, [this](const std::string& unit, const AdError& error) {
        EndLoad(rewardedInterstitialCycle_, unit);
        RetryAfterFailure(rewardedInterstitialCycle_, rewardedInterstitialRetryAttempt,
                          "Rewarded interstitial ad failed to load with error code: " + Code(error),
                          &AdController::LoadRewardedInterstitialAd);
    });
    events.displayFailed.Add(this, [this](const std::string&, const AdError& error, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad failed to display with error code: " +
                          Code(error));
        LoadRewardedInterstitialAd();
    });
    events.displayed.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad displayed");
    });
    events.clicked.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad clicked");
    });
    events.hidden.Add(this, [this](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad dismissed");
        LoadRewardedInterstitialAd();
    });
    events.rewardReceived.Add(this, [](const std::string&, const AdReward&, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad received reward");  // nothing is granted
    });
    events.revenuePaid.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Rewarded interstitial ad revenue paid");
    });
    // AdManager runs this method again at its placements, so this request often arrives while a
    // load is out or a retry waits; BeginLoad then drops it.
    LoadRewardedInterstitialAd();
}

void AdController::LoadRewardedInterstitialAd() {
    if (BeginLoad(rewardedInterstitialCycle_, rewardedInterstitialAdUnitId))
        AdSdk::Get().LoadRewardedInterstitialAd(rewardedInterstitialAdUnitId);
}

void AdController::ShowRewardedInterstitialAd() {
    AdSdk& sdk = AdSdk::Get();
    if (sdk.IsRewardedInterstitialAdReady(rewardedInterstitialAdUnitId))
        sdk.ShowRewardedInterstitialAd(rewardedInterstitialAdUnitId, "", "");
}

// --- banner and MRec -----------------------------------------------------------------------------

void AdController::InitializeBannerAds() {
    AdSdk& sdk = AdSdk::Get();
    sdk.banner.loaded.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("Banner ad loaded"); });
    // A failed banner load is only logged; nothing here asks for another, unlike the full-screen
    // formats with their retries.
    sdk.banner.loadFailed.Add(this, [](const std::string&, const AdError& error) {
        engine::Log::Info("Banner ad failed to load with error code: " + Code(error));
    });
    sdk.banner.clicked.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("Banner ad clicked"); });
    sdk.banner.revenuePaid.Add(this, [](const std::string&, const AdInfo&) {
        engine::Log::Info("Banner ad revenue paid");
    });
    // Created after the handlers are in place, so that events raised by the creation reach them.
    sdk.CreateBanner(bannerAdUnitId, engine::AdViewPosition::TopCenter);
    sdk.SetBannerBackgroundColor(bannerAdUnitId, engine::Color{0, 0, 0, 1});
}

void AdController::InitializeMRecAds() {
    AdSdk& sdk = AdSdk::Get();
    sdk.mrec.loaded.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("MRec ad loaded"); });
    sdk.mrec.loadFailed.Add(this, [](const std::string&, const AdError& error) {
        engine::Log::Info("MRec ad failed to load with error code: " + Code(error));
    });
    sdk.mrec.clicked.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("MRec ad clicked"); });
    sdk.mrec.revenuePaid.Add(
        this, [](const std::string&, const AdInfo&) { engine::Log::Info("MRec ad revenue paid"); });
    // As with the banner, the handlers come first, and later calls find the view by this same
    // unit.
    sdk.CreateMRec(mrecAdUnitId, engine::AdViewPosition::BottomCenter);
}

void AdController::showbanner() {
    AdSdk::Get().ShowBanner(bannerAdUnitId);
}
void AdController::hidebanner() {
    AdSdk::Get().HideBanner(bannerAdUnitId);
}
void AdController::showmrec() {
    AdSdk::Get().ShowMRec(mrecAdUnitId);
}
void AdController::hidemrec() {
    AdSdk::Get().HideMRec(mrecAdUnitId);
}

// The strings are the names scene data uses for these settings and operations, so they must keep
// their exact spelling, "showrewared" included; renaming one breaks the scenes that use it.
void AdController::Reflect(engine::TypeBuilder<AdController>& type) {
    type.Field("sdkKey", &AdController::sdkKey);
    type.Field("rewardedAdUnitId", &AdController::rewardedAdUnitId);
    type.Field("rewardedInterstitialAdUnitId", &AdController::rewardedInterstitialAdUnitId);
    type.Field("bannerAdUnitId", &AdController::bannerAdUnitId);
    type.Field("mrecAdUnitId", &AdController::mrecAdUnitId);
    type.Field("_adUnitId", &AdController::_adUnitId);
    type.Field("defaultInterstitialAdUnitId", &AdController::defaultInterstitialAdUnitId);
    // The retry counters are run-time state rather than settings, hence Hidden.
    type.Field("interstitialRetryAttempt", &AdController::interstitialRetryAttempt).Hidden();
    type.Field("rewardedRetryAttempt", &AdController::rewardedRetryAttempt).Hidden();
    type.Field("rewardedInterstitialRetryAttempt", &AdController::rewardedInterstitialRetryAttempt)
        .Hidden();
    type.Method("setMidInterAdUnitId", &AdController::setMidInterAdUnitId);
    type.Method("ShowInterstitial", &AdController::ShowInterstitial);
    type.Method("InitializeRewardedInterstitialAds",
                &AdController::InitializeRewardedInterstitialAds);
    type.Method("ShowRewardedInterstitialAd", &AdController::ShowRewardedInterstitialAd);
    type.Method("InitializeBannerAds", &AdController::InitializeBannerAds);
    type.Method("showbanner", &AdController::showbanner);
    type.Method("hidebanner", &AdController::hidebanner);
    type.Method("showmrec", &AdController::showmrec);
    type.Method("hidemrec", &AdController::hidemrec);
    type.Method("showinters", &AdController::showinters);
    type.Method("showrewared", &AdController::showrewared);
}

ENGINE_REGISTER_TYPE(AdController)

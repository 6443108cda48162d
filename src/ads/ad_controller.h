// ad_controller.h — the one place where the game talks to the ad SDK. Hands it the SDK key and
// initialises it; once the SDK is ready, sets up interstitials, rewarded ads, rewarded
// interstitials, the banner and the MRec. Keeps one ad of each full-screen format loading or
// loaded (reload after every display, retry failed loads with exponential back-off), offers
// show and hide operations to scene controls and logs every SDK event. Its object survives
// scene loads. Ads give the player nothing: rewards are only logged.
//
// The SDK key and every ad unit are scene settings; the code holds none (the rewarded
// interstitial keeps a placeholder until a unit is configured). The key never reaches the log.
// A controller created while another is alive (its scene loaded again) removes itself before
// touching the SDK, so the SDK is initialised and its handlers registered by one controller.
#pragma once

#include <string>

#include "platform/ads/ad_sdk.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class AdController : public engine::Component {
public:
    // Settings.
    std::string sdkKey;
    std::string rewardedAdUnitId;
    std::string rewardedInterstitialAdUnitId = "ENTER_YOUR_REWARDED_INTERS_UNIT_ID";
    std::string bannerAdUnitId;
    std::string mrecAdUnitId;
    // The current interstitial unit: loaded by LoadInterstitial, asked about and shown by
    // ShowInterstitial; the scheduler writes it directly.
    std::string _adUnitId;
    // Used only by showinters.
    std::string defaultInterstitialAdUnitId;

    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    // The cached controller; when none is cached or it is gone, the first active one in the
    // loaded scenes (or none).
    static AdController* Instance();

    void setMidInterAdUnitId(std::string adUnit);
    void ShowInterstitial();
    void InitializeRewardedInterstitialAds();
    void ShowRewardedInterstitialAd();
    void InitializeBannerAds();
    void showbanner();
    void hidebanner();
    void showmrec();
    void hidemrec();
    void showinters();
    void showrewared();

    static void Reflect(engine::TypeBuilder<AdController>& type);

private:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeMRecAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();
    // Adds one to `attempt` and returns the back-off delay: 2^min(6, attempt) seconds.
    static float NextRetryDelay(int& attempt);

    // Where a full-screen format is in its load cycle. Loads are asked for far more often than
    // they may go out (every placement sets the rewarded interstitials up again, a show with
    // nothing ready reloads at once, the SDK may report its initialisation twice): one load is
    // out at a time, and while a failed load's retry waits, the retry alone loads.
    struct LoadCycle {
        bool loading = false;  // a load is out for `unit`, its answer not in yet
        std::string unit;
        bool retryPending = false;  // a failed load's retry is waiting out its delay
        bool askedAgain = false;    // a load was asked for while one was out
    };
    // Whether a load for `unit` may go out now; if so it counts as out.
    static bool BeginLoad(LoadCycle& cycle, const std::string& unit);
    // An answer for `unit`: ends the load that was out for it. True when a load was asked for
    // meanwhile for another unit (the scheduler moved the interstitial unit), which should go
    // out now.
    static bool EndLoad(LoadCycle& cycle, const std::string& unit);
    // A failed load: the back-off's retry of `load`, unless one already waits.
    void RetryAfterFailure(LoadCycle& cycle, int& attempt, const std::string& line,
                           void (AdController::*load)());
    LoadCycle interstitialCycle_, rewardedCycle_, rewardedInterstitialCycle_;

    static engine::Ref<AdController> instance_;
    // The controller that drives the SDK, so a second one stays out.
    static engine::Ref<AdController> active_;
    bool drivesSdk = false;
};

// simulated_ad_network.h — the ad SDK of this build: a pretend mediation network that answers
// like a real one, after a latency, with a fill rate and error codes, and shows test ads.
//
// - Deterministic: its own generator, seeded from the world's seed, so a seeded run replays
//   exactly and the gameplay's shared generator draws the same numbers with or without ads.
//   One draw per load (fill), one more for a failed load's error code, one for a show's
//   display failure when displayFailureRate > 0, one for latency jitter when it is > 0.
// - Every answer is queued and delivered at frame step 10 (Advance), on unscaled time: the
//   network does not stop while the game is paused.
// - Requests made before the initialisation has completed wait for it. A second initialisation
//   request while one is under way joins it; one after completion is answered again.
//   Initialisation never completes with a missing or malformed key (86 characters of letters,
//   digits, '-' and '_'); the key itself is never logged.
// - A unit that is not 16 lower-case hexadecimal digits does not exist: its loads fail with
//   InvalidAdUnitId. A load for a unit already loading is ignored; one for a unit holding a ready
//   ad reports it loaded again.
// - A full-screen show with no ready ad fails to display (FullscreenAdNotReady), as does one while
//   another is on screen (FullscreenAdAlreadyShowing). A shown ad is used up.
// - A shown full-screen ad covers the app (World::Cover) until it closes: the game is held as a
//   phone holds an app behind the ad's activity (game time, sound and input), and goes on from
//   where it was afterwards. The back key (Escape) closes it like its close button.
// - Headless, a shown test ad closes after testAdDuration seconds (never when 0), on Escape or on
//   CloseShownAd(). On the desktop it is a full-screen overlay: tapping the ad clicks it, its
//   close button closes it; the cursor is freed while it holds the game. Rewarded formats grant
//   their reward on closing.
// - Banner and MRec load once, when created; a shown, loaded view pays revenue once per show.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_sdk.h"
#include "platform/core/facility.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace engine {

class GameObject;
class World;

struct AdNetworkConfig {
    float initializeLatency = 0.5f;  // unscaled seconds
    float loadLatency = 1.0f;
    float latencyJitter = 0;  // a uniform extra in [0, jitter] per load
    float fillRate = 1;       // chance that a load fills, 0..1
    std::vector<int> loadErrorCodes{static_cast<int>(AdErrorCode::NoFill)};  // drawn on no fill
    float displayFailureRate = 0;  // chance that a show of a ready ad fails, 0..1
    int displayErrorCode = static_cast<int>(AdErrorCode::AdDisplayFailed);
    float testAdDuration = 3;  // headless: seconds until a shown ad closes itself; 0 never
    float revenuePerImpression = 0.001f;  // dollars
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
};

class SimulatedAdNetwork : public Facility, public AdSdk {
public:
    explicit SimulatedAdNetwork(World& world);
    ~SimulatedAdNetwork() override;
    int Order() const override { return 150; }
    void Advance(float dt, float unscaledDt) override;
    // Its answers, and the closing of a test ad, go on while its ad covers the app.
    bool RunsWhileCovered() const override { return true; }
    void OnAppCovered(bool covered) override;

    AdNetworkConfig& config() { return config_; }
    void Configure(const AdNetworkConfig& config) { config_ = config; }
    // Re-seeds the network's own generator (the world's seed is used at creation).
    void Seed(uint64_t seed) { random_.Seed(seed); }

    // --- AdSdk -----------------------------------------------------------------------------------
    void SetSdkKey(const std::string& sdkKey) override { sdkKey_ = sdkKey; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;
    void LoadRewardedInterstitialAd(const std::string& adUnitId) override;
    bool IsRewardedInterstitialAdReady(const std::string& adUnitId) const override;
    void ShowRewardedInterstitialAd(const std::string& adUnitId, const std::string& placement,
                                    const std::string& customData) override;

    void CreateBanner(const std::string& adUnitId, AdViewPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;
    void CreateMRec(const std::string& adUnitId, AdViewPosition position) override;
    void ShowMRec(const std::string& adUnitId) override;
    void HideMRec(const std::string& adUnitId) override;
    void DestroyMRec(const std::string& adUnitId) override;

    // --- what tests and the test ads use ---------------------------------------------------------
    struct ShownAd {
        AdFormat format;
        AdInfo info;
        double closeAt;  // unscaled time; negative: only by a close
    };
    const std::optional<ShownAd>& shownAd() const { return shown_; }
    // Closes the full-screen ad on screen (its reward first, for the rewarded formats).
    void CloseShownAd();
    // A tap on the full-screen ad on screen, or on a loaded banner or MRec view.
    void ClickShownAd();
    void ClickAdView(AdFormat format, const std::string& adUnitId);

    struct ViewState {
        AdViewPosition position = AdViewPosition::TopCenter;
        Color background = Color::Clear();
        bool loaded = false;
        bool visible = false;
        bool loading = false;
    };
    // The banner or MRec view of a unit, or null when none was created.
    const ViewState* FindView(AdFormat format, const std::string& adUnitId) const;
    bool IsLoading(AdFormat format, const std::string& adUnitId) const;
    size_t loadRequestCount() const { return loadRequests_; }
    size_t pendingEventCount() const { return queue_.size(); }

    static bool IsWellFormedKey(const std::string& key);
    static bool IsKnownUnit(const std::string& adUnitId);

private:
    enum class SlotState { Idle, Loading, Ready };
    struct View : ViewState {
        Ref<GameObject> overlay;
    };
    struct Queued {
        double due;
        uint64_t order;
        std::function<void()> fire;
    };

    double Now() const;
    void Post(double delay, std::function<void()> fire);
    void StartLoad(AdFormat format, const std::string& adUnitId);
    void BeginLoad(AdFormat format, const std::string& adUnitId);
    void BeginLoads();
    void FinishLoad(AdFormat format, const std::string& adUnitId, std::optional<AdError> failure);
    void ShowFullscreen(AdFormat format, const std::string& adUnitId, const std::string& placement);
    void DisplayFailed(AdFormat format, const std::string& adUnitId, AdErrorCode code,
                       const std::string& placement);
    AdInfo Info(AdFormat format, const std::string& adUnitId,
                const std::string& placement = {}) const;
    RewardedEvents* RewardedFor(AdFormat format);
    AdViewEvents& ViewEventsFor(AdFormat format);
    std::map<std::string, View>& ViewsFor(AdFormat format);
    const std::map<std::string, View>& ViewsFor(AdFormat format) const;
    void CreateView(AdFormat format, const std::string& adUnitId, AdViewPosition position);
    void SetViewVisible(AdFormat format, const std::string& adUnitId, bool visible);
    void DestroyView(AdFormat format, const std::string& adUnitId);
    void RefreshViewOverlay(AdFormat format, const std::string& adUnitId, View& view);
    void BuildFullscreenOverlay();
    void DropFullscreenOverlay();

    World& world_;
    AdNetworkConfig config_;
    RandomGenerator random_;
    std::string sdkKey_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::map<std::pair<AdFormat, std::string>, SlotState> slots_;
    std::vector<std::pair<AdFormat, std::string>> waitingForInit_;
    std::map<std::string, View> banners_, mrecs_;
    std::optional<ShownAd> shown_;
    Ref<GameObject> shownOverlay_;
    uint64_t showCount_ = 0;
    bool savedCursorVisible_ = true;
    int savedCursorLock_ = 0;
    std::vector<Queued> queue_;
    std::vector<Queued> due_;
    uint64_t nextOrder_ = 0;
    size_t loadRequests_ = 0;
};

}  // namespace engine

// ad_sdk.h — the game's view of an ad mediation SDK: the SDK key and initialisation, loads, ready
// checks and shows of the full-screen formats (interstitial, rewarded, rewarded interstitial),
// the banner and medium-rectangle (MRec) views, and the events each format raises.
//
// Every event is delivered on the main thread from the frame loop, never from inside the call
// that caused it, so handlers may call back into the SDK freely. An event holds one handler per
// owner: registering the same owner again changes nothing, so a set-up that runs twice does not
// double the calls. The backend of this build is SimulatedAdNetwork (simulated_ad_network.h).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// The SDK's error codes. A code outside this list is still carried (its number is its name).
enum class AdErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    InvalidAdUnitId = -5603,
};
// The enumeration's spelling of `code`, or its number when it has no name.
std::string AdErrorCodeName(AdErrorCode code);

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
const char* AdFormatName(AdFormat format);

enum class AdViewPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string placement;
    double revenue = 0;  // per impression, in dollars
};

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// A list of handlers, at most one per owner.
template <class... A>
class AdEvent {
public:
    using Handler = std::function<void(A...)>;

    // Registers `handler` for `owner`; a second registration of the same owner is ignored.
    void Add(const void* owner, Handler handler) {
        for (const auto& h : handlers_)
            if (h.first == owner) return;
        handlers_.emplace_back(owner, std::move(handler));
    }
    void Remove(const void* owner) {
        std::erase_if(handlers_, [owner](const auto& h) { return h.first == owner; });
    }
    // Calls every handler; a handler may add or remove handlers meanwhile.
    void Raise(A... args) const {
        auto copy = handlers_;
        for (const auto& h : copy)
            if (Has(h.first)) h.second(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    bool Has(const void* owner) const {
        return std::any_of(handlers_.begin(), handlers_.end(),
                           [owner](const auto& h) { return h.first == owner; });
    }
    std::vector<std::pair<const void*, Handler>> handlers_;
};

struct InterstitialEvents {
    AdEvent<const std::string&, const AdInfo&> loaded;
    AdEvent<const std::string&, const AdError&> loadFailed;
    AdEvent<const std::string&, const AdError&, const AdInfo&> displayFailed;
    AdEvent<const std::string&, const AdInfo&> hidden;
    AdEvent<const std::string&, const AdInfo&> revenuePaid;
};

// Rewarded ads and rewarded interstitials.
struct RewardedEvents {
    AdEvent<const std::string&, const AdInfo&> loaded;
    AdEvent<const std::string&, const AdError&> loadFailed;
    AdEvent<const std::string&, const AdError&, const AdInfo&> displayFailed;
    AdEvent<const std::string&, const AdInfo&> displayed;
    AdEvent<const std::string&, const AdInfo&> clicked;
    AdEvent<const std::string&, const AdInfo&> hidden;
    AdEvent<const std::string&, const AdReward&, const AdInfo&> rewardReceived;
    AdEvent<const std::string&, const AdInfo&> revenuePaid;
};

// The banner and the MRec.
struct AdViewEvents {
    AdEvent<const std::string&, const AdInfo&> loaded;
    AdEvent<const std::string&, const AdError&> loadFailed;
    AdEvent<const std::string&, const AdInfo&> clicked;
    AdEvent<const std::string&, const AdInfo&> revenuePaid;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The SDK of the running world, created on first use.
    static AdSdk& Get();
    // The running world's SDK when it has one already, else null (teardown, tests).
    static AdSdk* Find();

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                                const std::string& customData = {}) = 0;

    virtual void LoadRewardedInterstitialAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedInterstitialAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedInterstitialAd(const std::string& adUnitId,
                                            const std::string& placement = {},
                                            const std::string& customData = {}) = 0;

    virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;
    virtual void DestroyMRec(const std::string& adUnitId) = 0;

    AdEvent<> onSdkInitialized;
    InterstitialEvents interstitial;
    RewardedEvents rewarded;
    RewardedEvents rewardedInterstitial;
    AdViewEvents banner;
    AdViewEvents mrec;

    // Drops every handler `owner` registered (a component about to go away).
    void RemoveHandlers(const void* owner);
};

}  // namespace engine

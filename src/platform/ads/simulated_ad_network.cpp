// SimulatedAdNetwork: its answer queue, the checks of keys and units, initialisation, and loads
// with the fill and error draws. Shows live in simulated_ad_network_shows.cpp, the desktop's test
// ads in simulated_ad_network_overlays.cpp.
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

namespace {
// Mixed into the world's seed so the network's draws differ from the gameplay's.
constexpr uint64_t kSeedSalt = 0xad5eedad5eedull;

bool IsFullscreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded ||
           f == AdFormat::RewardedInterstitial;
}
}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(World& world)
    : world_(world), random_(world.config().seed ^ kSeedSalt) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

double SimulatedAdNetwork::Now() const {
    return world_.time().unscaledTime;
}

// A negative delay counts as zero. The running order number separates answers with the same due
// time, so two Post(0) calls in one frame fire in the order they were made.
void SimulatedAdNetwork::Post(double delay, std::function<void()> fire) {
    queue_.push_back({Now() + std::max(0.0, delay), nextOrder_++, std::move(fire)});
}

void SimulatedAdNetwork::Advance(float, float) {
    // Only what was queued before this step and is due now: answers posted by a handler wait
    // for the next frame, so a chain of zero-latency answers cannot spin inside one frame.
    double now = Now() + TimeState::kDueSlack;
    due_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Splits the queue in place and keeps the order of what stays. With due times 1, 5 and 2
        // and now at 3, the first and third move to due_, the 5 moves down to index 0, and keep
        // ends at 1.
        if (queue_[i].due <= now)
            due_.push_back(std::move(queue_[i]));
        else if (keep != i)  // never onto itself: a self-moved std::function is empty in libc++
            queue_[keep++] = std::move(queue_[i]);
        else
            ++keep;
    }
    queue_.resize(keep);
    // Due time comes before posting order: when one long frame makes both due, an answer due at
    // 0.7 fires before one due at 1.0 that was posted earlier.
    std::sort(due_.begin(), due_.end(), [](const Queued& a, const Queued& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Handlers may call Post, which can reallocate queue_. The batch is held in a local vector, so
    // the loop's references stay valid while they do.
    auto firing = std::move(due_);
    due_.clear();
    for (Queued& q : firing) q.fire();
}

bool SimulatedAdNetwork::IsWellFormedKey(const std::string& key) {
    // The lambda takes unsigned char because std::isalnum is undefined for the negative values a
    // plain char can hold.
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

bool SimulatedAdNetwork::IsKnownUnit(const std::string& adUnitId) {
    return adUnitId.size() == 16 && std::all_of(adUnitId.begin(), adUnitId.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

AdInfo SimulatedAdNetwork::Info(AdFormat format, const std::string& adUnitId,
                                const std::string& placement) const {
    AdInfo info;
    info.adUnitId = adUnitId;
    info.format = format;
    info.networkName = "Simulated";
    info.placement = placement;
    // Revenue is read from the configuration when the info is built, so a callback that captured
    // an info reports the value of that moment, even if Configure ran before it fired.
    info.revenue = config_.revenuePerImpression;
    return info;
}

// --- initialisation ------------------------------------------------------------------------------

void SimulatedAdNetwork::InitializeSdk() {
    // A refusal raises no event and leaves waitingForInit_ as it is, so loads requested earlier
    // start once a later call with a well-formed key completes.
    if (!IsWellFormedKey(sdkKey_)) {
        Log::Warning("ad network: initialisation refused, the SDK key is missing or malformed");
        return;
    }
    if (initializing_) return;  // joins the request under way
    if (initialized_) {
        Post(0, [this] { onSdkInitialized.Raise(); });
        return;
    }
    initializing_ = true;
    Post(config_.initializeLatency, [this] {
        // Both flags change before anything else runs. A load requested from an onSdkInitialized
        // handler must see initialized_ set, or it would join waitingForInit_ after BeginLoads had
        // emptied it.
        initializing_ = false;
        initialized_ = true;
        BeginLoads();
        onSdkInitialized.Raise();
    });
}

// --- loads ---------------------------------------------------------------------------------------

void SimulatedAdNetwork::StartLoad(AdFormat format, const std::string& adUnitId) {
    // Counts requests, not loads: one that is ignored or answered from a ready ad counts too.
    ++loadRequests_;
    // A unit seen for the first time gets a value-initialised slot, which is Idle, the enum's
    // first value.
    SlotState& slot = slots_[{format, adUnitId}];
    if (slot == SlotState::Loading) return;
    if (slot == SlotState::Ready) {
        // No new load starts here, so no random number is drawn and the load latency does not
        // apply.
        RewardedEvents* r = RewardedFor(format);
        Post(0, [this, r, adUnitId, format] {
            AdInfo info = Info(format, adUnitId);
            if (r)
                r->loaded.Raise(adUnitId, info);
            else
                interstitial.loaded.Raise(adUnitId, info);
        });
        return;
    }
    // Marked as loading even while it waits for initialisation, so a repeated request returns
    // above and the unit enters waitingForInit_ once.
    slot = SlotState::Loading;
    if (!initialized_)
        waitingForInit_.push_back({format, adUnitId});
    else
        BeginLoad(format, adUnitId);
}

void SimulatedAdNetwork::BeginLoads() {
    auto waiting = std::move(waitingForInit_);
    waitingForInit_.clear();
    for (const auto& [format, unit] : waiting) BeginLoad(format, unit);
}

// Decides the outcome when the load starts; FinishLoad only delivers it after the latency. A
// change of fill rate in between does not affect a load under way.
void SimulatedAdNetwork::BeginLoad(AdFormat format, const std::string& adUnitId) {
    std::optional<AdError> failure;
    if (!IsKnownUnit(adUnitId)) {
        failure = AdError{AdErrorCode::InvalidAdUnitId, "no such ad unit"};
    } else {
        // Drawn even when the fill rate is 1, so the rate does not shift the later draws of a
        // seeded run. With a rate of 0.3, a draw of 0.25 fills and one of 0.3 does not.
        float fill = random_.Range(0.0f, 1.0f);
        if (!(config_.fillRate >= 1 || fill < config_.fillRate)) {
            AdErrorCode code = AdErrorCode::NoFill;
            // An empty list keeps NoFill and draws nothing. The index stays inside the list only
            // if the integer Range excludes its upper bound.
            if (!config_.loadErrorCodes.empty())
                code = static_cast<AdErrorCode>(config_.loadErrorCodes[static_cast<size_t>(
                    random_.Range(0, static_cast<int>(config_.loadErrorCodes.size())))]);
            failure = AdError{code, "no ad to show"};
        }
    }
    double latency = config_.loadLatency;
    // A latency of 1 with a jitter of 0.5 ends the load 1 to 1.5 seconds after it began. Failed
    // loads wait just as long.
    if (config_.latencyJitter > 0) latency += random_.Range(0.0f, config_.latencyJitter);
    Post(latency, [this, format, adUnitId, failure] { FinishLoad(format, adUnitId, failure); });
}

void SimulatedAdNetwork::FinishLoad(AdFormat format, const std::string& adUnitId,
                                    std::optional<AdError> failure) {
    AdInfo info = Info(format, adUnitId);
    if (!IsFullscreen(format)) {
        auto& views = ViewsFor(format);
        auto it = views.find(adUnitId);
        if (it == views.end()) return;  // destroyed meanwhile
        View& view = it->second;
        view.loading = false;
        view.loaded = !failure;
        AdViewEvents& events = ViewEventsFor(format);
        if (failure) {
            events.loadFailed.Raise(adUnitId, *failure);
            return;
        }
        events.loaded.Raise(adUnitId, info);
        // A view shown before its load finished earns its revenue here, because SetViewVisible
        // pays only for views that are already loaded.
        if (view.visible) {
            Post(0, [&events, adUnitId, info] { events.revenuePaid.Raise(adUnitId, info); });
            RefreshViewOverlay(format, adUnitId, view);
        }
        return;
    }
    // The slot changes before the events are raised, so a loaded handler can show the ad at once
    // and a loadFailed handler can request another load. While still Loading, that request would
    // be ignored.
    slots_[{format, adUnitId}] = failure ? SlotState::Idle : SlotState::Ready;
    RewardedEvents* r = RewardedFor(format);
    if (failure) {
        if (r)
            r->loadFailed.Raise(adUnitId, *failure);
        else
            interstitial.loadFailed.Raise(adUnitId, *failure);
    } else {
        if (r)
            r->loaded.Raise(adUnitId, info);
        else
            interstitial.loaded.Raise(adUnitId, info);
    }
}

// Views keep their own loading flag, while full-screen units use slots_. Both also report true
// while the request waits for initialisation.
bool SimulatedAdNetwork::IsLoading(AdFormat format, const std::string& adUnitId) const {
    if (!IsFullscreen(format)) {
        const auto& views = ViewsFor(format);
        auto it = views.find(adUnitId);
        return it != views.end() && it->second.loading;
    }
    auto it = slots_.find({format, adUnitId});
    return it != slots_.end() && it->second == SlotState::Loading;
}

void SimulatedAdNetwork::LoadInterstitial(const std::string& id) {
    StartLoad(AdFormat::Interstitial, id);
}
void SimulatedAdNetwork::LoadRewardedAd(const std::string& id) {
    StartLoad(AdFormat::Rewarded, id);
}
void SimulatedAdNetwork::LoadRewardedInterstitialAd(const std::string& id) {
    StartLoad(AdFormat::RewardedInterstitial, id);
}

// Turns false as soon as a show takes the ad, before any event of that show is delivered.
bool SimulatedAdNetwork::IsInterstitialReady(const std::string& id) const {
    auto it = slots_.find({AdFormat::Interstitial, id});
    return it != slots_.end() && it->second == SlotState::Ready;
}
bool SimulatedAdNetwork::IsRewardedInterstitialAdReady(const std::string& id) const {
    auto it = slots_.find({AdFormat::RewardedInterstitial, id});
    return it != slots_.end() && it->second == SlotState::Ready;
}

}  // namespace engine

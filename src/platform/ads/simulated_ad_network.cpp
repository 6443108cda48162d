#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <cctype>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace engine {

namespace {
// Mixed into the world's seed so the network's draws differ from the gameplay's.
constexpr uint64_t kSeedSalt = 0xad5eedad5eedull;
constexpr int kFullscreenSortOrder = 1000;
constexpr int kViewSortOrder = 900;

bool IsFullscreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded ||
           f == AdFormat::RewardedInterstitial;
}

template <class W>
W& AddWidget(GameObject& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
             Vector2 offsetMax) {
    W& w = go.AddComponent<W>();
    w.anchorMin = anchorMin;
    w.anchorMax = anchorMax;
    w.offsetMin = offsetMin;
    w.offsetMax = offsetMax;
    return w;
}

Label& AddText(World& world, GameObject& parent, const std::string& text, float size) {
    GameObject& go = world.CreateObject("Text", &parent.transform());
    Label& label = AddWidget<Label>(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label.text = text;
    label.fontSize = size;
    label.color = Color{0.9f, 0.9f, 0.9f, 1};
    return label;
}
}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(World& world)
    : world_(world), random_(world.config().seed ^ kSeedSalt) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

double SimulatedAdNetwork::Now() const {
    return world_.time().unscaledTime;
}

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
        if (queue_[i].due <= now)
            due_.push_back(std::move(queue_[i]));
        else
            queue_[keep++] = std::move(queue_[i]);
    }
    queue_.resize(keep);
    std::sort(due_.begin(), due_.end(), [](const Queued& a, const Queued& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    auto firing = std::move(due_);
    due_.clear();
    for (Queued& q : firing) q.fire();
}

bool SimulatedAdNetwork::IsWellFormedKey(const std::string& key) {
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
    info.revenue = config_.revenuePerImpression;
    return info;
}

// --- initialisation ------------------------------------------------------------------------------

void SimulatedAdNetwork::InitializeSdk() {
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
        initializing_ = false;
        initialized_ = true;
        BeginLoads();
        onSdkInitialized.Raise();
    });
}

// --- loads ---------------------------------------------------------------------------------------

void SimulatedAdNetwork::StartLoad(AdFormat format, const std::string& adUnitId) {
    ++loadRequests_;
    SlotState& slot = slots_[{format, adUnitId}];
    if (slot == SlotState::Loading) return;
    if (slot == SlotState::Ready) {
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

void SimulatedAdNetwork::BeginLoad(AdFormat format, const std::string& adUnitId) {
    std::optional<AdError> failure;
    if (!IsKnownUnit(adUnitId)) {
        failure = AdError{AdErrorCode::InvalidAdUnitId, "no such ad unit"};
    } else {
        float fill = random_.Range(0.0f, 1.0f);
        if (!(config_.fillRate >= 1 || fill < config_.fillRate)) {
            AdErrorCode code = AdErrorCode::NoFill;
            if (!config_.loadErrorCodes.empty())
                code = static_cast<AdErrorCode>(config_.loadErrorCodes[static_cast<size_t>(
                    random_.Range(0, static_cast<int>(config_.loadErrorCodes.size())))]);
            failure = AdError{code, "no ad to show"};
        }
    }
    double latency = config_.loadLatency;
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
        if (view.visible) {
            Post(0, [&events, adUnitId, info] { events.revenuePaid.Raise(adUnitId, info); });
            RefreshViewOverlay(format, adUnitId, view);
        }
        return;
    }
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

bool SimulatedAdNetwork::IsInterstitialReady(const std::string& id) const {
    auto it = slots_.find({AdFormat::Interstitial, id});
    return it != slots_.end() && it->second == SlotState::Ready;
}
bool SimulatedAdNetwork::IsRewardedInterstitialAdReady(const std::string& id) const {
    auto it = slots_.find({AdFormat::RewardedInterstitial, id});
    return it != slots_.end() && it->second == SlotState::Ready;
}

// --- full-screen shows ---------------------------------------------------------------------------

RewardedEvents* SimulatedAdNetwork::RewardedFor(AdFormat format) {
    if (format == AdFormat::Rewarded) return &rewarded;
    if (format == AdFormat::RewardedInterstitial) return &rewardedInterstitial;
    return nullptr;
}

void SimulatedAdNetwork::ShowInterstitial(const std::string& id, const std::string& placement,
                                          const std::string&) {
    ShowFullscreen(AdFormat::Interstitial, id, placement);
}
void SimulatedAdNetwork::ShowRewardedAd(const std::string& id, const std::string& placement,
                                        const std::string&) {
    ShowFullscreen(AdFormat::Rewarded, id, placement);
}
void SimulatedAdNetwork::ShowRewardedInterstitialAd(const std::string& id,
                                                    const std::string& placement,
                                                    const std::string&) {
    ShowFullscreen(AdFormat::RewardedInterstitial, id, placement);
}

void SimulatedAdNetwork::DisplayFailed(AdFormat format, const std::string& adUnitId,
                                       AdErrorCode code, const std::string& placement) {
    RewardedEvents* r = RewardedFor(format);
    AdInfo info = Info(format, adUnitId, placement);
    AdError error{code, "the ad could not be shown"};
    Post(0, [this, r, adUnitId, info, error] {
        if (r)
            r->displayFailed.Raise(adUnitId, error, info);
        else
            interstitial.displayFailed.Raise(adUnitId, error, info);
    });
}

void SimulatedAdNetwork::ShowFullscreen(AdFormat format, const std::string& adUnitId,
                                        const std::string& placement) {
    if (shown_) {
        DisplayFailed(format, adUnitId, AdErrorCode::FullscreenAdAlreadyShowing, placement);
        return;
    }
    auto it = slots_.find({format, adUnitId});
    if (it == slots_.end() || it->second != SlotState::Ready) {
        DisplayFailed(format, adUnitId, AdErrorCode::FullscreenAdNotReady, placement);
        return;
    }
    it->second = SlotState::Idle;  // a shown (or failed) ad is used up
    if (config_.displayFailureRate > 0 && random_.Range(0.0f, 1.0f) < config_.displayFailureRate) {
        DisplayFailed(format, adUnitId, static_cast<AdErrorCode>(config_.displayErrorCode),
                      placement);
        return;
    }
    AdInfo info = Info(format, adUnitId, placement);
    bool selfClosing = world_.config().headless && config_.testAdDuration > 0;
    shown_ = ShownAd{format, info, selfClosing ? Now() + config_.testAdDuration : -1.0};
    uint64_t show = ++showCount_;
    if (!world_.config().headless) BuildFullscreenOverlay();
    world_.Cover(shownOverlay_.Get(), [this] { CloseShownAd(); });
    RewardedEvents* r = RewardedFor(format);
    Post(0, [this, r, adUnitId, info] {
        if (r) {
            r->displayed.Raise(adUnitId, info);
            r->revenuePaid.Raise(adUnitId, info);
        } else {
            interstitial.revenuePaid.Raise(adUnitId, info);
        }
    });
    if (selfClosing)
        Post(config_.testAdDuration, [this, show] {
            if (shown_ && showCount_ == show) CloseShownAd();
        });
}

void SimulatedAdNetwork::CloseShownAd() {
    if (!shown_) return;
    ShownAd ad = *shown_;
    shown_.reset();
    DropFullscreenOverlay();
    world_.Uncover();
    RewardedEvents* r = RewardedFor(ad.format);
    AdReward reward{config_.rewardLabel, config_.rewardAmount};
    Post(0, [this, r, ad, reward] {
        if (r) {
            r->rewardReceived.Raise(ad.info.adUnitId, reward, ad.info);
            r->hidden.Raise(ad.info.adUnitId, ad.info);
        } else {
            interstitial.hidden.Raise(ad.info.adUnitId, ad.info);
        }
    });
}

void SimulatedAdNetwork::ClickShownAd() {
    if (!shown_) return;
    RewardedEvents* r = RewardedFor(shown_->format);
    if (!r) return;  // interstitials report no clicks
    AdInfo info = shown_->info;
    Post(0, [r, info] { r->clicked.Raise(info.adUnitId, info); });
}

void SimulatedAdNetwork::BuildFullscreenOverlay() {
    DropFullscreenOverlay();
    GameObject& root = world_.CreateObject("Test Ad");
    root.SetPersistent(true);  // stays on screen across a scene load, like the SDK's own screen
    root.AddComponent<Canvas>().sortOrder = kFullscreenSortOrder;

    GameObject& body = world_.CreateObject("Body", &root.transform());
    AddWidget<Image>(body, {0, 0}, {1, 1}, {0, 0}, {0, 0}).color = Color{0.05f, 0.05f, 0.08f, 1};
    // The whole ad is pressable, so no tap reaches the game's controls beneath it.
    AddWidget<Button>(body, {0, 0}, {1, 1}, {0, 0}, {0, 0}).onClick.AddListener([this](auto) {
        ClickShownAd();
    });
    AddText(world_, body, std::string("Test ad: ") + AdFormatName(shown_->format), 48);

    GameObject& close = world_.CreateObject("Close Button", &root.transform());
    AddWidget<Image>(close, {1, 0}, {1, 0}, {-100, 20}, {-20, 100}).color =
        Color{0.25f, 0.25f, 0.28f, 1};
    AddWidget<Button>(close, {1, 0}, {1, 0}, {-100, 20}, {-20, 100})
        .onClick.AddListener([this](auto) { CloseShownAd(); });
    AddText(world_, close, "X", 44);

    shownOverlay_ = &root;
}

void SimulatedAdNetwork::DropFullscreenOverlay() {
    GameObject* overlay = shownOverlay_.Get();
    if (!overlay) return;
    shownOverlay_.Reset();
    world_.Destroy(*overlay);
}

void SimulatedAdNetwork::OnAppCovered(bool covered) {
    if (world_.config().headless) return;
    // The cursor is freed for the overlay, and given back, where the game is held and let go:
    // whatever the game did to it in the rest of the frame that showed the ad is what it gets back.
    if (covered) {
        savedCursorVisible_ = Cursor::visible();
        savedCursorLock_ = static_cast<int>(Cursor::lockState());
        Cursor::SetVisible(true);
        Cursor::SetLockState(CursorLockMode::None);
    } else {
        Cursor::SetVisible(savedCursorVisible_);
        Cursor::SetLockState(static_cast<CursorLockMode>(savedCursorLock_));
    }
}

// --- banner and MRec -----------------------------------------------------------------------------

std::map<std::string, SimulatedAdNetwork::View>& SimulatedAdNetwork::ViewsFor(AdFormat format) {
    return format == AdFormat::MRec ? mrecs_ : banners_;
}
const std::map<std::string, SimulatedAdNetwork::View>& SimulatedAdNetwork::ViewsFor(
    AdFormat format) const {
    return format == AdFormat::MRec ? mrecs_ : banners_;
}
AdViewEvents& SimulatedAdNetwork::ViewEventsFor(AdFormat format) {
    return format == AdFormat::MRec ? mrec : banner;
}

const SimulatedAdNetwork::ViewState* SimulatedAdNetwork::FindView(AdFormat format,
                                                                  const std::string& id) const {
    const auto& views = ViewsFor(format);
    auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
}

void SimulatedAdNetwork::CreateView(AdFormat format, const std::string& adUnitId,
                                    AdViewPosition position) {
    auto& views = ViewsFor(format);
    if (views.count(adUnitId)) return;  // one view per unit: a second create keeps the first
    View& view = views[adUnitId];
    view.position = position;
    view.loading = true;
    ++loadRequests_;
    if (!initialized_)
        waitingForInit_.push_back({format, adUnitId});
    else
        BeginLoad(format, adUnitId);
}

void SimulatedAdNetwork::SetViewVisible(AdFormat format, const std::string& adUnitId,
                                        bool visible) {
    auto& views = ViewsFor(format);
    auto it = views.find(adUnitId);
    if (it == views.end()) return;
    View& view = it->second;
    if (view.visible == visible) return;
    view.visible = visible;
    if (visible && view.loaded) {
        AdViewEvents& events = ViewEventsFor(format);
        AdInfo info = Info(format, adUnitId);
        Post(0, [&events, adUnitId, info] { events.revenuePaid.Raise(adUnitId, info); });
    }
    RefreshViewOverlay(format, adUnitId, view);
}

void SimulatedAdNetwork::DestroyView(AdFormat format, const std::string& adUnitId) {
    auto& views = ViewsFor(format);
    auto it = views.find(adUnitId);
    if (it == views.end()) return;
    if (GameObject* overlay = it->second.overlay.Get()) world_.Destroy(*overlay);
    views.erase(it);
}

void SimulatedAdNetwork::ClickAdView(AdFormat format, const std::string& adUnitId) {
    const ViewState* view = FindView(format, adUnitId);
    if (!view || !view->loaded || !view->visible) return;
    AdViewEvents& events = ViewEventsFor(format);
    AdInfo info = Info(format, adUnitId);
    Post(0, [&events, adUnitId, info] { events.clicked.Raise(adUnitId, info); });
}

void SimulatedAdNetwork::RefreshViewOverlay(AdFormat format, const std::string& adUnitId,
                                            View& view) {
    if (world_.config().headless) return;
    bool wanted = view.visible && view.loaded;
    GameObject* overlay = view.overlay.Get();
    if (!wanted) {
        if (overlay) world_.Destroy(*overlay);
        view.overlay.Reset();
        return;
    }
    if (overlay) return;
    // Standard sizes in reference pixels: a 320 x 50 banner, a 300 x 250 medium rectangle.
    Vector2 size = format == AdFormat::MRec ? Vector2{300, 250} : Vector2{320, 50};
    int p = static_cast<int>(view.position);
    Vector2 anchor{(p == 0 || p == 4 || p == 6)   ? 0.0f
                   : (p == 2 || p == 5 || p == 8) ? 1.0f
                                                  : 0.5f,
                   p <= 2   ? 0.0f
                   : p >= 6 ? 1.0f
                            : 0.5f};
    Vector2 offsetMin{-size.x * anchor.x, -size.y * anchor.y};

    GameObject& root = world_.CreateObject(format == AdFormat::MRec ? "MRec Ad" : "Banner Ad");
    root.SetPersistent(true);
    root.AddComponent<Canvas>().sortOrder = kViewSortOrder;
    GameObject& body = world_.CreateObject("Body", &root.transform());
    AddWidget<Image>(body, anchor, anchor, offsetMin, offsetMin + size).color =
        format == AdFormat::Banner && view.background.a > 0 ? view.background
                                                            : Color{0.1f, 0.1f, 0.12f, 1};
    AddWidget<Button>(body, anchor, anchor, offsetMin, offsetMin + size)
        .onClick.AddListener([this, format, adUnitId](auto) { ClickAdView(format, adUnitId); });
    AddText(world_, body, std::string("Test ") + AdFormatName(format), 24);
    view.overlay = &root;
}

void SimulatedAdNetwork::CreateBanner(const std::string& id, AdViewPosition position) {
    CreateView(AdFormat::Banner, id, position);
}
void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& id, Color color) {
    auto it = banners_.find(id);
    if (it != banners_.end()) it->second.background = color;
}
void SimulatedAdNetwork::ShowBanner(const std::string& id) {
    SetViewVisible(AdFormat::Banner, id, true);
}
void SimulatedAdNetwork::HideBanner(const std::string& id) {
    SetViewVisible(AdFormat::Banner, id, false);
}
void SimulatedAdNetwork::DestroyBanner(const std::string& id) {
    DestroyView(AdFormat::Banner, id);
}
void SimulatedAdNetwork::CreateMRec(const std::string& id, AdViewPosition position) {
    CreateView(AdFormat::MRec, id, position);
}
void SimulatedAdNetwork::ShowMRec(const std::string& id) {
    SetViewVisible(AdFormat::MRec, id, true);
}
void SimulatedAdNetwork::HideMRec(const std::string& id) {
    SetViewVisible(AdFormat::MRec, id, false);
}
void SimulatedAdNetwork::DestroyMRec(const std::string& id) {
    DestroyView(AdFormat::MRec, id);
}

// --- settings component --------------------------------------------------------------------------

void AdNetworkSettings::Awake() {
    Apply();
}

void AdNetworkSettings::Apply() {
    gameObject().world().GetFacility<SimulatedAdNetwork>().Configure(*this);
}

void AdNetworkSettings::Reflect(TypeBuilder<AdNetworkSettings>& type) {
    type.Order(-100);  // settles the network before any controller talks to it
    type.Field("initializeLatency", &AdNetworkSettings::initializeLatency).Range(0, 60);
    type.Field("loadLatency", &AdNetworkSettings::loadLatency).Range(0, 60);
    type.Field("latencyJitter", &AdNetworkSettings::latencyJitter).Range(0, 60);
    type.Field("fillRate", &AdNetworkSettings::fillRate).Range(0, 1);
    type.Field("loadErrorCodes", &AdNetworkSettings::loadErrorCodes);
    type.Field("displayFailureRate", &AdNetworkSettings::displayFailureRate).Range(0, 1);
    type.Field("displayErrorCode", &AdNetworkSettings::displayErrorCode);
    type.Field("testAdDuration", &AdNetworkSettings::testAdDuration).Range(0, 600);
    type.Field("revenuePerImpression", &AdNetworkSettings::revenuePerImpression).Range(0, 100);
    type.Field("rewardLabel", &AdNetworkSettings::rewardLabel);
    type.Field("rewardAmount", &AdNetworkSettings::rewardAmount);
    type.Method("Apply", &AdNetworkSettings::Apply);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::AdNetworkSettings)

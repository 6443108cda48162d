// SimulatedAdNetwork's shows: full-screen ads (ready checks, display failures, the cover over
// the app, closing and rewards) and the banner and MRec views.
#include "platform/ads/simulated_ad_network.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

// --- full-screen shows ---------------------------------------------------------------------------

RewardedEvents* SimulatedAdNetwork::RewardedFor(AdFormat format) {
    // A null result stands for the interstitial, and callers branch on it to reach that event set.
    // The pointers lead to members of this object, so queued callbacks can hold them after the
    // calling function returns.
    if (format == AdFormat::Rewarded) return &rewarded;
    if (format == AdFormat::RewardedInterstitial) return &rewardedInterstitial;
    return nullptr;
}

// The custom data is dropped, since none of the events raised here carries it.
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

// Only queues the event and touches no slot; whether the ad is used up is decided in
// ShowFullscreen.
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
    // Checked before the slot is looked at, so a ready ad refused because another is on screen
    // stays ready for a later show.
    if (shown_) {
        DisplayFailed(format, adUnitId, AdErrorCode::FullscreenAdAlreadyShowing, placement);
        return;
    }
    auto it = slots_.find({format, adUnitId});
    // A unit that is still loading fails here too, and its load carries on.
    if (it == slots_.end() || it->second != SlotState::Ready) {
        DisplayFailed(format, adUnitId, AdErrorCode::FullscreenAdNotReady, placement);
        return;
    }
    it->second = SlotState::Idle;  // a shown (or failed) ad is used up
    // With a rate of 0.2, a draw of 0.15 fails the show and one of 0.2 lets it through. The slot
    // is already Idle, so another try needs a new load.
    if (config_.displayFailureRate > 0 && random_.Range(0.0f, 1.0f) < config_.displayFailureRate) {
        DisplayFailed(format, adUnitId, static_cast<AdErrorCode>(config_.displayErrorCode),
                      placement);
        return;
    }
    AdInfo info = Info(format, adUnitId, placement);
    bool selfClosing = world_.config().headless && config_.testAdDuration > 0;
    // Set before the overlay is built, because BuildFullscreenOverlay reads the format from
    // shown_. A self-closing ad shown at time 10 with a duration of 3 gets a closeAt of 13.
    shown_ = ShownAd{format, info, selfClosing ? Now() + config_.testAdDuration : -1.0};
    uint64_t show = ++showCount_;
    if (!world_.config().headless) BuildFullscreenOverlay();
    // Headless, no overlay was built and the pointer passed is null. The callback leads to the
    // same CloseShownAd as the close button and the timer.
    world_.Cover(shownOverlay_.Get(), [this] { CloseShownAd(); });
    RewardedEvents* r = RewardedFor(format);
    // Rewarded formats report the display and then the revenue; an interstitial reports only its
    // revenue.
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
            // A queued timer is not cancelled when its ad closes early, so it checks that its own
            // show is still up. If show 1 starts at 0 and is closed at 1, and show 2 starts at 2,
            // the timer of show 1 fires at 3, finds the count at 2 and leaves show 2 alone.
            if (shown_ && showCount_ == show) CloseShownAd();
        });
}

void SimulatedAdNetwork::CloseShownAd() {
    // The close button, the back key and the timer all end here. Whichever comes first empties
    // shown_, so a second close grants no second reward.
    if (!shown_) return;
    // Copied because the reset below destroys the original, while the queued events still need its
    // format and info.
    ShownAd ad = *shown_;
    shown_.reset();
    DropFullscreenOverlay();
    world_.Uncover();
    RewardedEvents* r = RewardedFor(ad.format);
    // The reward is read from the configuration at closing, whereas the revenue in ad.info dates
    // from the show.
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
    // Copied, because the ad may be closed before the queued event fires. The click itself leaves
    // the ad open.
    AdInfo info = shown_->info;
    Post(0, [r, info] { r->clicked.Raise(info.adUnitId, info); });
}

// --- banner and MRec -----------------------------------------------------------------------------

std::map<std::string, SimulatedAdNetwork::View>& SimulatedAdNetwork::ViewsFor(AdFormat format) {
    // Every format but MRec maps to the banners, so full-screen formats have to be sorted out
    // beforehand, as IsLoading and FinishLoad do.
    return format == AdFormat::MRec ? mrecs_ : banners_;
}
const std::map<std::string, SimulatedAdNetwork::View>& SimulatedAdNetwork::ViewsFor(
    AdFormat format) const {
    return format == AdFormat::MRec ? mrecs_ : banners_;
}
AdViewEvents& SimulatedAdNetwork::ViewEventsFor(AdFormat format) {
    // Returns a reference to a member, so callbacks that capture it by reference refer to the
    // event set itself and not to a local of the caller.
    return format == AdFormat::MRec ? mrec : banner;
}

// The pointer stays valid while other units come and go, as std::map does not move its entries,
// but not after this unit's view is destroyed.
const SimulatedAdNetwork::ViewState* SimulatedAdNetwork::FindView(AdFormat format,
                                                                  const std::string& id) const {
    const auto& views = ViewsFor(format);
    auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
}

void SimulatedAdNetwork::CreateView(AdFormat format, const std::string& adUnitId,
                                    AdViewPosition position) {
    auto& views = ViewsFor(format);
    // The second call's position is ignored as well, and it neither counts as a request nor starts
    // a load.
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
    // Showing a visible view again pays nothing; hiding it and showing it once more does pay
    // again.
    if (view.visible == visible) return;
    view.visible = visible;
    // A view shown before it has loaded pays later, from FinishLoad.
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
    // The overlay goes first, since erasing the entry drops the view's reference to it. Its root
    // is persistent, so a scene load would not remove it either.
    if (GameObject* overlay = it->second.overlay.Get()) world_.Destroy(*overlay);
    views.erase(it);
}

void SimulatedAdNetwork::ClickAdView(AdFormat format, const std::string& adUnitId) {
    const ViewState* view = FindView(format, adUnitId);
    // The overlay's button exists only for a loaded, visible view, but this method is public and
    // can be called for a unit in any state.
    if (!view || !view->loaded || !view->visible) return;
    AdViewEvents& events = ViewEventsFor(format);
    AdInfo info = Info(format, adUnitId);
    Post(0, [&events, adUnitId, info] { events.clicked.Raise(adUnitId, info); });
}

void SimulatedAdNetwork::CreateBanner(const std::string& id, AdViewPosition position) {
    CreateView(AdFormat::Banner, id, position);
}
void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& id, Color color) {
    auto it = banners_.find(id);
    // The colour is read when the overlay is built, so it should be set after CreateBanner and
    // before the banner appears. An unknown unit is ignored.
    if (it != banners_.end()) it->second.background = color;
}
// May be called before the load has finished: the wish to be visible is kept, and the overlay
// follows when the ad arrives.
void SimulatedAdNetwork::ShowBanner(const std::string& id) {
    SetViewVisible(AdFormat::Banner, id, true);
}
// Hiding keeps the loaded ad, so the next show needs no new load.
void SimulatedAdNetwork::HideBanner(const std::string& id) {
    SetViewVisible(AdFormat::Banner, id, false);
}
void SimulatedAdNetwork::DestroyBanner(const std::string& id) {
    DestroyView(AdFormat::Banner, id);
}
// MRec views have a map of their own, so one unit id can hold a banner and an MRec side by side.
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

}  // namespace engine

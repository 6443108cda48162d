/*
 * Implements the parts of the SDK interface that do not depend on an ad format's behaviour:
 * printable names, access to the instance and bulk removal of handlers. Get and Find both look up
 * the SimulatedAdNetwork facility of the current world but return it as AdSdk, so callers need not
 * know the backend.
 */
#include "platform/ads/ad_sdk.h"

#include "platform/ads/simulated_ad_network.h"
#include "platform/core/world.h"

namespace engine {

std::string AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case AdErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case AdErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
    }
    // Reached by a value with no case above, such as a code cast from an integer: 500 gives "500".
    return std::to_string(static_cast<int>(code));
}

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "MRec";
    }
    // Reached only by a value outside the enumeration, since each format has its case.
    return "?";
}

AdSdk& AdSdk::Get() {
    return World::Current().GetFacility<SimulatedAdNetwork>();
}

// Having no current world also gives null here, so the caller has to check the result before using
// it.
AdSdk* AdSdk::Find() {
    World* world = World::CurrentOrNull();
    return world ? world->FindFacility<SimulatedAdNetwork>() : nullptr;
}

// Owners are compared by address, so pass the same pointer that was given to Add. An owner without
// handlers changes nothing. An event added to the SDK needs its own Remove here, or its handlers
// stay registered after their owner is gone.
void AdSdk::RemoveHandlers(const void* owner) {
    onSdkInitialized.Remove(owner);
    interstitial.loaded.Remove(owner);
    interstitial.loadFailed.Remove(owner);
    interstitial.displayFailed.Remove(owner);
    interstitial.hidden.Remove(owner);
    interstitial.revenuePaid.Remove(owner);
    for (RewardedEvents* e : {&rewarded, &rewardedInterstitial}) {
        e->loaded.Remove(owner);
        e->loadFailed.Remove(owner);
        e->displayFailed.Remove(owner);
        e->displayed.Remove(owner);
        e->clicked.Remove(owner);
        e->hidden.Remove(owner);
        e->rewardReceived.Remove(owner);
        e->revenuePaid.Remove(owner);
    }
    for (AdViewEvents* e : {&banner, &mrec}) {
        e->loaded.Remove(owner);
        e->loadFailed.Remove(owner);
        e->clicked.Remove(owner);
        e->revenuePaid.Remove(owner);
    }
}

}  // namespace engine

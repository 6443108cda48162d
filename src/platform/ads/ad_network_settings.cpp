/*
 * Hands the settings to the world's SimulatedAdNetwork at Awake and again whenever Apply is
 * called. Nothing here calls Apply when a field changes later, so whoever changes one has to do
 * it.
 */
#include "platform/ads/ad_network_settings.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

void AdNetworkSettings::Awake() {
    Apply();
}

void AdNetworkSettings::Apply() {
    // The component is itself an AdNetworkConfig through its base class, so the whole set goes
    // over in one call.
    gameObject().world().GetFacility<SimulatedAdNetwork>().Configure(*this);
}

void AdNetworkSettings::Reflect(TypeBuilder<AdNetworkSettings>& type) {
    type.Order(-100);  // settles the network before any controller talks to it
    type.Field("initializeLatency", &AdNetworkSettings::initializeLatency).Range(0, 60);
    type.Field("loadLatency", &AdNetworkSettings::loadLatency).Range(0, 60);
    type.Field("latencyJitter", &AdNetworkSettings::latencyJitter).Range(0, 60);
    // Declared as a fraction from 0 to 1: a quarter is written 0.25, not 25.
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

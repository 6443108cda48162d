// ad_network_settings.h — the simulated ad network's settings as a component, so a scene can set
// them.
#pragma once

#include "platform/ads/simulated_ad_network.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

// The network's settings as a component, so a scene can set them: applied when it awakes and
// on Apply().
class AdNetworkSettings : public Component, public AdNetworkConfig {
public:
    void Apply();
    static void Reflect(TypeBuilder<AdNetworkSettings>& type);

private:
    void Awake() override;
};

}  // namespace engine

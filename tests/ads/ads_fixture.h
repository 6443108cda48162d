// ads_fixture.h — a headless world with the simulated ad network set for tests (quick answers,
// every load filled, test ads that stay until closed) and an ad controller with valid settings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_controller.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/testing/headless_world.h"

namespace test {

inline const std::string kSdkKey(86, 'k');
inline const std::string kInterUnit = "00000000000000a1";
inline const std::string kOtherInterUnit = "00000000000000a2";
inline const std::string kDefaultInterUnit = "00000000000000a3";
inline const std::string kRewardedUnit = "00000000000000b1";
inline const std::string kRewardedInterUnit = "00000000000000c1";
inline const std::string kBannerUnit = "00000000000000d1";
inline const std::string kMRecUnit = "00000000000000e1";

// Log lines with the game time and unscaled time they were written at.
class TimedLog : public engine::LogSink {
public:
    struct Line {
        double time, unscaled;
        std::string message;
    };
    explicit TimedLog(engine::World& world) : world_(world) { engine::Log::AddSink(this); }
    ~TimedLog() override { engine::Log::RemoveSink(this); }
    void Write(engine::LogLevel, std::string_view message) override {
        lines.push_back({world_.time().time, world_.time().unscaledTime, std::string(message)});
    }
    std::vector<double> TimesOf(std::string_view text) const {
        std::vector<double> out;
        for (const Line& l : lines)
            if (l.message.find(text) != std::string::npos) out.push_back(l.time);
        return out;
    }
    int Count(std::string_view text) const { return static_cast<int>(TimesOf(text).size()); }
    std::vector<Line> lines;

private:
    engine::World& world_;
};

struct AdsWorld {
    engine::testing::HeadlessWorld world;
    engine::SimulatedAdNetwork& network = world.GetFacility<engine::SimulatedAdNetwork>();
    TimedLog log{world};

    explicit AdsWorld(engine::WorldConfig config = {}) : world(std::move(config)) {
        engine::AdNetworkConfig& c = network.config();
        c.initializeLatency = 0.1f;
        c.loadLatency = 0.5f;
        c.fillRate = 1;
        c.testAdDuration = 0;
    }

    AdController& SpawnController(const std::string& name = "Ads") {
        return world.Spawn<AdController>(name, [](AdController& a) {
            a.sdkKey = kSdkKey;
            a._adUnitId = kInterUnit;
            a.defaultInterstitialAdUnitId = kDefaultInterUnit;
            a.rewardedAdUnitId = kRewardedUnit;
            a.rewardedInterstitialAdUnitId = kRewardedInterUnit;
            a.bannerAdUnitId = kBannerUnit;
            a.mrecAdUnitId = kMRecUnit;
        });
    }
    // Frames until the network is initialised and every load asked for so far has answered.
    void Settle(float seconds = 1.0f) { world.StepSeconds(seconds); }
};

}  // namespace test

/*
 * Chooses the interstitial unit for the next mid-game ad and holds the fixed units for level
 * events. The only state between draws is currentPlacementIndex, which Start resets and each draw
 * from a non-empty list overwrites.
 */
#include "ads/ad_data_rotator.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

// With two or more entries, the first draw after this never gives entry 0.
void AdDataRotator::Start() {
    currentPlacementIndex = 0;
}

std::string AdDataRotator::getMiddleInterData() {
    int n = static_cast<int>(interRotatedData.size());
    if (n == 0) return {};
    int i = 0;
    // A single entry has no other to rotate to: the draw could never end.
    if (n > 1) {
        // Draws again until the index differs: with 3 entries and index 1 current, it ends on 0 or
        // 2, equally likely. Indices are compared, not units, so a unit listed twice can still
        // repeat.
        do {
            i = engine::Random::Range(0, n);
        } while (i == currentPlacementIndex);
    }
    currentPlacementIndex = i;
    engine::Log::Info("current Ad Placement Index" + std::to_string(i));
    return interRotatedData[static_cast<size_t>(i)];
}

int AdDataRotator::randomIndex(int start, int end) {
    return engine::Random::Range(start, end);
}

void AdDataRotator::Reflect(engine::TypeBuilder<AdDataRotator>& type) {
    // Before the scheduler's Start, whose first draw must follow the reset to index 0.
    type.Order(-1);
    type.Field("interRotatedData", &AdDataRotator::interRotatedData);
    type.Field("levelStartInter", &AdDataRotator::levelStartInter);
    type.Field("levelWinInter", &AdDataRotator::levelWinInter);
    type.Field("levelLooseInter", &AdDataRotator::levelLooseInter);
    type.Field("currentPlacementIndex", &AdDataRotator::currentPlacementIndex);
    type.Method("getMiddleInterData", &AdDataRotator::getMiddleInterData);
    type.Method("_getLevelStartInter", &AdDataRotator::_getLevelStartInter);
    type.Method("_getLevelWinInter", &AdDataRotator::_getLevelWinInter);
    type.Method("_getLevelLooseInter", &AdDataRotator::_getLevelLooseInter);
    type.Method("randomIndex", &AdDataRotator::randomIndex);
}

ENGINE_REGISTER_TYPE(AdDataRotator)

// render_quality.h — what each graphics quality level draws (shadowed lamps and their maps'
// size, bloom, vignette, film grain), which level a player's setting asks for, and the choice
// Auto makes from the frame times of the first frames.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/player_settings.h"

namespace engine {

enum class QualityLevel { Low = 0, High = 1 };
const char* QualityLevelName(QualityLevel level);

struct QualityProfile {
    int shadowLights = 0;   // lamps nearest the player that cast shadows
    int shadowMapSize = 0;  // pixels a side of each lamp's shadow map
    bool bloom = false;     // lamps and bright windows glow past their edges
    bool vignette = false;
    bool grain = false;  // film grain, moving from frame to frame
    float bloomStrength = 0;
};

// The effects of a level. Low draws no shadow maps and no screen effects but a sting; High
// shadows the four nearest lamps and adds bloom, the vignette and grain.
QualityProfile QualityProfileFor(QualityLevel level);

// The level a setting draws at: Low and High are themselves, Auto what the frame times chose.
QualityLevel ResolveQuality(GraphicsQuality setting, QualityLevel automatic);

// "auto", "low" or "high", as the settings file spells them; nullopt for anything else.
std::optional<GraphicsQuality> ParseGraphicsQuality(const std::string& text);

// Auto's choice: the first frames draw at High; once `warmup` frames have passed (the bake,
// the font atlases, the driver's first compiles), the median of the next `sample` frame
// times decides. Over `budgetMs` is Low for the rest of the run, so the level never flips
// back and forth. Runs that must repeat (screenshots, tests) do not use it.
class QualityChooser {
public:
    explicit QualityChooser(float budgetMs = kDefaultBudgetMs, int warmup = 30, int sample = 60);
    // One frame's wall-clock milliseconds; ignored once decided.
    void AddFrame(float ms);
    bool decided() const { return decided_; }
    // High until decided.
    QualityLevel level() const { return level_; }
    float medianMs() const { return median_; }

    // A 60 Hz display's frame with a fifth to spare: a frame that misses vsync takes two.
    static constexpr float kDefaultBudgetMs = 20.0f;

private:
    float budget_;
    int warmup_, sample_, seen_ = 0;
    std::vector<float> times_;
    bool decided_ = false;
    QualityLevel level_ = QualityLevel::High;
    float median_ = 0;
};

}  // namespace engine

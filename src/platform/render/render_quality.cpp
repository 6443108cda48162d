#include "platform/render/render_quality.h"

#include <algorithm>

namespace engine {

const char* QualityLevelName(QualityLevel level) {
    return level == QualityLevel::High ? "high" : "low";
}

QualityProfile QualityProfileFor(QualityLevel level) {
    QualityProfile p;
    if (level == QualityLevel::High) {
        p.shadowLights = 4;
        p.shadowMapSize = 512;
        p.bloom = true;
        p.bloomStrength = 0.9f;
        p.vignette = true;
        p.grain = true;
    } else {
        // No shadow maps (on software GL the first alone costs a tenth of the frame), and a
        // composite that only scales the view up: software GL copies a plain texture through a
        // fast path of its own, and any arithmetic on the pixels, a vignette's included, takes
        // it off that path at about twice the cost.
    }
    return p;
}

QualityLevel ResolveQuality(GraphicsQuality setting, QualityLevel automatic) {
    switch (setting) {
        case GraphicsQuality::Low:
            return QualityLevel::Low;
        case GraphicsQuality::High:
            return QualityLevel::High;
        case GraphicsQuality::Auto:
            break;
    }
    return automatic;
}

std::optional<GraphicsQuality> ParseGraphicsQuality(const std::string& text) {
    for (GraphicsQuality q : {GraphicsQuality::Auto, GraphicsQuality::Low, GraphicsQuality::High})
        if (text == GraphicsQualityName(q)) return q;
    return std::nullopt;
}

QualityChooser::QualityChooser(float budgetMs, int warmup, int sample)
    : budget_(budgetMs), warmup_(std::max(warmup, 0)), sample_(std::max(sample, 1)) {}

void QualityChooser::AddFrame(float ms) {
    if (decided_) return;
    if (seen_++ < warmup_) return;
    times_.push_back(ms);
    if (int(times_.size()) < sample_) return;
    auto mid = times_.begin() + std::ptrdiff_t(times_.size() / 2);
    std::nth_element(times_.begin(), mid, times_.end());
    median_ = *mid;
    level_ = median_ > budget_ ? QualityLevel::Low : QualityLevel::High;
    decided_ = true;
    times_ = {};
}

}  // namespace engine

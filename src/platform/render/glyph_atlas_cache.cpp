/*
 * Bakes atlases on demand and evicts them by age. Get() stamps what it returns with the current
 * frame number; Trim() compares those stamps, then advances the number.
 */
#include "platform/render/glyph_atlas_cache.h"

#include <algorithm>

namespace engine {

GlyphAtlasCache::Entry& GlyphAtlasCache::Get(const FontFace& face, int pixelHeight, bool mipmapped,
                                             bool& baked) {
    // Clamped before the lookup, so requests for 300 and 256 share one entry.
    pixelHeight = std::clamp(pixelHeight, 6, 256);
    for (auto& e : entries_)
        if (e->pixelHeight == pixelHeight && e->mipmapped == mipmapped) {
            e->lastUsed = frame_;
            baked = false;
            return *e;
        }
    auto e = std::make_unique<Entry>();
    // A mipmapped atlas keeps its glyphs apart at its smaller levels too.
    static_cast<GlyphAtlas&>(*e) = face.Bake(pixelHeight, mipmapped ? 8 : 1);
    e->pixelHeight = pixelHeight;  // the key, also when the face is not loaded
    e->mipmapped = mipmapped;
    const size_t base = size_t(e->width) * size_t(e->height);
    // The smaller levels add a quarter, a sixteenth and so on, about a third in all: 1024 x 1024
    // counts as 1398101 bytes.
    e->bytes = mipmapped ? base + base / 3 : base;
    e->lastUsed = frame_;
    bytes_ += e->bytes;
    entries_.push_back(std::move(e));
    baked = true;
    return *entries_.back();
}

void GlyphAtlasCache::Trim() {
    while (bytes_ > budget_) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](auto& a, auto& b) { return a->lastUsed < b->lastUsed; });
        // If even the oldest was used this frame, all were, so the cache stays over budget.
        if (oldest == entries_.end() || (*oldest)->lastUsed >= frame_) break;
        if (release_) release_(**oldest);
        bytes_ -= (*oldest)->bytes;
        entries_.erase(oldest);
    }
    ++frame_;
}

// Spares no entry, so references from Get() dangle afterwards.
void GlyphAtlasCache::Clear() {
    for (auto& e : entries_)
        if (release_) release_(*e);
    entries_.clear();
    bytes_ = 0;
}

}  // namespace engine

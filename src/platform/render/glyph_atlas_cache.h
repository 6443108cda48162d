// glyph_atlas_cache.h — the font's baked atlases by pixel size, within a memory budget. Labels
// ask for a size each frame and a new window height brings new sizes, so the sizes used least
// recently are let go when the budget is passed; never one the current frame has used, whose
// texture may still be queued for drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/font_face.h"

namespace engine {

class GlyphAtlasCache {
public:
    struct Entry : GlyphAtlas {
        bool mipmapped = false;
        uint32_t texture = 0;  // the backend's, set by whoever uploads the atlas
        size_t bytes = 0;      // what the atlas takes once uploaded, its smaller levels included
        uint64_t lastUsed = 0;
    };

    static constexpr size_t kDefaultBudget = size_t(32) << 20;

    explicit GlyphAtlasCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The atlas of `face` at `pixelHeight`, baked on first use (`baked` says so). The entry stays
    // where it is until a Trim() lets it go.
    Entry& Get(const FontFace& face, int pixelHeight, bool mipmapped, bool& baked);
    // Ends a frame: lets go of the least recently used atlases, each handed to `release` first,
    // until the rest fit the budget; the atlases used since the last Trim() always stay.
    void Trim();
    // Called with each atlas let go, before it goes (the GL backend deletes its texture).
    void SetRelease(std::function<void(Entry&)> release) { release_ = std::move(release); }
    // Hands every atlas to `release` and forgets them.
    void Clear();

    size_t bytes() const { return bytes_; }
    size_t count() const { return entries_.size(); }
    size_t budget() const { return budget_; }

private:
    size_t budget_;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::function<void(Entry&)> release_;
};

}  // namespace engine

// The glyph atlases kept by pixel size within a budget: the least recently used sizes go first,
// never one the frame in hand has used.
#include "platform/render/glyph_atlas_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/font_face.h"

namespace {

using engine::FontFace;
using engine::GlyphAtlasCache;

const std::string kFont = std::string(ABISMO_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";

class GlyphAtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(face.Load(kFont, error)) << error;
    }
    // Draws one frame with these sizes; the sizes that were baked anew.
    std::vector<int> Frame(GlyphAtlasCache& cache, std::vector<int> sizes) {
        std::vector<int> baked;
        for (int size : sizes) {
            bool fresh = false;
            GlyphAtlasCache::Entry& e = cache.Get(face, size, false, fresh);
            EXPECT_EQ(e.pixelHeight, size);
            EXPECT_GT(e.width, 0);
            if (fresh) {
                e.texture = static_cast<uint32_t>(size);
                baked.push_back(size);
            }
        }
        cache.Trim();
        return baked;
    }
    FontFace face;
};

TEST_F(GlyphAtlasCacheTest, KeepsTheBudgetLettingTheLeastRecentlyUsedSizesGo) {
    GlyphAtlasCache probe;
    bool fresh = false;
    const size_t one = probe.Get(face, 24, false, fresh).bytes;
    ASSERT_GT(one, 0u);
    for (int size : {25, 26, 27}) ASSERT_EQ(probe.Get(face, size, false, fresh).bytes, one);

    GlyphAtlasCache cache(3 * one);
    std::vector<uint32_t> released;
    cache.SetRelease([&](GlyphAtlasCache::Entry& e) { released.push_back(e.texture); });
    EXPECT_EQ(Frame(cache, {24, 25, 26}), (std::vector<int>{24, 25, 26}));
    EXPECT_EQ(Frame(cache, {24}), std::vector<int>{});  // kept: not baked again
    // A new size passes the budget: 25, the least recently used, goes.
    EXPECT_EQ(Frame(cache, {27}), std::vector<int>{27});
    EXPECT_EQ(released, std::vector<uint32_t>{25});
    EXPECT_LE(cache.bytes(), cache.budget());
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(Frame(cache, {25}), std::vector<int>{25});  // baked again when asked for again
    EXPECT_EQ(released, (std::vector<uint32_t>{25, 26}));

    // Every window height on the way through a resize: the cache stays within its budget.
    for (int size = 6; size <= 31; ++size) {
        Frame(cache, {size, 24});
        EXPECT_LE(cache.bytes(), cache.budget());
    }
}

TEST_F(GlyphAtlasCacheTest, SizesTheFrameUsesStayEvenPastTheBudget) {
    GlyphAtlasCache cache(1);  // smaller than any atlas
    std::vector<uint32_t> released;
    cache.SetRelease([&](GlyphAtlasCache::Entry& e) { released.push_back(e.texture); });
    bool fresh = false;
    GlyphAtlasCache::Entry& a = cache.Get(face, 20, false, fresh);
    a.texture = 20;
    GlyphAtlasCache::Entry& b = cache.Get(face, 40, true, fresh);
    b.texture = 40;
    cache.Trim();  // both used this frame: both stay, each where it was
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(&cache.Get(face, 20, false, fresh), &a);
    EXPECT_FALSE(fresh);
    cache.Trim();  // 40 went unused this frame
    EXPECT_EQ(released, std::vector<uint32_t>{40});
    cache.Clear();
    EXPECT_EQ(released, (std::vector<uint32_t>{40, 20}));
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace

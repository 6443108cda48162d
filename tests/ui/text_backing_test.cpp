// The prompt's plate: it shows exactly while the label has text, and covers the text as the UI
// font lays it out (with room to spare, never a bar across the screen) for every prompt the
// game writes.
#include "platform/ui/text_backing.h"

#include <gtest/gtest.h>

#include "platform/render/font_face.h"
#include "platform/render/text_layout.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace {

const std::string kFont = std::string(ABISMO_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";

TEST(TextBacking, ShowsOnlyWithTextAndCoversEveryPromptAsTheFontLaysItOut) {
    engine::testing::HeadlessWorld world;
    auto& canvas = world.Spawn<engine::Canvas>("HUD");
    engine::GameObject& prompt = world.SpawnObject("Prompt", &canvas.transform());
    auto& plate = world.AddTo<engine::Image>(prompt);
    auto& label = world.AddTo<engine::Label>(prompt, [](engine::Label& l) {
        // The offsets alone span 440 units, far more than a short word needs, so a plate that
        // merely copied the label's box would break the upper width bound below.
        l.fontSize = 22;
        l.offsetMin = {-220, 40};
        l.offsetMax = {220, 72};
    });
    world.AddTo<engine::TextBacking>(prompt);
    world.StartScene();
    world.StepFrame();
    EXPECT_FALSE(plate.enabled()) << "nothing between prompts";

    engine::FontFace face;
    std::string error;
    ASSERT_TRUE(face.Load(kFont, error)) << error;
    const engine::GlyphAtlas atlas = face.Bake(32);
    const engine::Vector2 screen{844, 390};
    // Layout is in units of a 720-high screen, so 390 / 720 gives about 0.54: the 8-unit margin
    // becomes about 4.3 pixels and the 60-unit limit 32.5.
    const float scale = screen.y / 720;
    // One world serves every prompt, so the plate must also refit from the text before, as when
    // "Needs Keycard" shrinks to "Keycard".
    for (const char* text :
         {"Use", "Open", "Close", "Press", "Rotate", "Missing Item", "Needs Keycard", "Keycard",
          "Dialer", "Bottle", "Can", "Toy", "Lecci\xC3\xB3n"}) {
        SCOPED_TRACE(text);
        label.SetText(text);
        world.StepFrame();
        ASSERT_TRUE(plate.enabled());
        engine::TextLayout layout;
        // Measured straight from the font at the label's size, so the expected width does not
        // depend on the plate's own result.
        layout.Lay(face, atlas, text, label.fontSize, engine::TextAlign::Center);
        const float textWidth = (layout.boundsMax().x - layout.boundsMin().x) * scale;
        const engine::Rect r = plate.ScreenRect(screen), l = label.ScreenRect(screen);
        EXPECT_GE(r.width, textWidth + 8 * scale) << "a margin each side";
        EXPECT_LE(r.width, textWidth + 60 * scale) << "no wider than the text wants";
        EXPECT_NEAR(r.x + r.width / 2, l.x + l.width / 2, 0.01f) << "centred under it";
        // Only the width follows the text; top and height must equal the label's exactly.
        EXPECT_EQ(r.y, l.y);
        EXPECT_EQ(r.height, l.height);
    }
    // Clearing a shown prompt checks the change back to hidden, which the first check, made before
    // any text, could not.
    label.SetText("");
    world.StepFrame();
    EXPECT_FALSE(plate.enabled());
}

}  // namespace

// The caption lines stay off every button the player must see: a note's Close, the settings'
// arrows and Back, the pause screen's buttons, on a desktop window and on a phone held sideways;
// during play they keep to the bottom centre.
#include "platform/ui/caption_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "interaction/notes_manager.h"
#include "menus/settings_menu.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/touch_controls.h"
#include "support/scene_fixture.h"

namespace {

using engine::CaptionLayout;
using engine::Rect;
using engine::Vector2;

const Vector2 kScreens[] = {{1280, 720}, {844, 390}};

std::string Describe(const Rect& r) {
    std::ostringstream os;
    os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return os.str();
}

bool Same(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f &&
           std::abs(a.width - b.width) < 0.01f && std::abs(a.height - b.height) < 0.01f;
}

struct Panel {
    const char* name;
    void (*open)(engine::World&);
    const char* button;  // one of its buttons, that must count as shown
};

const Panel kPanels[] = {
    {"a note", [](engine::World& w) { test::Get<NotesManager>(w, "Game").Open("Day One"); },
     "Notes Screen/Close Button"},
    {"the settings", [](engine::World& w) { test::Get<SettingsMenu>(w, "Settings").Open(); },
     "Settings/Panel/Back Button"},
    {"the pause screen",
     [](engine::World& w) { test::Get<engine::Canvas>(w, "Pause Screen").SetEnabled(true); },
     "Pause Screen/Quit Button"},
};

// Lines as wide as a line may be, a middling one and a short one, at the smallest and the
// largest caption size.
TEST(CaptionLayout, NoCaptionCoversAButtonOfAnOpenPanel) {
    for (const Panel& panel : kPanels) {
        engine::testing::HeadlessWorld world;
        ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
        panel.open(world);
        auto* must = &test::Get<engine::Button>(world, panel.button);
        ASSERT_TRUE(must->visible()) << panel.name << " is open";
        for (const Vector2 screen : kScreens)
            for (const float scale : {0.5f, 1.0f, 2.0f}) {
                SCOPED_TRACE(testing::Message() << panel.name << " on " << screen.x << " x "
                                                << screen.y << ", caption size " << scale);
                const std::vector<Rect> buttons = CaptionLayout::ShownButtons(world, screen);
                const Rect mustRect = must->ScreenRect(screen);
                EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                        [&](const Rect& r) { return Same(r, mustRect); }));
                const float px = CaptionLayout::PixelHeight(screen, scale);
                const float w = CaptionLayout::MaxTextWidth(screen);
                for (const std::vector<float>& widths :
                     {std::vector<float>{w, w * 0.5f, w * 0.2f}, std::vector<float>{w * 0.2f}}) {
                    const auto bands = CaptionLayout::Place(screen, px, widths, buttons);
                    ASSERT_FALSE(bands.empty()) << "the newest line shows";
                    EXPECT_EQ(bands.back().line, widths.size() - 1);
                    EXPECT_GE(bands.back().px, CaptionLayout::kSmallest);
                    for (const auto& band : bands) {
                        const Rect& b = band.rect;
                        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= screen.x &&
                                    b.y + b.height <= screen.y)
                            << "line " << band.line << " at " << Describe(b) << " off the screen";
                        for (const Rect& r : buttons)
                            EXPECT_FALSE(b.Overlaps(r))
                                << "line " << band.line << " at " << Describe(b)
                                << " covers the button at " << Describe(r);
                    }
                }
            }
    }
}

// While the player walks no button shows: the lines keep to the bottom centre, newest lowest.
TEST(CaptionLayout, DuringPlayTheLinesStayAtTheBottomCentre) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    for (const Vector2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        EXPECT_TRUE(CaptionLayout::ShownButtons(world, screen).empty());
        const float px = CaptionLayout::PixelHeight(screen, 1);
        const auto bands = CaptionLayout::Place(screen, px, {200, 120, 2 * screen.x},
                                                CaptionLayout::ShownButtons(world, screen));
        ASSERT_EQ(bands.size(), 3u);
        EXPECT_NEAR(bands[2].rect.y + bands[2].rect.height, screen.y * 0.96f, 0.01f);
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].line, i);
            EXPECT_NEAR(bands[i].rect.x + bands[i].rect.width / 2, screen.x / 2, 0.01f);
            if (i > 0) {
                EXPECT_LT(bands[i - 1].rect.y + bands[i - 1].rect.height, bands[i].rect.y);
            }
        }
        EXPECT_LE(bands[2].rect.width,
                  CaptionLayout::MaxTextWidth(screen) + 2 * CaptionLayout::Padding(px) + 0.01f)
            << "a long line is held to its width";
    }
}

// Where the buttons leave room for fewer lines than there are, the newest stay; where they
// leave none, no line shows rather than one over a button.
TEST(CaptionLayout, TheOldestLinesGiveWayWhenTheButtonsLeaveLittleRoom) {
    const Vector2 screen{1280, 720};
    const float px = CaptionLayout::PixelHeight(screen, 1);
    // A band across the middle of the screen, with room for about one line above and below.
    const float row = px * 1.3f + 2 * CaptionLayout::Padding(px);
    const float margin = screen.y * 0.04f;
    const std::vector<Rect> wall{
        {0, margin + row * 1.5f, screen.x, screen.y - 2 * margin - 3 * row}};
    const auto bands = CaptionLayout::Place(screen, px, {300, 300, 300}, wall);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].line, 2u);
    EXPECT_EQ(bands[0].px, px) << "at its own size";
    EXPECT_FALSE(bands[0].rect.Overlaps(wall[0]));

    const std::vector<Rect> everywhere{{0, 0, screen.x, screen.y}};
    EXPECT_TRUE(CaptionLayout::Place(screen, px, {300}, everywhere).empty());
}

// The title screen's buttons behind the opaque settings are out of sight: they do not push the
// lines about; the settings' own buttons do.
TEST(CaptionLayout, ButtonsBehindAnOpaquePanelAreOutOfSight) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/main_menu.json"));
    const Vector2 screen{844, 390};
    auto& play = test::Get<engine::Button>(world, "Menu Canvas/Main Panel/Play Button");
    auto& back = test::Get<engine::Button>(world, "Settings/Panel/Back Button");
    auto has = [&](const engine::Button& b) {
        const auto shown = CaptionLayout::ShownButtons(world, screen);
        return std::any_of(shown.begin(), shown.end(),
                           [&](const Rect& r) { return Same(r, b.ScreenRect(screen)); });
    };
    EXPECT_TRUE(has(play));
    EXPECT_FALSE(has(back));
    test::Get<SettingsMenu>(world, "Settings").Open();
    EXPECT_FALSE(has(play));
    EXPECT_TRUE(has(back));
}

}  // namespace

namespace {

// Text that shows is kept clear where there is room; where there is none, a line may lie over
// text, never over a button.
TEST(CaptionLayout, TextIsKeptClearWhereThereIsRoom) {
    const Vector2 screen{1280, 720};
    const float px = CaptionLayout::PixelHeight(screen, 1);
    const Rect name{500, 600, 280, 100};  // over the lines' usual place
    const auto above = CaptionLayout::Place(screen, px, {200}, {}, {name});
    ASSERT_EQ(above.size(), 1u);
    EXPECT_FALSE(above[0].rect.Overlaps(name));
    EXPECT_LE(above[0].rect.y + above[0].rect.height, name.y);

    // Text from top to bottom down the middle, a button beside the usual place.
    const Rect column{560, 0, 160, 720};
    const Rect button{400, 600, 100, 100};
    const auto over = CaptionLayout::Place(screen, px, {300}, {button}, {column});
    ASSERT_EQ(over.size(), 1u);
    EXPECT_FALSE(over[0].rect.Overlaps(button));
    EXPECT_EQ(over[0].px, px);
}

}  // namespace

namespace {

// A note's page is read while the lines play (the player's remark as the wake-up ends, Morvane
// on its rounds): they go beside the page, smaller or fewer where the side is narrow, and never
// over it, on every screen held sideways and at every caption size.
TEST(CaptionLayout, TheLinesKeepOffAnOpenNotesPage) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    test::Get<NotesManager>(world, "Game").Open("Day One");
    const Vector2 screens[] = {{844, 390}, {2532, 1170}, {1280, 720}, {960, 540}};
    for (const Vector2 screen : screens)
        for (const float scale : {0.5f, 1.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message()
                         << screen.x << " x " << screen.y << ", caption size " << scale);
            const auto pictures = CaptionLayout::ShownPictures(world, screen);
            ASSERT_EQ(pictures.size(), 1u) << "the page, not the dim behind it";
            const Rect page = pictures[0];
            const float px = CaptionLayout::PixelHeight(screen, scale);
            // Lines of so many letters, about half a letter's height wide each: a sound's
            // name and two of Morvane's lines.
            std::vector<float> widths;
            for (const int letters : {18, 35, 28}) widths.push_back(letters * 0.55f * px);
            const auto buttons = CaptionLayout::ShownButtons(world, screen);
            const auto bands = CaptionLayout::Place(
                screen, px, widths, buttons, CaptionLayout::ShownText(world, screen), pictures);
            ASSERT_FALSE(bands.empty());
            EXPECT_EQ(bands.back().line, widths.size() - 1) << "the newest line shows";
            for (const auto& band : bands) {
                EXPECT_FALSE(band.rect.Overlaps(page))
                    << "line " << band.line << " at " << Describe(band.rect) << " over the page at "
                    << Describe(page);
                for (const Rect& r : buttons) EXPECT_FALSE(band.rect.Overlaps(r));
                EXPECT_GE(band.px, CaptionLayout::kSmallest);
                EXPECT_TRUE(band.rect.x >= 0 && band.rect.x + band.rect.width <= screen.x);
            }
        }
}

// Where there is no room beside a picture, the newest line lies over it rather than not at all;
// where the middle is free of it, the lines keep to the bottom centre as in play.
TEST(CaptionLayout, APictureGivesWayOnlyWhereNothingElseFits) {
    const Vector2 screen{1280, 720};
    const float px = CaptionLayout::PixelHeight(screen, 1);
    const Rect wide{0, 0, screen.x, screen.y - 1};  // short of the whole screen by a row
    const auto over = CaptionLayout::Place(screen, px, {300}, {}, {}, {wide});
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].px, px);

    const Rect high{400, 0, 480, 200};
    const auto below = CaptionLayout::Place(screen, px, {300, 200}, {}, {}, {high});
    const auto plain = CaptionLayout::Place(screen, px, {300, 200}, {});
    ASSERT_EQ(below.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(Same(below[i].rect, plain[i].rect));
}

}  // namespace

namespace {

// While the player walks with the touch controls: held sideways the lines stay at the bottom
// centre between the stick and the buttons; held upright they rise above the controls, at the
// size they have sideways, and a line of Morvane's fits across on one row.
TEST(CaptionLayout, TheLinesKeepOffTheTouchControlsHeldEitherWay) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    world.input().cursorLockState = engine::CursorLockMode::Locked;
    ASSERT_TRUE(engine::TouchControls::Of(world).shown());
    const Vector2 screens[] = {{844, 390}, {2532, 1170}, {390, 844}, {1170, 2532}};
    for (const Vector2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        const float shortSide = std::min(screen.x, screen.y);
        const float px = CaptionLayout::PixelHeight(screen, 1);
        EXPECT_NEAR(px, 14.0f / 390 * shortSide, 0.1f * shortSide / 390)
            << "the same size on the phone held either way";
        const float line = 35 * 0.55f * px;  // "I can hear you breathing", with its speaker
        EXPECT_LE(line, CaptionLayout::MaxTextWidth(screen)) << "on one row";
        const auto controls = CaptionLayout::ShownControls(world, screen);
        ASSERT_EQ(controls.size(), 4u);
        const auto bands = CaptionLayout::Place(screen, px, {line * 0.5f, line}, controls);
        ASSERT_EQ(bands.size(), 2u);
        for (const auto& band : bands) {
            EXPECT_EQ(band.px, px);
            for (const Rect& c : controls)
                EXPECT_FALSE(band.rect.Overlaps(c))
                    << "line " << band.line << " at " << Describe(band.rect)
                    << " over the control at " << Describe(c);
        }
        if (screen.x > screen.y) {
            EXPECT_NEAR(bands[1].rect.y + bands[1].rect.height, screen.y * 0.96f, 0.01f)
                << "at the bottom, as with no controls";
        }
    }
}

}  // namespace

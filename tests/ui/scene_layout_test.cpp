// Every widget of every scene's UI, laid out by the engine's own anchors at the screens the game
// meets (a desktop window, a phone in landscape, a tall and a wide phone, a 4:3 tablet, a phone
// held upright), lies inside the screen, does not half cover another widget of its panel (a label
// on its backing lies wholly inside; full-screen panels such as the main menu's and the credits
// are shown one at a time, so each is a screen of its own), and, when it shows while the player
// walks, keeps off the touch controls. Canvases, panels and pictures are checked whether or not
// they show when the scene starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/render/image_file.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/widget.h"
#include "support/scene_fixture.h"

namespace {

const engine::Vector2 kScreens[] = {
    {1280, 720}, {844, 390}, {2400, 1080}, {1024, 768}, {1170, 2532}};

// Canvases that show only while the touch controls hide, with why; everything else in a scene
// whose player walks keeps off the controls.
struct Apart {
    const char* scene;
    const char* canvas;  // "*" for the whole scene
    const char* why;
};
const Apart kApart[] = {
    {"scenes/main_menu.json", "*", "the menu leaves the cursor free"},
    {"scenes/intro.json", "*", "the intro's phone hides the touch controls"},
    {"scenes/game.json", "Pause Screen", "pausing frees the cursor"},
    {"scenes/game.json", "Settings", "the settings open from the pause screen"},
    {"scenes/game.json", "Notes Screen", "a note frees the cursor"},
    {"scenes/game.json", "HUD/Escaped", "the finale owns the screen"},
};

bool ShownApart(const std::string& scene, const std::string& canvas) {
    return std::any_of(std::begin(kApart), std::end(kApart), [&](const Apart& a) {
        return scene == a.scene && (std::string(a.canvas) == "*" || canvas == a.canvas);
    });
}

std::string Describe(engine::Rect r) {
    std::ostringstream os;
    os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return os.str();
}

bool Holds(engine::Rect outer, engine::Rect inner, float slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

bool Crosses(engine::Rect a, engine::Rect b, float slack) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > slack && h > slack && !Holds(a, b, slack) && !Holds(b, a, slack);
}

bool Overlaps(engine::Rect r, const engine::TouchControls::Circle& c) {
    float nx = std::clamp(c.centre.x, r.x, r.x + r.width);
    float ny = std::clamp(c.centre.y, r.y, r.y + r.height);
    float dx = c.centre.x - nx, dy = c.centre.y - ny;
    return dx * dx + dy * dy < c.radius * c.radius;
}

// Lays out `scene` (relative to assets/) and reports every widget out of place. Returns how many
// widgets it checked.
int CheckScene(const std::string& scene) {
    engine::testing::HeadlessWorld world;
    std::string error;
    std::string path = world.assetsDir() + "/" + scene;
    if (!engine::SceneManager::LoadSceneFileNow(world, path, -1, error)) {
        ADD_FAILURE() << error;
        return 0;
    }
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    int checked = 0;
    std::vector<engine::Widget*> widgets;
    for (engine::GameObject* root : world.roots()) root->GetComponentsInChildren(widgets, true);
    for (const engine::Vector2 screen : kScreens) {
        touch.SetScreenSize(screen);
        engine::TouchControls::Layout l = touch.layout();
        const std::pair<const char*, engine::TouchControls::Circle> controls[] = {
            {"move stick", l.stick},
            {"use button", l.use},
            {"drop button", l.drop},
            {"pause button", l.pause}};
        const float slack = 0.5f;  // pixels
        auto fullScreen = [&](engine::Rect r) {
            return r.x <= slack && r.y <= slack && r.x + r.width >= screen.x - slack &&
                   r.y + r.height >= screen.y - slack;
        };
        // The full-screen panel (or canvas) a widget is drawn on: its nearest such ancestor.
        auto panelOf = [&](engine::Widget* w) -> const engine::GameObject* {
            for (engine::Transform* t = w->transform().parent(); t; t = t->parent())
                for (auto* pw : t->gameObject().GetComponents<engine::Widget>())
                    if (fullScreen(pw->ScreenRect(screen))) return &t->gameObject();
            return nullptr;
        };
        auto describe = [&](engine::Widget* w, engine::Rect r) {
            return "'" + w->gameObject().path() + "' (" + w->type().name + ") at " + Describe(r);
        };
        for (size_t i = 0; i < widgets.size(); ++i) {
            engine::Widget* w = widgets[i];
            const engine::Canvas* canvas = w->canvas();
            if (!canvas || canvas == w) continue;
            ++checked;
            engine::Rect r = w->ScreenRect(screen);
            std::string where = scene + ": " + describe(w, r) + " on a " +
                                std::to_string(int(screen.x)) + " x " +
                                std::to_string(int(screen.y)) + " screen";
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                engine::Widget* other = widgets[j];
                if (other->canvas() != canvas || other == canvas) continue;
                if (panelOf(other) != panelOf(w)) continue;
                engine::Rect o = other->ScreenRect(screen);
                EXPECT_FALSE(Crosses(r, o, slack))
                    << where << " half covers " << describe(other, o);
            }
            EXPECT_TRUE(r.x >= -slack && r.y >= -slack && r.x + r.width <= screen.x + slack &&
                        r.y + r.height <= screen.y + slack)
                << where << " is not inside the screen";
            EXPECT_TRUE(r.width >= 0 && r.height >= 0) << where << " is turned inside out";
            if (fullScreen(r) || ShownApart(scene, canvas->gameObject().path())) continue;
            for (const auto& [name, circle] : controls)
                EXPECT_FALSE(Overlaps(r, circle)) << where << " covers the " << name;
        }
    }
    return checked;
}

TEST(SceneLayout, EveryWidgetOfTheBuildScenesFitsEveryScreen) {
    engine::testing::HeadlessWorld world;
    const std::vector<std::string>& scenes = world.scenes().buildList;
    ASSERT_EQ(scenes.size(), 3u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        EXPECT_GT(CheckScene(scene), 10) << "the scene has its menus, screens and HUD";
    }
}

TEST(SceneLayout, EveryWidgetOfTheTestScenesFitsEveryScreen) {
    engine::testing::HeadlessWorld world;
    int scenes = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(world.assetsDir() + "/scenes/test")) {
        if (entry.path().extension() != ".json") continue;
        std::string scene = "scenes/test/" + entry.path().filename().string();
        SCOPED_TRACE(scene);
        if (CheckScene(scene) > 0) ++scenes;
    }
    EXPECT_GE(scenes, 1) << "the render room has a HUD";
}

// The crosshair is what a player aims with: on a phone's small screen it must still be a dot
// to see, not a pixel or two.
TEST(SceneLayout, TheCrosshairIsADotOnEveryScreen) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    engine::GameObject* go = world.Find("HUD/Crosshair");
    ASSERT_NE(go, nullptr);
    const auto* dot = go->GetComponent<engine::Widget>();
    ASSERT_NE(dot, nullptr);
    for (const engine::Vector2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        const engine::Rect r = dot->ScreenRect(screen);
        EXPECT_GE(std::min(r.width, r.height), 3.0f);
        EXPECT_NEAR(r.x + r.width / 2, screen.x / 2, 0.5f) << "at the centre of the view";
        EXPECT_NEAR(r.y + r.height / 2, screen.y / 2, 0.5f);
    }
}

// The canvases said to show apart from the touch controls are there to be said so.
TEST(SceneLayout, EveryCanvasShownApartFromTheTouchControlsExists) {
    for (const Apart& a : kApart) {
        if (std::string(a.canvas) == "*") continue;
        SCOPED_TRACE(a.canvas);
        engine::testing::HeadlessWorld world;
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, world.assetsDir() + "/" + a.scene,
                                                           -1, error))
            << error;
        engine::GameObject* go = world.Find(a.canvas);
        ASSERT_NE(go, nullptr);
        EXPECT_NE(go->GetComponent<engine::Canvas>(), nullptr);
    }
}

}  // namespace

namespace {

// Text read at arm's length on a phone: 12 of the phone's 390 points across its short side, held
// sideways or upright (whatever its pixels per point). What the player reads while playing (the
// days, a prompt, a note's Close, the sentence machine's display), the title screen and the
// intro's messages.
TEST(SceneLayout, TheTextReadWhilePlayingReadsOnAPhone) {
    const engine::Vector2 phones[] = {{844, 390}, {2532, 1170}, {390, 844}, {1170, 2532}};
    // The two columns of settings rows fit a phone held sideways at 14 points, upright at 11:
    // not yet laid out for upright.
    const char* kMenus[] = {"Settings"};
    for (const char* scene : {"scenes/game.json", "scenes/intro.json", "scenes/main_menu.json"}) {
        engine::testing::HeadlessWorld world;
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, world.assetsDir() + "/" + scene,
                                                           -1, error))
            << error;
        int checked = 0;
        std::vector<engine::Label*> labels;  // those that show later too
        for (engine::GameObject* root : world.roots()) root->GetComponentsInChildren(labels, true);
        for (engine::Label* label : labels) {
            const engine::Canvas* canvas = label->canvas();
            ASSERT_NE(canvas, nullptr);
            const std::string root = canvas->gameObject().path();
            if (std::any_of(std::begin(kMenus), std::end(kMenus),
                            [&](const char* m) { return root.rfind(m, 0) == 0; }))
                continue;
            ++checked;
            for (const engine::Vector2 screen : phones) {
                const float least = 12.0f / 390 * std::min(screen.x, screen.y);
                EXPECT_GE(label->fontSize * canvas->ScaleFor(screen), least)
                    << scene << ": '" << label->gameObject().path() << "' at " << label->fontSize
                    << " on a " << screen.x << " x " << screen.y << " screen";
            }
        }
        EXPECT_GE(checked, 4) << scene;
    }
}

}  // namespace

namespace {

// The tallest run of inked rows in a note's picture: a line of its writing from the tops of its
// tall letters to the tails below, in the picture's pixels.
int TallestLineOfInk(const engine::ImageFile& picture) {
    const std::vector<uint8_t>& rgba = picture.rgba();
    int tallest = 0, run = 0;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * picture.width() + x) * 4];
            ink = p[0] + p[1] + p[2] < 3 * 90;  // the dark blue ink, not the paper or its ring
        }
        run = ink ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

// A note's writing, on the page as the notes screen lays it out, reads at arm's length on a phone
// held either way: its lines at least 12 of the phone's 390 points across its short side.
TEST(SceneLayout, ANotesWritingReadsOnAPhone) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    const engine::Vector2 phones[] = {{844, 390}, {2532, 1170}, {390, 844}, {1170, 2532}};
    std::vector<engine::Image*> images;
    for (engine::GameObject* root : world.roots()) root->GetComponentsInChildren(images, true);
    int pages = 0;
    for (const engine::Image* image : images) {
        if (image->texture.rfind("textures/notes/", 0) != 0) continue;
        ++pages;
        SCOPED_TRACE(image->texture);
        engine::ImageFile picture;
        std::string error;
        ASSERT_TRUE(picture.Load(world.assetsDir() + "/" + image->texture, error)) << error;
        const int line = TallestLineOfInk(picture);
        ASSERT_GT(line, 0) << "the page has writing";
        for (const engine::Vector2 screen : phones) {
            const float shown = line * image->ScreenRect(screen).height / picture.height();
            EXPECT_GE(shown, 12.0f / 390 * std::min(screen.x, screen.y))
                << "a line of " << line << " of the picture's " << picture.height() << " rows on a "
                << screen.x << " x " << screen.y << " screen";
        }
    }
    EXPECT_EQ(pages, 5) << "every note has its page";
}

// A note is put away with its Close: on a phone held sideways a finger's size (40 of the phone's
// 390 points high), below the page and clear of it.
TEST(SceneLayout, ANotesCloseIsAFingersSizeOnAPhone) {
    engine::testing::HeadlessWorld world;
    ASSERT_NO_FATAL_FAILURE(test::LoadSceneFile(world, "scenes/game.json"));
    const engine::Widget& close =
        *test::Find(world, "Notes Screen/Close Button").GetComponent<engine::Widget>();
    std::vector<engine::Image*> images;
    test::Find(world, "Notes Screen").GetComponentsInChildren(images, true);
    for (const engine::Vector2 screen : {engine::Vector2{844, 390}, engine::Vector2{2532, 1170}}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        const engine::Rect r = close.ScreenRect(screen);
        const float point = screen.y / 390;
        EXPECT_GE(r.height, 40 * point);
        EXPECT_GE(r.width, 40 * point);
        EXPECT_TRUE((engine::Rect{0, 0, screen.x, screen.y}).Encloses(r));
        for (const engine::Image* page : images)
            if (!page->texture.empty()) EXPECT_FALSE(r.Overlaps(page->ScreenRect(screen)));
    }
}

}  // namespace

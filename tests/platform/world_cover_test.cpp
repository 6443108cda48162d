// A cover over the app (a full-screen ad): the world holds the game's frame steps, game time and
// input from the next frame until the first frame after Uncover, keeps the time scale, takes the
// back key for the cover and gives taps only to the cover's own overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/tween.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace {

using engine::KeyCode;
using engine::testing::HeadlessWorld;

// Counts what the frame loop runs for it: Updates, a sequence's waits, delayed calls, a tween.
class Ticker : public engine::Component {
public:
    int updates = 0;
    int waits = 0;
    int invokes = 0;

protected:
    void Start() override {
        StartSequence(Every(0.1f));
        Invoke([this] { ++invokes; }, 0.5f);
        engine::Tweens::MoveLocalX(transform(), 10, 1);
    }
    void Update() override { ++updates; }

private:
    engine::Sequence Every(float seconds) {
        for (;;) {
            co_await engine::WaitSeconds{seconds};
            ++waits;
        }
    }
};

struct CoverFixture {
    HeadlessWorld world;
    Ticker& ticker = world.Spawn<Ticker>("Ticker");
    int backs = 0;
    CoverFixture() {
        world.StartScene();
        world.StepSeconds(0.2f);
    }
    void Cover(engine::GameObject* overlay = nullptr) {
        world.Cover(overlay, [this] { ++backs; });
    }
};

TEST(WorldCover, HoldsTheGamesFrameStepsAndGameTimeAndKeepsTheTimeScale) {
    CoverFixture f;
    engine::Time::SetTimeScale(0.5f);
    f.world.StepFrame();
    f.Cover();
    f.world.StepFrame();  // the frame in which the cover came up was still the game's
    const int updates = f.ticker.updates, waits = f.ticker.waits;
    const double gameTime = f.world.time().time, unscaled = f.world.time().unscaledTime;
    const float x = f.ticker.transform().localPosition().x;

    f.world.StepSeconds(3);
    EXPECT_TRUE(f.world.frameHeld());
    EXPECT_EQ(f.ticker.updates, updates);
    EXPECT_EQ(f.ticker.waits, waits);
    EXPECT_EQ(f.ticker.invokes, 0) << "due at 0.5 s of game time";
    EXPECT_EQ(f.ticker.transform().localPosition().x, x);
    EXPECT_EQ(f.world.time().time, gameTime);
    EXPECT_EQ(f.world.time().deltaTime, 0);
    EXPECT_NEAR(f.world.time().unscaledTime - unscaled, 3, 1e-3);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);

    f.world.Uncover();
    f.world.StepFrame();
    EXPECT_FALSE(f.world.frameHeld());
    EXPECT_EQ(f.ticker.updates, updates + 1);
    EXPECT_FLOAT_EQ(f.world.time().deltaTime, HeadlessWorld::kFrame * 0.5f);
    EXPECT_GT(f.ticker.transform().localPosition().x, x);
    // Game time goes on from where it stood: the delayed call, asked for at the start, comes at
    // 0.5 s of game time, three seconds of the cover later.
    while (f.ticker.invokes == 0) f.world.StepFrame();
    EXPECT_NEAR(f.world.time().time, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_GT(f.world.time().unscaledTime, 3.5);
    engine::Time::SetTimeScale(1);
}

TEST(WorldCover, TheGameSeesNoInputUnderItAndEscapeGoesToTheCover) {
    CoverFixture f;
    f.Cover();
    f.world.StepFrame();
    engine::InputState& input = f.world.input();
    input.QueueKeyDown(KeyCode::W);
    f.world.Press(KeyCode::Mouse0);
    input.SetMoveAxis({0, 1});
    input.AddLookDelta({5, 2});
    f.world.StepFrame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Mouse0));
    EXPECT_FALSE(input.GetKey(KeyCode::W));
    EXPECT_FALSE(input.anyKeyDown());
    EXPECT_EQ(input.moveAxis(), engine::Vector2(0, 0));
    EXPECT_EQ(input.lookDelta(), engine::Vector2(0, 0));
    EXPECT_EQ(f.backs, 0);

    // The back key, and in the frame that takes it the game still sees nothing of it.
    f.world.Press(KeyCode::Escape);
    f.world.StepFrame();
    EXPECT_EQ(f.backs, 1);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
    f.world.Uncover();
    f.world.StepFrame();
    EXPECT_EQ(f.backs, 1);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape)) << "no pause press after the cover";
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Mouse0));
    // What the player still holds counts again, without a press of its own.
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
    EXPECT_EQ(input.moveAxis(), engine::Vector2(0, 1));
    EXPECT_EQ(input.lookDelta(), engine::Vector2(0, 0)) << "the look made under the cover is gone";
    // Keys work as before.
    f.world.Press(KeyCode::Escape);
    f.world.StepFrame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(f.backs, 1);
}

TEST(WorldCover, TapsReachOnlyTheCoversOwnOverlay) {
    CoverFixture f;
    auto fullScreenButton = [&](const std::string& name, int order, int& presses) {
        engine::GameObject& root = f.world.SpawnObject(name);
        f.world.AddTo<engine::Canvas>(root).sortOrder = order;
        engine::GameObject& body = f.world.SpawnObject("Body", &root.transform());
        f.world.AddTo<engine::Button>(body).onClick.AddListener([&presses](auto) { ++presses; });
        return &root;
    };
    int game = 0, ad = 0;
    fullScreenButton("Pause Screen", 10, game);
    // Beneath the game's screen, so that only the cover can give it the tap.
    engine::GameObject* overlay = fullScreenButton("Test Ad", 1, ad);
    engine::UISystem& ui = f.world.GetFacility<engine::UISystem>();
    const engine::Vector2 centre{640, 360};
    struct Case {
        bool covered;
        engine::GameObject* overlay;
        bool taken;
        int game, ad;
    };
    for (const Case& c : {Case{true, overlay, true, 0, 1}, Case{true, nullptr, false, 0, 0},
                          Case{false, nullptr, true, 1, 0}}) {
        game = ad = 0;
        if (c.covered) f.Cover(c.overlay);
        EXPECT_EQ(ui.Tap(centre), c.taken);
        EXPECT_EQ(game, c.game);
        EXPECT_EQ(ad, c.ad);
        f.world.Uncover();
    }
}

}  // namespace

// The title card: the text of its source, large for a moment, whenever that text changes; it fades
// in, holds and fades out in game time, and stays gone until the text changes again.
#include "platform/ui/title_card.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"

namespace {

struct Card {
    engine::testing::HeadlessWorld world;
    engine::Canvas& canvas = world.Spawn<engine::Canvas>("Canvas");
    engine::Label& source = world.Spawn<engine::Label>(
        "Days", [](engine::Label& l) { l.text = "3 days remaining"; }, &canvas.transform());
    engine::Label& label = world.Spawn<engine::Label>("Card", &canvas.transform());
    engine::TitleCard& card = world.AddTo<engine::TitleCard>(label.gameObject(), [this](auto& c) {
        c.source = engine::Ref<engine::Label>(&source);
        c.fadeIn = 0.5f;
        c.hold = 1;
        c.fadeOut = 0.5f;
    });
    Card() { world.StartScene(); }
    // Steps to `seconds` after the card last showed (it showed at `since`).
    void At(float seconds, float since) {
        world.StepSeconds(seconds - (engine::Time::time() - since));
    }
};

TEST(TitleCard, ShowsTheSourcesTextAtTheStartThenFadesAndStaysGone) {
    Card c;
    c.world.StepFrame();
    const float shown = engine::Time::time();
    EXPECT_EQ(c.label.text, "3 days remaining");
    struct Step {
        float at;
        float min, max;  // the label's alpha
    };
    for (Step s : {Step{0.25f, 0.4f, 0.6f}, Step{1.0f, 1, 1}, Step{1.75f, 0.4f, 0.6f},
                   Step{2.1f, 0, 0}, Step{6, 0, 0}}) {
        c.At(s.at, shown);
        SCOPED_TRACE(s.at);
        EXPECT_GE(c.label.color.a, s.min);
        EXPECT_LE(c.label.color.a, s.max);
    }
}

TEST(TitleCard, EachNewTextShowsAfreshInTheSourcesColour) {
    Card c;
    c.world.StepSeconds(5);
    ASSERT_EQ(c.label.color.a, 0);
    c.source.SetText("Game Over");
    c.source.SetColor(engine::Color::Red());
    c.world.StepSeconds(1);
    EXPECT_EQ(c.label.text, "Game Over");
    EXPECT_EQ(c.label.color, engine::Color::Red());
    // The same text set again is no news.
    c.world.StepSeconds(5);
    c.source.SetText("Game Over");
    c.world.StepSeconds(1);
    EXPECT_EQ(c.label.color.a, 0);
}

TEST(TitleCard, HoldsWhileGameTimeStandsStill) {
    Card c;
    c.world.StepSeconds(1);
    engine::Time::SetTimeScale(0);  // paused, or under an ad
    c.world.StepSeconds(10);
    EXPECT_EQ(c.label.color.a, 1);
    engine::Time::SetTimeScale(1);
    c.world.StepSeconds(2);
    EXPECT_EQ(c.label.color.a, 0);
}

}  // namespace

/*
 * Checks how the interaction loop turns what the view ray reports into outlines, a prompt and
 * uses. Probes placed along the view write what is done to them into the fixture's journal, which
 * tests clear just before the frame they want to look at. Key presses are handled in the next
 * stepped frame, so a Press is followed by StepFrame before anything is expected. Outline, prompt
 * text and prompt colour persist between frames until something replaces or clears them, and
 * several tests rest on that.
 */
#include <gtest/gtest.h>

#include "spine_fixture.h"

namespace {

using engine::KeyCode;
using test::Spine;

// Destroys its target in its Update, which runs before the interaction loop's: the view ray
// reported the target this frame, and the loop then finds it gone.
class Destroyer : public engine::Component {
public:
    // Reads as none once the object is destroyed, so Update destroys it once and does nothing in
    // later frames.
    engine::Ref<engine::GameObject> target;
    static void Reflect(engine::TypeBuilder<Destroyer>& type) { type.Order(-1000); }

private:
    void Update() override {
        if (target) engine::Destroy(*target);
    }
};

TEST(InteractionLoop, HighlightsPromptsAndUsesEveryReportedObjectInRayOrder) {
    Spine s(true);
    test::Probe& near = s.AddProbe("Near", 1.0f);
    test::Probe& far = s.AddProbe("Far", 2.0f);
    s.world.StartScene();
    s.world.StepFrame();
    EXPECT_TRUE(near.highlighted);
    EXPECT_TRUE(far.highlighted);
    // Objects are handled from near to far and share one label, so the later prompt overwrites the
    // earlier one and the current interactable is the farthest.
    EXPECT_EQ(s.prompt.text, "Far");  // the last one's prompt stays
    EXPECT_EQ(s.im->CurrentInteractable(), &far);

    // Leaves only the lines of the frame with the press, so the order of uses can be compared
    // exactly.
    s.journal.clear();
    s.world.Press(KeyCode::Mouse0);
    s.world.StepFrame();
    std::vector<std::string> uses;
    for (const auto& line : s.journal)
        if (line.ends_with("use")) uses.push_back(line);
    EXPECT_EQ(uses, (std::vector<std::string>{"Near: use", "Far: use"}));

    s.im->LoseDetection();  // only the current one loses its outline
    EXPECT_TRUE(near.highlighted);
    EXPECT_FALSE(far.highlighted);
    EXPECT_EQ(s.prompt.text, "");
}

TEST(InteractionLoop, PassesOverObjectsWithoutTheContractAndDestroyedOnes) {
    Spine s(true);
    engine::GameObject& crate = s.world.SpawnObject("Crate");  // on layer 10, not usable
    crate.SetLayer(10);
    crate.transform().SetLocalPosition({3, 1.6f, 2.2f});
    crate.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    s.world.AddTo<engine::BoxCollider>(crate);
    test::Probe& gone = s.AddProbe("Gone", 1.5f);
    test::Probe& far = s.AddProbe("Far", 2.5f);
    s.world.StartScene();
    s.world.StepFrame();
    EXPECT_EQ(s.im->CurrentInteractable(), &far);

    // Added after a first normal frame, so Gone is destroyed in the very frame whose press would
    // have used it.
    s.world.AddTo<Destroyer>(s.world.SpawnObject("Destroyer"),
                             [&](Destroyer& d) { d.target = &gone.gameObject(); });
    s.journal.clear();
    s.world.Press(KeyCode::Mouse0);
    s.world.StepFrame();
    EXPECT_EQ(far.uses, 1);
    // The destroyed probe gets no call at all that it would log, not just no use.
    for (const auto& line : s.journal) EXPECT_FALSE(line.starts_with("Gone"));
}

TEST(InteractionLoop, NothingHappensWhilePaused) {
    Spine s(true);
    test::Probe& probe = s.AddProbe("Probe", 1.0f);
    s.world.StartScene();
    s.world.StepFrame();
    s.gm->PauseResumeGame();
    // Empties the prompt, and the journal is cleared next, so anything found in them afterwards
    // was written by the loop during the pause.
    s.im->LoseDetection();
    s.journal.clear();
    s.world.Press(KeyCode::Mouse0);
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_TRUE(s.journal.empty());
    EXPECT_EQ(probe.uses, 0);
    EXPECT_EQ(s.prompt.text, "");
    EXPECT_TRUE(s.gm->IsPaused());  // the pause input cannot resume
}

TEST(InteractionLoop, PauseInputTogglesThePauseUnlessBlocked) {
    Spine s(true);
    s.world.StartScene();
    // The key goes through the same blocking flag as a direct call to PauseResumeGame.
    s.gm->SetPausableState(true);
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_FALSE(s.gm->IsPaused());
    s.gm->SetPausableState(false);
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_TRUE(s.gm->IsPaused());
}

TEST(InteractionLoop, APromptThatSetsNoColourKeepsThePreviousOne) {
    Spine s(true);
    test::Probe& panel = s.AddProbe("Needs Keycard", 1.0f);
    panel.colour = engine::Color::Red();
    s.world.StartScene();
    s.world.StepFrame();
    EXPECT_EQ(s.prompt.color, engine::Color::Red());
    engine::Destroy(panel.gameObject());
    test::Probe& door = s.AddProbe("Open", 1.0f);
    // This probe gives its text but no colour, so the red left by the panel stays on the label.
    door.setsColour = false;
    s.world.StepFrames(2);
    EXPECT_EQ(s.prompt.text, "Open");
    EXPECT_EQ(s.prompt.color, engine::Color::Red());
}

TEST(InteractionLoop, LastPromptAndHighlightStayWhenTheRaySeesNothing) {
    Spine s(true);
    test::Probe& probe = s.AddProbe("Probe", 1.0f);
    s.world.StartScene();
    s.world.StepFrame();
    // Moves the probe out of the view without LoseDetection being called; an empty ray result
    // alone does not clear the outline or the prompt.
    probe.gameObject().transform().SetLocalPosition({30, 1.6f, 30});
    s.world.StepFrames(2);
    EXPECT_TRUE(probe.highlighted);
    EXPECT_EQ(s.prompt.text, "Probe");
}

}  // namespace

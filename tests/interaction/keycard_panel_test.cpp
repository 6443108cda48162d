/*
 * Tests the panel that ends the game when the right item is in hand. For each item name, or none,
 * the view ray first finds the panel and shows its prompt, then a mouse press uses it. An accepted
 * card starts the finale, is consumed and takes the panel off the usable layer; a refusal leaves
 * these as they were.
 */
#include "interaction/keycard_panel.h"

#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "interaction/item.h"
#include "platform/render/outline.h"

namespace {

using engine::KeyCode;

struct Exit : test::Spine {
    engine::CutscenePlayer& finale = world.Spawn<engine::CutscenePlayer>(
        "Finale", [](engine::CutscenePlayer& c) { c.timeline.duration = 5; });
    KeycardPanel* panel = nullptr;
    Exit() : Spine(/*instantStart=*/true) {
        // AddProbe is borrowed for its position, layer and collider. The Probe is then destroyed,
        // leaving KeycardPanel as the object's interactable.
        test::Probe& spot = AddProbe("Panel", 1.0f);
        engine::GameObject& go = spot.gameObject();
        engine::Destroy(spot);
        world.AddTo<engine::Outline>(go, [](engine::Outline& o) { o.SetEnabled(false); });
        panel =
            &world.AddTo<KeycardPanel>(go, [this](KeycardPanel& p) { p.finaleDirector = &finale; });
    }
    // An item held in hand, named `name`.
    Item& Hold(const std::string& name) {
        // Call this before StartScene. No pick-up is made: being under the head when the scene
        // starts is enough for the item to count as equipped.
        engine::GameObject& go = world.SpawnObject(name, &head.transform());
        return world.AddTo<Item>(go, [name](Item& i) { i.itemName = name; });
    }
};

struct HandCase {
    const char* held;  // nullptr: empty hands
    bool accepted;
};

TEST(KeycardPanel, OnlyTheExactKeycardOpensTheWay) {
    const std::vector<HandCase> cases = {{nullptr, false},
                                         {"Dialer", false},
                                         {"keycard", false},
                                         {"KEYCARD", false},
                                         {"Keycard", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "empty hands");
        Exit e;
        Item* card = c.held ? &e.Hold(c.held) : nullptr;
        e.world.StartScene();
        e.world.StepFrame();
        EXPECT_EQ(e.prompt.text, c.accepted ? "Use" : "Needs Keycard");
        EXPECT_EQ(e.prompt.color, c.accepted ? engine::Color::White() : engine::Color::Red());
        EXPECT_TRUE(e.panel->GetComponent<engine::Outline>()->enabled());

        engine::Ref<Item> held = card;
        e.world.Press(KeyCode::Mouse0);
        e.world.StepFrame();
        EXPECT_EQ(e.finale.isPlaying(), c.accepted);
        // Layer 0 is outside the ray's detected mask, so an accepted panel can no longer be found
        // and used again.
        EXPECT_EQ(e.panel->gameObject().layer(), c.accepted ? 0 : 10);
        if (card) {
            EXPECT_EQ(static_cast<bool>(held), !c.accepted);  // consumed only when accepted
        }
        // With empty hands held is null from the start, and after a refusal it still points to the
        // same item, so one comparison covers both.
        EXPECT_EQ(e.im->EquippedItem(), c.accepted ? nullptr : held.Get());
    }
}

}  // namespace

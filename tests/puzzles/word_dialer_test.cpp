/*
 * Builds a small scene with word drums, an insertion slot, a bulb and a cell door, then drives it
 * frame by frame and checks what the player would see and hear. Machine wires the parts together;
 * a test calls Start, turns dialers directly or through mouse presses, and reads back indices,
 * layers, the bulb keyword, the door position and the captured log. The end of a dialer's turn is
 * what sets its match flag and leads to the machine's check, so tests have to step past the turn
 * before they look. From there success runs in a fixed order: beep and bulb at once, a pause, then
 * the door's slide. Timings are counted in hundredths of a second throughout.
 */
#include "puzzles/word_dialer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/spine_fixture.h"
#include "interaction/item.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "puzzle_sounds.h"
#include "puzzles/dialer.h"
#include "puzzles/dialer_insertion_point.h"

namespace {

using engine::KeyCode;
constexpr float kFrame = 1.0f / 100;  // turn, pause and slide times fall on frames

// One dialer as a test wants it: the word it has to show and the position it starts on. One turn
// moves to the next position, so a test that wants a match after a single turn starts one short,
// for example "tu" (word 3) with index 2.
struct DialerSetup {
    std::string target;
    int index = 0;
};

// The machine: dialers in a row (one of them, optionally, missing until inserted), the slot with
// its standing outline, the bulb and the cell door. The first dialer and the slot stand in front
// of the player's view, the rest out of its reach.
struct Machine : test::Spine {
    // Sounds are checked through the text they leave in the log, so counts build up over the life
    // of one Machine and are not reset between steps of a test.
    engine::LogCapture log;
    // Members initialise in the order they are declared, so root has to stay above slot and bulb,
    // and doorFrame above door, because each child takes its parent's transform here.
    engine::GameObject& root = world.SpawnObject("Machine");
    WordDialer* machine = nullptr;
    std::vector<Dialer*> dialers;
    engine::GameObject& slot = world.SpawnObject("Slot", &root.transform());
    engine::GameObject& bulb = world.SpawnObject("Bulb", &root.transform());
    engine::GameObject& doorFrame = world.SpawnObject("Cell Door");
    engine::GameObject& door = world.SpawnObject("Leaf", &doorFrame.transform());

    Machine(const std::vector<DialerSetup>& setups, int missing = -1, bool slotInView = false)
        : Spine(/*instantStart=*/true) {
        world.Spawn<Audio::AudioManager>(
            "Sounds", [this](Audio::AudioManager& m) { m.sounds = test::PuzzleSounds(world); });
        for (size_t i = 0; i < setups.size(); ++i) {
            engine::GameObject& go =
                world.SpawnObject("Dialer " + std::to_string(i + 1), &root.transform());
            go.SetLayer(10);
            // The first dialer and the slot share one spot in front of the player, so only one of
            // them may stand there. With slotInView set, the first dialer moves away with the rest
            // and can only be turned by calling Interact.
            bool inView = i == 0 && !slotInView;
            go.transform().SetLocalPosition(inView ? engine::Vector3{3, 1.6f, 2}
                                                   : engine::Vector3{-10, 1, float(i)});
            go.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
            world.AddTo<engine::BoxCollider>(go);
            world.AddTo<engine::AudioSource>(go,
                                             [](engine::AudioSource& a) { a.playOnAwake = false; });
            // Unlike the slot's, a dialer's outline starts off; tests that find it on after Start
            // therefore know that looking at the dialer lit it.
            world.AddTo<engine::Outline>(go, [](engine::Outline& o) { o.SetEnabled(false); });
            dialers.push_back(&world.AddTo<Dialer>(go, [&](Dialer& d) {
                d.targetWord = setups[i].target;
                d.index = setups[i].index;
            }));
            // A missing dialer is built in full and then deactivated, so dialers keeps the same
            // positions as setups and the machine still lists it.
            if (int(i) == missing) go.SetActive(false);
        }
        slot.SetLayer(10);
        slot.transform().SetLocalPosition(slotInView ? engine::Vector3{3, 1.6f, 2}
                                                     : engine::Vector3{-10, 3, 0});
        slot.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
        world.AddTo<engine::BoxCollider>(slot);
        world.AddTo<engine::AudioSource>(slot,
                                         [](engine::AudioSource& a) { a.playOnAwake = false; });
        world.AddTo<engine::Outline>(slot);  // on from the start: it marks the empty slot
        world.AddTo<DialerInsertionPoint>(slot);
        world.AddTo<engine::MeshRenderer>(bulb, [](engine::MeshRenderer& r) {
            r.material.EnableKeyword("_EMISSION");  // the machine must put it out itself
        });
        world.AddTo<engine::AudioSource>(door,
                                         [](engine::AudioSource& a) { a.playOnAwake = false; });
        door.transform().SetLocalPosition({2.36f, 1, 0});
        // Added last because its references are looked up here: the dialers, the slot's outline
        // and the bulb's renderer must already exist.
        machine = &world.AddTo<WordDialer>(root, [&](WordDialer& w) {
            for (Dialer* d : dialers) w.dialers.push_back(d);
            w.insertionPointHighlight = slot.GetComponent<engine::Outline>();
            w.disabledDialer = missing >= 0 ? &dialers[missing]->gameObject() : nullptr;
            w.insertionPointObject = &slot;
            w.lightBulbRenderer = bulb.GetComponent<engine::MeshRenderer>();
            w.door = &door;
        });
    }
    // The extra frame after the scene starts gives the player's view a chance to find its target,
    // so prompt and outline can be read as soon as this returns.
    void Start() {
        world.StartScene();
        world.StepFrame(kFrame);
    }
    bool bulbLit() {
        return bulb.GetComponent<engine::MeshRenderer>()->material.IsKeywordEnabled("_EMISSION");
    }
    // Local to the door frame, so only the leaf's own slide shows: 2.36 when shut, 3.36 when open.
    float doorX() { return door.transform().localPosition().x; }
    // `on` is the object's path from its root, such as "Machine/Dialer 1", and both names must
    // match the log line exactly.
    int played(const std::string& clip, const std::string& on) {
        return log.Count("sound '" + clip + "' plays once on '" + on + "'");
    }
    // One use of a dialer, then frames until its turn has ended.
    void Turn(Dialer& d) {
        // Calls the dialer directly instead of pressing a key, so it also works for dialers out of
        // the player's view.
        d.Interact();
        // 76 frames are 0.76 s, one frame past the 0.75 s turn, so the match flag and the
        // machine's check are settled on return.
        world.StepFrames(76, kFrame);
    }
    // The item hangs under the player's head, and the tests call this before Start so that it
    // counts as equipped once the scene runs.
    Item& Hold(const std::string& name) {
        engine::GameObject& go = world.SpawnObject(name, &head.transform());
        return world.AddTo<Item>(go, [name](Item& i) { i.itemName = name; });
    }
};

// Degrees the dialer has turned about its local -X since `from`.
float TurnedAboutMinusX(engine::Quaternion from, engine::Quaternion now) {
    // The rotation since `from`, expressed in the dialer's own starting frame, so the axis below
    // is local and not the world's.
    engine::Quaternion delta = glm::inverse(from) * now;
    float degrees = glm::degrees(glm::angle(delta));
    engine::Vector3 axis = glm::axis(delta);
    // The same turn can come out as an angle about -X or as the rest of the circle about +X. A
    // turn of 30 about -X may read as 330 about +X, and 360 - 330 gives 30 again; a turn the wrong
    // way by 30 gives 330 and fails the test.
    return axis.x > 0 ? 360 - degrees : degrees;
}

TEST(Dialer, EachTurnIsASixthOfTheDrumAndTheWordAfterItWrapsAtSix) {
    struct Case {
        int from, to;
    };
    // The 6 and 11 cases cover a start beyond the drum. 6 goes to 0, where a plain remainder of 7
    // by 6 would give 1, so the rule is to reset to 0 once the next index reaches six.
    for (Case c : std::vector<Case>{{0, 1}, {3, 4}, {4, 5}, {5, 0}, {6, 0}, {11, 0}}) {
        SCOPED_TRACE(c.from);
        Machine m({{"el", c.from}});
        m.Start();
        Dialer& d = *m.dialers[0];
        engine::Quaternion before = d.transform().localRotation();
        d.Interact();
        EXPECT_EQ(d.index, c.to);  // at once, not at the end of the turn
        // Layer 0 is how a turning dialer is kept from being used again; it returns to 10 when the
        // turn ends.
        EXPECT_EQ(d.gameObject().layer(), 0);
        EXPECT_EQ(m.played("dialer_rotate", "Machine/Dialer 1"), 1);
        m.world.StepFrames(38, kFrame);
        // 38 of 75 frames is just over half the turn, about 30.4 degrees at an even speed, hence
        // the wide tolerance.
        EXPECT_NEAR(TurnedAboutMinusX(before, d.transform().localRotation()), 30, 1.0f);
        EXPECT_EQ(d.gameObject().layer(), 0);
        m.world.StepFrames(38, kFrame);
        EXPECT_NEAR(TurnedAboutMinusX(before, d.transform().localRotation()), 60, 0.05f);
        EXPECT_EQ(d.gameObject().layer(), 10);
        // "el" is word 5, so only the start at 4 ends matched.
        EXPECT_EQ(d.isMatched, c.to == 5);
    }
}

TEST(Dialer, SixTurnsBringTheSameWordBackAfterAFullTurn) {
    Machine m({{"tu", 3}});
    m.Start();
    Dialer& d = *m.dialers[0];
    engine::Quaternion before = d.transform().localRotation();
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        m.Turn(d);
        shown.push_back(d.index);
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 5, 0, 1, 2, 3}));
    EXPECT_TRUE(d.isMatched);
    float left = glm::degrees(glm::angle(glm::inverse(before) * d.transform().localRotation()));
    // Tighter than six single-turn tolerances of 0.05 added up (0.3), so small errors may not pile
    // up from turn to turn.
    EXPECT_NEAR(left, 0, 0.1f);
    EXPECT_EQ(m.played("dialer_rotate", "Machine/Dialer 1"), 6);
}

TEST(Dialer, MatchesOnlyItsExactTargetWord) {
    struct Case {
        const char* target;
        int from;  // one turn later the drum shows words[from + 1]
        bool matched;
    };
    // The words are compared as UTF-8 bytes, with no folding of case or accents. An empty target
    // is no wildcard either: it stays unmatched.
    const std::vector<Case> cases = {
        {"en", 0, true},
        {"EN", 0, false},
        {"En", 0, false},
        {"lecci\xC3\xB3n", 3, true},
        {"leccion", 3, false},             // the accent is part of the word
        {"lecci\x6F\xCC\x81n", 3, false},  // a decomposed ó is another text
        {"abismo", 0, false},
        {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Machine m({{c.target, c.from}});
        m.Start();
        m.Turn(*m.dialers[0]);
        EXPECT_EQ(m.dialers[0]->isMatched, c.matched);
    }
}

TEST(Dialer, UseWhileItTurnsDoesNothing) {
    Machine m({{"abismo", 0}});
    m.Start();
    Dialer& d = *m.dialers[0];
    EXPECT_EQ(m.prompt.text, "Rotate");
    EXPECT_EQ(m.prompt.color, engine::Color::White());
    EXPECT_TRUE(d.GetComponent<engine::Outline>()->isOn());
    // Real key presses are used here, since the point is what the player's input can reach during
    // a turn.
    m.world.Press(KeyCode::Mouse0);
    m.world.StepFrame(kFrame);
    EXPECT_EQ(d.index, 1);
    for (int frame : {10, 30, 30}) {  // presses at 0.1, 0.4 and 0.7 s into the turn
        m.world.StepFrames(frame - 1, kFrame);
        m.world.Press(KeyCode::Mouse0);
        m.world.StepFrame(kFrame);
        EXPECT_EQ(d.index, 1);
    }
    // This is 0.8 s after the turn began. Had a press during the turn restarted it, the dialer
    // would still be busy now; had one been stored, the index would already have moved past 1.
    m.world.StepFrames(10, kFrame);  // the turn is over: usable again
    m.world.Press(KeyCode::Mouse0);
    m.world.StepFrame(kFrame);
    EXPECT_EQ(d.index, 2);
    EXPECT_EQ(m.played("dialer_rotate", "Machine/Dialer 1"), 2);
}

TEST(Dialer, DisableTakesItOutOfReachForGood) {
    Machine m({{"abismo", 0}});
    m.Start();
    Dialer& d = *m.dialers[0];
    EXPECT_TRUE(d.GetComponent<engine::Outline>()->isOn());
    d.Disable();
    EXPECT_FALSE(d.GetComponent<engine::Outline>()->isOn());
    EXPECT_EQ(d.gameObject().layer(), 0);
    m.world.Press(KeyCode::Mouse0);
    m.world.StepFrames(5, kFrame);
    EXPECT_EQ(d.index, 0);
}

// Targets "Encuentra" "tu" "lección": words 0, 3 and 4 on the drum.
std::vector<DialerSetup> ThreeDialers(int lastIndex) {
    // The first two dialers are one turn short of their words: 5 wraps to 0 and 2 goes to 3. The
    // last is up to the test: 3 is one turn short, 2 lands on the wrong word, and 4 already shows
    // the right one.
    return {{"Encuentra", 5}, {"tu", 2}, {"lecci\xC3\xB3n", lastIndex}};
}

TEST(WordDialer, TheBulbStartsDarkAndNothingHappensUntilEveryDialerMatches) {
    Machine m(ThreeDialers(2));
    m.Start();
    EXPECT_FALSE(m.bulbLit());
    m.Turn(*m.dialers[0]);  // Encuentra: matched
    m.Turn(*m.dialers[2]);  // "tu" on a "lección" dialer
    m.Turn(*m.dialers[1]);  // tu: matched
    // Twice the 1.5 s pause, so a door wrongly set going would have moved by now.
    m.world.StepSeconds(3, kFrame);
    EXPECT_FALSE(m.bulbLit());
    EXPECT_NEAR(m.doorX(), 2.36f, 1e-5);
    EXPECT_EQ(m.played("beep_success", "Machine/Slot"), 0);
}

TEST(WordDialer, TheLastDialerInPlaceBeepsLightsTheBulbAndSlidesTheDoorAfterAPause) {
    Machine m(ThreeDialers(3));
    m.Start();
    m.Turn(*m.dialers[0]);
    m.Turn(*m.dialers[1]);
    EXPECT_FALSE(m.bulbLit());

    m.dialers[2]->Interact();  // the use input: t = 0
    m.world.StepFrames(74, kFrame);
    EXPECT_EQ(m.played("beep_success", "Machine/Slot"), 0);
    m.world.StepFrames(2, kFrame);  // the turn ends at 0.75 s
    EXPECT_EQ(m.played("beep_success", "Machine/Slot"), 1);
    EXPECT_TRUE(m.bulbLit());
    m.world.StepFrames(148, kFrame);  // 2.24 s: still shut
    EXPECT_NEAR(m.doorX(), 2.36f, 1e-5);
    EXPECT_EQ(m.played("cell_door", "Cell Door/Leaf"), 0);
    m.world.StepFrames(2, kFrame);  // 2.26 s: the slide has started
    EXPECT_EQ(m.played("cell_door", "Cell Door/Leaf"), 1);
    // Now 3.19 s, 0.94 s into a slide that began at 2.25 s: 0.94 / 1.85 of one unit puts the door
    // near 2.87.
    m.world.StepFrames(93, kFrame);  // halfway through 1.85 s
    EXPECT_NEAR(m.doorX(), 2.86f, 0.02f);
    // 4.14 s, just past the slide's end at 2.25 + 1.85 = 4.10 s.
    m.world.StepFrames(95, kFrame);
    EXPECT_NEAR(m.doorX(), 3.36f, 1e-4);
}

TEST(WordDialer, SuccessIsNotLatchedButTheDoorGoesNoFurther) {
    Machine m(ThreeDialers(3));
    m.Start();
    for (Dialer* d : m.dialers) m.Turn(*d);
    m.world.StepSeconds(4, kFrame);
    ASSERT_NEAR(m.doorX(), 3.36f, 1e-4);
    EXPECT_EQ(m.played("beep_success", "Machine/Slot"), 1);
    EXPECT_EQ(m.played("cell_door", "Cell Door/Leaf"), 1);

    m.Turn(*m.dialers[2]);  // away: it no longer matches, yet the bulb and the door stay
    EXPECT_FALSE(m.dialers[2]->isMatched);
    EXPECT_TRUE(m.bulbLit());
    // The turn away left the drum on word 5, so five more pass 0, 1, 2 and 3 and end on 4, which
    // is a fresh success.
    for (int i = 0; i < 5; ++i) m.Turn(*m.dialers[2]);  // and back into place
    m.world.StepSeconds(4, kFrame);
    EXPECT_EQ(m.played("beep_success", "Machine/Slot"), 2);
    EXPECT_EQ(m.played("cell_door", "Cell Door/Leaf"), 2);
    // The slide ends at a fixed place; one measured from where the door stands would have carried
    // it on to 4.36.
    EXPECT_NEAR(m.doorX(), 3.36f, 1e-4);
}

TEST(WordDialer, ADialerNeverTurnedKeepsItsSceneFlagEvenOnItsWord) {
    // The third dialer shows "lección" from the start, but only a turn ends with a check.
    Machine m(ThreeDialers(4));
    m.Start();
    m.Turn(*m.dialers[0]);
    m.Turn(*m.dialers[1]);
    m.world.StepSeconds(3, kFrame);
    EXPECT_FALSE(m.bulbLit());
    EXPECT_NEAR(m.doorX(), 2.36f, 1e-5);
}

TEST(WordDialer, ADialerGoneFromTheMachineKeepsTheDoorShut) {
    Machine m(ThreeDialers(3));
    m.Start();
    m.Turn(*m.dialers[0]);
    // The two dialers left both end on their words, so a destroyed entry must count as unmatched
    // and not be skipped. The test's own pointer to it is not used after this.
    engine::Destroy(m.dialers[1]->gameObject());
    m.Turn(*m.dialers[2]);
    m.world.StepSeconds(3, kFrame);
    EXPECT_FALSE(m.bulbLit());
    EXPECT_NEAR(m.doorX(), 2.36f, 1e-5);
}

TEST(DialerInsertionPoint, OnlyTheExactDialerItemFillsTheSlot) {
    struct Case {
        const char* held;  // nullptr: empty hands
        bool accepted;
    };
    const std::vector<Case> cases = {{nullptr, false},  {"Keycard", false}, {"dialer", false},
                                     {"DIALER", false}, {"Dialer ", false}, {"Dialer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "empty hands");
        Machine m({{"Encuentra", 5}, {"en", 0}}, /*missing=*/1, /*slotInView=*/true);
        // A Ref turns empty when its item is destroyed, which is how the check below can tell that
        // the item was consumed.
        engine::Ref<Item> held = c.held ? &m.Hold(c.held) : nullptr;
        m.Start();
        EXPECT_EQ(m.prompt.text, c.accepted ? "Use" : "Missing Item");
        EXPECT_EQ(m.prompt.color, c.accepted ? engine::Color::White() : engine::Color::Red());
        EXPECT_TRUE(m.slot.GetComponent<engine::Outline>()->isOn());  // its standing marker

        m.world.Press(KeyCode::Mouse0);
        m.world.StepFrame(kFrame);
        EXPECT_EQ(m.dialers[1]->gameObject().activeSelf(), c.accepted);
        EXPECT_EQ(m.slot.GetComponent<engine::BoxCollider>()->enabled(), !c.accepted);
        EXPECT_EQ(m.slot.GetComponent<engine::Outline>()->isOn(), !c.accepted);
        EXPECT_EQ(m.slot.layer(), c.accepted ? 0 : 10);
        EXPECT_EQ(m.played("dialer_insert", "Machine/Slot"), c.accepted ? 1 : 0);
        // With empty hands the reference is null from the beginning and says nothing about
        // consumption.
        if (c.held) {
            EXPECT_EQ(static_cast<bool>(held), !c.accepted);  // consumed only when accepted
        }
        EXPECT_EQ(m.im->EquippedItem(), c.accepted ? nullptr : held.Get());
    }
}

TEST(DialerInsertionPoint, TheInsertedDialerTurnsAndCountsLikeTheOthers) {
    Machine m({{"Encuentra", 5}, {"en", 0}}, /*missing=*/1, /*slotInView=*/true);
    m.Hold("Dialer");
    m.Start();
    m.Turn(*m.dialers[0]);
    m.world.StepSeconds(3, kFrame);
    EXPECT_FALSE(m.bulbLit());  // the missing dialer is listed and not matched

    // Called directly, as the slot accepts the item the player holds whether or not a key was
    // pressed.
    m.slot.GetComponent<DialerInsertionPoint>()->Interact();
    m.world.StepFrame(kFrame);
    Dialer& inserted = *m.dialers[1];
    EXPECT_EQ(m.prompt.text, "Use");  // the slot is gone from the view: the prompt stays
    // Inserting only activates the dialer, still on word 0; this turn brings it to "en", word 1,
    // and completes the machine.
    m.Turn(inserted);
    EXPECT_TRUE(inserted.isMatched);
    EXPECT_EQ(inserted.gameObject().layer(), 10);
    EXPECT_TRUE(m.bulbLit());
    m.world.StepSeconds(4, kFrame);
    EXPECT_NEAR(m.doorX(), 3.36f, 1e-4);
}

}  // namespace

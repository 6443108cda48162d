/*
 * Tests the machine that collects words into a sentence and lifts a door when the submitted
 * sentence is exactly the expected one. A fixture builds the machine with its display, noise, door
 * and sounds; a test may still change that setup until it calls Start, then it edits and submits,
 * directly or by pressing a key in the player's view. Results are read from the display, the
 * door's height, the noise radius and the captured log, where passes and sounds leave their lines.
 * Log counts run from the start of a fixture, so a second pass is expected as 2.
 */
#include "puzzles/sentence_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/spine_fixture.h"
#include "noise/noise_maker.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/render/outline.h"
#include "platform/sensors/range_sensor.h"
#include "puzzle_sounds.h"
#include "puzzles/action_button.h"
#include "puzzles/word_button.h"

namespace {

using engine::KeyCode;
using Words = std::vector<std::string>;
// Ten milliseconds a frame, so frame counts read as hundredths of a second: a key's 0.15 s stroke
// is 15 frames.
constexpr float kFrame = 1.0f / 100;
const engine::Color kDisplayGreen{0.2f, 0.9f, 0.35f, 1};
// Must match the machine's own wording: it shows this for an empty sentence even when the display
// began with another text.
const std::string kEmpty = "Correct sentence required!";

// The machine with its display, its noise, the door it holds shut, and one key of each kind in
// front of the player's view (the word key nearer, so the ray reports it alone).
struct Panel : test::Spine {
    engine::LogCapture log;
    // Members are built in the order they are declared, so a parent must stand above its child:
    // the root before the noise, the door frame before the leaf.
    engine::GameObject& root = world.SpawnObject("Machine");
    engine::GameObject& noise = world.SpawnObject("Noise", &root.transform());
    engine::Label& display = world.AddTo<engine::Label>(world.SpawnObject("Display"));
    engine::GameObject& doorFrame = world.SpawnObject("Server Door");
    engine::GameObject& door = world.SpawnObject("Leaf", &doorFrame.transform());
    // Null until the constructor's body adds the machine, after the parts it is handed or looks
    // for.
    SentenceMachine* machine = nullptr;

    // Builds everything but does not start the scene, so that a test can still add keys, change
    // the display's text or destroy the noise.
    explicit Panel(Words correct = {"THE", "ABYSS", "NEVER", "FORGETS", "YOU"})
        : Spine(/*instantStart=*/true) {
        world.Spawn<Audio::AudioManager>(
            "Sounds", [this](Audio::AudioManager& m) { m.sounds = test::PuzzleSounds(world); });
        root.transform().SetLocalPosition({20, 0, 0});
        world.AddTo<engine::AudioSource>(root,
                                         [](engine::AudioSource& a) { a.playOnAwake = false; });
        // Radius 0 at the start means silence; a radius above 0 later can only come from a failed
        // submit. The mask has bit 9 alone set.
        world.AddTo<engine::RangeSensor>(noise, [](engine::RangeSensor& r) {
            r.radius = 0;
            r.detectedLayers = 1u << 9;
        });
        world.AddTo<NoiseMaker>(noise, [](NoiseMaker& n) {
            n.speedRate = 0.5f;
            n.maxRange = 14;
            n.audioClipName = "Noise";
        });
        display.SetText(kEmpty);
        display.SetColor(kDisplayGreen);
        world.AddTo<engine::AudioSource>(door,
                                         [](engine::AudioSource& a) { a.playOnAwake = false; });
        // The shut height. The open one is 1.072, so the leaf rises 2.2 in all.
        door.transform().SetLocalPosition({0, -1.128f, 0});
        machine = &world.AddTo<SentenceMachine>(root, [&](SentenceMachine& s) {
            s.correctSentence = correct;
            s.door = &door;
            s.displayText = &display;
        });
    }
    // Makes a key with its collider, sound, outline and cap, and adds the key component last, when
    // those are in place. The caller gets it back to set its word or direction before Start.
    template <class Key>
    Key& AddKey(const std::string& name, float distance, float restY) {
        engine::GameObject& go = world.SpawnObject(name, &root.transform());
        // The layer tells whether the key is in reach: the stroke checks expect 0 while it goes
        // down and 10 again afterwards.
        go.SetLayer(10);
        // Placed in world space, before the player, although the parent machine stands at x = 20.
        // A distance of 1 gives z = 2.
        go.transform().SetPositionAndRotation({3, 1.6f, 3 - distance}, {1, 0, 0, 0});
        go.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
        world.AddTo<engine::BoxCollider>(go);
        world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
        // Off at the start, so finding it on later shows that the player's look lit it.
        world.AddTo<engine::Outline>(go, [](engine::Outline& o) { o.SetEnabled(false); });
        engine::GameObject& cap = world.SpawnObject("Cap", &go.transform());
        cap.transform().SetLocalPosition({0, restY, 0});
        return world.AddTo<Key>(go);
    }
    // The one frame lets the player's view find a key, so the prompt and outline can be checked
    // straight after.
    void Start() {
        world.StartScene();
        world.StepFrame(kFrame);
    }
    // Appends directly, without key strokes, so no frames need to pass between words.
    void Enter(const Words& words) {
        for (const std::string& w : words) machine->AppendWord(w);
    }
    // Counts since the fixture was built. The object is named by its path, as in "Server
    // Door/Leaf".
    int played(const std::string& clip, const std::string& on) {
        return log.Count("sound '" + clip + "' plays once on '" + on + "'");
    }
    // Reads through the noise object, so it is not for a test that has destroyed it.
    float noiseRadius() { return noise.GetComponent<engine::RangeSensor>()->Radius(); }
    float doorY() { return door.transform().localPosition().y; }
};

TEST(SentenceMachine, OnlyTheExactSentenceWordForWordOpensTheDoor) {
    struct Case {
        const char* what;
        Words entered;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"the sentence", {"THE", "ABYSS", "NEVER", "FORGETS", "YOU"}, true},
        {"wrong order", {"THE", "ABYSS", "FORGETS", "NEVER", "YOU"}, false},
        {"one word more", {"THE", "ABYSS", "NEVER", "FORGETS", "YOU", "BACK"}, false},
        {"one word short", {"THE", "ABYSS", "NEVER", "FORGETS"}, false},
        {"another last word", {"THE", "ABYSS", "NEVER", "FORGETS", "ME"}, false},
        {"lower case", {"the", "abyss", "never", "forgets", "you"}, false},
        {"one letter off in case", {"THE", "ABYSS", "NEVER", "FORGETS", "You"}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, since a submit clears neither the sentence nor the log.
        Panel p;
        p.Start();
        p.Enter(c.entered);
        // True submits the sentence; false deletes its last word.
        p.machine->Action(true);
        p.world.StepFrame(kFrame);
        EXPECT_EQ(p.log.Count("Passed"), c.passes ? 1 : 0);
        EXPECT_EQ(p.played("beep_success", "Machine"), c.passes ? 1 : 0);
        EXPECT_EQ(p.played("electronic_door_slide", "Server Door/Leaf"), c.passes ? 1 : 0);
        EXPECT_EQ(p.played("beep_error", "Machine"), c.passes ? 0 : 1);
        EXPECT_EQ(p.display.color, c.passes ? kDisplayGreen : engine::Color::Red());
        EXPECT_EQ(p.noiseRadius() > 0, !c.passes);         // the noise spreads from the machine
        EXPECT_EQ(p.machine->currentSentence, c.entered);  // never cleared by a submit
        // Joins the words with single spaces and none in front: THE, then THE ABYSS. No words
        // leave it empty, and the display must then show the empty-sentence text.
        std::string shown;
        for (const std::string& w : c.entered) shown += (shown.empty() ? "" : " ") + w;
        EXPECT_EQ(p.display.text, c.entered.empty() ? kEmpty : shown);
        // Longer than the 1.9 s slide, so a door that was going to move has come to rest.
        p.world.StepSeconds(2, kFrame);
        EXPECT_NEAR(p.doorY(), c.passes ? 1.072f : -1.128f, 1e-4);
    }
}

TEST(SentenceMachine, TheDoorSlidesUpInAboutTwoSecondsAndAgainOnASecondPass) {
    Panel p;
    p.Start();
    p.Enter({"THE", "ABYSS", "NEVER", "FORGETS", "YOU"});
    p.machine->Action(true);
    p.world.StepFrames(96, kFrame);  // halfway through 1.9 s (the tween starts a frame later)
    // The middle between -1.128 and 1.072 is -0.028. The tolerance of 0.03 is between two and
    // three frames of travel at the average speed, 2.2 / 190 or about 0.012 a frame.
    EXPECT_NEAR(p.doorY(), (1.072f - 1.128f) / 2, 0.03f);
    // 96 + 95 = 191 frames: one before the tween starts and 190 for the slide.
    p.world.StepFrames(95, kFrame);
    EXPECT_NEAR(p.doorY(), 1.072f, 1e-4);

    p.machine->Action(true);  // nothing is locked: the success runs again, the door stays up
    p.world.StepSeconds(2, kFrame);
    EXPECT_EQ(p.log.Count("Passed"), 2);
    EXPECT_EQ(p.played("beep_success", "Machine"), 2);
    EXPECT_EQ(p.played("electronic_door_slide", "Server Door/Leaf"), 2);
    // A second slide added onto the first would have ended at 3.272.
    EXPECT_NEAR(p.doorY(), 1.072f, 1e-4);
}

TEST(SentenceMachine, AFailedSentenceStaysRedAndNoisyUntilItChanges) {
    Panel p;
    p.Start();
    p.Enter({"THE", "ABYSS", "LOOKS", "BACK"});
    p.machine->Action(true);
    p.world.StepSeconds(4, kFrame);  // the first noise has run out
    // Must be back at exactly 0, or the next check could not tell a new noise from the old one.
    ASSERT_EQ(p.noiseRadius(), 0);
    p.machine->Action(true);  // the same sentence again
    p.world.StepFrame(kFrame);
    EXPECT_GT(p.noiseRadius(), 0);
    EXPECT_EQ(p.played("beep_error", "Machine"), 2);
    EXPECT_EQ(p.display.color, engine::Color::Red());
    EXPECT_EQ(p.display.text, "THE ABYSS LOOKS BACK");

    // The sentence is still wrong, yet the green returns: red marks a failed submit and lasts only
    // until the next change.
    p.machine->Action(false);
    EXPECT_EQ(p.display.color, kDisplayGreen);
    EXPECT_EQ(p.display.text, "THE ABYSS LOOKS");
    p.machine->Action(true);
    EXPECT_EQ(p.display.color, engine::Color::Red());
    p.machine->AppendWord("YOU");
    EXPECT_EQ(p.display.color, kDisplayGreen);
    EXPECT_EQ(p.display.text, "THE ABYSS LOOKS YOU");
}

TEST(SentenceMachine, EditsShowOnTheDisplay) {
    struct Step {
        const char* word;  // nullptr: delete
        const char* shown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // In the last case the final delete proves that BACK was not stored out of sight: if it had
    // been, seven words would remain instead of six.
    const std::vector<Case> cases = {
        {"append and delete back to empty",
         {{"THE", "THE"},
          {"ABYSS", "THE ABYSS"},
          {nullptr, "THE"},
          {nullptr, "Correct sentence required!"}}},
        {"a repeated word loses only its last copy",
         {{"YOU", "YOU"},
          {"NEVER", "YOU NEVER"},
          {"YOU", "YOU NEVER YOU"},
          {nullptr, "YOU NEVER"}}},
        {"an eighth word is ignored",
         {{"ME", "ME"},
          {"ME", "ME ME"},
          {"ME", "ME ME ME"},
          {"ME", "ME ME ME ME"},
          {"ME", "ME ME ME ME ME"},
          {"ME", "ME ME ME ME ME ME"},
          {"ME", "ME ME ME ME ME ME ME"},
          {"BACK", "ME ME ME ME ME ME ME"},
          {nullptr, "ME ME ME ME ME ME"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel p;
        p.Start();
        // The steps build on one another within a case, on the same panel.
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.word ? s.word : "delete");
            if (s.word)
                p.machine->AppendWord(s.word);
            else
                p.machine->Action(false);
            EXPECT_EQ(p.display.text, s.shown);
            EXPECT_EQ(p.display.color, kDisplayGreen);
        }
        // Nothing was submitted, so neither a delete nor the ignored word may beep.
        EXPECT_EQ(p.played("beep_error", "Machine"), 0);
    }
}

TEST(SentenceMachine, TheDisplayKeepsItsSceneTextUntilTheFirstChange) {
    Panel p;
    // Differs from the empty-sentence text, so any early refresh by the machine would show.
    p.display.SetText("PRESS THE WORDS");
    p.Start();
    EXPECT_EQ(p.display.text, "PRESS THE WORDS");
    p.machine->Action(false);  // delete on an empty sentence: no change at all
    EXPECT_EQ(p.display.text, "PRESS THE WORDS");
    p.machine->Action(true);  // an empty submit fails and shows the empty-sentence text
    EXPECT_EQ(p.display.text, kEmpty);
    EXPECT_EQ(p.display.color, engine::Color::Red());
    p.machine->Action(false);  // still empty: the red stays
    EXPECT_EQ(p.display.color, engine::Color::Red());
}

TEST(SentenceMachine, ASentenceLongerThanSevenWordsCanNeverBeEntered) {
    Words eight = {"THE", "ABYSS", "NEVER", "FORGETS", "YOU", "LOOKS", "BACK", "ME"};
    Panel p(eight);
    p.Start();
    p.Enter(eight);
    // The first seven words match the expected ones, but a matching beginning is not enough to
    // pass.
    EXPECT_EQ(p.machine->currentSentence.size(), 7u);
    p.machine->Action(true);
    EXPECT_EQ(p.log.Count("Passed"), 0);
    EXPECT_EQ(p.played("beep_error", "Machine"), 1);
}

TEST(SentenceMachine, AnEmptyExpectedSentencePassesAtOnce) {
    // The empty list has to be passed explicitly, because the default is the five-word sentence.
    Panel p(Words{});
    p.Start();
    p.machine->Action(true);
    EXPECT_EQ(p.log.Count("Passed"), 1);
    EXPECT_EQ(p.display.text, kEmpty);
}

TEST(SentenceMachine, WithoutANoiseEmitterAWrongSentenceStillBeepsRed) {
    Panel p;
    // Done before Start, so the machine begins its life without the emitter.
    engine::Destroy(p.noise);
    p.Start();
    p.machine->AppendWord("ME");
    p.machine->Action(true);
    EXPECT_EQ(p.display.color, engine::Color::Red());
    EXPECT_EQ(p.played("beep_error", "Machine"), 1);
}

// Presses go down in 0.15 s with the key out of reach, then the cap rises for 0.15 s while the
// key can be pressed again.
template <class Key>
void CheckPressStroke(float pressedY, float restY, const std::string& shownAfterOnePress) {
    Panel p;
    Key& key = p.AddKey<Key>("Key", 1.0f, restY);
    // The branches must be resolved at compile time: only one key type has a word and only the
    // other a direction, so a plain if would not compile.
    if constexpr (std::is_same_v<Key, WordButton>) key.word = "ABYSS";
    if constexpr (std::is_same_v<Key, ActionButton>) {
        key.isForward = false;
        // Three words, so that both presses of the delete key change the text: THE YOU, then THE.
        p.machine->currentSentence = {"THE", "YOU", "ME"};
    }
    engine::Transform& cap = key.transform().GetChild(0)->gameObject().transform();
    p.Start();
    EXPECT_EQ(p.prompt.text, "Press");
    EXPECT_EQ(p.prompt.color, engine::Color::White());
    EXPECT_TRUE(key.template GetComponent<engine::Outline>()->isOn());

    p.world.Press(KeyCode::Mouse0);
    p.world.StepFrame(kFrame);  // pressed in this frame
    // Out of reach from the very frame of the press, which is what keeps the second click below
    // from counting.
    EXPECT_EQ(key.gameObject().layer(), 0);
    EXPECT_EQ(p.played("button_press", "Machine/Key"), 1);
    EXPECT_EQ(p.display.text, shownAfterOnePress);
    p.world.StepFrames(5, kFrame);
    p.world.Press(KeyCode::Mouse0);  // mid-stroke: out of reach
    p.world.StepFrame(kFrame);
    EXPECT_EQ(p.display.text, shownAfterOnePress);
    EXPECT_EQ(p.played("button_press", "Machine/Key"), 1);
    p.world.StepFrames(8, kFrame);  // 0.14 s: still going down
    EXPECT_EQ(key.gameObject().layer(), 0);
    p.world.StepFrames(2, kFrame);  // 0.16 s: down, and on its way back up
    EXPECT_NEAR(cap.localPosition().y, pressedY, 2e-4);
    EXPECT_EQ(key.gameObject().layer(), 10);
    // Now 0.22 s after the press, about halfway up. For the word key the cap must lie between
    // 0.130 and 0.152.
    p.world.StepFrames(6, kFrame);
    float rising = cap.localPosition().y;
    EXPECT_GT(rising, pressedY + 0.005f);
    EXPECT_LT(rising, restY - 0.005f);
    p.world.Press(KeyCode::Mouse0);  // usable again while the cap still rises
    p.world.StepFrame(kFrame);
    EXPECT_EQ(p.played("button_press", "Machine/Key"), 2);
    EXPECT_NE(p.display.text, shownAfterOnePress);
    // 0.4 s covers the whole second stroke, 0.15 s down and 0.15 s up.
    p.world.StepFrames(40, kFrame);
    EXPECT_NEAR(cap.localPosition().y, restY, 1e-4);
    EXPECT_EQ(key.gameObject().layer(), 10);
}

TEST(WordButton, APressAddsItsWordAndTheKeyDipsToItsHeights) {
    CheckPressStroke<WordButton>(0.125f, 0.157f, "ABYSS");
}

TEST(ActionButton, APressActsAndTheKeyDipsToItsHeights) {
    CheckPressStroke<ActionButton>(0.053f, 0.084f, "THE YOU");
}

// Goes the whole way from the click through the key to the machine and the door, where the other
// sentence tests call the machine directly.
TEST(ActionButton, TheSubmitKeyJudgesTheSentence) {
    Panel p;
    ActionButton& enter = p.AddKey<ActionButton>("Enter", 1.0f, 0.084f);
    enter.isForward = true;
    p.Start();
    p.Enter({"THE", "ABYSS", "NEVER", "FORGETS", "YOU"});
    p.world.Press(KeyCode::Mouse0);
    p.world.StepFrame(kFrame);
    EXPECT_EQ(p.log.Count("Passed"), 1);
    p.world.StepSeconds(2, kFrame);
    EXPECT_NEAR(p.doorY(), 1.072f, 1e-4);
}

}  // namespace

// End to end on the real game scene file: the words a player reads on the puzzles. Each dialer's
// drum shows, on the face turned to the player, the word its index names, before and after every
// turn; each key of the sentence machine carries its own word on its cap, upright and unmirrored
// for the player at the machine, and the word goes down with the cap when pressed.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "interaction/item.h"
#include "platform/render/world_text.h"
#include "puzzles/action_button.h"
#include "puzzles/dialer.h"
#include "puzzles/word_button.h"
#include "support/game_scene.h"

namespace {

using engine::Vector3;
using test::GameScene;

struct Facing {
    const engine::WorldText* text = nullptr;
    float towardViewer = -2;  // cosine between the text's face and the way to the viewer
    float upright = 0;        // cosine between the text's up and the world's up
    float unmirrored = 0;     // cosine between the text's right and the viewer's right
};

// Of the world texts under `object`, the one whose face looks most straight at `eye`.
Facing FrontText(engine::GameObject& object, Vector3 eye) {
    std::vector<engine::WorldText*> texts;
    object.GetComponentsInChildren(texts);
    Facing best;
    for (const engine::WorldText* t : texts) {
        const engine::Transform& tr = t->transform();
        const Vector3 toEye = glm::normalize(eye - tr.position());
        const float cosine = glm::dot(tr.forward() * -1.0f, toEye);  // the text reads from its +Z
        if (cosine <= best.towardViewer) continue;
        const Vector3 viewerRight = glm::normalize(glm::cross(-toEye, Vector3(0, 1, 0)));
        best = {t, cosine, glm::dot(tr.up(), Vector3(0, 1, 0)), glm::dot(tr.right(), viewerRight)};
    }
    return best;
}

TEST(PuzzleWordsScene, EachDialerShowsTheWordOfItsIndexBeforeAndAfterEveryTurn) {
    GameScene s;
    s.WakeUp();
    // Half a minute in the walkway: Morvane's rounds would see the player from the cell corridor.
    s.Find("Morvane").SetActive(false);
    const Vector3 walkway{-11.3f, 0.9f, -9.3f};           // within reach of every dialer
    test::Get<Item>(s.world, "Items/Dialer").Interact();  // the missing one, from the cafe
    s.LookAndUse(walkway, "Word Dialer/Insertion Point", "Use");
    ASSERT_TRUE(s.Find("Word Dialer/Dialer 4").activeSelf());
    // The machine's front: the way its dialers' starting words face.
    const Vector3 front = -s.Find("Word Dialer").transform().forward();
    for (int i = 1; i <= 6; ++i) {
        const std::string path = "Word Dialer/Dialer " + std::to_string(i);
        // A player reading this dialer from a step and a half in front of it.
        const Vector3 eye =
            s.Find(path).transform().position() + front * 1.5f + Vector3(0, 0.3f, 0);
        auto& dialer = test::Get<Dialer>(s.world, path);
        std::vector<engine::WorldText*> faces;
        s.Find(path).GetComponentsInChildren(faces);
        ASSERT_EQ(faces.size(), dialer.words.size()) << path << ": a word on every face";
        for (int turn = 0; turn <= 6; ++turn) {
            SCOPED_TRACE(path + ", turn " + std::to_string(turn));
            if (turn > 0) {
                s.LookAndUse(walkway, path, "Rotate");
                s.world.StepSeconds(0.8f);
            }
            Facing shown = FrontText(s.Find(path), eye);
            ASSERT_NE(shown.text, nullptr);
            EXPECT_EQ(shown.text->text, dialer.words[size_t(dialer.index)]);
            EXPECT_GT(shown.towardViewer, 0.95f) << "no face turned squarely to the player";
            EXPECT_GT(shown.upright, 0.95f) << "the word is not upright";
            EXPECT_GT(shown.unmirrored, 0.95f) << "the word reads mirrored";
        }
    }
}

TEST(PuzzleWordsScene, EveryKeyOfTheSentenceMachineCarriesItsWordOnItsCap) {
    GameScene s;
    s.WakeUp();
    const Vector3 atMachine{-7.7f, 0.9f, 1.9f};
    const Vector3 eye = atMachine + Vector3(0, 0.7f, 0);
    struct Key {
        engine::GameObject* object;
        std::string word;
    };
    std::vector<Key> keys;
    for (WordButton* b : s.world.FindObjectsByType<WordButton>())
        keys.push_back({&b->gameObject(), b->word});
    for (ActionButton* b : s.world.FindObjectsByType<ActionButton>())
        keys.push_back({&b->gameObject(), b->isForward ? "ENTER" : "DEL"});
    ASSERT_EQ(keys.size(), 10u);
    for (const Key& key : keys) {
        SCOPED_TRACE(key.object->path());
        ASSERT_FALSE(key.object->transform().children().empty());
        engine::GameObject& cap = key.object->transform().children()[0]->gameObject();
        std::vector<engine::WorldText*> texts;
        cap.GetComponentsInChildren(texts);
        ASSERT_EQ(texts.size(), 1u) << "the word rides on the cap, the key's first child";
        EXPECT_EQ(texts[0]->text, key.word);
        Facing front = FrontText(cap, eye);
        EXPECT_GT(front.towardViewer, 0.7f);
        EXPECT_GT(front.upright, 0.95f);
        EXPECT_GT(front.unmirrored, 0.9f);
    }

    // Pressed, the word goes into the panel with the cap and comes back up with it.
    const std::string path = "Sentence Machine/NEVER Button";
    std::vector<engine::WorldText*> printed;
    s.Find(path).GetComponentsInChildren(printed);
    ASSERT_EQ(printed.size(), 1u);
    const engine::Transform& word = printed[0]->transform();
    const Vector3 rest = word.position();
    const Vector3 into = -s.Find(path).transform().up();
    s.LookAndUse(atMachine, path, "Press");
    s.world.StepSeconds(0.12f);
    EXPECT_GT(glm::dot(word.position() - rest, into), 0.02f);
    s.world.StepSeconds(0.5f);
    EXPECT_NEAR(glm::length(word.position() - rest), 0, 1e-3f);
}

}  // namespace

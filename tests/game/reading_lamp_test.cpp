// The puzzles' reading lamps in the real game scene: each light shines from the bulb of a fixture
// the player can see, and reaches every word of its machine, so the words read where the light
// visibly comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/world_text.h"
#include "support/game_scene.h"

namespace {

using test::GameScene;

struct Box {
    engine::Vector3 lo{1e9f}, hi{-1e9f};
    void Add(const engine::Vector3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Holds(const engine::Vector3& p, float slack) const {
        return glm::all(glm::greaterThanEqual(p, lo - slack)) &&
               glm::all(glm::lessThanEqual(p, hi + slack));
    }
};

// The world bounds of the fixture's glowing parts (its bulb): the corners of each such primitive's
// bounds carried through the fixture's transform.
Box BulbBounds(engine::GameObject& fixture) {
    Box box;
    auto* renderer = fixture.GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(renderer && renderer->model) << fixture.name() << " draws no model";
    if (!renderer || !renderer->model) return box;
    const engine::Model& model = *renderer->model;
    for (const engine::ModelPrimitive& p : model.primitives) {
        if (glm::length(model.MaterialOf(p).emissive) <= 0) continue;
        for (int corner = 0; corner < 8; ++corner) {
            engine::Vector3 c{corner & 1 ? p.boundsMax.x : p.boundsMin.x,
                              corner & 2 ? p.boundsMax.y : p.boundsMin.y,
                              corner & 4 ? p.boundsMax.z : p.boundsMin.z};
            box.Add(fixture.transform().TransformPoint(c));
        }
    }
    return box;
}

struct ReadingLamp {
    const char* machine;
    const char* lamp;
};
const ReadingLamp kLamps[] = {
    {"Word Dialer", "Word Dialer/Lamp"},
    {"Sentence Machine", "Sentence Machine/Lamp"},
};

TEST(ReadingLamps, EachShinesFromItsFixturesBulbAndReachesEveryWordOfItsMachine) {
    GameScene s;
    for (const ReadingLamp& r : kLamps) {
        SCOPED_TRACE(r.lamp);
        auto& light = test::Get<engine::Light>(s.world, std::string(r.lamp) + "/Light");
        engine::Vector3 at = light.gameObject().transform().position();
        Box bulb = BulbBounds(test::Find(s.world, std::string(r.lamp) + "/Fixture"));
        ASSERT_LT(bulb.lo.x, bulb.hi.x) << "the fixture has no glowing bulb";
        EXPECT_TRUE(bulb.Holds(at, 0.01f))
            << "light at " << at.x << ", " << at.y << ", " << at.z << "; bulb from " << bulb.lo.x
            << ", " << bulb.lo.y << ", " << bulb.lo.z << " to " << bulb.hi.x << ", " << bulb.hi.y
            << ", " << bulb.hi.z;

        // The words: the drums' faces, the keys' caps. The light fades to nothing at its range;
        // past three quarters of it a word would barely show.
        std::vector<engine::WorldText*> words;
        test::Find(s.world, r.machine).GetComponentsInChildren(words, true);
        ASSERT_FALSE(words.empty());
        for (engine::WorldText* word : words) {
            float d = glm::distance(word->gameObject().transform().position(), at);
            EXPECT_LT(d, 0.75f * light.range) << "\"" << word->text << "\" lies " << d << " m off";
        }
    }
}

}  // namespace

// Destroy: the whole subtree goes at once for the game (OnDestroy, weak references, look-ups) but
// its memory stays until the end of the frame, so raw pointers held in the same frame still work.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/headless_world.h"

namespace {

std::vector<std::string> gDestroyed;  // OnDestroy calls
int gFreed = 0;                       // destructor runs

class Victim : public engine::Component {
public:
    int value = 7;
    ~Victim() override { ++gFreed; }

protected:
    void OnDestroy() override { gDestroyed.push_back(gameObject().name()); }
};

// Runs `act` in its Update: destroys things in the middle of a frame.
class Actor : public engine::Component {
public:
    std::function<void()> act;

protected:
    void Update() override {
        if (act) act();
    }
};

class Destroying : public ::testing::Test {
protected:
    // Actor (first in update order), Root { Child { Grandchild } , Other }, Watcher (last)
    void SetUp() override {
        gDestroyed.clear();
        gFreed = 0;
        actor = &world.Spawn<Actor>("Actor");
        root = &world.Spawn<Victim>("Root").gameObject();
        child = &world.Spawn<Victim>("Child", &root->transform()).gameObject();
        grandchild = &world.Spawn<Victim>("Grandchild", &child->transform()).gameObject();
        other = &world.Spawn<Victim>("Other", &root->transform()).gameObject();
        watcher = &world.Spawn<Actor>("Watcher");
        world.StartScene();
    }
    engine::testing::HeadlessWorld world;
    Actor* actor;
    Actor* watcher;
    engine::GameObject *root, *child, *grandchild, *other;
};

TEST_F(Destroying, OnDestroyRunsOnTheWholeSubtreeBeforeDestroyReturns) {
    world.Destroy(*child);
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"Child", "Grandchild"}));
    world.Destroy(*child);  // twice: nothing more
    world.Destroy(*grandchild);
    EXPECT_EQ(gDestroyed.size(), 2u);
}

TEST_F(Destroying, WeakReferencesReadNullAtOnce) {
    engine::Ref<engine::GameObject> refs[] = {root, child, grandchild, other};
    engine::Ref<Victim> victims[] = {root->GetComponent<Victim>(), child->GetComponent<Victim>(),
                                     grandchild->GetComponent<Victim>(),
                                     other->GetComponent<Victim>()};
    engine::Ref<engine::Component> asComponent = victims[2].Get();
    world.Destroy(*child);
    const bool alive[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<bool>(refs[i]), alive[i]) << i;
        EXPECT_EQ(static_cast<bool>(victims[i]), alive[i]) << i;
    }
    EXPECT_FALSE(asComponent);
    world.StepFrames(2);  // the memory goes; the references stay null
    EXPECT_FALSE(refs[1]);
    EXPECT_FALSE(victims[2]);
    EXPECT_TRUE(refs[0]);
    // A new object reusing the freed slot is not reached through the old reference.
    auto& fresh = world.CreateObject("Fresh");
    EXPECT_FALSE(refs[1]);
    EXPECT_FALSE(refs[2]);
    EXPECT_TRUE(engine::Ref<engine::GameObject>(&fresh));
}

TEST_F(Destroying, DestroyedObjectsAreHiddenFromEveryLookUp) {
    world.Destroy(*child);
    EXPECT_EQ(world.Find("Root/Child"), nullptr);
    EXPECT_EQ(world.Find("Root/Child/Grandchild"), nullptr);
    EXPECT_EQ(root->transform().childCount(), 1);
    EXPECT_EQ(root->transform().Find("Child"), nullptr);
    EXPECT_EQ(world.FindObjectsByType<Victim>().size(), 2u);  // Root and Other

    world.Destroy(*root->GetComponent<Victim>());
    EXPECT_EQ(root->GetComponent<Victim>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Victim>(), other->GetComponent<Victim>());
    EXPECT_EQ(world.FindFirstObjectByType<Victim>(), other->GetComponent<Victim>());

    world.Destroy(*root);
    EXPECT_EQ(world.Find("Root"), nullptr);
    EXPECT_EQ(world.FindFirstObjectByType<Victim>(), nullptr);
    for (engine::GameObject* r : world.roots()) EXPECT_NE(r->name(), "Root");
    // Seen through raw pointers, nothing of the subtree is active any more.
    EXPECT_FALSE(root->activeInHierarchy());
    EXPECT_FALSE(other->activeInHierarchy());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    EXPECT_FALSE(other->GetComponent<Victim>()->isActiveAndEnabled());
}

TEST_F(Destroying, MemoryStaysValidUntilTheEndOfTheFrame) {
    Victim* grandVictim = grandchild->GetComponent<Victim>();
    std::vector<std::string> seen;
    actor->act = [&] {
        if (engine::Time::frameCount() != 2) return;
        engine::Destroy(*child);
        // Raw pointers into the destroyed subtree still work for the rest of this frame.
        seen.push_back(child->name() + " " + std::to_string(grandVictim->value) + " " +
                       std::to_string(grandchild->transform().position().y));
    };
    watcher->act = [&] {
        if (engine::Time::frameCount() != 2) return;
        seen.push_back(grandVictim->gameObject().path() + " freed " + std::to_string(gFreed));
    };
    world.StepFrame();
    world.StepFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Child 7 0.000000", "Child/Grandchild freed 0"}));
    EXPECT_EQ(gFreed, 2) << "released at the end of the frame";
}

TEST_F(Destroying, BetweenFramesTheMemoryGoesAtTheEndOfTheNextFrame) {
    world.Destroy(*root);
    EXPECT_EQ(gFreed, 0);
    world.StepFrame();
    EXPECT_EQ(gFreed, 4);
}

TEST_F(Destroying, ADestroyedComponentIsNotUpdatedLaterInTheSameFrame) {
    int updates = 0;
    watcher->act = [&] { ++updates; };
    actor->act = [w = engine::Ref<Actor>(watcher)] {
        if (w) engine::Destroy(w->gameObject());
    };
    world.StepFrames(2);
    EXPECT_EQ(updates, 0);
}

}  // namespace

// Component look-ups: on the object, up through the parents (nearest first), down through the
// active children (depth first), interfaces, and the world-wide searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/headless_world.h"

namespace {

// An interface with no tie to engine::Component, so a look-up by this type can only succeed
// through the concrete class of the component it examines.
class Usable {
public:
    virtual ~Usable() = default;
    virtual std::string Use() = 0;
};

class Marker : public engine::Component {
public:
    std::string label;
};

// Derives from both bases, so one object can be asked for as a Component or as a Usable. Use()
// names its game object, which shows that a Usable pointer got from a look-up really leads back to
// the right component.
class Lever : public engine::Component, public Usable {
public:
    std::string Use() override { return "lever on " + gameObject().name(); }
};

// Turns a missed look-up into "(none)", so a failed comparison prints readable text instead of
// dereferencing null.
std::string Label(const Marker* m) {
    return m ? m->label : "(none)";
}

class Lookups : public ::testing::Test {
protected:
    // Root(root)
    //   Hidden (inactive)(hidden)
    //   Branch
    //     Leaf(leaf)
    //   Sibling(sibling) { Lever }
    void SetUp() override {
        // Spawn order matters: Root's children are Hidden, Branch, Sibling in that order, and the
        // depth-first expectations depend on it.
        root = &world.SpawnObject("Root");
        Mark(*root, "root");
        auto& hidden = world.SpawnObject("Hidden", &root->transform());
        Mark(hidden, "hidden");
        hidden.SetActive(false);
        // Branch gets no Marker, so look-ups that start here have to move on, up to Root or down
        // to Leaf.
        branch = &world.SpawnObject("Branch", &root->transform());
        leaf = &world.SpawnObject("Leaf", &branch->transform());
        Mark(*leaf, "leaf");
        sibling = &world.SpawnObject("Sibling", &root->transform());
        Mark(*sibling, "sibling");
        // Added after the Marker, so the look-up for plain engine::Component on Sibling expects
        // the Marker first.
        world.AddTo<Lever>(*sibling);
        world.StartScene();
    }
    void Mark(engine::GameObject& go, std::string label) {
        // The lambda holds label by reference, which is valid only until Mark returns.
        world.AddTo<Marker>(go, [&](Marker& m) { m.label = label; });
    }
    engine::testing::HeadlessWorld world;
    // Unset until SetUp runs. GoogleTest builds a new fixture for each test, so what one test
    // destroys or deactivates is back for the next.
    engine::GameObject *root, *branch, *leaf, *sibling;
};

TEST_F(Lookups, GetComponentSearchesTheObjectOnlyAndFindsInterfaces) {
    EXPECT_EQ(Label(sibling->GetComponent<Marker>()), "sibling");
    EXPECT_EQ(branch->GetComponent<Marker>(), nullptr);
    Usable* usable = sibling->GetComponent<Usable>();
    ASSERT_NE(usable, nullptr);
    EXPECT_EQ(usable->Use(), "lever on Sibling");
    EXPECT_EQ(root->GetComponent<Usable>(), nullptr);
    // Every component derives from Component: the first one is found.
    EXPECT_EQ(sibling->GetComponent<engine::Component>(), sibling->GetComponent<Marker>());
    // The two are the Marker and the Lever; the transform is not counted.
    EXPECT_EQ(sibling->GetComponents<engine::Component>().size(), 2u);
}

TEST_F(Lookups, GetComponentInParentTakesTheObjectThenTheNearestAncestor) {
    struct Case {
        engine::GameObject* from;
        std::string expected;
    };
    // Only Branch has to climb, one step to Root; the others answer with their own marker.
    const Case cases[] = {{leaf, "leaf"}, {branch, "root"}, {root, "root"}, {sibling, "sibling"}};
    for (const Case& c : cases)
        EXPECT_EQ(Label(c.from->GetComponentInParent<Marker>()), c.expected) << c.from->name();

    // Nearest first: a marker on Branch hides the one on Root from below.
    world.AddTo<Marker>(*branch, [](Marker& m) { m.label = "branch"; });
    // Below has no marker, so the climb is Below, Leaf, Branch, Root. Leaf answers until its
    // marker is destroyed, then Branch.
    auto& below = world.CreateObject("Below", &leaf->transform());
    EXPECT_EQ(Label(below.GetComponentInParent<Marker>()), "leaf");
    leaf->GetComponent<Marker>()->SetEnabled(false);  // disabled components still count
    EXPECT_EQ(Label(below.GetComponentInParent<Marker>()), "leaf");
    engine::Destroy(*leaf->GetComponent<Marker>());
    EXPECT_EQ(Label(below.GetComponentInParent<Marker>()), "branch");
    // The Lever sits on Sibling, which is no ancestor of Below: the climb does not look into side
    // branches.
    EXPECT_EQ(below.GetComponentInParent<Usable>(), nullptr);
    EXPECT_NE(sibling->GetComponentInParent<Usable>(), nullptr);
}

TEST_F(Lookups, GetComponentInChildrenIsDepthFirstOverActiveDescendants) {
    // Not Root itself: look from a marker-less start, then with Root's own marker.
    EXPECT_EQ(Label(branch->GetComponentInChildren<Marker>()), "leaf");
    EXPECT_EQ(Label(root->GetComponentInChildren<Marker>()), "root");
    engine::Destroy(*root->GetComponent<Marker>());
    // Hidden comes first but is inactive; Branch/Leaf is reached before Sibling.
    EXPECT_EQ(Label(root->GetComponentInChildren<Marker>()), "leaf");
    // Takes Leaf out of the search as well, though Leaf itself was never deactivated.
    branch->SetActive(false);
    EXPECT_EQ(Label(root->GetComponentInChildren<Marker>()), "sibling");
    EXPECT_EQ(root->GetComponentInChildren<Usable>(), sibling->GetComponent<Usable>());

    std::vector<Marker*> all;
    root->GetComponentsInChildren(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->label, "sibling");
    // Emptied first, so the result does not depend on whether the call appends or replaces.
    all.clear();
    // Leaf is back although its parent is inactive. Root's label is absent because its marker was
    // destroyed above.
    root->GetComponentsInChildren(all, /*includeInactive=*/true);
    std::vector<std::string> labels;
    for (Marker* m : all) labels.push_back(m->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"hidden", "leaf", "sibling"}));
}

TEST_F(Lookups, FindFirstObjectByTypeSkipsInactiveObjects) {
    auto& first = world.CreateObject("First");  // a later root, searched after Root's tree
    world.AddTo<Lever>(first);
    EXPECT_EQ(Label(engine::FindFirstObjectByType<Marker>()), "root");
    engine::Destroy(*root->GetComponent<Marker>());
    EXPECT_EQ(Label(engine::FindFirstObjectByType<Marker>()), "leaf");
    branch->SetActive(false);
    sibling->SetActive(false);
    EXPECT_EQ(engine::FindFirstObjectByType<Marker>(), nullptr) << "only Hidden has one left";

    // Sibling is still inactive here, so its Lever is passed over and the one on First is the only
    // one left.
    EXPECT_EQ(world.FindFirstObjectByType<Lever>(), first.GetComponent<Lever>());
    EXPECT_EQ(world.FindObjectsByType<Lever>().size(), 1u);
    sibling->SetActive(true);
    EXPECT_EQ(world.FindObjectsByType<Lever>().size(), 2u);
    first.SetActive(false);  // an inactive root is skipped by both
    EXPECT_EQ(world.FindObjectsByType<Lever>().size(), 1u);
    EXPECT_EQ(world.FindFirstObjectByType<Lever>(), sibling->GetComponent<Lever>());
}

TEST_F(Lookups, FindTakesAPathFromARoot) {
    EXPECT_EQ(world.Find("Root/Branch/Leaf"), leaf);
    EXPECT_EQ(world.Find("Root"), root);
    EXPECT_EQ(world.Find("Branch"), nullptr) << "not a root";
    // Each path segment must name a direct child; Leaf is Root's grandchild.
    EXPECT_EQ(world.Find("Root/Leaf"), nullptr);
    EXPECT_EQ(leaf->path(), "Root/Branch/Leaf");
}

TEST_F(Lookups, RefToAnInterfaceReadsNullOnceTheComponentIsDestroyed) {
    engine::Ref<Usable> usable = sibling->GetComponent<Usable>();
    ASSERT_TRUE(usable);
    EXPECT_EQ(usable->Use(), "lever on Sibling");
    // No frame is stepped before the checks below: the reference and the look-up must both read
    // null at once.
    engine::Destroy(*sibling->GetComponent<Lever>());
    EXPECT_FALSE(usable);
    EXPECT_EQ(usable.Get(), nullptr);
    EXPECT_EQ(sibling->GetComponent<Usable>(), nullptr);
}

}  // namespace

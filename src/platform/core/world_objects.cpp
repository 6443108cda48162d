// World's objects: creation, lookup by path, waking and activation of their components, scenes
// adopted and unloaded, destruction and template instances. The frame loop is in world.cpp.
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"

namespace engine {

// Root or child, the new object is owned flat in owned_; the parent and child links are plain
// pointers and own nothing.
GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& go = *object;
    go.inScene_ = true;
    Own(std::move(object));
    if (parent) {
        go.transform_.parent_ = parent;
        parent->children_.push_back(&go.transform_);
        go.RefreshActiveInHierarchy(parent->gameObject().activeInHierarchy());
    } else {
        AddRoot(go);
    }
    return go;
}

// ownedIndex_ records the slot, so Destroy can take an object out of owned_ without searching for
// it.
void World::Own(std::unique_ptr<GameObject> object) {
    object->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
}

// An index of -1 cast to size_t means "not in the root list", so adding a root twice has no
// effect.
void World::AddRoot(GameObject& object) {
    if (object.rootIndex_ != static_cast<size_t>(-1)) return;
    object.rootIndex_ = roots_.size();
    roots_.push_back(&object);
}

void World::RemoveRoot(GameObject& object) {
    if (object.rootIndex_ == static_cast<size_t>(-1)) return;
    // The slot is nulled, not erased, so the rootIndex_ of the other roots stays right. Code that
    // reads roots_ directly must skip nulls.
    roots_[object.rootIndex_] = nullptr;
    object.rootIndex_ = static_cast<size_t>(-1);
    ++rootHoles_;
}

// Closes the holes in place and renumbers the roots: [A, null, C] becomes [A, C], and C's
// rootIndex_ goes from 2 to 1. The write position never passes the read position, so nothing
// unread is overwritten.
void World::CompactRoots() const {
    size_t keep = 0;
    for (GameObject* r : roots_)
        if (r) {
            r->rootIndex_ = keep;
            roots_[keep++] = r;
        }
    roots_.resize(keep);
    rootHoles_ = 0;
}

// Splits at the first slash: "A/B/C" looks for a root "A" and asks its transform for "B/C". When
// several roots share a name, one without the rest of the path doesn't end the search.
GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (!r || r->name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// Lists components parent first, then depth first through active children. The flag of the object
// passed in isn't tested, so callers check it. Gathering before waking keeps the walk clear of
// callbacks that change the hierarchy.
void World::CollectActive(GameObject& object, std::vector<Component*>& out) {
    for (auto& c : object.components_) out.push_back(c.get());
    for (Transform* child : object.transform_.children_) {
        GameObject& go = child->gameObject();
        if (go.activeInHierarchy_) CollectActive(go, out);
    }
}

// Awake runs once in a component's life, OnEnable on each switch to enabled and active. Start is
// queued even for a disabled component.
void World::WakeComponent(Component& c) {
    if (c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    if (!c.awoken_) {
        // Set before the callback, so an activation caused by Awake itself can't run Awake a
        // second time.
        c.awoken_ = true;
        newComponents_.push_back(&c);
        pendingStart_.push_back(&c);
        if (beforeNextAwake_) beforeNextAwake_(c);
        c.Awake();
        // Awake may have destroyed the component or switched its object off; OnEnable must not
        // follow then.
        if (c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        // enableCalled_ pairs each OnEnable with one OnDisable. It is set first, so a component
        // that disables itself inside OnEnable still gets its OnDisable.
        c.enableCalled_ = true;
        c.OnEnable();
    }
}

void World::OnComponentAdded(Component& c) {
    WakeComponent(c);
}

void World::OnActivated(GameObject& root) {
    std::vector<Component*> list;
    CollectActive(root, list);
    // A callback may destroy components later in the list. Their memory waits in the dead lists,
    // so the pointers still hold and WakeComponent turns them away.
    for (Component* c : list) WakeComponent(*c);
}

void World::OnDeactivated(GameObject& root) {
    // The subtree's flags are already off; walk the objects that were active before.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // Walks by index and reads the size again each time, because OnDisable may add components
        // and move the array.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            if (c.destroyed_) continue;
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                c.OnDisable();
            }
            sequences_.StopAll(c);
        }
        for (Transform* child : go->transform_.children_)
            if (child->gameObject().activeSelf_) stack.push_back(&child->gameObject());
    }
}

// On an inactive object the change has no callback; WakeComponent reads enabled_ when the object
// is next activated. Disabling a component here leaves its sequences running, unlike deactivating
// its object.
void World::OnEnabledChanged(Component& c) {
    if (!c.gameObject_->activeInHierarchy_) return;
    if (c.enabled_) {
        WakeComponent(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

// Links and owns the whole batch before the first Awake, so an Awake can already find the other
// new objects.
void World::AdoptScene(std::vector<std::unique_ptr<GameObject>> objects) {
    std::vector<GameObject*> added;
    std::unordered_set<const GameObject*> batch;
    for (auto& o : objects) batch.insert(o.get());
    for (auto& o : objects) {
        GameObject* go = o.get();
        go->inScene_ = true;
        added.push_back(go);
        Own(std::move(o));
        if (!go->transform_.parent_) AddRoot(*go);
    }
    // Every Awake (and its OnEnable) first, by execution order then creation order.
    std::vector<Component*> wake;
    for (GameObject* go : added) {
        // A child whose parent lies outside the batch is not skipped, since no root in the batch
        // leads to it.
        if (go->transform_.parent_ && batch.count(&go->transform_.parent_->gameObject()))
            continue;  // reached through its root
        if (go->activeInHierarchy_) CollectActive(*go, wake);
    }
    // For example, (order 0, creation 5), (order -10, creation 9) and (order 0, creation 3) wake
    // as 9, 3, 5.
    std::stable_sort(wake.begin(), wake.end(), [](const Component* a, const Component* b) {
        if (a->executionOrder_ != b->executionOrder_)
            return a->executionOrder_ < b->executionOrder_;
        return a->creationIndex_ < b->creationIndex_;
    });
    for (Component* c : wake) WakeComponent(*c);
}

void World::UnloadScene() {
    for (Facility* f : facilityOrder_) f->BeforeSceneUnload();
    // Walks a copy, since Destroy opens holes in the list and callbacks may add roots. A root
    // already destroyed by another's callback is ignored by Destroy.
    for (GameObject* root : std::vector<GameObject*>(roots()))
        if (!root->persistent_) Destroy(*root);
}

void World::DontDestroyOnLoad(GameObject& object) {
    // Only whole trees survive a load: mark the root.
    Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    t->gameObject().persistent_ = true;
}

// Runs OnDisable if an OnEnable is outstanding, stops the sequences, then runs OnDestroy, but only
// for a component that had its Awake. With objectGoing the component stays in its object's list,
// as the object's memory is kept whole.
void World::DestroyComponentNow(Component& c, bool objectGoing) {
    if (c.destroyed_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    bool awoken = c.awoken_;
    // Set before OnDestroy, so destroying the component again from there does nothing.
    c.destroyed_ = true;
    sequences_.StopAll(c);
    if (awoken) c.OnDestroy();
    c.Invalidate();
    if (!objectGoing) {
        auto& list = c.gameObject_->components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &c) {
                // Ownership moves to the dead list before the slot is erased; erasing first would
                // free the component while its callers may still use it.
                deadComponents_.push_back(std::move(*it));
                list.erase(it);
                break;
            }
    }
}

// An object's components go before its children's, while the children are invalidated before the
// object itself.
void World::DestroySubtree(GameObject& object) {
    for (size_t i = 0; i < object.components_.size(); ++i)
        DestroyComponentNow(*object.components_[i], true);
    for (size_t i = 0; i < object.transform_.children_.size(); ++i)
        DestroySubtree(object.transform_.children_[i]->gameObject());
    object.Invalidate();
}

void World::Destroy(GameObject& object) {
    if (!object.alive()) return;
    DestroySubtree(object);
    // Detach from the hierarchy and the root list so no look-up reaches it any more.
    if (object.transform_.parent_) {
        object.transform_.parent_->RemoveChild(&object.transform_);
        object.transform_.parent_ = nullptr;
    }
    RemoveRoot(object);
    // The whole subtree reads inactive, for code still holding raw pointers this frame.
    object.RefreshActiveInHierarchy(false);
    // Move the memory of the whole subtree to the graveyard.
    std::vector<GameObject*> subtree{&object};
    // The list grows while it is walked, so it ends up holding every level of the subtree.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform_.children_) subtree.push_back(&c->gameObject());
    for (GameObject* go : subtree) {
        go->inScene_ = false;
        size_t i = go->ownedIndex_;
        if (i >= owned_.size() || owned_[i].get() != go) continue;
        deadObjects_.push_back(std::move(owned_[i]));
        if (i + 1 != owned_.size()) {
            // The last entry fills the gap: taking B from [A, B, C, D] leaves [A, D, C], with D's
            // ownedIndex_ now 1. The order of owned_ therefore means nothing.
            owned_[i] = std::move(owned_.back());
            owned_[i]->ownedIndex_ = i;
        }
        owned_.pop_back();
        go->ownedIndex_ = static_cast<size_t>(-1);
    }
}

void World::Destroy(Component& component) {
    if (!component.alive()) return;
    DestroyComponentNow(component, false);
}

// Returns null when the template fails to build, after logging the error, or when it yields no
// objects.
GameObject* World::Instantiate(const Template& source, const Vector3& position,
                               const Quaternion& rotation) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        objects = SceneBuilder::BuildTemplate(*this, source);
    } catch (const SceneError& e) {
        Log::Error(e.message);
        return nullptr;
    }
    if (objects.empty()) return nullptr;
    GameObject* root = objects.front().get();
    // The pose is set before AdoptScene, so each Awake already sees the object in place.
    root->transform().SetLocalPosition(position);
    root->transform().SetLocalRotation(rotation);
    AdoptScene(std::move(objects));
    return root;
}

}  // namespace engine

#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
}  // namespace

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
    if (config_.assetsDir.empty()) config_.assetsDir = std::string(ABISMO_SOURCE_DIR) + "/assets";
    previous_ = gCurrent;
    gCurrent = this;
    // Optional (tests may run without one); the front end reports `buildListError` when it needs
    // it.
    std::string error;
    SceneManager::LoadBuildList(*this, error);
}

World::~World() {
    World* saved = gCurrent;
    gCurrent = this;
    scenes_.pending.reset();
    for (GameObject* root : std::vector<GameObject*>(roots())) Destroy(*root);
    ReleaseDestroyed();
    owned_.clear();
    facilityOrder_.clear();
    facilities_.clear();
    gCurrent = saved == this ? previous_ : saved;
}

World& World::Current() {
    assert(gCurrent && "no engine world is running");
    return *gCurrent;
}
World* World::CurrentOrNull() {
    return gCurrent;
}

// --- objects -----------------------------------------------------------------------------------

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

void World::Own(std::unique_ptr<GameObject> object) {
    object->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
}

void World::AddRoot(GameObject& object) {
    if (object.rootIndex_ != static_cast<size_t>(-1)) return;
    object.rootIndex_ = roots_.size();
    roots_.push_back(&object);
}

void World::RemoveRoot(GameObject& object) {
    if (object.rootIndex_ == static_cast<size_t>(-1)) return;
    roots_[object.rootIndex_] = nullptr;
    object.rootIndex_ = static_cast<size_t>(-1);
    ++rootHoles_;
}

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

void World::CollectActive(GameObject& object, std::vector<Component*>& out) {
    for (auto& c : object.components_) out.push_back(c.get());
    for (Transform* child : object.transform_.children_) {
        GameObject& go = child->gameObject();
        if (go.activeInHierarchy_) CollectActive(go, out);
    }
}

void World::WakeComponent(Component& c) {
    if (c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        newComponents_.push_back(&c);
        pendingStart_.push_back(&c);
        if (beforeNextAwake_) beforeNextAwake_(c);
        c.Awake();
        if (c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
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
    for (Component* c : list) WakeComponent(*c);
}

void World::OnDeactivated(GameObject& root) {
    // The subtree's flags are already off; walk the objects that were active before.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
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

void World::OnEnabledChanged(Component& c) {
    if (!c.gameObject_->activeInHierarchy_) return;
    if (c.enabled_) {
        WakeComponent(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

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
        if (go->transform_.parent_ && batch.count(&go->transform_.parent_->gameObject()))
            continue;  // reached through its root
        if (go->activeInHierarchy_) CollectActive(*go, wake);
    }
    std::stable_sort(wake.begin(), wake.end(), [](const Component* a, const Component* b) {
        if (a->executionOrder_ != b->executionOrder_)
            return a->executionOrder_ < b->executionOrder_;
        return a->creationIndex_ < b->creationIndex_;
    });
    for (Component* c : wake) WakeComponent(*c);
}

void World::UnloadScene() {
    for (Facility* f : facilityOrder_) f->BeforeSceneUnload();
    for (GameObject* root : std::vector<GameObject*>(roots()))
        if (!root->persistent_) Destroy(*root);
}

void World::DontDestroyOnLoad(GameObject& object) {
    // Only whole trees survive a load: mark the root.
    Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    t->gameObject().persistent_ = true;
}

void World::DestroyComponentNow(Component& c, bool objectGoing) {
    if (c.destroyed_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    bool awoken = c.awoken_;
    c.destroyed_ = true;
    sequences_.StopAll(c);
    if (awoken) c.OnDestroy();
    c.Invalidate();
    if (!objectGoing) {
        auto& list = c.gameObject_->components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &c) {
                deadComponents_.push_back(std::move(*it));
                list.erase(it);
                break;
            }
    }
}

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
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform_.children_) subtree.push_back(&c->gameObject());
    for (GameObject* go : subtree) {
        go->inScene_ = false;
        size_t i = go->ownedIndex_;
        if (i >= owned_.size() || owned_[i].get() != go) continue;
        deadObjects_.push_back(std::move(owned_[i]));
        if (i + 1 != owned_.size()) {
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
    root->transform().SetLocalPosition(position);
    root->transform().SetLocalRotation(rotation);
    AdoptScene(std::move(objects));
    return root;
}

// --- delayed calls -----------------------------------------------------------------------------

void World::Invoke(Component& owner, std::function<void()> fn, float seconds) {
    delayed_.push_back(
        {Ref<Component>(&owner), std::move(fn), time_.time + seconds, time_.frameCount});
}

void World::CancelInvokes(Component& owner) {
    for (auto& d : delayed_)
        if (d.owner.Get() == &owner) d.owner.Reset();
    // Also the calls due this frame that have not run yet, when cancelled from one of them.
    for (auto& d : dueScratch_)
        if (d.owner.Get() == &owner) d.owner.Reset();
}

void World::RunDelayedCalls() {
    dueScratch_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
        DelayedCall& d = delayed_[i];
        if (!d.owner) continue;
        if (d.frame < time_.frameCount && time_.time + TimeState::kDueSlack >= d.at)
            dueScratch_.push_back(std::move(d));
        else if (keep != i)
            delayed_[keep++] = std::move(d);
        else
            ++keep;
    }
    delayed_.resize(keep);
    // By due time, ties in the order asked for. A stable insertion sort: due calls are few, and
    // std::stable_sort would allocate a buffer every time a call falls due.
    for (size_t i = 1; i < dueScratch_.size(); ++i)
        for (size_t j = i; j > 0 && dueScratch_[j].at < dueScratch_[j - 1].at; --j)
            std::swap(dueScratch_[j], dueScratch_[j - 1]);
    for (DelayedCall& d : dueScratch_)
        if (d.owner) d.fn();
    dueScratch_.clear();
}

// --- frame loop --------------------------------------------------------------------------------

void World::MergeNewComponents() {
    if (newComponents_.empty()) return;
    size_t mid = updateList_.size();
    for (Component* c : newComponents_)
        if (!c->destroyed_) updateList_.push_back(c);
    newComponents_.clear();
    auto less = [](const Component* a, const Component* b) {
        if (a->executionOrder_ != b->executionOrder_)
            return a->executionOrder_ < b->executionOrder_;
        return a->creationIndex_ < b->creationIndex_;
    };
    std::sort(updateList_.begin() + static_cast<long>(mid), updateList_.end(), less);
    std::inplace_merge(updateList_.begin(), updateList_.begin() + static_cast<long>(mid),
                       updateList_.end(), less);
}

void World::RunStarts() {
    MergeNewComponents();
    if (pendingStart_.empty()) return;
    // Keys are unique (creation index), so a plain sort: std::stable_sort allocates a buffer,
    // every frame while a disabled component waits here for its Start.
    std::sort(pendingStart_.begin(), pendingStart_.end(),
              [](const Component* a, const Component* b) {
                  if (a->executionOrder_ != b->executionOrder_)
                      return a->executionOrder_ < b->executionOrder_;
                  return a->creationIndex_ < b->creationIndex_;
              });
    size_t n = pendingStart_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->destroyed_ || c->started_) {
            pendingStart_[i] = nullptr;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;  // waits until it is enabled
        c->started_ = true;
        pendingStart_[i] = nullptr;
        c->Start();
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr),
                        pendingStart_.end());
}

void World::RunUpdates() {
    size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_)
            c->Update();
    }
}

void World::ReleaseDestroyed() {
    if (deadObjects_.empty() && deadComponents_.empty()) return;
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(), dead),
                      updateList_.end());
    newComponents_.erase(std::remove_if(newComponents_.begin(), newComponents_.end(), dead),
                         newComponents_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead),
                        pendingStart_.end());
    deadComponents_.clear();
    deadObjects_.clear();
}

void World::SortFacilities() {
    std::stable_sort(facilityOrder_.begin(), facilityOrder_.end(),
                     [](Facility* a, Facility* b) { return a->Order() < b->Order(); });
    facilityOrderDirty_ = false;
}

void World::Cover(GameObject* overlay, std::function<void()> onBack) {
    cover_.up = true;
    cover_.overlay = overlay;
    cover_.onBack = std::move(onBack);
}

void World::Uncover() {
    cover_ = {};
}

void World::StepFrame(float unscaledDeltaTime) {
    World* saved = gCurrent;
    gCurrent = this;
    if (facilityOrderDirty_) SortFacilities();
    inFrame_ = true;
    ++time_.frameCount;
    // Whether a cover holds the game is settled once, here: a cover that comes or goes during
    // the frame takes effect at the next one, so a frame is either the game's or held whole.
    const bool held = cover_.up;
    if (held != frameHeld_) {
        frameHeld_ = held;
        for (size_t i = 0; i < facilityOrder_.size(); ++i) facilityOrder_[i]->OnAppCovered(held);
    }

    // 0. the front end's timed inputs
    if (begin_) begin_();
    // 1. a pending scene load
    if (!held) SceneManager::FinishPendingLoad(*this);
    // 2. input; under a cover the game sees none and the back key goes to the cover, otherwise
    // the UI's buttons take the keys they answer to
    input_.Poll(held);
    if (held) {
        if (input_.WithheldKeyDown(KeyCode::Escape) && cover_.onBack) {
            auto back = cover_.onBack;  // it may take the cover down
            back();
        }
    } else {
        for (size_t i = 0; i < facilityOrder_.size(); ++i) facilityOrder_[i]->AfterInput();
    }
    // 3. time
    float unscaled = std::clamp(unscaledDeltaTime, 0.0f, TimeState::kMaxFrameTime);
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = held ? 0.0f : unscaled * time_.timeScale;
    time_.unscaledTime += unscaled;
    time_.time += time_.deltaTime;
    if (!held) {
        // 4. Start
        RunStarts();
        // 5. physics, then sensors
        if (time_.deltaTime > 0) {
            fixedAccumulator_ += time_.deltaTime;
            while (fixedAccumulator_ >= TimeState::kFixedDeltaTime - 1e-6) {
                fixedAccumulator_ -= TimeState::kFixedDeltaTime;
                for (size_t i = 0; i < facilityOrder_.size(); ++i)
                    facilityOrder_[i]->FixedStep(TimeState::kFixedDeltaTime);
            }
        }
        for (size_t i = 0; i < facilityOrder_.size(); ++i) facilityOrder_[i]->AfterPhysics();
        // 6. Update
        RunUpdates();
        // 7. sequences; 8. delayed calls; 9. tweens
        sequences_.ResumeTimed(time_.frameCount, time_.time);
        RunDelayedCalls();
        tweens_.Advance(time_.deltaTime, time_.frameCount);
    }
    // 10. cutscenes, animators, audio
    for (size_t i = 0; i < facilityOrder_.size(); ++i)
        if (!held || facilityOrder_[i]->RunsWhileCovered())
            facilityOrder_[i]->Advance(time_.deltaTime, time_.unscaledDeltaTime);
    // 11. render
    if (render_) render_();
    // 12. end of frame
    if (!held) sequences_.ResumeEndOfFrame(time_.frameCount, time_.time);
    // 13. release
    for (size_t i = 0; i < facilityOrder_.size(); ++i) facilityOrder_[i]->EndFrame();
    ReleaseDestroyed();

    inFrame_ = false;
    gCurrent = saved;
}

void World::StepFrames(int count, float unscaledDeltaTime) {
    for (int i = 0; i < count && !quitRequested_; ++i) StepFrame(unscaledDeltaTime);
}

void World::DispatchCollisionEnter(GameObject& object, const Collision& collision) {
    if (!object.alive() || !object.activeInHierarchy_) return;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_ && !c.destroyed_) c.OnCollisionEnter(collision);
    }
}

void World::DispatchTriggerEnter(GameObject& object, Collider& other) {
    if (!object.alive() || !object.activeInHierarchy_) return;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_ && !c.destroyed_) c.OnTriggerEnter(other);
    }
}

// --- free helpers ------------------------------------------------------------------------------

void Destroy(GameObject& object) {
    World::Current().Destroy(object);
}
void Destroy(Component& component) {
    World::Current().Destroy(component);
}
GameObject* Instantiate(const Template& source, const Vector3& position,
                        const Quaternion& rotation) {
    return World::Current().Instantiate(source, position, rotation);
}
void DontDestroyOnLoad(GameObject& object) {
    World::Current().DontDestroyOnLoad(object);
}
void Application::Quit() {
    World::Current().RequestQuit();
}

}  // namespace engine

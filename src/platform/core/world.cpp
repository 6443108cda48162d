#include "platform/core/world.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/files/asset_root.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
constexpr size_t kUpdatePrefetch = 8;
}  // namespace

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
    config_.assetsDir = AssetRoot::Find(config_.assetsDir);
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
        if (!c->destroyed_ && c->type_->hasUpdate) updateList_.push_back(c);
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

size_t World::updatingComponents() const {
    size_t n = updateList_.size();
    for (const Component* c : newComponents_)
        if (!c->destroyed_ && c->type_->hasUpdate) ++n;
    return n;
}

void World::RunUpdates() {
    size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // The components lie all over the heap: ask for one a few places ahead while this one
        // runs, so the walk is not one cache miss after another.
        if (i + kUpdatePrefetch < n) __builtin_prefetch(updateList_[i + kUpdatePrefetch]);
        // enableCalled_: awake, enabled, on an active object and not destroyed, kept by the
        // component itself so the loop does not visit its object.
        if (c->started_ && c->enableCalled_) c->Update();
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
    // The app away from the front (InputState::appFocused) holds it the same way: sound waits,
    // time stands still, and the game, which paused itself on seeing it go, is as it was left.
    const bool held = cover_.up || !input_.appFocused();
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

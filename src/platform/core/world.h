// world.h — the running engine: every live object, the frame loop, the clock, input, the shared
// random generator, timed sequences, delayed calls, tweens, scenes and the facilities (physics,
// audio, sensors, ...). One World is current at a time; the static facades (Time, Input, Random,
// SceneManager, ...) reach it through World::Current().
//
// Frame loop, in this order every frame (the frame's number is counted first):
//   0 the front end's timed inputs (an input script)
//   1 finish a pending scene load        2 poll input (UI buttons take their keys)
//   3 advance time
//   4 Start of components not yet started
//   5 fixed physics steps (0.02 s of scaled time each, with their contact and trigger callbacks),
//     then sensors pulse and raise their events
//   6 Update                             7 timed sequences      8 delayed calls
//   9 tweens                             10 cutscenes, animators, audio listener
//   11 render                            12 end-of-frame sequences (even at time scale 0)
//   13 memory of destroyed objects is released
// A frame held by a cover (see Cover), or while the app is away from the front (a phone's app
// switch, a lost focus: InputState::appFocused), runs only steps 0, 2 (for the cover), 3
// (unscaled time), 10 (the facilities that serve the cover), 11 and 13.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/facility.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/sequence_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace engine {

class Template;

struct WorldConfig {
    bool headless = true;  // null/loopback backends instead of window and sound device
    uint64_t seed = 0x5eed;
    std::string assetsDir;  // empty: found beside the executable (AssetRoot)
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    const WorldConfig& config() const { return config_; }
    const std::string& assetsDir() const { return config_.assetsDir; }

    // --- objects -------------------------------------------------------------------------------
    // A new, empty, active object in the running scene (a root unless a parent is given).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Runs OnDestroy on the subtree at once, detaches it and hides it from look-ups and weak
    // references; the memory goes at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // A copy of a template as a new root object at the given pose.
    GameObject* Instantiate(const Template& source, const Vector3& position,
                            const Quaternion& rotation);
    // Keeps a root object (and its subtree) alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    const std::vector<GameObject*>& roots() const {
        if (rootHoles_) CompactRoots();
        return roots_;
    }
    GameObject* Find(std::string_view path) const;  // "Root/Child"
    template <class T>
    T* FindFirstObjectByType() const;
    template <class T>
    std::vector<T*> FindObjectsByType() const;

    // --- frame loop ----------------------------------------------------------------------------
    // Runs one frame of `unscaledDeltaTime` seconds (capped at 0.1 s).
    void StepFrame(float unscaledDeltaTime);
    void StepFrames(int count, float unscaledDeltaTime);
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    // Step 11: the front end draws here (none in headless runs).
    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }
    // Step 0: the front end feeds timed inputs here, inside the frame they belong to, so what
    // they cause is traced with that frame's number.
    void SetFrameBeginCallback(std::function<void()> begin) { begin_ = std::move(begin); }

    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    RandomGenerator& random() { return random_; }
    SequenceScheduler& sequences() { return sequences_; }
    TweenSystem& tweens() { return tweens_; }
    SceneManagerState& scenes() { return scenes_; }

    // A facility of this world, created on first use.
    template <class F>
    F& GetFacility();
    template <class F>
    F* FindFacility() const;

    // --- an activity over the app ----------------------------------------------------------------
    // A full-screen activity of the platform (the ad SDK's full-screen ad) covers the app. The
    // world holds the game as a phone holds an app behind another activity, from the next frame
    // on and until the first frame after Uncover: game time stands still (the time scale is kept,
    // so the game goes on at the scale it had), none of the game's frame steps run (pending scene
    // load, Start, physics and sensors, Update, sequences, delayed calls, tweens, cutscenes,
    // animators), sound is held, and the game sees no input. Taps reach only buttons in the
    // cover's `overlay` (none when it has none), and the back key (Escape, which a phone's back
    // button arrives as) calls `onBack` instead of reaching the game. Unscaled time goes on.
    void Cover(GameObject* overlay, std::function<void()> onBack);
    void Uncover();
    bool covered() const { return cover_.up; }  // by a cover; see frameHeld for the app away
    GameObject* coverOverlay() const { return cover_.overlay.Get(); }
    // Whether the frame being run (or the last one) is held: by a cover, or the app being away.
    bool frameHeld() const { return frameHeld_; }

    // --- delayed calls -------------------------------------------------------------------------
    void Invoke(Component& owner, std::function<void()> fn, float seconds);
    void CancelInvokes(Component& owner);

    // --- lifecycle plumbing used by GameObject, Component and the scene loader -----------------
    void OnComponentAdded(Component& c);   // Awake/OnEnable when the object is active
    void OnActivated(GameObject& root);    // subtree became active in hierarchy
    void OnDeactivated(GameObject& root);  // subtree stopped being active in hierarchy
    void OnEnabledChanged(Component& c);
    // Adopts built-but-not-awoken root objects into the running scene and wakes them:
    // every Awake (in execution order) before any Start.
    void AdoptScene(std::vector<std::unique_ptr<GameObject>> roots);
    // Destroys every root object not marked persistent.
    void UnloadScene();
    // Raises a physics callback on every component of `object`.
    void DispatchCollisionEnter(GameObject& object, const Collision& collision);
    void DispatchTriggerEnter(GameObject& object, Collider& other);

    uint64_t NextCreationIndex() { return ++creationCounter_; }
    // Runs the Start of components not yet started (frame step 4; also after a test's scene start).
    void RunPendingStarts() { RunStarts(); }
    // Test fixtures: runs once on the next component about to Awake, to set its fields first.
    void SetBeforeNextAwake(std::function<void(Component&)> fn) {
        beforeNextAwake_ = std::move(fn);
    }
    void AddRootPublic(GameObject& object) { AddRoot(object); }
    // How many components the frame loop calls Update on (or will, once started).
    size_t updatingComponents() const;
    void RemoveRootPublic(GameObject& object) { RemoveRoot(object); }

private:
    void RunStarts();
    void RunUpdates();
    void RunDelayedCalls();
    void ReleaseDestroyed();
    void MergeNewComponents();
    void WakeComponent(Component& c);
    void DestroySubtree(GameObject& object);
    void DestroyComponentNow(Component& c, bool objectGoing);
    void CollectActive(GameObject& object, std::vector<Component*>& out);
    void AddRoot(GameObject& object);
    void RemoveRoot(GameObject& object);
    void CompactRoots() const;
    void Own(std::unique_ptr<GameObject> object);

    WorldConfig config_;
    World* previous_ = nullptr;
    TimeState time_;
    InputState input_;
    RandomGenerator random_;
    SequenceScheduler sequences_;
    TweenSystem tweens_;
    SceneManagerState scenes_;

    std::vector<std::unique_ptr<GameObject>> owned_;  // root objects this world owns
    // Roots in scene order. A removed root leaves a null hole, closed up when the list is next
    // read whole, so a root comes and goes in constant time and the order is kept.
    mutable std::vector<GameObject*> roots_;
    mutable size_t rootHoles_ = 0;
    // Components with an Update of their own (TypeInfo::hasUpdate), started or not, by
    // (order, creation).
    std::vector<Component*> updateList_;
    std::vector<Component*> newComponents_;
    std::vector<Component*> pendingStart_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;

    struct DelayedCall {
        Ref<Component> owner;
        std::function<void()> fn;
        double at;
        uint64_t frame;
    };
    std::vector<DelayedCall> delayed_, dueScratch_;

    struct AppCover {
        bool up = false;
        Ref<GameObject> overlay;
        std::function<void()> onBack;
    };
    AppCover cover_;
    bool frameHeld_ = false;

    std::unordered_map<std::type_index, std::unique_ptr<Facility>> facilities_;
    std::vector<Facility*> facilityOrder_;
    std::function<void()> render_;
    std::function<void()> begin_;
    std::function<void(Component&)> beforeNextAwake_;
    uint64_t creationCounter_ = 0;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool facilityOrderDirty_ = false;
    void SortFacilities();
    friend class SceneManager;
    friend class Component;
};

// Free helpers in the running world.
void Destroy(GameObject& object);
void Destroy(Component& component);
GameObject* Instantiate(const Template& source, const Vector3& position,
                        const Quaternion& rotation);
void DontDestroyOnLoad(GameObject& object);
template <class T>
T* FindFirstObjectByType() {
    return World::Current().FindFirstObjectByType<T>();
}

class Application {
public:
    static void Quit();
};

// ---------------------------------------------------------------------------------------------
template <class T>
T* World::FindFirstObjectByType() const {
    std::vector<GameObject*> stack;
    for (auto it = roots().rbegin(); it != roots().rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (!go->activeInHierarchy()) continue;
        if (T* t = go->GetComponent<T>()) return t;
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsByType() const {
    std::vector<T*> out;
    for (GameObject* root : roots())  // inactive roots are skipped, as by FindFirstObjectByType
        if (root->activeInHierarchy()) root->GetComponentsInChildren(out, false);
    return out;
}

template <class F>
F& World::GetFacility() {
    auto it = facilities_.find(typeid(F));
    if (it != facilities_.end()) return static_cast<F&>(*it->second);
    auto created = std::make_unique<F>(*this);
    F& ref = *created;
    facilities_.emplace(typeid(F), std::move(created));
    facilityOrder_.push_back(&ref);
    // Not while a frame walks the list: a facility made inside a hook joins the order next frame.
    if (inFrame_)
        facilityOrderDirty_ = true;
    else
        SortFacilities();
    return ref;
}

template <class F>
F* World::FindFacility() const {
    auto it = facilities_.find(typeid(F));
    return it == facilities_.end() ? nullptr : static_cast<F*>(it->second.get());
}

}  // namespace engine

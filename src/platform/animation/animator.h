// animator.h — named parameters that gameplay sets and animation content reads, addressed by a
// hashed id (StringToHash, computed once by the caller), and animation events: a cycle that
// raises its bindings every `everySeconds` of scaled time or every `everyMetres` the object
// travels, while its parameter is above `above` (bools count as 0 or 1). A footstep cycle:
//
//   { "type": "Animator", "events": [ { "parameter": "WalkSpeed", "everyMetres": 0.8,
//       "onEvent": [ { "target": ".", "component": "FootSteps", "method": "PlayFootStep" } ] } ] }
//
// `parameters` gives parameters their values before anything sets them (an unset one reads 0):
//
//   "parameters": [ { "name": "WalkSpeed", "value": 1 } ]
//
// Cycles advance at frame step 10 (the AnimatorSystem). A trigger stays set until it is read
// with ConsumeTrigger or reset. An object put somewhere (ResetTravel, as a NavAgent's Warp does)
// did not walk there: the jump counts for no distance cycle.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/reflection.h"

namespace engine {

struct AnimationCycle {
    std::string parameter;
    float above = 0;
    float everySeconds = 0;  // 0: not timed
    float everyMetres = 0;   // 0: not by distance
    Event onEvent;

    int parameterId = 0;  // hashed once when the animator wakes
    float seconds = 0;    // progress towards the next event
    float metres = 0;
    static void Reflect(TypeBuilder<AnimationCycle>& type);
};

// A parameter's value when the animator wakes.
struct AnimatorParameter {
    std::string name;
    float value = 0;
    static void Reflect(TypeBuilder<AnimatorParameter>& type);
};

class Animator : public Component {
public:
    std::vector<AnimationCycle> events;
    std::vector<AnimatorParameter> parameters;

    // FNV-1a of the name: the same name always gives the same id.
    static int StringToHash(std::string_view name);

    void SetBool(int id, bool value) { Set(id, value ? 1.0f : 0.0f); }
    void SetFloat(int id, float value) { Set(id, value); }
    void SetInteger(int id, int value) { Set(id, static_cast<float>(value)); }
    void SetTrigger(int id) { Set(id, 1); }
    void ResetTrigger(int id) { Set(id, 0); }
    bool GetBool(int id) const { return Get(id) != 0; }
    float GetFloat(int id) const { return Get(id); }
    int GetInteger(int id) const { return static_cast<int>(Get(id)); }
    // True once per SetTrigger.
    bool ConsumeTrigger(int id);

    // The same by name, for bindings from scene content.
    void SetBoolByName(std::string name, bool value) { SetBool(StringToHash(name), value); }
    void SetFloatByName(std::string name, float value) { SetFloat(StringToHash(name), value); }
    void SetTriggerByName(std::string name) { SetTrigger(StringToHash(name)); }

    // Advances the event cycles; the AnimatorSystem calls it each frame.
    void Advance(float dt);
    // The object stands where it was put, not where it walked to: the distance cycles go on
    // from here.
    void ResetTravel();

    static void Reflect(TypeBuilder<Animator>& type);

private:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Set(int id, float value) { values_[id] = value; }
    float Get(int id) const {
        auto it = values_.find(id);
        return it == values_.end() ? 0.0f : it->second;
    }

    // Every parameter is kept as a float: bools and triggers as 0/1, ints exactly up to 2^24.
    std::unordered_map<int, float> values_;
    Vector3 lastPosition_{0, 0, 0};
};

}  // namespace engine

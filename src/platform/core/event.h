// event.h — a list of bindings set in a scene file, each naming a target object, a component
// type on it, a registered method and optional arguments:
//   "onDetected": [ { "target": "Enemy", "component": "EnemyController", "method": "Chase" } ]
// Invoking the event calls every binding in order. A binding without arguments passes on the
// event's own arguments (the detected object, the entering collider, ...) when its method takes
// any. Code may also add listeners.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace engine {

struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::vector<ArgValue> args;
    bool hasArgs = false;
    const TypeInfo* type = nullptr;
    std::string origin;  // where it was set, for messages

    void Invoke(std::span<const ArgValue> eventArgs = {}) const;
    // Calls a method returning bool and gives its answer; false when the target is gone or the
    // method answers nothing.
    bool Test(std::span<const ArgValue> eventArgs = {}) const;

private:
    bool Call(std::span<const ArgValue> eventArgs, bool* answer) const;
};

class Event {
public:
    std::vector<Binding> bindings;

    void Invoke(std::span<const ArgValue> args = {}) const;
    template <class... A>
    void operator()(A&&... args) const {
        ArgValue values[] = {ArgValue(std::forward<A>(args))..., ArgValue()};
        Invoke(std::span<const ArgValue>(values, sizeof...(A)));
    }
    void AddListener(std::function<void(std::span<const ArgValue>)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    bool empty() const { return bindings.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void(std::span<const ArgValue>)>> listeners_;
};

template <>
struct FieldCodec<Binding> {
    static constexpr const char* kName = "binding";
    static void Read(const json& j, Binding& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Event> {
    static constexpr const char* kName = "event";
    static void Read(const json& j, Event& out, LoadContext& ctx) {
        FieldCodec<std::vector<Binding>>::Read(j, out.bindings, ctx);
    }
};

}  // namespace engine

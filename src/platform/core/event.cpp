/*
 * Reads bindings from scene JSON and carries out the calls they describe.
 * FieldCodec<Binding>::Read looks up the component type and checks the method and arguments during
 * loading, while object references are filled in later through the load context. At run time
 * Binding::Invoke and Binding::Test share Call, which finds the component on the target, picks an
 * overload by coercing the arguments and hands it to Run. A null answer pointer marks a plain
 * call, a non-null one a condition.
 */
#include "platform/core/event.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace engine {

namespace {
// Text for the call trace, with its own leading space so that it can follow the object's path
// directly: the int 3 and the string a give ' (3, "a")', and no arguments give nothing. Floats go
// through std::to_string, so 1.5 shows as 1.500000.
std::string Describe(const std::vector<ArgValue>& args) {
    if (args.empty()) return "";
    std::string out = " (";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const ArgValue& a = args[i];
        if (auto* b = std::get_if<bool>(&a))
            out += *b ? "true" : "false";
        else if (auto* n = std::get_if<int>(&a))
            out += std::to_string(*n);
        else if (auto* f = std::get_if<float>(&a))
            out += std::to_string(*f);
        else if (auto* s = std::get_if<std::string>(&a))
            out += "\"" + *s + "\"";
        else if (auto* v = std::get_if<Vector3>(&a))
            out += "(" + std::to_string(v->x) + ", " + std::to_string(v->y) + ", " +
                   std::to_string(v->z) + ")";
        else if (auto* g = std::get_if<Ref<GameObject>>(&a))
            out += *g ? "'" + (*g)->path() + "'" : "none";
        else if (auto* c = std::get_if<Ref<Component>>(&a))
            out += *c ? (*c)->type().name + " on '" + (*c)->gameObject().path() + "'" : "none";
        else
            out += "?";
    }
    return out + ")";
}
}  // namespace

void Binding::Invoke(std::span<const ArgValue> eventArgs) const {
    Call(eventArgs, nullptr);
}

bool Binding::Test(std::span<const ArgValue> eventArgs) const {
    // Stays false unless a method with an answer runs, which covers a missing target, a missing
    // component and arguments that do not fit.
    bool answer = false;
    Call(eventArgs, &answer);
    return answer;
}

namespace {
// Runs `m`, keeping its answer when one is wanted and the method gives one.
void Run(const MethodInfo& m, void* self, std::span<const ArgValue> args, bool* answer,
         const Binding& b) {
    if (!answer) {
        m.call(self, args);
    } else if (m.test) {
        *answer = m.test(self, args);
    } else {
        Log::Error(b.origin + ": " + b.component + "." + b.method +
                   " answers nothing, so it cannot be a condition");
        // The method still runs for its effects; the caller's answer keeps the false it started
        // with.
        m.call(self, args);
    }
}
}  // namespace

// Returns whether a method was run, which is separate from what the method answered.
bool Binding::Call(std::span<const ArgValue> eventArgs, bool* answer) const {
    GameObject* go = target.Get();
    if (!go || !type) return false;  // the target is gone: nothing to call
    Component* c = nullptr;
    // The first match in component order takes the call; further components of the same type on
    // the object are not called.
    for (const auto& comp : go->components())
        if (type->isInstance(comp.get())) {
            c = comp.get();
            break;
        }
    if (!c) {
        Log::Warning(origin + ": no " + component + " on '" + go->path() + "'");
        return false;
    }
    // The binding's own arguments replace the event's entirely. An empty "args": [] counts as its
    // own, so it passes nothing on.
    std::span<const ArgValue> given = hasArgs ? std::span<const ArgValue>(args) : eventArgs;
    std::vector<ArgValue> coerced;
    // Overloads are tried in the order of the type's method list and the first that accepts the
    // arguments wins, so that order matters where several would fit.
    for (const MethodInfo& m : type->methods) {
        if (m.name != method) continue;
        if (!CoerceArgs(m, given, coerced)) {
            // No arguments of its own and the event's do not fit: call a parameterless overload.
            if (hasArgs || !m.params.empty()) continue;
            coerced.clear();
        }
        // Conditions are asked every frame a tree runs: only calls that act are traced.
        if (!answer && Log::Tracing())
            Log::Info("call " + component + "." + method + " on '" + go->path() + "'" +
                      Describe(coerced));
        // The registered call works on an untyped pointer, so self turns the Component pointer
        // into the one this type's methods expect.
        Run(m, type->self(c), coerced, answer, *this);
        return true;
    }
    if (!hasArgs)
        for (const MethodInfo& m : type->methods)
            if (m.name == method && m.params.empty()) {
                Run(m, type->self(c), {}, answer, *this);
                return true;
            }
    Log::Error(origin + ": the arguments do not fit " + component + "." + method);
    return false;
}

void Event::Invoke(std::span<const ArgValue> args) const {
    // Bindings run before listeners. Results are dropped here, so a binding whose target is gone
    // does not keep the later ones from running.
    for (const Binding& b : bindings) b.Invoke(args);
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](args);
}

namespace {
// Picks the argument's C++ type from the JSON kind alone, before the method's parameters are
// considered; fitting them is left to CoerceArgs.
ArgValue ReadArg(const json& a, LoadContext& ctx, std::vector<ArgValue>& args, size_t index) {
    if (a.is_boolean()) return a.get<bool>();
    // Tested before the general number case, so 3 becomes an int and 3.0 a float. A whole number
    // outside int's range fails the load.
    if (a.is_number_integer())
        return static_cast<int>(detail::ReadInteger(a, INT_MIN, INT_MAX, ctx));
    if (a.is_number() || detail::IsOverflowedNumber(a)) return detail::ReadFloat(a, ctx);
    if (a.is_string()) return a.get<std::string>();
    if (a.is_array() && a.size() == 3) {
        Vector3 v;
        FieldCodec<Vector3>::Read(a, v, ctx);
        return v;
    }
    if (a.is_object() && a.contains("object") && a.size() == 1) {
        if (!a["object"].is_string())
            ctx.Fail("expected an object path, got " + detail::JsonKind(a["object"]));
        // Resolved later: the slot is filled in place once every object exists.
        ctx.DeferObjectRef(a["object"].get<std::string>(),
                           [&args, index](GameObject* go) { args[index] = Ref<GameObject>(go); });
        // An empty reference already gives the slot its object type, which the fit check in Read
        // depends on, since the real object arrives only later.
        return Ref<GameObject>();
    }
    ctx.Fail("unsupported binding argument " + a.dump());
}
}  // namespace

void FieldCodec<Binding>::Read(const json& j, Binding& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a binding object, got " + detail::JsonKind(j));
    // Unknown keys are refused, otherwise a misspelled "args" would go unnoticed and the binding
    // would pass on the event's arguments instead.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
            it.key() != "args")
            ctx.Fail("unknown binding key '" + it.key() + "'");
    if (!j.contains("target") || !j.contains("component") || !j.contains("method"))
        ctx.Fail("a binding needs target, component and method");
    if (!j["component"].is_string() || !j["method"].is_string())
        ctx.Fail("binding component and method must be strings");
    out.component = j["component"].get<std::string>();
    out.method = j["method"].get<std::string>();
    // Kept because the load context is not at hand when Call or Run reports a problem.
    out.origin = ctx.Where();
    out.type = TypeRegistry::Instance().Find(out.component);
    if (!out.type || !out.type->isComponent)
        ctx.Fail("unknown component type '" + out.component + "'");
    if (!out.type->FindMethod(out.method))
        ctx.Fail("'" + out.component + "' has no bindable method '" + out.method + "'");
    FieldCodec<Ref<GameObject>>::Read(j["target"], out.target, ctx);
    out.args.clear();
    // Tells an absent list from an empty one; Call treats the two differently.
    out.hasArgs = j.contains("args");
    if (out.hasArgs) {
        const json& a = j["args"];
        if (!a.is_array()) ctx.Fail("binding args must be an array");
        // Sized before any element is read: the deferred object references write to args[index]
        // later, so the slots must exist, and the Binding itself must stay at this address until
        // they are resolved.
        out.args.resize(a.size());
        for (size_t i = 0; i < a.size(); ++i) out.args[i] = ReadArg(a[i], ctx, out.args, i);
        // Check the arguments against the method now, with placeholder objects standing in.
        bool fits = false;
        // The coerced values are thrown away; Call coerces again for each call. A binding without
        // arguments gets no such check, because the event's arguments are known only when it is
        // invoked.
        std::vector<ArgValue> scratch;
        for (const MethodInfo& m : out.type->methods)
            if (m.name == out.method && CoerceArgs(m, out.args, scratch)) fits = true;
        if (!fits)
            ctx.Fail("arguments " + a.dump() + " do not fit " + out.component + "." + out.method);
    }
}

}  // namespace engine

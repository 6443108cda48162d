#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_loader.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::Add(std::type_index type, std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = type;
    TypeInfo* raw = info.get();
    byType_.emplace(type, std::move(info));
    return *raw;
}

namespace {
// "(anonymous namespace)::Listener" rather than "N12_GLOBAL__N_18ListenerE".
std::string CppName(std::type_index type) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && readable) {
        std::string name = readable;
        std::free(readable);
        return name;
    }
#endif
    return type.name();
}

std::string Described(const TypeInfo& info, const char* file) {
    return CppName(info.cppType) + " (" + (file ? file : "registered in code") + ")";
}
}  // namespace

void TypeRegistry::Name(TypeInfo& info, std::string name, const char* file) {
    auto [it, fresh] = byName_.emplace(name, &info);
    if (!fresh && it->second != &info) {
        std::fprintf(stderr, "fatal: two types registered as '%s': %s and %s\n", name.c_str(),
                     Described(*it->second, it->second->registeredIn).c_str(),
                     Described(info, file).c_str());
        std::abort();
    }
    info.name = std::move(name);
    info.autoNamed = false;
    info.registeredIn = file;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [type, info] : byType_) out.push_back(info.get());
    std::sort(out.begin(), out.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n, int arity) const {
    for (const MethodInfo& m : methods)
        if (m.name == n && (arity < 0 || static_cast<int>(m.params.size()) == arity)) return &m;
    return nullptr;
}

std::string LoadContext::Where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::Fail(const std::string& problem) const {
    throw SceneError{Where() + ": " + problem};
}

namespace detail {

Transform* ArgTraits<Transform*>::From(const ArgValue& v) {
    GameObject* go = std::get<Ref<GameObject>>(v).Get();
    return go ? &go->transform() : nullptr;
}

std::string UnqualifiedName(std::string_view qualified) {
    size_t p = qualified.rfind("::");
    return std::string(p == std::string_view::npos ? qualified : qualified.substr(p + 2));
}

// JSON text never yields a binary value, so one can carry the number as written.
json OverflowedNumber(const std::string& written) {
    return json::binary(std::vector<std::uint8_t>(written.begin(), written.end()));
}
bool IsOverflowedNumber(const json& j) {
    return j.is_binary();
}

namespace {
std::string NumberText(const json& j) {
    if (!IsOverflowedNumber(j)) return j.dump();
    const auto& bytes = j.get_binary();
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

long long ReadInteger(const json& j, long long lo, long long hi, LoadContext& ctx) {
    std::string range = "[" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
    if (IsOverflowedNumber(j)) ctx.Fail("value " + NumberText(j) + " is out of range " + range);
    if (!j.is_number_integer()) ctx.Fail("expected an integer, got " + JsonKind(j));
    // Unsigned JSON integers may exceed what a long long holds: compare them unsigned.
    bool fits = j.is_number_unsigned()
                    ? hi >= 0 &&
                          j.get<unsigned long long>() <= static_cast<unsigned long long>(hi) &&
                          static_cast<long long>(j.get<unsigned long long>()) >= lo
                    : j.get<long long>() >= lo && j.get<long long>() <= hi;
    if (!fits) ctx.Fail("value " + j.dump() + " is out of range " + range);
    return j.get<long long>();
}

float ReadFloat(const json& j, LoadContext& ctx) {
    if (IsOverflowedNumber(j)) ctx.Fail("value " + NumberText(j) + " is out of range for a float");
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
    double x = j.get<double>();
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        ctx.Fail("value " + j.dump() + " is out of range for a float");
    return static_cast<float>(x);
}

std::string JsonKind(const json& j) {
    if (IsOverflowedNumber(j)) return "a number too large to read (" + NumberText(j) + ")";
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

void CheckRange(const FieldInfo& f, const json& v, LoadContext& ctx) {
    if (!f.min && !f.max) return;
    auto check = [&](const json& n) {
        if (!n.is_number()) return;
        double x = n.get<double>();
        if ((f.min && x < *f.min) || (f.max && x > *f.max)) {
            std::ostringstream os;
            os << "value " << n.dump() << " is out of range [" << *f.min << ", " << *f.max << "]";
            ctx.Fail(os.str());
        }
    };
    check(v);
    if (v.is_array())
        for (const json& e : v) check(e);
}

void ReadRecord(const TypeInfo& type, void* self, const json& value, LoadContext& ctx) {
    if (!value.is_object()) ctx.Fail("expected an object, got " + JsonKind(value));
    std::string base = ctx.field;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        ctx.field = base + "." + it.key();
        if (!f) ctx.Fail("unknown field of " + type.name);
        if (f->hidden) ctx.Fail("field is filled at run time, not in scene files");
        CheckRange(*f, it.value(), ctx);
        f->read(self, it.value(), ctx);
    }
    ctx.field = base;
}

void ReadRecordOrFile(const TypeInfo& type, void* self, const json& value, LoadContext& ctx) {
    if (!value.is_string()) {
        ReadRecord(type, self, value, ctx);
        return;
    }
    std::string rel = value.get<std::string>();
    json file;
    try {
        file = SceneBuilder::ParseFile(ctx.AssetPath(rel));
    } catch (const SceneError& e) {
        ctx.Fail("cannot read '" + rel + "': " + e.message);
    }
    std::string savedFile = ctx.file;
    ctx.file = savedFile + " (" + rel + ")";
    ReadRecord(type, self, file, ctx);
    ctx.file = savedFile;
}

}  // namespace detail

namespace {
float Component3(const json& j, size_t i, LoadContext& ctx) {
    if (!j[i].is_number() && !detail::IsOverflowedNumber(j[i]))
        ctx.Fail("expected numbers, got " + detail::JsonKind(j[i]));
    return detail::ReadFloat(j[i], ctx);
}
}  // namespace

void FieldCodec<Vector2>::Read(const json& j, Vector2& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 2) ctx.Fail("expected [x, y]");
    out = {Component3(j, 0, ctx), Component3(j, 1, ctx)};
}
void FieldCodec<Vector3>::Read(const json& j, Vector3& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3) ctx.Fail("expected [x, y, z]");
    out = {Component3(j, 0, ctx), Component3(j, 1, ctx), Component3(j, 2, ctx)};
}
void FieldCodec<Color>::Read(const json& j, Color& out, LoadContext& ctx) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected [r, g, b, a]");
    out = {Component3(j, 0, ctx), Component3(j, 1, ctx), Component3(j, 2, ctx),
           j.size() == 4 ? Component3(j, 3, ctx) : 1.0f};
}

void FieldCodec<Ref<GameObject>>::Read(const json& j, Ref<GameObject>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected an object path, got " + detail::JsonKind(j));
    ctx.DeferObjectRef(j.get<std::string>(), [&out](GameObject* go) { out.Reset(go); });
}

bool CoerceArgs(const MethodInfo& method, std::span<const ArgValue> in,
                std::vector<ArgValue>& out) {
    out.clear();
    if (in.size() != method.params.size()) return false;
    for (size_t i = 0; i < in.size(); ++i) {
        const ArgValue& v = in[i];
        switch (method.params[i]) {
            case ArgKind::Bool:
                if (!std::holds_alternative<bool>(v)) return false;
                out.push_back(v);
                break;
            case ArgKind::Int:
                // A whole float within int range; beyond it the cast itself would be undefined.
                if (auto* f = std::get_if<float>(&v);
                    f && *f >= -2147483648.0f && *f < 2147483648.0f &&
                    *f == static_cast<float>(static_cast<int>(*f)))
                    out.push_back(static_cast<int>(*f));
                else if (std::holds_alternative<int>(v))
                    out.push_back(v);
                else
                    return false;
                break;
            case ArgKind::Float:
                if (auto* n = std::get_if<int>(&v))
                    out.push_back(static_cast<float>(*n));
                else if (std::holds_alternative<float>(v))
                    out.push_back(v);
                else
                    return false;
                break;
            case ArgKind::String:
                if (!std::holds_alternative<std::string>(v)) return false;
                out.push_back(v);
                break;
            case ArgKind::Vector3:
                if (!std::holds_alternative<Vector3>(v)) return false;
                out.push_back(v);
                break;
            case ArgKind::GameObject:
                if (auto* go = std::get_if<Ref<GameObject>>(&v))
                    out.push_back(*go);
                else if (auto* c = std::get_if<Ref<Component>>(&v))
                    out.push_back(Ref<GameObject>(*c ? &(*c)->gameObject() : nullptr));
                else
                    return false;
                break;
            case ArgKind::Component: {
                // A component parameter takes a component of its type, or the first one on an
                // object passed in.
                const std::type_info* want = method.paramTypes[i];
                Component* found = nullptr;
                GameObject* go = nullptr;
                if (auto* c = std::get_if<Ref<Component>>(&v)) {
                    found = c->Get();
                    if (found) go = &found->gameObject();
                } else if (auto* g = std::get_if<Ref<GameObject>>(&v)) {
                    go = g->Get();
                } else {
                    return false;
                }
                if (found && want && std::type_index(typeid(*found)) != std::type_index(*want)) {
                    const TypeInfo* t = TypeRegistry::Instance().Find(std::type_index(*want));
                    if (!t || !t->isInstance(found)) found = nullptr;
                }
                if (!found && go && want) {
                    const TypeInfo* t = TypeRegistry::Instance().Find(std::type_index(*want));
                    if (t)
                        for (const auto& c : go->components())
                            if (t->isInstance(c.get())) {
                                found = c.get();
                                break;
                            }
                }
                out.push_back(Ref<Component>(found));
                break;
            }
        }
    }
    return true;
}

}  // namespace engine

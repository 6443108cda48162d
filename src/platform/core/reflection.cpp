/*
 * Keeps one record per C++ type and fits loosely typed arguments to the methods those records
 * describe. byType_ owns the records and byName_ points into them, so a type that went through Add
 * but not Name is found by type only. CoerceArgs produces the exact variant alternatives that the
 * ArgTraits readers take out with std::get, so it belongs before a method's call or test.
 */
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
    // Built on the first call, so registration lines running as static initialisers in other files
    // can use it in whatever order they start.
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

// The record lives behind a unique_ptr, so its address survives a rehash and the pointers in
// byName_ stay good. The type must not be present yet: emplace would keep the old entry and the
// new record would be freed, leaving the returned reference dangling. Get and Register look the
// type up first.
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
    // The demangler allocates its result with malloc, hence the copy and std::free; on failure the
    // raw type name is used instead.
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
    // emplace takes a copy of the name, which is still needed for the message and the move below.
    // When the name is taken it returns the present holder, and only a different record there is
    // fatal. A type that Get registered early has no entry under its C++ name, so there is nothing
    // old to remove.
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
    // Hash map order is unspecified; sorting by name gives a steady listing.
    std::sort(out.begin(), out.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Fields are searched in the order they were added, so one declared before Inherit hides a
    // base field of the same name. The result points into the vector and goes stale if more fields
    // are added.
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n, int arity) const {
    for (const MethodInfo& m : methods)
        if (m.name == n && (arity < 0 || static_cast<int>(m.params.size()) == arity)) return &m;
    return nullptr;
}

namespace detail {

Transform* ArgTraits<Transform*>::From(const ArgValue& v) {
    // A transform argument is stored as its object, and an empty reference gives null.
    GameObject* go = std::get<Ref<GameObject>>(v).Get();
    return go ? &go->transform() : nullptr;
}

std::string UnqualifiedName(std::string_view qualified) {
    // "engine::NoiseMaker" becomes "NoiseMaker"; a name without "::" is returned whole.
    size_t p = qualified.rfind("::");
    return std::string(p == std::string_view::npos ? qualified : qualified.substr(p + 2));
}

}  // namespace detail

bool CoerceArgs(const MethodInfo& method, std::span<const ArgValue> in,
                std::vector<ArgValue>& out) {
    // After a false return this may hold the arguments converted so far, so use it only on
    // success. `in` must not view the same vector, since it is emptied here.
    out.clear();
    if (in.size() != method.params.size()) return false;
    for (size_t i = 0; i < in.size(); ++i) {
        const ArgValue& v = in[i];
        // An empty (monostate) value matches no kind and is refused.
        switch (method.params[i]) {
            case ArgKind::Bool:
                if (!std::holds_alternative<bool>(v)) return false;
                out.push_back(v);
                break;
            // 3.0f arrives as 3 and 2.5f is refused; NaN fails the range comparisons and never
            // reaches the cast.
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
                // Large ints may round: 16777217 becomes 16777216.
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
                // A component stands in for the object it sits on; an empty component reference
                // becomes an empty object reference, not a refusal.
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
                    // Remembering the owner lets a component of the wrong type lead to a matching
                    // one beside it.
                    if (found) go = &found->gameObject();
                } else if (auto* g = std::get_if<Ref<GameObject>>(&v)) {
                    go = g->Get();
                } else {
                    return false;
                }
                // An exact type match skips the registry. Otherwise isInstance also accepts
                // derived types, and a wanted type the registry does not know counts as a
                // mismatch.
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
                // Finding no match is not a failure: an empty reference is passed on, and a
                // pointer parameter receives null.
                out.push_back(Ref<Component>(found));
                break;
            }
        }
    }
    return true;
}

}  // namespace engine

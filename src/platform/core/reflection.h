// reflection.h — the engine's class database. Every component type (and every plain record a
// component holds, such as a list entry) registers once with a name, its serialisable fields
// (type, default from the C++ initialiser, optional range, hidden flag) and the methods that
// bindings may call. Scene files are read through it, each field by its codec (field_codec.h).
//
//   void NoiseMaker::Reflect(engine::TypeBuilder<NoiseMaker>& type) {
//       type.Field("speedRate", &NoiseMaker::speedRate).Range(0, 100);
//       type.Method("TriggerNoise", &NoiseMaker::TriggerNoise);
//   }
//   ENGINE_REGISTER_TYPE(NoiseMaker)   // in noise_maker.cpp
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

using json = nlohmann::json;

class Component;
class GameObject;
class Transform;
class LoadContext;

// A value passed to a bound method: from a binding's arguments in a scene file, or from the
// event that fires it (a sensor passes the detected object, a trigger the entering collider).
using ArgValue = std::variant<std::monostate, bool, int, float, std::string, Vector3,
                              Ref<GameObject>, Ref<Component>>;

enum class ArgKind { Bool, Int, Float, String, Vector3, GameObject, Component };

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool hidden = false;
    bool required = false;  // a scene file must give it (a reference with no sensible default)
    std::optional<double> min, max;
    // `self` points at the exact registered type (a T*, not a base pointer).
    std::function<void(void* self, const json& value, LoadContext& ctx)> read;
};

struct MethodInfo {
    std::string name;
    std::vector<ArgKind> params;
    // Parameters that must name a component type (for ArgKind::Component), else null.
    std::vector<const std::type_info*> paramTypes;
    std::function<void(void* self, std::span<const ArgValue> args)> call;
    // Methods returning bool also answer: behaviour-tree conditions call them through this.
    std::function<bool(void* self, std::span<const ArgValue> args)> test;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    int executionOrder = 0;
    bool isComponent = false;
    bool hasUpdate = true;  // a component type with an Update of its own
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<void*(Component*)> self;               // Component* -> T* as void*
    std::function<bool(const Component*)> isInstance;    // dynamic type test
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::function<const TypeInfo&()>> required;  // added along with this type
    bool autoNamed = false;  // registered on first use, under its C++ name, before its own line
    const char* registeredIn = nullptr;  // the source file of its registration line

    const FieldInfo* FindField(std::string_view n) const;
    // The first method of that name taking `arity` parameters, or any arity if -1.
    const MethodInfo* FindMethod(std::string_view n, int arity = -1) const;
};

// Types are kept by their C++ identity, so two helpers of one name in the anonymous namespaces
// of two files are two types. Only a registration line gives a type the name scene files use;
// two types registered under one name stop the program at start-up, naming both.
class TypeRegistry {
public:
    static TypeRegistry& Instance();
    // A type by the name scene files use: registered types only.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    static const TypeInfo& Get();  // registers on first use when T was not registered
    // `file`: the registering source file, named when another type claims the same name.
    template <class T>
    static bool Register(std::string name, const char* file = nullptr);
    std::vector<const TypeInfo*> All() const;

private:
    TypeInfo& Add(std::type_index type, std::string name);
    // Gives `info` its name in scene files; a name another type holds is fatal.
    void Name(TypeInfo& info, std::string name, const char* file);
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::unordered_map<std::string, TypeInfo*> byName_;
};

// ---------------------------------------------------------------------------------------------
// A record (a plain struct that reflects its fields, such as a list entry) reads as an object of
// those fields, looked up in the class database.
template <class T>
concept Record = requires(T t) {
    T::Reflect;
}
&&!std::is_base_of_v<Component, T>;

template <Record T>
struct FieldCodec<T> {
    static constexpr const char* kName = "record";
    static void Read(const json& j, T& out, LoadContext& ctx) {
        detail::ReadRecord(TypeRegistry::Get<T>(), &out, j, ctx);
    }
};

// ---------------------------------------------------------------------------------------------
// Method adapters: bound methods take bools, ints, floats, strings, vectors, objects and
// components; anything else is rejected at compile time.
namespace detail {
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool From(const ArgValue& v) { return std::get<bool>(v); }
};
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int From(const ArgValue& v) { return std::get<int>(v); }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float From(const ArgValue& v) { return std::get<float>(v); }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& From(const ArgValue& v) { return std::get<std::string>(v); }
};
template <>
struct ArgTraits<Vector3> {
    static constexpr ArgKind kind = ArgKind::Vector3;
    static Vector3 From(const ArgValue& v) { return std::get<Vector3>(v); }
};
template <>
struct ArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::GameObject;
    static GameObject* From(const ArgValue& v) { return std::get<Ref<GameObject>>(v).Get(); }
};
// A transform travels as its object.
template <>
struct ArgTraits<Transform*> {
    static constexpr ArgKind kind = ArgKind::GameObject;
    static Transform* From(const ArgValue& v);
};
template <class C>
requires std::is_base_of_v<Component, C>
struct ArgTraits<C*> {
    static constexpr ArgKind kind = ArgKind::Component;
    static C* From(const ArgValue& v) {
        return dynamic_cast<C*>(std::get<Ref<Component>>(v).Get());
    }
};
// Parameters declared as references or const references map onto the pointer/value forms.
template <class A>
using ArgBase =
    std::conditional_t<std::is_reference_v<A> && std::is_class_v<std::remove_cvref_t<A>> &&
                           !std::is_same_v<std::remove_cvref_t<A>, std::string> &&
                           !std::is_same_v<std::remove_cvref_t<A>, Vector3>,
                       std::remove_cvref_t<A>*, std::remove_cvref_t<A>>;

template <class A>
decltype(auto) Convert(const ArgValue& v) {
    using B = ArgBase<A>;
    if constexpr (std::is_pointer_v<B> && std::is_reference_v<A>)
        return *ArgTraits<B>::From(v);
    else
        return ArgTraits<B>::From(v);
}
template <class A>
const std::type_info* ParamType() {
    using B = ArgBase<A>;
    if constexpr (std::is_pointer_v<B>)
        return &typeid(std::remove_pointer_t<B>);
    else
        return nullptr;
}
}  // namespace detail

// Checks and converts `args` to the method's parameter kinds (int <-> float widening allowed);
// false when they do not fit.
bool CoerceArgs(const MethodInfo& method, std::span<const ArgValue> in, std::vector<ArgValue>& out);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    TypeBuilder& Order(int executionOrder) {
        info_.executionOrder = executionOrder;
        return *this;
    }

    template <class F, class C>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<F>::kName;
        f.read = [member](void* self, const json& j, LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<T*>(self)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Applies to the field declared last: numbers (and the numbers inside arrays and vectors)
    // outside [lo, hi] are rejected at load.
    TypeBuilder& Range(double lo, double hi) {
        info_.fields.back().min = lo;
        info_.fields.back().max = hi;
        return *this;
    }
    TypeBuilder& Hidden() {
        info_.fields.back().hidden = true;
        return *this;
    }
    // Applies to the field declared last: a component read from a file without it, or with
    // null, fails the load.
    TypeBuilder& Required() {
        info_.fields.back().required = true;
        return *this;
    }

    template <class R, class C, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        return AddMethod<R, A...>(std::move(name), fn);
    }
    // Queries as well: a const method answering bool is a condition like any other.
    template <class R, class C, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
        static_assert(std::is_base_of_v<C, T>);
        return AddMethod<R, A...>(std::move(name), fn);
    }

    template <class C>
    TypeBuilder& Requires() {
        info_.required.push_back([]() -> const TypeInfo& { return TypeRegistry::Get<C>(); });
        return *this;
    }

    // Takes over the fields and methods a base class registered.
    template <class B>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeRegistry::Get<B>();
        for (const FieldInfo& bf : base.fields) {
            FieldInfo f = bf;
            f.read = [r = bf.read](void* self, const json& j, LoadContext& ctx) {
                r(static_cast<B*>(static_cast<T*>(self)), j, ctx);
            };
            info_.fields.push_back(std::move(f));
        }
        for (const MethodInfo& bm : base.methods) {
            MethodInfo m = bm;
            m.call = [c = bm.call](void* self, std::span<const ArgValue> args) {
                c(static_cast<B*>(static_cast<T*>(self)), args);
            };
            if (bm.test)  // conditions too: the base part may not start where the object does
                m.test = [t = bm.test](void* self, std::span<const ArgValue> args) {
                    return t(static_cast<B*>(static_cast<T*>(self)), args);
                };
            info_.methods.push_back(std::move(m));
        }
        for (const auto& r : base.required) info_.required.push_back(r);
        if (info_.executionOrder == 0) info_.executionOrder = base.executionOrder;
        return *this;
    }

private:
    template <class R, class... A, class Fn>
    TypeBuilder& AddMethod(std::string name, Fn fn) {
        MethodInfo m;
        m.name = std::move(name);
        m.params = {detail::ArgTraits<detail::ArgBase<A>>::kind...};
        m.paramTypes = {detail::ParamType<A>()...};
        m.call = [fn](void* self, std::span<const ArgValue> args) {
            Call<A...>(static_cast<T*>(self), fn, args, std::index_sequence_for<A...>{});
        };
        if constexpr (std::is_same_v<R, bool>)
            m.test = [fn](void* self, std::span<const ArgValue> args) {
                return Call<A...>(static_cast<T*>(self), fn, args, std::index_sequence_for<A...>{});
            };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class... A, class Fn, size_t... I>
    static decltype(auto) Call(T* self, Fn fn, std::span<const ArgValue> args,
                               std::index_sequence<I...>) {
        (void)args;  // unused by methods without parameters
        return (self->*fn)(detail::Convert<A>(args[I])...);
    }
    TypeInfo& info_;
};

// ---------------------------------------------------------------------------------------------
namespace detail {
template <class T>
struct UpdateProbe;
std::string UnqualifiedName(std::string_view qualified);

template <class T>
void FillTypeInfo(TypeInfo& info) {
    info.cppType = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        info.hasUpdate = detail::UpdateProbe<T>::value;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    }
    if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
}
}  // namespace detail

template <class T>
const TypeInfo& TypeRegistry::Get() {
    TypeRegistry& reg = Instance();
    if (const TypeInfo* t = reg.Find(std::type_index(typeid(T)))) return *t;
    // Types used before their registration line ran (a base named by Inherit in another file),
    // or never registered (test fixtures), go by their C++ name, which scene files cannot use.
    TypeInfo& info = reg.Add(typeid(T), typeid(T).name());
    info.autoNamed = true;
    detail::FillTypeInfo<T>(info);
    return info;
}

template <class T>
bool TypeRegistry::Register(std::string name, const char* file) {
    TypeRegistry& reg = Instance();
    if (const TypeInfo* known = reg.Find(std::type_index(typeid(T)))) {
        // Its own registration line arrives after an early use: give it its real name.
        if (known->autoNamed)
            reg.Name(const_cast<TypeInfo&>(*known), detail::UnqualifiedName(name), file);
        return true;
    }
    TypeInfo& info = reg.Add(typeid(T), {});
    reg.Name(info, detail::UnqualifiedName(name), file);
    detail::FillTypeInfo<T>(info);
    return true;
}

}  // namespace engine

#define ENGINE_REGISTER_TYPE_CAT2(a, b) a##b
#define ENGINE_REGISTER_TYPE_CAT(a, b) ENGINE_REGISTER_TYPE_CAT2(a, b)
// Registers a component or record type under its unqualified class name.
#define ENGINE_REGISTER_TYPE(T)                                                    \
    namespace {                                                                    \
    [[maybe_unused]] const bool ENGINE_REGISTER_TYPE_CAT(kRegistered_, __LINE__) = \
        ::engine::TypeRegistry::Register<T>(#T, __FILE__);                         \
    }

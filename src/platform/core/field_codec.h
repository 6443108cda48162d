// field_codec.h — how each C++ field type reads from a scene file's JSON: numbers (never wrapped,
// never past a float), enums by name or index, vectors and colours, arrays, object and component
// references, and assets. The class database (reflection.h) reads every field through these;
// facilities add their own (clips, templates, timelines) by specialising FieldCodec or
// AssetTraits.
//
// Only the JSON library's declarations are seen here: the codecs look into a value through the
// helpers in detail, so the many files that register a component do not compile the whole
// parser. A file that reads JSON itself includes <nlohmann/json.hpp>.
#pragma once

#include <iterator>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/load_context.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

using json = nlohmann::json;

struct FieldInfo;
struct TypeInfo;

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
struct AssetTraits;  // static std::shared_ptr<T> Load(const std::string& fullPath, std::string&
                     // err)

template <class T>
concept HasFieldCodec = requires {
    FieldCodec<T>::Read;
};

namespace detail {
void ReadRecord(const TypeInfo& type, void* self, const json& value, LoadContext& ctx);
// Fails the load when a number (or a number inside an array) lies outside the field's range.
void CheckRange(const FieldInfo& f, const json& value, LoadContext& ctx);
// A record written inline, or kept in a file of its own (a path under assets/) and read in the
// same scene context, so its references are paths in the scene that names it.
void ReadRecordOrFile(const TypeInfo& type, void* self, const json& value, LoadContext& ctx);
std::string JsonKind(const json& j);
// A number too large even for a double stands in the parsed file as this marker (holding the
// number as written), so the field that receives it can refuse it by name.
json OverflowedNumber(const std::string& written);
bool IsOverflowedNumber(const json& j);
// The integer in `j` when it lies in [lo, hi]; any other value fails the load, never wraps.
long long ReadInteger(const json& j, long long lo, long long hi, LoadContext& ctx);
// The number in `j` as a float; one beyond a float's range fails the load.
float ReadFloat(const json& j, LoadContext& ctx);
// The index of the name `j` holds in `names`, or the index it is; anything else fails the load.
int ReadEnum(const json& j, std::span<const char* const> names, LoadContext& ctx);
// The number of elements of the array `j` (anything else fails the load), and one of them.
size_t ArraySize(const json& j, LoadContext& ctx);
const json& ArrayElement(const json& j, size_t index);
// The path a reference or an asset field holds; false for null, anything but a string fails.
bool ReadPath(const json& j, std::string& path, const char* expected, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static void Read(const json& j, bool& out, LoadContext& ctx);
};
template <>
struct FieldCodec<int> {
    static constexpr const char* kName = "int";
    static void Read(const json& j, int& out, LoadContext& ctx);
};
template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static void Read(const json& j, float& out, LoadContext& ctx) {
        out = detail::ReadFloat(j, ctx);
    }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static void Read(const json& j, std::string& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector2> {
    static constexpr const char* kName = "vector2";
    static void Read(const json& j, Vector2& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
    static constexpr const char* kName = "vector3";
    static void Read(const json& j, Vector3& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "color";
    static void Read(const json& j, Color& out, LoadContext& ctx);
};
// Names of an enum's values in order, for scene files: specialise with
//   template <> struct EnumNames<MeshShape> { static constexpr const char* names[] = {...}; };
template <class E>
struct EnumNames;
template <class E>
concept NamedEnum = requires {
    EnumNames<E>::names;
};

// An enum reads as a name or as the index of one; code indexes tables by it, so a number
// past the last name is refused.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enum";
    static_assert(NamedEnum<E>, "an enum read from scene files needs EnumNames");
    static void Read(const json& j, E& out, LoadContext& ctx) {
        out = static_cast<E>(detail::ReadEnum(j, EnumNames<E>::names, ctx));
    }
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "array";
    static void Read(const json& j, std::vector<T>& out, LoadContext& ctx) {
        const size_t n = detail::ArraySize(j, ctx);
        out.clear();
        out.resize(n);
        std::string base = ctx.field;
        for (size_t i = 0; i < n; ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            FieldCodec<T>::Read(detail::ArrayElement(j, i), out[i], ctx);
        }
        ctx.field = base;
    }
};
// A reference to an object, by path from the scene (or template) root, or relative to the
// object being read ("./Child", "../Sibling", "."). null leaves it empty.
template <>
struct FieldCodec<Ref<GameObject>> {
    static constexpr const char* kName = "object reference";
    static void Read(const json& j, Ref<GameObject>& out, LoadContext& ctx);
};
// A reference to a component: the first component of type T on the object at that path.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
    static constexpr const char* kName = "component reference";
    static void Read(const json& j, Ref<T>& out, LoadContext& ctx);
};
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static constexpr const char* kName = "asset";
    static void Read(const json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
        std::string path;
        if (!detail::ReadPath(j, path, "an asset path", ctx)) {
            out.reset();
            return;
        }
        std::string err;
        out = AssetTraits<T>::Load(ctx.AssetPath(path), err);
        if (!out) ctx.Fail("cannot load '" + path + "': " + err);
    }
};

}  // namespace engine

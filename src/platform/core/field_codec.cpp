/*
 * Turns JSON values into C++ fields and fails the load, through the context, when a value has the
 * wrong kind or range. ReadRecord walks the keys of an object, finds the field for each, checks
 * its range and calls the field's reader, which is where the codecs at the end come in. ctx.field
 * grows and shrinks along the way so that a failure names the exact place. Object references are
 * only queued here and are set once the objects can be looked up.
 */
#include "platform/core/field_codec.h"

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_loader.h"

namespace engine {
namespace detail {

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
    // The marker's bytes are the digits as they were written, so messages can quote the number
    // that no double could hold.
    const auto& bytes = j.get_binary();
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

// With int's limits, 3000000000 is stored unsigned, compares above 2147483647 and fails. The test
// hi >= 0 must come first: a negative hi cast to unsigned would become huge and let large values
// through. The cast to long long follows the comparison with hi, so it cannot overflow.
long long ReadInteger(const json& j, long long lo, long long hi, LoadContext& ctx) {
    std::string range = "[" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
    if (IsOverflowedNumber(j)) ctx.Fail("value " + NumberText(j) + " is out of range " + range);
    // Goes by how the number is stored, so 3.0 is refused even though it is whole.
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
    // Compared as a double before narrowing, because converting a value beyond float's range is
    // undefined. Values too small for a float are accepted and round towards zero.
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max())
        ctx.Fail("value " + j.dump() + " is out of range for a float");
    return static_cast<float>(x);
}

int ReadEnum(const json& j, std::span<const char* const> names, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string& v = j.get_ref<const std::string&>();
        // Collected while searching, so that by the time no name has matched the message can list
        // them all. The match is exact, including case.
        std::string known;
        for (size_t i = 0; i < names.size(); ++i) {
            if (v == names[i]) return static_cast<int>(i);
            known += (i ? ", " : "") + std::string(names[i]);
        }
        ctx.Fail("unknown value '" + v + "' (one of: " + known + ")");
    }
    // With three names, 2 is accepted and 3 refused. The size is cast before subtracting, so an
    // empty list gives an upper limit of -1, which admits nothing, instead of wrapping round.
    return static_cast<int>(ReadInteger(j, 0, static_cast<long long>(names.size()) - 1, ctx));
}

size_t ArraySize(const json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array, got " + JsonKind(j));
    return j.size();
}

const json& ArrayElement(const json& j, size_t index) {
    // The index must be below what ArraySize returned: the const operator[] does no bounds check.
    return j[index];
}

bool ReadPath(const json& j, std::string& path, const char* expected, LoadContext& ctx) {
    // Null means no reference; path is left as it was and the caller clears its field.
    if (j.is_null()) return false;
    if (!j.is_string()) ctx.Fail(std::string("expected ") + expected + ", got " + JsonKind(j));
    path = j.get<std::string>();
    return true;
}

std::string JsonKind(const json& j) {
    // The results carry their article to fit after "got" in messages. The marker is tested first,
    // since it would otherwise fall to the default as a binary value.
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

// Both limits are inclusive.
void CheckRange(const FieldInfo& f, const json& v, LoadContext& ctx) {
    if (!f.min && !f.max) return;
    auto check = [&](const json& n) {
        // Other kinds pass, among them the marker for an oversized number; the field's own codec
        // refuses those.
        if (!n.is_number()) return;
        double x = n.get<double>();
        if ((f.min && x < *f.min) || (f.max && x > *f.max)) {
            std::ostringstream os;
            os << "value " << n.dump() << " is out of range [" << *f.min << ", " << *f.max << "]";
            ctx.Fail(os.str());
        }
    };
    check(v);
    // Elements meet the same limits as a single number: with a range of 0 to 1, [0.5, 2, 0] fails
    // on the 2.
    if (v.is_array())
        for (const json& e : v) check(e);
}

// Only keys present in the JSON are read, so the other fields keep the values they already have in
// self.
void ReadRecord(const TypeInfo& type, void* self, const json& value, LoadContext& ctx) {
    if (!value.is_object()) ctx.Fail("expected an object, got " + JsonKind(value));
    std::string base = ctx.field;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        // Set before the checks below so that their messages name this key: inside "a", key "b"
        // gives "a.b". It is rebuilt from base on each turn, so names do not pile up.
        ctx.field = base + "." + it.key();
        if (!f) ctx.Fail("unknown field of " + type.name);
        if (f->hidden) ctx.Fail("field is filled at run time, not in scene files");
        // Checked on the JSON, before the reader writes anything to self.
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
        // Reported again through the context, so the message also tells which field named the
        // file.
        ctx.Fail("cannot read '" + rel + "': " + e.message);
    }
    std::string savedFile = ctx.file;
    // Messages from inside the record then show both the scene and the record's file; the scene's
    // name is put back afterwards for the fields that follow.
    ctx.file = savedFile + " (" + rel + ")";
    ReadRecord(type, self, file, ctx);
    ctx.file = savedFile;
}

}  // namespace detail

namespace {
// Callers check the array's size first, as j[i] must exist.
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
    // Without a fourth number the colour is opaque: [1, 0, 0] gives alpha 1.
    out = {Component3(j, 0, ctx), Component3(j, 1, ctx), Component3(j, 2, ctx),
           j.size() == 4 ? Component3(j, 3, ctx) : 1.0f};
}

void FieldCodec<Ref<GameObject>>::Read(const json& j, Ref<GameObject>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected an object path, got " + detail::JsonKind(j));
    // The callback holds a reference to the field itself, so the object that owns it must neither
    // move nor be freed before the deferred references are resolved.
    ctx.DeferObjectRef(j.get<std::string>(), [&out](GameObject* go) { out.Reset(go); });
}

void FieldCodec<bool>::Read(const json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected a bool, got " + detail::JsonKind(j));
    out = j.get<bool>();
}

void FieldCodec<int>::Read(const json& j, int& out, LoadContext& ctx) {
    // The limits passed in make the narrowing cast lossless.
    out = static_cast<int>(detail::ReadInteger(j, INT_MIN, INT_MAX, ctx));
}

void FieldCodec<std::string>::Read(const json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, got " + detail::JsonKind(j));
    out = j.get<std::string>();
}

}  // namespace engine

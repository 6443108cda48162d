/*
 * Drives reading, writing, stepping and showing the settings from one table, kFields, which ties
 * each JSON name to a member of PlayerSettings and its kind. Parse starts from the defaults and
 * overwrites only the fields it accepts; ToJson, Step and Shown reach the member through the same
 * table and branch on the kind. The table is constant, so the settings object itself is the only
 * state that changes.
 */
#include "platform/settings/player_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/core/log.h"
#include "platform/render/brightness_curve.h"

namespace engine {

namespace {

// The limits serve two ways: Parse refuses a number that fails them, while Step clamps its result
// to them.
struct FloatField {
    float PlayerSettings::*member;
    float min, max;
    float step;    // one press of the settings screen's arrows
    bool percent;  // shown as 80%, else as 1.5x
};
struct BoolField {
    bool PlayerSettings::*member;
};
struct QualityField {
    GraphicsQuality PlayerSettings::*member;
};

// A new setting needs an entry in the table of these to be saved, loaded, stepped or shown; a new
// kind also needs a branch in each of those methods.
struct Field {
    const char* name;
    std::variant<FloatField, BoolField, QualityField> kind;
};

// The file's fields, in the order they are written.
const Field kFields[] = {
    {"lookSensitivityTouch",
     FloatField{&PlayerSettings::lookSensitivityTouch, 0.1f, 5, 0.1f, false}},
    {"lookSensitivityMouse",
     FloatField{&PlayerSettings::lookSensitivityMouse, 0.1f, 5, 0.1f, false}},
    {"invertLook", BoolField{&PlayerSettings::invertLook}},
    {"masterVolume", FloatField{&PlayerSettings::masterVolume, 0, 1, 0.1f, true}},
    {"musicVolume", FloatField{&PlayerSettings::musicVolume, 0, 1, 0.1f, true}},
    {"effectsVolume", FloatField{&PlayerSettings::effectsVolume, 0, 1, 0.1f, true}},
    {"voiceVolume", FloatField{&PlayerSettings::voiceVolume, 0, 1, 0.1f, true}},
    {"captions", BoolField{&PlayerSettings::captions}},
    {"captionSize", FloatField{&PlayerSettings::captionSize, 0.5f, 2, 0.25f, true}},
    {"quality", QualityField{&PlayerSettings::quality}},
    {"brightness", FloatField{&PlayerSettings::brightness, BrightnessCurve::kMin,
                              BrightnessCurve::kMax, 0.1f, true}},
    {"touchControlsSize", FloatField{&PlayerSettings::touchControlsSize, 0.5f, 1.5f, 0.1f, true}},
    {"touchControlsOpacity",
     FloatField{&PlayerSettings::touchControlsOpacity, 0.2f, 1, 0.1f, true}},
    {"leftHanded", BoolField{&PlayerSettings::leftHanded}},
    {"haptics", BoolField{&PlayerSettings::haptics}},
};

// Indexed by the value of GraphicsQuality, and Parse casts the index back, so the order must match
// the enum.
const char* const kQualityNames[] = {"auto", "low", "high"};

// Floats written as the player would type them: 0.1, not 0.10000000149011612.
double Tidy(float value) {
    // Keeps four decimals: 0.1f widens to 0.10000000149, times 10000 rounds to 1000, and dividing
    // gives the double 0.1.
    return std::round(static_cast<double>(value) * 10000) / 10000;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", Tidy(value));
    return text;
}

std::string Quoted(const nlohmann::json& value) {
    std::string text = value.dump();
    // 37 characters plus the dots keep a long value to 40 in a warning.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

const Field* FindField(std::string_view name) {
    for (const Field& field : kFields)
        if (name == field.name) return &field;
    return nullptr;
}

}  // namespace

const char* GraphicsQualityName(GraphicsQuality quality) {
    // The index is unchecked: the value must be one of the enum's three.
    return kQualityNames[static_cast<int>(quality)];
}

bool PlayerSettings::Step(std::string_view name, int direction) {
    const Field* field = FindField(name);
    // A zero direction changes nothing, so it answers false just like an unknown name.
    if (!field || direction == 0) return false;
    const int sign = direction > 0 ? 1 : -1;
    if (auto* f = std::get_if<FloatField>(&field->kind)) {
        float& value = this->*(f->member);
        // On the step grid, so repeated presses never drift off round values.
        const float steps = std::round(value / f->step) + static_cast<float>(sign);
        // With captionSize's step of 0.25, a value of 1.1 rounds to 4 steps, and one up makes 5,
        // or 1.25. From the top, 2, the result 2.25 is clamped back to 2, and Step still returns
        // true.
        value = std::clamp(steps * f->step, f->min, f->max);
        value = static_cast<float>(Tidy(value));
    } else if (auto* b = std::get_if<BoolField>(&field->kind)) {
        this->*(b->member) = !(this->*(b->member));
    } else if (auto* q = std::get_if<QualityField>(&field->kind)) {
        // Adding 3 keeps the remainder from going negative: Auto (0) down gives (0 - 1 + 3) % 3 =
        // 2, High, and High up gives 6 % 3 = 0, Auto.
        const int next = (static_cast<int>(this->*(q->member)) + sign + 3) % 3;
        this->*(q->member) = static_cast<GraphicsQuality>(next);
    }
    return true;
}

std::string PlayerSettings::Shown(std::string_view name) const {
    const Field* field = FindField(name);
    if (!field) return "?";
    char text[32];
    if (auto* f = std::get_if<FloatField>(&field->kind)) {
        const double value = Tidy(this->*(f->member));
        if (f->percent)
            std::snprintf(text, sizeof text, "%d%%", int(std::lround(value * 100)));
        else
            std::snprintf(text, sizeof text, "%.1fx", value);
        return text;
    }
    if (auto* b = std::get_if<BoolField>(&field->kind)) return this->*(b->member) ? "On" : "Off";
    if (auto* q = std::get_if<QualityField>(&field->kind)) {
        // Capitalised for the screen, apart from the file's spelling in kQualityNames, but in the
        // same enum order.
        static const char* const shown[] = {"Auto", "Low", "High"};
        return shown[static_cast<int>(this->*(q->member))];
    }
    return "?";
}

bool PlayerSettings::HasField(std::string_view name) {
    return FindField(name) != nullptr;
}

PlayerSettings PlayerSettings::Parse(std::string_view text, std::string_view source) {
    PlayerSettings settings;
    auto warn = [&](const std::string& what) {
        Log::Warning("settings: " + std::string(source) + ": " + what);
    };
    // Without exceptions, broken text comes back as a discarded value, tested next.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        warn(root.is_discarded() ? "not valid JSON; using the defaults"
                                 : "not a JSON object; using the defaults");
        return settings;
    }
    const PlayerSettings defaults;
    for (const Field& field : kFields) {
        auto it = root.find(field.name);
        // A field left out keeps its default without a warning, so a partial file loads quietly.
        if (it == root.end()) continue;
        const nlohmann::json& value = *it;
        // Only logs. The default it names is already in settings, so the callers just skip the
        // assignment.
        auto refuse = [&](const std::string& why, const std::string& fallback) {
            warn("field '" + std::string(field.name) + "': " + why + "; using " + fallback);
        };
        if (auto* f = std::get_if<FloatField>(&field.kind)) {
            std::string fallback = Number(defaults.*(f->member));
            if (!value.is_number()) {
                refuse(Quoted(value) + " is not a number", fallback);
                continue;
            }
            double number = value.get<double>();
            if (!std::isfinite(number) || number < f->min || number > f->max) {
                refuse(Quoted(value) + " is outside " + Number(f->min) + ".." + Number(f->max),
                       fallback);
                continue;
            }
            settings.*(f->member) = static_cast<float>(number);
        } else if (auto* b = std::get_if<BoolField>(&field.kind)) {
            if (!value.is_boolean()) {
                refuse(Quoted(value) + " is not true or false",
                       defaults.*(b->member) ? "true" : "false");
                continue;
            }
            settings.*(b->member) = value.get<bool>();
        } else if (auto* q = std::get_if<QualityField>(&field.kind)) {
            std::string fallback = GraphicsQualityName(defaults.*(q->member));
            bool known = false;
            // A value that is not a string skips the names and ends in the same refusal as an
            // unknown name.
            if (value.is_string()) {
                for (int i = 0; i < 3; ++i)
                    if (value.get<std::string>() == kQualityNames[i]) {
                        settings.*(q->member) = static_cast<GraphicsQuality>(i);
                        known = true;
                    }
            }
            if (!known) refuse(Quoted(value) + " is not \"auto\", \"low\" or \"high\"", fallback);
        }
    }
    // Runs over the file's own keys, since the loop above asks only for known names and would not
    // notice a misspelt one.
    for (auto it = root.begin(); it != root.end(); ++it) {
        bool known = false;
        for (const Field& field : kFields) known = known || it.key() == field.name;
        if (!known) warn("unknown field '" + it.key() + "' ignored");
    }
    return settings;
}

std::string PlayerSettings::ToJson() const {
    // ordered_json keeps insertion order, so the file follows kFields; plain json would sort the
    // keys by name.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const Field& field : kFields) {
        // Tidy's double is stored rather than the float, so the text reads 0.1.
        if (auto* f = std::get_if<FloatField>(&field.kind))
            root[field.name] = Tidy(this->*(f->member));
        else if (auto* b = std::get_if<BoolField>(&field.kind))
            root[field.name] = this->*(b->member);
        else if (auto* q = std::get_if<QualityField>(&field.kind))
            root[field.name] = GraphicsQualityName(this->*(q->member));
    }
    return root.dump(2) + "\n";
}

}  // namespace engine

#include "platform/settings/player_settings.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/core/log.h"

namespace engine {

namespace {

struct FloatField {
    float PlayerSettings::*member;
    float min, max;
};
struct BoolField {
    bool PlayerSettings::*member;
};
struct QualityField {
    GraphicsQuality PlayerSettings::*member;
};

struct Field {
    const char* name;
    std::variant<FloatField, BoolField, QualityField> kind;
};

// The file's fields, in the order they are written.
const Field kFields[] = {
    {"lookSensitivityTouch", FloatField{&PlayerSettings::lookSensitivityTouch, 0.1f, 5}},
    {"lookSensitivityMouse", FloatField{&PlayerSettings::lookSensitivityMouse, 0.1f, 5}},
    {"invertLook", BoolField{&PlayerSettings::invertLook}},
    {"masterVolume", FloatField{&PlayerSettings::masterVolume, 0, 1}},
    {"musicVolume", FloatField{&PlayerSettings::musicVolume, 0, 1}},
    {"effectsVolume", FloatField{&PlayerSettings::effectsVolume, 0, 1}},
    {"voiceVolume", FloatField{&PlayerSettings::voiceVolume, 0, 1}},
    {"captions", BoolField{&PlayerSettings::captions}},
    {"captionSize", FloatField{&PlayerSettings::captionSize, 0.5f, 2}},
    {"quality", QualityField{&PlayerSettings::quality}},
    {"touchControlsSize", FloatField{&PlayerSettings::touchControlsSize, 0.5f, 2}},
    {"touchControlsOpacity", FloatField{&PlayerSettings::touchControlsOpacity, 0.2f, 1}},
    {"leftHanded", BoolField{&PlayerSettings::leftHanded}},
    {"haptics", BoolField{&PlayerSettings::haptics}},
};

const char* const kQualityNames[] = {"auto", "low", "high"};

// Floats written as the player would type them: 0.1, not 0.10000000149011612.
double Tidy(float value) {
    return std::round(static_cast<double>(value) * 10000) / 10000;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", Tidy(value));
    return text;
}

std::string Shown(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

const char* GraphicsQualityName(GraphicsQuality quality) {
    return kQualityNames[static_cast<int>(quality)];
}

PlayerSettings PlayerSettings::Parse(std::string_view text, std::string_view source) {
    PlayerSettings settings;
    auto warn = [&](const std::string& what) {
        Log::Warning("settings: " + std::string(source) + ": " + what);
    };
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        warn(root.is_discarded() ? "not valid JSON; using the defaults"
                                 : "not a JSON object; using the defaults");
        return settings;
    }
    const PlayerSettings defaults;
    for (const Field& field : kFields) {
        auto it = root.find(field.name);
        if (it == root.end()) continue;
        const nlohmann::json& value = *it;
        auto refuse = [&](const std::string& why, const std::string& fallback) {
            warn("field '" + std::string(field.name) + "': " + why + "; using " + fallback);
        };
        if (auto* f = std::get_if<FloatField>(&field.kind)) {
            std::string fallback = Number(defaults.*(f->member));
            if (!value.is_number()) {
                refuse(Shown(value) + " is not a number", fallback);
                continue;
            }
            double number = value.get<double>();
            if (!std::isfinite(number) || number < f->min || number > f->max) {
                refuse(Shown(value) + " is outside " + Number(f->min) + ".." + Number(f->max),
                       fallback);
                continue;
            }
            settings.*(f->member) = static_cast<float>(number);
        } else if (auto* b = std::get_if<BoolField>(&field.kind)) {
            if (!value.is_boolean()) {
                refuse(Shown(value) + " is not true or false",
                       defaults.*(b->member) ? "true" : "false");
                continue;
            }
            settings.*(b->member) = value.get<bool>();
        } else if (auto* q = std::get_if<QualityField>(&field.kind)) {
            std::string fallback = GraphicsQualityName(defaults.*(q->member));
            bool known = false;
            if (value.is_string()) {
                for (int i = 0; i < 3; ++i)
                    if (value.get<std::string>() == kQualityNames[i]) {
                        settings.*(q->member) = static_cast<GraphicsQuality>(i);
                        known = true;
                    }
            }
            if (!known) refuse(Shown(value) + " is not \"auto\", \"low\" or \"high\"", fallback);
        }
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        bool known = false;
        for (const Field& field : kFields) known = known || it.key() == field.name;
        if (!known) warn("unknown field '" + it.key() + "' ignored");
    }
    return settings;
}

std::string PlayerSettings::ToJson() const {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const Field& field : kFields) {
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

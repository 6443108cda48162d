// player_settings.h — what the player chose in the settings screen: look, sound, captions,
// graphics, touch controls and haptics. Plain data with defaults; read from and written to JSON
// text by a settings store. A bad field never costs the others: it falls back to its default
// with a warning naming the file and the field.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class GraphicsQuality { Auto = 0, Low = 1, High = 2 };

struct PlayerSettings {
    float lookSensitivityTouch = 1;  // multiplier on the touch look drag
    float lookSensitivityMouse = 1;  // multiplier on the mouse look
    bool invertLook = false;         // pitch follows the drag the other way

    float masterVolume = 1;  // 0..1, over everything
    float musicVolume = 1;   // music and ambience
    float effectsVolume = 1;
    float voiceVolume = 1;

    bool captions = false;
    float captionSize = 1;  // scale on the caption text

    GraphicsQuality quality = GraphicsQuality::Auto;  // Auto picks from the measured frame time
    float brightness = 1;  // the dark picture lifted (above 1) or deepened; 1 as tuned

    float touchControlsSize = 1;     // scale on the stick and buttons
    float touchControlsOpacity = 1;  // multiplier on their alpha
    bool leftHanded = false;         // stick on the right, look on the left

    bool haptics = true;

    bool operator==(const PlayerSettings&) const = default;

    // Reads `text` (the contents of `source`, named in warnings). Anything that is not a JSON
    // object gives the defaults; each field of the wrong type or out of its range gives that
    // field's default. Every such case logs one warning; unknown fields are ignored with one.
    static PlayerSettings Parse(std::string_view text, std::string_view source);
    std::string ToJson() const;

    // The settings screen's arrows, by field name as in the file: a number moves one step
    // (direction > 0 up) within its range, a switch flips, the quality cycles. False for a name
    // that is no field.
    bool Step(std::string_view field, int direction);
    // The field's value as the screen shows it: "80%", "1.5x", "On", "Low".
    std::string Shown(std::string_view field) const;
    static bool HasField(std::string_view field);
};

const char* GraphicsQualityName(GraphicsQuality quality);

}  // namespace engine

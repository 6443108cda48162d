// puzzle_sounds.h — the sound registry entries the puzzles play, each on its own clip from the
// game's assets, so a log line's clip name tells which sound played where.
#pragma once

#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/world.h"

namespace test {

inline std::vector<Audio::Sound> PuzzleSounds(engine::World& world) {
    const std::vector<std::pair<const char*, const char*>> entries = {
        {"Dialer Rotate", "dialer_rotate.ogg"},
        {"Dialer Insert", "dialer_insert.ogg"},
        {"Beep Success", "beep_success.ogg"},
        {"Cell Door", "cell_door.ogg"},
        {"Button Press", "button_press.wav"},
        {"Electronic Door Slide", "electronic_door_slide.ogg"},
        {"Beep Error", "beep_error.wav"},
        {"Noise", "noise_alert.ogg"},
        {"Pickup", "pickup.ogg"}};
    std::vector<Audio::Sound> sounds;
    for (const auto& [name, file] : entries) {
        std::string error;
        auto clip = engine::AudioClip::LoadFile(world.assetsDir() + "/sounds/" + file, error);
        EXPECT_TRUE(clip) << error;
        sounds.push_back({name, clip, 1.0f});
    }
    return sounds;
}

}  // namespace test

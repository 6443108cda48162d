// captions.h — the words for what is heard, for a player without sound: every clip that sounds
// and has a caption (see SoundSheet) becomes a line, marked with the side it comes from (left,
// right, behind; none when ahead, close by or not placed in the world) and faded with how loud it
// reaches the listener. A line stays a moment after its sound ends, so a click is readable too;
// the same caption from several voices (four footstep clips) is one line, at the loudest; a loop
// (music, a lamp's hum) is named only for its first seconds.
// Runs after the sound (order 1001); off until the player's settings turn it on. The renderer
// draws lines(), newest at the bottom.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/core/facility.h"

namespace engine {

enum class CaptionDirection { None, Left, Right, Behind };

class Captions : public Facility {
public:
    static constexpr int kMaxLines = 3;
    static constexpr float kLinger = 1.2f;        // seconds a line stays after its sound
    static constexpr float kLoopShown = 3;        // seconds a looping sound is named for
    static constexpr float kFadeOut = 0.4f;       // the last part of that, fading
    static constexpr float kInaudible = 0.03f;    // below this level a sound gets no line
    static constexpr float kCloseBy = 1.5f;       // metres: too close to have a side
    static constexpr float kAheadDegrees = 45;    // within this of the view: ahead, no mark
    static constexpr float kBehindDegrees = 135;  // beyond this: behind

    struct Line {
        std::string text;
        CaptionDirection direction = CaptionDirection::None;
        float alpha = 1;   // 0..1, from the level the sound reaches the listener with
        float level = 0;   // that level
        double since = 0;  // when it was first heard (unscaled seconds)
        double heard = 0;  // when it was last heard
    };

    explicit Captions(World& world) : world_(world) {}
    int Order() const override { return 1001; }
    void Advance(float dt, float unscaledDt) override;
    void BeforeSceneUnload() override {
        lines_.clear();
        loops_.clear();
    }
    bool RunsWhileCovered() const override { return false; }

    float textScale = 1;  // the player's caption size

    void SetEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Every line, oldest first.
    const std::vector<Line>& lines() const { return lines_; }
    // The newest kMaxLines of them: what the screen shows, so lines never climb over it.
    std::span<const Line> visibleLines() const {
        const size_t n = std::min(lines_.size(), static_cast<size_t>(kMaxLines));
        return std::span<const Line>(lines_).subspan(lines_.size() - n);
    }
    // The text as shown: the caption with its side marked ("« [a door creaks open]").
    static std::string Shown(const Line& line);

private:
    World& world_;
    bool enabled_ = false;
    double now_ = 0;
    std::vector<Line> lines_;
    std::vector<AudioSystem::Sounding> soundings_;
    struct LoopSeen {
        uint64_t started;  // the voice's start order
        double since;
    };
    std::vector<LoopSeen> loops_;
};

}  // namespace engine

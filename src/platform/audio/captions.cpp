/*
 * Turns the voices that AudioSystem reports into timed, faded text lines. Each Advance fetches the
 * soundings and the listener's pose, drops loops that have ended, merges each audible voice into
 * the line with the same caption, then expires, fades and sorts the lines. All times are on the
 * now_ clock, which stands still while captions are off. Lines are matched by their text, loops by
 * their voice's start number.
 */
#include "platform/audio/captions.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace engine {

namespace {

// The level a voice reaches the listener with: its gain, and for a sound in the world the
// distance falloff the mixer applies.
float LevelAt(const VoiceParams& p, float distance) {
    return p.gain * DistanceGain(p, distance);
}

}  // namespace

// loops_ and now_ are kept: a loop shown for 1 s before captions went off still has 2 s left if it
// is playing when they come back.
void Captions::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) lines_.clear();
}

std::string Captions::Shown(const Line& line) {
    switch (line.direction) {
        case CaptionDirection::Left:
            return "\u00AB " + line.text;
        case CaptionDirection::Right:
            return line.text + " \u00BB";
        case CaptionDirection::Behind:
            return line.text + " (behind)";
        case CaptionDirection::None:
            break;
    }
    return line.text;
}

void Captions::Advance(float, float unscaledDt) {
    if (!enabled_) return;
    now_ += unscaledDt;
    AudioSystem* audio = world_.FindFacility<AudioSystem>();
    if (audio)
        audio->Soundings(soundings_);
    else
        soundings_.clear();

    Vector3 ear{0, 0, 0}, forward{0, 0, -1}, right{1, 0, 0};
    if (audio && audio->listener()) {
        const Transform& t = audio->listener()->transform();
        ear = t.position();
        forward = t.rotation() * Vector3{0, 0, -1};
        right = t.rotation() * Vector3{1, 0, 0};
    }

    // A loop (music, a lamp's hum) is named as it starts, then leaves the lines to what changes.
    std::erase_if(loops_, [&](const LoopSeen& l) {
        // Matching by start number, not by clip, gives two voices looping the same clip a time
        // each.
        return std::none_of(soundings_.begin(), soundings_.end(),
                            [&](const AudioSystem::Sounding& s) { return s.started == l.started; });
    });
    for (const AudioSystem::Sounding& s : soundings_) {
        // A held loop stays in loops_, because the erase above looks at held voices too, and its
        // time runs on: held for longer than kLoopShown, it is not named again on resuming.
        if (s.held || s.clip->caption().empty()) continue;
        if (s.params.loop) {
            auto seen = std::find_if(loops_.begin(), loops_.end(),
                                     [&](const LoopSeen& l) { return l.started == s.started; });
            if (seen == loops_.end()) seen = loops_.insert(loops_.end(), {s.started, now_});
            if (now_ - seen->since > kLoopShown) continue;
        }
        const Vector3 toSound = s.params.position - ear;
        // A voice not placed in the world counts as distance 0, so its position has no effect on
        // level or side.
        const float distance = s.params.spatial ? glm::length(toSound) : 0;
        const float level = LevelAt(s.params, distance);
        if (level < kInaudible) continue;

        CaptionDirection direction = CaptionDirection::None;
        if (s.params.spatial && distance > kCloseBy) {
            // x is how far the sound lies to the right, z how far ahead, so atan2(x, z) is 0
            // straight ahead and 180 behind. 3 m right and 1 m ahead is about 72 degrees: Right. 1
            // m right and 3 m back is about 162: Behind. abs folds both sides together; the sign
            // of x tells them apart.
            const float x = glm::dot(toSound, right), z = glm::dot(toSound, forward);
            const float degrees = std::abs(glm::degrees(std::atan2(x, z)));
            if (degrees > kBehindDegrees)
                direction = CaptionDirection::Behind;
            else if (degrees > kAheadDegrees)
                direction = x < 0 ? CaptionDirection::Left : CaptionDirection::Right;
        }

        auto it = std::find_if(lines_.begin(), lines_.end(),
                               [&](const Line& l) { return l.text == s.clip->caption(); });
        if (it == lines_.end()) {
            lines_.push_back({s.clip->caption(), direction, 1, level, now_, now_});
            continue;
        }
        // The loudest voice of this caption this frame speaks for it.
        if (it->heard < now_ || level >= it->level) {
            // An earlier heard time means this is the caption's first voice this frame, which
            // replaces last frame's level even when quieter; later voices must be at least as
            // loud.
            it->direction = direction;
            it->level = level;
        }
        it->heard = now_;
    }

    std::erase_if(lines_, [&](const Line& l) { return now_ - l.heard > kLinger; });
    for (Line& l : lines_) {
        // The square root and the 0.45 floor keep quiet lines readable: level 0.25 gives 0.725.
        const float loudness = std::clamp(0.45f + 0.55f * std::sqrt(l.level), 0.0f, 1.0f);
        // Full strength until 0.8 s after the sound was last heard, then fading: at 1.0 s, 0.2 s
        // is left and alpha is halved.
        const float left = static_cast<float>(kLinger - (now_ - l.heard));
        l.alpha = loudness * std::clamp(left / kFadeOut, 0.0f, 1.0f);
    }
    // Stable, so lines first heard in the same frame keep their order and do not swap places on
    // screen.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const Line& a, const Line& b) { return a.since < b.since; });
}

}  // namespace engine

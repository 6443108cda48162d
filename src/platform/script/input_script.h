// input_script.h — timed inputs for headless runs and end-to-end tests. One command per line,
// '#' starts a comment, an optional "at frame" prefix reads naturally:
//   at frame 30 press Mouse0     key goes down in frame 30 and up after it
//   40 down W / 60 up W          hold and release
//   40 move 0 1                  move axis (x strafe, y forward) from frame 40 on
//   50 look 5 -2                 look delta in degrees for frame 50
//   70 tap 640 360               a tap at reference pixels (1280 x 720 screen) before frame 70
//   600 quit                     end the run
#pragma once

#include <string>
#include <vector>

#include "platform/core/input.h"

namespace engine {

class World;

class InputScript {
public:
    struct Command {
        uint64_t frame = 0;
        enum Kind { Press, Down, Up, Move, Look, Tap, Quit } kind = Press;
        KeyCode key = KeyCode::None;
        Vector2 value{0, 0};
        int line = 0;
    };

    // False with a message naming the file and line on a malformed script.
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    // Feeds the commands due at `frame` (call before that frame runs).
    void Feed(World& world, uint64_t frame);
    // Passes over the commands of frames before `frame` without feeding them (a run resumed
    // part-way through).
    void SkipBefore(uint64_t frame);
    uint64_t lastFrame() const;
    const std::vector<Command>& commands() const { return commands_; }

    static std::string Describe(const Command& c);

private:
    std::vector<Command> commands_;
    size_t next_ = 0;
};

}  // namespace engine

// input_script.h — timed inputs for headless runs and end-to-end tests. One command per line,
// '#' starts a comment, an optional "at frame" prefix reads naturally:
//   at frame 30 press Mouse0     key goes down in frame 30 and up after it
//   40 down W / 60 up W          hold and release
//   40 move 0 1                  move axis (x strafe, y forward) from frame 40 on
//   50 look 5 -2                 look delta in degrees for frame 50
//   70 tap 640 360               a tap at reference pixels (1280 x 720 screen) before frame 70;
//                                on another screen it lands where the UI put what lies under it
//   80 touch 1 200 530           finger 1 goes down at reference pixels, as on a phone's screen:
//   81 drag 1 260 500              the touch controls take it when they show (here the stick),
//   95 lift 1                      else it taps; drag moves it, lift takes it off the screen
//   300 call Cutscenes/Finale CutscenePlayer Play
//                                a bindable method, as a scene's binding calls it (screenshots
//                                of a moment that takes minutes of play to reach); the object's
//                                path may hold spaces, the last two words are the component's
//                                type and the method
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
        enum Kind { Press, Down, Up, Move, Look, Tap, Touch, Drag, Lift, Call, Quit } kind = Press;
        KeyCode key = KeyCode::None;
        Vector2 value{0, 0};
        int finger = 0;  // touch, drag and lift
        int line = 0;
        std::string object, component, method;  // call
    };

    // False with a message naming the file and line on a malformed script.
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    // Feeds the commands due at `frame` (call before that frame runs).
    void Feed(World& world, uint64_t frame);
    // Appends a command to be fed at its frame, which must not come before the last one's (a
    // script written as it runs).
    void Add(const Command& command);
    // Passes over the commands of frames before `frame` without feeding them (a run resumed
    // part-way through).
    void SkipBefore(uint64_t frame);
    uint64_t lastFrame() const;
    const std::vector<Command>& commands() const { return commands_; }

    static std::string Describe(const Command& c);

    // The script's screen: taps and fingers are written in its pixels.
    static constexpr Vector2 kReferenceScreen{1280, 720};

    // Where a point of the reference screen lands on the current one. The UI scales with the
    // screen's height and keeps each widget at its anchors, so a point on a button (or, for a
    // finger while the touch controls show, on one of them) goes to the same place on that button
    // or control; any other point keeps its place as fractions of the screen.
    static Vector2 ToScreen(const World& world, Vector2 reference, bool finger);

private:
    struct Finger {
        int id;
        Vector2 reference, screen;  // where it went down, on both screens
        float scale;                // screen pixels per reference pixel of its drag
    };
    void Apply(World& world, const Command& c);

    std::vector<Command> commands_;
    size_t next_ = 0;
    bool touchShown_ = false;  // whether the touch controls showed when the last frame was fed
    Vector2 stickAxis_{0, 0};  // the move axis the stick last set
    // Fingers down: a drag moves from where its touch landed by the UI's scale (the stick's own
    // on a screen narrower than the UI's, where it is drawn smaller), so a stick pushed or a look
    // dragged goes as far on any screen.
    std::vector<Finger> fingers_;
};

}  // namespace engine

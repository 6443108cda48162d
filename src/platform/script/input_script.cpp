/*
 * Turns a text script into a list of commands sorted by frame and plays it into a running world.
 * Parse checks every line and fills commands_; Feed then moves next_ forward through that list,
 * and Apply hands each due command to the input state, the UI, the touch controls or a bound
 * method. Positions are written for the reference screen, so ToScreen maps them to the current one
 * just before use. A finger's landing point is kept in fingers_ from touch to lift, because later
 * drags are measured from it. Feed relies on the list being in frame order.
 */
#include "platform/script/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <type_traits>

#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/world.h"
#include "platform/files/file_source.h"
#include "platform/ui/button.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {
template <class T>
bool ParseWhole(const std::string& word, T& out) {
    if (!ParseNumber(word, out)) return false;
    // "nan" and "inf" read as numbers, but one NaN look turns the view NaN for the rest of the run.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}
}  // namespace

// Starts a new list and rewinds to its beginning. A false return leaves the commands read before
// the bad line in the list, still unsorted, so the result is for use only after true.
bool InputScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
    commands_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut is made before the line is split, so a '#' ends the line even inside a word, and
        // a line holding only a comment has no words and is skipped.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        if (t.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        size_t i = 0;
        if (t.size() >= 2 && t[0] == "at" && t[1] == "frame") i = 2;
        // Both a frame and a command must follow the optional prefix: "30 quit" gives 0 + 2 > 2,
        // which passes, while "at frame 30" gives 2 + 2 > 3 and fails. This also keeps the reads
        // of t[i] and t[i + 1] within the list.
        if (i + 2 > t.size()) return fail("expected '<frame> <command> ...'");
        Command c;
        c.line = lineNo;
        // The whole word must be the number: "10x", "-1" or "1.5" are typos, not frame 10.
        if (!ParseWhole(t[i], c.frame)) return fail("'" + t[i] + "' is not a frame number");
        const std::string& verb = t[i + 1];
        std::vector<std::string> args(t.begin() + static_cast<long>(i + 2), t.end());
        auto numbers = [&](Vector2& out) {
            return args.size() == 2 && ParseWhole(args[0], out.x) && ParseWhole(args[1], out.y);
        };
        if (verb == "press" || verb == "down" || verb == "up") {
            if (args.size() != 1) return fail(verb + " takes one key name");
            c.key = KeyCodeFromName(args[0]);
            if (c.key == KeyCode::None) return fail("unknown key '" + args[0] + "'");
            c.kind = verb == "press"  ? Command::Press
                     : verb == "down" ? Command::Down
                                      : Command::Up;
        } else if (verb == "move" || verb == "look" || verb == "tap") {
            if (!numbers(c.value)) return fail(verb + " takes two numbers");
            c.kind = verb == "move" ? Command::Move : verb == "look" ? Command::Look : Command::Tap;
        } else if (verb == "touch" || verb == "drag" || verb == "lift") {
            const size_t want = verb == "lift" ? 1 : 3;
            Vector2 at{0, 0};
            // The count is tested first, so args[0] is not read when the line has no arguments.
            // Finger numbers start at 0.
            bool ok = args.size() == want && ParseWhole(args[0], c.finger) && c.finger >= 0;
            if (ok && want == 3) ok = ParseWhole(args[1], at.x) && ParseWhole(args[2], at.y);
            if (!ok)
                return fail(verb + (want == 1 ? " takes a finger number"
                                              : " takes a finger number and two numbers"));
            c.value = at;
            c.kind = verb == "touch"  ? Command::Touch
                     : verb == "drag" ? Command::Drag
                                      : Command::Lift;
        } else if (verb == "call") {
            // The last two words are the component and the method; the path before them may hold
            // spaces, as object names do.
            if (args.size() < 3) return fail("call takes an object path, a component and a method");
            const std::string& component = args[args.size() - 2];
            const std::string& method = args.back();
            // Type and method are checked while reading, so a misspelt one stops the script before
            // the run begins. The object is looked up only when the command is fed.
            const TypeInfo* type = TypeRegistry::Instance().Find(component);
            if (!type || !type->isComponent)
                return fail("unknown component type '" + component + "'");
            if (!type->FindMethod(method, 0))
                return fail("'" + component + "' has no bindable method '" + method +
                            "' without arguments");
            c.kind = Command::Call;
            // Joins all but the last two words: "Big Door Opener Open" gives the path "Big Door".
            // The words are rejoined with single spaces, so a path with two spaces in a row cannot
            // be written.
            for (size_t k = 0; k + 2 < args.size(); ++k) c.object += (k ? " " : "") + args[k];
            c.component = component;
            c.method = method;
        } else if (verb == "quit") {
            c.kind = Command::Quit;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        commands_.push_back(c);
    }
    // Lines may be written in any order. The sort is stable so that commands of the same frame run
    // in file order, as a touch and a lift of one finger in frame 30 must.
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const Command& a, const Command& b) { return a.frame < b.frame; });
    return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
    std::string text, why;
    if (!FileSource::Current().ReadText(path, text, why)) {
        error = path + ": cannot open the script";
        return false;
    }
    return Parse(text, path, error);
}

// Writes the command back in the script's own syntax, without its frame, for the trace log.
// Numbers go through %g, which keeps six significant digits, so the text can be rounder than the
// value that was fed.
std::string InputScript::Describe(const Command& c) {
    auto pair = [&] {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g %g", c.value.x, c.value.y);
        return std::string(buf);
    };
    switch (c.kind) {
        case Command::Press:
            return std::string("press ") + KeyCodeName(c.key);
        case Command::Down:
            return std::string("down ") + KeyCodeName(c.key);
        case Command::Up:
            return std::string("up ") + KeyCodeName(c.key);
        case Command::Move:
            return "move " + pair();
        case Command::Look:
            return "look " + pair();
        case Command::Tap:
            return "tap " + pair();
        case Command::Touch:
            return "touch " + std::to_string(c.finger) + " " + pair();
        case Command::Drag:
            return "drag " + std::to_string(c.finger) + " " + pair();
        case Command::Lift:
            return "lift " + std::to_string(c.finger);
        case Command::Call:
            return "call " + c.object + " " + c.component + " " + c.method;
        case Command::Quit:
            return "quit";
    }
    return "?";
}

void InputScript::Feed(World& world, uint64_t frame) {
    // Takes overdue commands as well as those of this very frame, so if frames 41 and 42 were
    // never fed, feeding 43 still runs theirs, in order.
    while (next_ < commands_.size() && commands_[next_].frame <= frame) {
        const Command& c = commands_[next_++];
        Apply(world, c);
        if (Log::Tracing()) Log::Info("script line " + std::to_string(c.line) + ": " + Describe(c));
    }
    // Fingers as a phone's screen gives them to the front end: the controls let go of every
    // finger when they hide, and the stick sets the move axis whenever it moves.
    TouchControls* touch = world.FindFacility<TouchControls>();
    if (!touch) return;
    const bool shown = touch->shown();
    // Only the change from shown to hidden releases the fingers, not every hidden frame. It comes
    // before the axis is read below, so an axis changed by the release is passed on in the same
    // frame.
    if (touchShown_ && !shown) touch->ReleaseAll();
    touchShown_ = shown;
    // The axis is written only when the stick's value changes. Writing it every frame would let a
    // stick at rest wipe out a "move 0 1" fed earlier.
    if (touch->moveAxis() != stickAxis_) {
        stickAxis_ = touch->moveAxis();
        world.input().SetMoveAxis(stickAxis_);
    }
}

// Does not sort: after a command for frame 50, one added for frame 40 would wait behind it until
// frame 50, and lastFrame would return 40.
void InputScript::Add(const Command& command) {
    commands_.push_back(command);
}

// Finds what lies under the point in the reference layout, then returns the matching point of the
// same thing in the current layout. Without a UISystem the current screen counts as the reference
// one.
Vector2 InputScript::ToScreen(const World& world, Vector2 p, bool finger) {
    const Vector2 ref = kReferenceScreen;
    const UISystem* ui = world.FindFacility<UISystem>();
    const Vector2 screen = ui ? ui->screenSize() : ref;
    const float scale = screen.y / ref.y;
    const TouchControls* touch = finger ? world.FindFacility<TouchControls>() : nullptr;
    if (touch && !touch->shown()) touch = nullptr;
    using Circle = TouchControls::Circle;
    // Without visible touch controls both layouts stay default-made; each use of them below is
    // guarded by touch.
    const TouchControls::Layout from = touch ? touch->LayoutFor(ref) : TouchControls::Layout{};
    const TouchControls::Layout to = touch ? touch->LayoutFor(screen) : TouchControls::Layout{};
    // Scales the offset from the centre by the ratio of the radii: 10 pixels right of the centre
    // of a circle of radius 50 becomes 20 pixels on one of radius 100. A circle without a radius
    // falls back to the UI's scale.
    auto onCircle = [&](const Circle& a, const Circle& b) {
        return b.centre + (p - a.centre) * (a.radius > 0 ? b.radius / a.radius : scale);
    };
    // In the order a finger meets them: the round buttons, a UI button, the stick's zone.
    if (touch)
        for (auto part : {&TouchControls::Layout::use, &TouchControls::Layout::drop,
                          &TouchControls::Layout::pause})
            if ((from.*part).Contains(p)) return onCircle(from.*part, to.*part);
    if (const Button* b = ui ? ui->ButtonAt(p, ref) : nullptr) {
        const Rect a = b->ScreenRect(ref), d = b->ScreenRect(screen);
        // Gives the position as a fraction of the button's side: 640 on a button from 600 with
        // width 80 is 0.5, which lands at 960 on one from 900 with width 120. A side of zero
        // length gives the middle instead of a division by zero.
        auto along = [](float v, float start, float size) {
            return size > 0 ? (v - start) / size : 0.5f;
        };
        return {d.x + along(p.x, a.x, a.width) * d.width,
                d.y + along(p.y, a.y, a.height) * d.height};
    }
    // The zone has no scaling of its own: a point in it is measured from the stick's centre in
    // stick radii, so it keeps its relation to the stick.
    if (touch && (from.stick.Contains(p) || from.stickZone.Contains(p)))
        return onCircle(from.stick, to.stick);
    // Each axis is scaled separately: x 640 of 1280 becomes 960 on a screen 1920 wide.
    return {p.x * screen.x / ref.x, p.y * screen.y / ref.y};
}

void InputScript::Apply(World& world, const Command& c) {
    InputState& input = world.input();
    auto screenPoint = [&](bool finger) { return ToScreen(world, c.value, finger); };
    // A finger's drag keeps its offset from where it went down, at the UI's scale.
    auto fingerAt = [&]() -> Finger* {
        for (Finger& f : fingers_)
            if (f.id == c.finger) return &f;
        return nullptr;
    };
    switch (c.kind) {
        case Command::Press:
            input.QueuePress(c.key);
            break;
        case Command::Down:
            input.QueueKeyDown(c.key);
            break;
        case Command::Up:
            input.QueueKeyUp(c.key);
            break;
        case Command::Move:
            input.SetMoveAxis(c.value);
            break;
        case Command::Look:
            input.AddLookDelta(c.value);
            break;
        // Passes false, so the touch controls are left out of the mapping even while they show.
        case Command::Tap:
            world.GetFacility<UISystem>().Tap(screenPoint(false));
            break;
        case Command::Touch: {
            TouchControls& touch = TouchControls::Of(world);
            const Vector2 at = screenPoint(true);
            const Vector2 screen = world.GetFacility<UISystem>().screenSize();
            float scale = screen.y / kReferenceScreen.y;
            // The scale is chosen where the finger lands and kept until it is lifted, so a drag
            // that leaves the stick goes on at the stick's scale.
            if (touch.ControlAt(at) == TouchControls::Control::Stick)
                scale = TouchControls::ScaleFor(screen) / TouchControls::ScaleFor(kReferenceScreen);
            // A second touch with the same number and no lift between replaces the record, which
            // keeps one record per finger.
            if (Finger* f = fingerAt())
                *f = {c.finger, c.value, at, scale};
            else
                fingers_.push_back({c.finger, c.value, at, scale});
            if (touch.shown())
                touch.FingerDown(c.finger, at);
            else
                world.GetFacility<UISystem>().Tap(at);
            break;
        }
        case Command::Drag: {
            // With a scale of 2, a finger down at 200 530 and landed at 400 1060 that drags to 260
            // 500 moves by (60, -30) * 2, to 520 1000. A drag without a touch before it has no
            // start point, so its position is mapped directly.
            const Finger* f = fingerAt();
            TouchControls::Of(world).PointerMove(
                c.finger, f ? f->screen + (c.value - f->reference) * f->scale : screenPoint(true));
            break;
        }
        case Command::Lift:
            std::erase_if(fingers_, [&](const Finger& f) { return f.id == c.finger; });
            TouchControls::Of(world).PointerUp(c.finger);
            break;
        case Command::Call: {
            // The object is sought at the moment of the call, since objects may come and go during
            // the run. A missing one costs a warning and the script carries on.
            GameObject* target = world.Find(c.object);
            if (!target) {
                Log::Warning("script line " + std::to_string(c.line) + ": no object '" + c.object +
                             "' to call");
                break;
            }
            Binding b;
            b.target = Ref<GameObject>(target);
            b.component = c.component;
            b.method = c.method;
            b.type = TypeRegistry::Instance().Find(c.component);
            b.origin = "script line " + std::to_string(c.line);
            b.Invoke();
            break;
        }
        // Feed does not stop here: commands after this one that are due in the same frame are
        // still applied.
        case Command::Quit:
            world.RequestQuit();
            break;
    }
}

// Stops at the first command of `frame` itself, so SkipBefore(100) followed by Feed(100) still
// runs frame 100. Skipped commands leave no effect: a key put down in frame 40 is not held
// afterwards.
void InputScript::SkipBefore(uint64_t frame) {
    while (next_ < commands_.size() && commands_[next_].frame < frame) ++next_;
}

// Reads the last entry, which relies on frame order. An empty script gives 0, the same as one
// whose last command is in frame 0.
uint64_t InputScript::lastFrame() const {
    return commands_.empty() ? 0 : commands_.back().frame;
}

}  // namespace engine

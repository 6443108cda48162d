/*
 * Turns the command line into RunnerOptions and writes the usage, help and version texts, plus the
 * file names of numbered screenshots. ParseRunnerOptions splits each word into a name and a
 * possible value, looks the name up in one table, and lets the row's kind decide where the value
 * comes from. The row's apply function then checks the value and stores it, or fills the error and
 * stops the parse. Rules that join two options wait until every word is read, so the order of
 * options does not matter to them. A failed parse can leave earlier options already stored in the
 * output.
 */
#include "app/runner_options.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <type_traits>

#include "platform/core/number_text.h"
#include "platform/render/render_quality.h"

#ifndef ABISMO_VERSION
// The build may define this as a quoted string; RunnerVersion appends it to a std::string.
#define ABISMO_VERSION "unknown"
#endif

namespace app {
namespace {
// The whole word must be the number, in the range of the type it lands in: "12x", "+3", " 4" and
// a value that would wrap ("--scene 4294967296" as scene 0) are typos, not numbers.
template <class T>
bool ParseWhole(std::string_view word, T& out) {
    // The float of --render-scale comes through here too: it is the word that must be used up
    // whole, the number may have a fraction.
    return engine::ParseNumber(word, out);
}

// A whole number from 0 to the type's largest, or an error naming the option.
template <class T>
bool Number(std::string_view option, const std::string& v, T& dst, std::string& error) {
    // Parsed into a local, so dst keeps its old value when the word is refused.
    T n{};
    bool ok = ParseWhole(v, n);
    // For a signed type "-1" parses well and has to be refused here; an unsigned type cannot hold
    // a negative, so the test is left out for it.
    if constexpr (std::is_signed_v<T>) ok = ok && n >= 0;
    if (!ok) {
        error = std::string(option) + ": '" + v + "' is not a whole number from 0 to " +
                std::to_string(std::numeric_limits<T>::max());
        return false;
    }
    dst = n;
    return true;
}

// Nothing refuses a value given with '='. Value takes the next word whatever it looks like, dashes
// included, when there is no '='. OptionalValue takes the next word if the row's takesNext agrees.
enum class Takes { Nothing, Value, OptionalValue };

// One row per option: the parser, the usage line and --help all read this table.
struct Option {
    const char* name;
    // Must not be null: Shown reads its first character to see whether it is empty.
    const char* valueName;  // as --help shows it; empty when the option takes none
    Takes takes;
    const char* meaning;
    // Whether the word after the option is its optional value (Takes::OptionalValue only).
    bool (*takesNext)(std::string_view next);
    // `value` is null for an option given without one.
    bool (*apply)(const std::string* value, RunnerOptions& out, std::string& error);
};

// The order of the rows is the order in the usage line and in --help. The lambdas capture nothing,
// which lets them convert to the plain function pointers of Option; rows that take a value may
// dereference it unchecked, since ParseRunnerOptions has made sure it is there.
const Option kOptions[] = {
    {"--headless", "", Takes::Nothing,
     "no window, GPU or sound card: the same frame loop with null backends", nullptr,
     [](const std::string*, RunnerOptions& out, std::string&) { return out.headless = true; }},
    {"--scene", "N", Takes::Value, "start at build index N (0 menu, 1 intro, 2 game)", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         // Number takes its upper limit from the type of this variable, so changing the type
         // changes what the option accepts.
         int n = 0;
         if (!Number("--scene", *v, n, error)) return false;
         out.scene = n;
         return true;
     }},
    {"--scene-file", "PATH", Takes::Value, "start at a scene file instead", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.sceneFile = *v;
         return true;
     }},
    {"--frames", "K", Takes::Value,
     "stop after K frames (headless: 3600, one minute of game time; --autoplay: 60000)", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         uint64_t n = 0;
         if (!Number("--frames", *v, n, error)) return false;
         out.frames = n;
         return true;
     }},
    {"--seed", "S", Takes::Value, "seed of the shared random generator", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         return Number("--seed", *v, out.seed, error);
     }},
    {"--trace", "[FILE]", Takes::OptionalValue,
     "print every engine event with its frame number: to standard output, or to FILE ('-' is "
     "standard output)",
     // A following word that is no option is the file; "-" is standard output.
     [](std::string_view next) { return next == "-" || next.substr(0, 1) != "-"; },
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         // Both --trace= and --trace "" arrive here as an empty value, which is not the same as
         // the null of a bare --trace.
         if (v && v->empty()) {
             error = "--trace: an empty file name";
             return false;
         }
         out.trace = true;
         if (v) out.traceFile = *v;
         return true;
     }},
    {"--script", "FILE", Takes::Value, "timed inputs, played in frames of 1/60 s", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.script = *v;
         return true;
     }},
    {"--record", "FILE.wav", Takes::Value,
     "headless: write the game's sound (the loopback mix) to a WAV file", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.record = *v;
         return true;
     }},
    {"--screenshot", "FILE.png", Takes::Value,
     "render --frames frames (120 by default) and save the last; with no display, offscreen",
     nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.screenshot = *v;
         return true;
     }},
    {"--screenshot-every", "K", Takes::Value,
     "with --screenshot FILE.png, also save every K-th frame as FILE-<frame>.png (a run watched "
     "in one go)",
     nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         uint64_t n = 0;
         if (!Number("--screenshot-every", *v, n, error)) return false;
         if (n == 0) {
             error = "--screenshot-every: 0 is no interval (1 saves every frame)";
             return false;
         }
         out.screenshotEvery = n;
         return true;
     }},
    {"--assets", "DIR", Takes::Value,
     "the assets folder (default: assets/ beside the executable, else the installed one)", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.assetsDir = *v;
         return true;
     }},
    {"--settings", "FILE", Takes::Value,
     "the player's settings file (default: a window run that plays by hand uses "
     "$XDG_CONFIG_HOME/abismo/settings.json; scripts, screenshots, the bot and headless runs "
     "start from the defaults)",
     nullptr,
     [](const std::string* v, RunnerOptions& out, std::string&) {
         out.settingsFile = *v;
         return true;
     }},
    {"--touch", "", Takes::Nothing, "the mouse acts as a finger on the touch controls", nullptr,
     [](const std::string*, RunnerOptions& out, std::string&) { return out.touch = true; }},
    {"--render-scale", "S", Takes::Value,
     "draw the 3D view at S (0 < S <= 1) times the window size", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         float f = 0;
         // Written as a negated range so that NaN, which fails every comparison, is refused along
         // with 0 and 1.5.
         if (!ParseWhole(*v, f) || !(f > 0 && f <= 1)) {
             error = "--render-scale: '" + *v + "' is not a number in (0, 1]";
             return false;
         }
         out.renderScale = f;
         return true;
     }},
    {"--quality", "auto|low|high", Takes::Value,
     "the graphics quality, over the player's setting: low (no shadow maps, no bloom), "
     "high (shadows of the four nearest lamps, bloom, grain) or auto (chosen from the first "
     "frames' times; high in screenshots)",
     nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         // An unknown word leaves out.quality empty, and that emptiness is also the result
         // returned.
         out.quality = engine::ParseGraphicsQuality(*v);
         if (!out.quality) error = "--quality: '" + *v + "' is not auto, low or high";
         return out.quality.has_value();
     }},
    {"--window", "WxH", Takes::Value,
     "the window's size (default 1280x720; a phone in landscape is 844x390)", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         int w = 0, h = 0;
         // The first 'x' splits the word: 844x390 gives 844 and 390, while 1x2x3 fails because
         // "2x3" is no number. The npos test must come first, as x + 1 would wrap to 0 and read
         // the whole word as the height. The limits themselves, 160 by 120 and 8192 by 8192, are
         // accepted.
         const size_t x = v->find('x');
         if (x == std::string::npos || !ParseWhole(std::string_view(*v).substr(0, x), w) ||
             !ParseWhole(std::string_view(*v).substr(x + 1), h) || w < 160 || h < 120 || w > 8192 ||
             h > 8192) {
             error = "--window: '" + *v + "' is not a size like 844x390";
             return false;
         }
         out.windowWidth = w;
         out.windowHeight = h;
         return true;
     }},
    {"--view", "X,Y,Z,YAW,PITCH[@OBJECT]", Takes::Value,
     "draw the frames from this camera pose (metres; degrees, YAW 0 north, PITCH up), in "
     "OBJECT's own frame when given; the game plays on from its own camera",
     nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         PhotoView view;
         if (!PhotoView::Parse(*v, view, error)) return false;
         out.view = view;
         return true;
     }},
    {"--autoplay", "[reckless]", Takes::OptionalValue,
     "a bot plays the game through; 'reckless' walks it into Morvane",
     // Only the bot's mode: any other word after it is an argument of its own.
     [](std::string_view next) { return next == "reckless"; },
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         // Another mode can get here through '=' alone, as in --autoplay=fast. In "--autoplay
         // fast" the second word is left for the main loop, which reports it as an unknown option.
         if (v && *v != "reckless") {
             error = "--autoplay: '" + *v + "' is not a mode (the one mode is 'reckless')";
             return false;
         }
         out.autoplay = true;
         // Any value left at this point is "reckless", so its presence is enough; a later bare
         // --autoplay sets this back to false.
         out.reckless = v != nullptr;
         return true;
     }},
    {"--monkey", "SEED", Takes::Value,
     "random play from this seed, checked every frame (headless; --frames: 100000)", nullptr,
     [](const std::string* v, RunnerOptions& out, std::string& error) {
         uint64_t n = 0;
         if (!Number("--monkey", *v, n, error)) return false;
         out.monkeySeed = n;
         return true;
     }},
    {"--check", "", Takes::Nothing,
     "headless, with the monkey's checks after every frame (a script's replay)", nullptr,
     [](const std::string*, RunnerOptions& out, std::string&) { return out.check = true; }},
    {"--help", "", Takes::Nothing, "print this help and exit (also -h)", nullptr,
     [](const std::string*, RunnerOptions& out, std::string&) { return out.help = true; }},
    {"--version", "", Takes::Nothing, "print the game's name and version and exit", nullptr,
     [](const std::string*, RunnerOptions& out, std::string&) { return out.version = true; }},
};

// Names must match in full, with no shortened forms. The result points into the static table, so
// it stays valid; null means no such option.
const Option* FindOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

std::string Shown(const Option& o) {
    std::string s = o.name;
    if (*o.valueName) s += std::string(" ") + o.valueName;
    return s;
}
}  // namespace

std::string RunnerUsage() {
    std::string usage = "usage: abismo";
    // As wide as "usage: abismo", 13 characters, so the items of a wrapped line, which bring their
    // own leading space, line up under the first.
    const std::string indent(13, ' ');
    size_t lineStart = 0;
    for (const Option& o : kOptions) {
        std::string item = " [" + Shown(o) + "]";
        // The difference is the length of the current line. An item that would take it past 96
        // moves whole to the next line; one that ends exactly at 96 stays.
        if (usage.size() - lineStart + item.size() > 96) {
            usage += "\n";
            lineStart = usage.size();
            usage += indent;
        }
        usage += item;
    }
    return usage + "\n";
}

std::string RunnerHelp() {
    std::string help = RunnerUsage();
    help +=
        "\nOptions (a value may follow the option as the next word or after '=': "
        "--scene 2, --scene=2):\n";
    // Two columns, the meanings wrapped at 96 characters.
    constexpr size_t kColumn = 26, kWidth = 96;
    for (const Option& o : kOptions) {
        std::string line = "  " + Shown(o);
        // Short names are padded to column 26. A longer one gets a single space instead: the
        // --view row is 33 characters, so its meaning starts at 34 and its later lines go back to
        // 26.
        line.resize(std::max(line.size() + 1, kColumn), ' ');
        std::string_view meaning = o.meaning;
        while (!meaning.empty()) {
            // The subtraction is unsigned, so a row's name and value name must stay well short of
            // kWidth. A padded line of 26 leaves room for 70 characters.
            size_t room = kWidth - line.size();
            // Searching back from index room may find a space just past the last column; that is
            // fine, since the space itself is not printed.
            size_t cut = meaning.size() <= room ? meaning.size() : meaning.rfind(' ', room);
            // With no space to break at, the word is cut at the edge, so each pass takes something
            // off and the loop ends.
            if (cut == std::string_view::npos || cut == 0) cut = std::min(room, meaning.size());
            help += line + std::string(meaning.substr(0, cut)) + "\n";
            meaning.remove_prefix(cut);
            while (!meaning.empty() && meaning.front() == ' ') meaning.remove_prefix(1);
            line.assign(kColumn, ' ');
        }
    }
    help +=
        "\nExit codes:\n"
        "  0  a clean run (and --help, --version)\n"
        "  1  a bad command line, input script, trace file, recording or screenshot\n"
        "  2  the first scene does not load: no assets folder or build list, no scene at that\n"
        "     build index, or a scene file that does not build\n"
        "  3  --autoplay: the bot did not finish in --frames\n"
        "  4  --monkey, --check: a check failed\n";
    return help;
}

std::string RunnerVersion() {
    return std::string("ABISMO ") + ABISMO_VERSION + "\n";
}

bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        std::string_view name = word;
        std::optional<std::string> value;  // given with '='
        // Splits at the first '=', so --script=a=b.txt names the file "a=b.txt". A word without
        // the two dashes is kept whole, and --script= gives a value that is present but empty.
        if (size_t eq = word.find('='); word.substr(0, 2) == "--" && eq != std::string::npos) {
            name = word.substr(0, eq);
            value = std::string(word.substr(eq + 1));
        }
        const Option* o = FindOption(name);
        if (!o) {
            error = "unknown option '" + std::string(name) + "'";
            return false;
        }
        switch (o->takes) {
            case Takes::Nothing:
                if (value) {
                    error = std::string(o->name) + " takes no value";
                    return false;
                }
                break;
            case Takes::Value:
                if (!value) {
                    if (i + 1 >= argc) {
                        error = std::string(o->name) + " needs a value";
                        return false;
                    }
                    // The extra step of i keeps the loop from reading the value as an option.
                    // Taking the word unseen is what lets --view -1,2,3,0,0 work.
                    value = argv[++i];
                }
                break;
            case Takes::OptionalValue:
                if (!value && i + 1 < argc && o->takesNext(argv[i + 1])) value = argv[++i];
                break;
        }
        // The pointer is good for this call alone, as value goes away with the loop pass; a row
        // that wants the text must copy it.
        if (!o->apply(value ? &*value : nullptr, out, error)) return false;
    }
    // Checked after the loop, so --screenshot may come before or after this option.
    if (out.screenshotEvery && out.screenshot.empty()) {
        error = "--screenshot-every needs --screenshot FILE.png to name the pictures";
        return false;
    }
    if (out.scene && !out.sceneFile.empty()) {
        error = "--scene and --scene-file exclude each other";
        return false;
    }
    return true;
}

std::string NumberedScreenshot(const std::string& file, uint64_t frame) {
    std::string number = std::to_string(frame);
    // Six digits keep the files in frame order when sorted by name: 42 becomes 000042. Longer
    // numbers stay as they are, and the test also keeps the unsigned 6 - size from wrapping.
    if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
    // Before the extension of the file's own name, not at a dot of a folder's.
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.rfind('.');
    // These cases have no extension to keep, so the number goes at the end: no dot, a dot in a
    // folder's name (shots.d/run), or a name that starts with its last dot (.png, out/.png). With
    // no slash, slash + 1 wraps to 0 and repeats the dot == 0 test.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        dot == slash + 1)
        return file + "-" + number;
    // For frame 42, shots/run.png becomes shots/run-000042.png.
    return file.substr(0, dot) + "-" + number + file.substr(dot);
}

}  // namespace app

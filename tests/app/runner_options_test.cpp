// The command line of the game: the options the bot and phone-sized pictures added.
#include "app/runner_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One command line and the options it should give. For an accepted line each field is compared, so
// a row that leaves out the last four still checks that the parser keeps their defaults. For a
// refused line only args and ok are read, and the zeros in its other fields are never compared.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    bool autoplay, reckless;
    int width, height;
    // Empty is not the same as 0: a command line without --scene must leave the option unset, not
    // choose scene 0.
    std::optional<int> scene = {};
    std::optional<uint64_t> frames = {};
    uint64_t seed = 0x5eed;
    // The command line cannot ask for 0, since "--render-scale 0" is refused below, so a 0 in the
    // options means that no scale was given.
    float renderScale = 0;
};

class RunnerOptionCases : public ::testing::TestWithParam<OptionCase> {};

// Builds an argv like the one main receives and parses it. A refused line has to come with a
// non-empty message; the wording is left to the spelling cases further down.
TEST_P(RunnerOptionCases, ParseOrRefuse) {
    const OptionCase& c = GetParam();
    // The parser takes the first word as the program's name and reads options from the second, so
    // without this word it would skip the first argument of the row.
    std::vector<std::string> words{"abismo"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of words, so the list must be complete before this loop.
    // A later insertion could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::RunnerOptions options;
    std::string error;
    // Unlike main's argv, this list has no null pointer at its end, so the count passed here is
    // what bounds the parser.
    ASSERT_EQ(app::ParseRunnerOptions(int(argv.size()), argv.data(), options, error), c.ok)
        << error;
    // A refused row ends here, because what the parser may have written into options before it met
    // the bad word is not part of the contract under test.
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options.autoplay, c.autoplay);
    EXPECT_EQ(options.reckless, c.reckless);
    EXPECT_EQ(options.windowWidth, c.width);
    EXPECT_EQ(options.windowHeight, c.height);
    EXPECT_EQ(options.scene, c.scene);
    EXPECT_EQ(options.frames, c.frames);
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.renderScale, c.renderScale);
}

// Most refused numbers sit just outside a limit or would look valid after wrapping. 2147483648 is
// one past the largest int, and 4294967296 cut to 32 bits would be scene 0. In the sizes,
// 4294968140 is 2^32 + 844 and 4294967686 is 2^32 + 390, so a careless cast would accept both as
// 844x390. A "-1" read as unsigned 64-bit would become the largest frame count. "10x10" is well
// formed but refused as a size. A render scale must be above 0, and 1.01 is already too much. The
// nullopt entries only fill the positions before the field a row is about.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerOptionCases,
    ::testing::Values(OptionCase{{}, true, false, false, 1280, 720},
                      OptionCase{{"--autoplay"}, true, true, false, 1280, 720},
                      OptionCase{{"--autoplay", "reckless"}, true, true, true, 1280, 720},
                      // "reckless" is only the bot's mode; after another option it is a stray word
                      OptionCase{{"--autoplay", "--headless"}, true, true, false, 1280, 720},
                      OptionCase{{"--window", "844x390"}, true, false, false, 844, 390},
                      OptionCase{{"--window", "844x390x2"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844"}, false, false, false, 0, 0},
                      OptionCase{{"--view", "1,2,3,90"}, false, false, false, 0, 0},
                      OptionCase{{"--view=1,2,3,90,0@"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "10x10"}, false, false, false, 0, 0},
                      OptionCase{{"--window"}, false, false, false, 0, 0},
                      OptionCase{{"--headless", "reckless"}, false, false, false, 0, 0},
                      // Numbers: the whole word, in range; one that would wrap is refused
                      OptionCase{{"--scene", "2"}, true, false, false, 1280, 720, 2},
                      OptionCase{
                          {"--scene", "2147483647"}, true, false, false, 1280, 720, 2147483647},
                      OptionCase{{"--scene", "2147483648"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "4294967296"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "-1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "+1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", " 1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "1.5"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", ""}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "18446744073709551615"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 UINT64_MAX},
                      OptionCase{{"--frames", "18446744073709551616"}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "-1"}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "10k"}, false, false, false, 0, 0},
                      OptionCase{{"--seed", "18446744073709551615"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 std::nullopt,
                                 UINT64_MAX},
                      OptionCase{{"--seed", "18446744073709551616"}, false, false, false, 0, 0},
                      OptionCase{{"--seed", "-7"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0.5"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 std::nullopt,
                                 0x5eed,
                                 0.5f},
                      OptionCase{{"--render-scale", "nan"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "inf"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "1.01"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0.5x"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "4294968140x390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844x4294967686"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "-844x390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", " 844x 390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844x"}, false, false, false, 0, 0}));

// The options a command line sets, as "name=value" words for every field off its default, or
// "error: ..." for a refused one.
std::string Parsed(std::vector<std::string> args) {
    // The list is taken by value, so the name can be put in front and the parser given writable
    // text without touching the caller's case. The insertion shifts the strings, so it has to come
    // before their addresses are collected.
    args.insert(args.begin(), "abismo");
    std::vector<char*> argv;
    for (std::string& w : args) argv.push_back(w.data());
    app::RunnerOptions o;
    std::string error;
    if (!app::ParseRunnerOptions(int(argv.size()), argv.data(), o, error)) return "error: " + error;
    // A default-constructed set of options is the yardstick, so a changed default needs no change
    // here. An option given with its default value prints nothing, as --window 1280x720 would.
    const app::RunnerOptions d;
    std::ostringstream out;
    // The words come out in the order of these lines, not in that of the command line: "--trace -
    // --headless" gives "headless trace=-". Expected texts have to follow this order.
    if (o.headless) out << " headless";
    // Tests whether a scene was given, not its number, so scene 0 would be printed too.
    if (o.scene) out << " scene=" << *o.scene;
    if (o.sceneFile != d.sceneFile) out << " scene-file=" << o.sceneFile;
    if (o.frames) out << " frames=" << *o.frames;
    if (o.seed != d.seed) out << " seed=" << o.seed;
    // The switch and the file are separate fields. A bare --trace sets the switch and leaves the
    // file empty, which prints as "trace=" and so differs from no trace at all.
    if (o.trace) out << " trace=" << o.traceFile;
    if (o.script != d.script) out << " script=" << o.script;
    if (o.record != d.record) out << " record=" << o.record;
    if (o.screenshot != d.screenshot) out << " screenshot=" << o.screenshot;
    // Here 0 means no repeated pictures, which is why an interval of 0 has to be refused:
    // accepted, it would look the same as an option not given.
    if (o.screenshotEvery) out << " screenshot-every=" << o.screenshotEvery;
    if (o.assetsDir != d.assetsDir) out << " assets=" << o.assetsDir;
    if (o.touch) out << " touch";
    if (o.renderScale != d.renderScale) out << " render-scale=" << o.renderScale;
    // An explicit "auto" is kept as a choice and printed, so it can be told from a command line
    // that says nothing about quality.
    if (o.quality) out << " quality=" << engine::GraphicsQualityName(*o.quality);
    // Either side off its default prints the whole size, so a change of one side alone still shows
    // both.
    if (o.windowWidth != d.windowWidth || o.windowHeight != d.windowHeight)
        out << " window=" << o.windowWidth << "x" << o.windowHeight;
    if (o.autoplay) out << (o.reckless ? " autoplay=reckless" : " autoplay");
    if (o.help) out << " help";
    if (o.version) out << " version";
    std::string s = out.str();
    // Each word was written with a space before it, and the first one is dropped here. The empty
    // case is kept apart because substr(1) on an empty string throws.
    return s.empty() ? s : s.substr(1);
}

// One command line and the text Parsed() should make of it. Options that the row does not expect
// show up as extra words, so a side effect on another field fails the case.
struct SpellingCase {
    std::vector<std::string> args;
    std::string parsed;  // as Parsed() writes it; "error: ..." begins the error message
};

class RunnerOptionSpellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(RunnerOptionSpellings, ParseAsWrittenOrRefuseNamingTheOption) {
    const SpellingCase& c = GetParam();
    std::string parsed = Parsed(c.args);
    // An expected error needs to match only the beginning of the message, so "'Low' is not" passes
    // whatever follows. If the actual text is shorter, substr returns all of it and the comparison
    // fails without throwing. Accepted lines must match in full.
    if (c.parsed.starts_with("error: "))
        EXPECT_EQ(parsed.substr(0, c.parsed.size()), c.parsed);
    else
        EXPECT_EQ(parsed, c.parsed);
}

// A required value is taken even if it begins with dashes, as "--odd.json" shows, while the
// optional file of --trace is taken only when the next word is not an option. A switch refuses '='
// even with nothing after it. The rules between options hold for the whole line, not for the words
// read so far: --screenshot-every may stand before the --screenshot it needs.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerOptionSpellings,
    ::testing::Values(
        // Every option that takes a value takes it after '=' as well.
        SpellingCase{{"--scene=2"}, "scene=2"},
        SpellingCase{{"--scene-file=a=b.json"}, "scene-file=a=b.json"},  // the first '=' splits
        SpellingCase{{"--frames=600", "--seed=7"}, "frames=600 seed=7"},
        SpellingCase{{"--script=s.txt", "--record=r.wav", "--screenshot=p.png", "--assets=A"},
                     "script=s.txt record=r.wav screenshot=p.png assets=A"},
        SpellingCase{{"--render-scale=0.5", "--window=844x390"}, "render-scale=0.5 window=844x390"},
        SpellingCase{{"--trace=t.log"}, "trace=t.log"},
        SpellingCase{{"--quality", "low"}, "quality=low"},
        SpellingCase{{"--quality=high"}, "quality=high"},
        SpellingCase{{"--quality", "auto"}, "quality=auto"},
        SpellingCase{{"--quality", "ultra"}, "error: --quality: 'ultra' is not auto, low or high"},
        SpellingCase{{"--quality", "Low"}, "error: --quality: 'Low' is not"},
        SpellingCase{{"--quality"}, "error: --quality needs a value"},
        SpellingCase{{"--autoplay=reckless"}, "autoplay=reckless"},
        SpellingCase{{"--scene-file", "--odd.json"}, "scene-file=--odd.json"},  // a value as given
        // --trace: bare, a file, or '-' for standard output; an option after it is not its file.
        SpellingCase{{"--trace"}, "trace="}, SpellingCase{{"--trace", "-"}, "trace=-"},
        SpellingCase{{"--trace", "-", "--headless"}, "headless trace=-"},
        SpellingCase{{"--trace=-"}, "trace=-"}, SpellingCase{{"--trace", "t.log"}, "trace=t.log"},
        SpellingCase{{"--trace", "--headless"}, "headless trace="},
        SpellingCase{{"--trace="}, "error: --trace: an empty file name"},
        SpellingCase{{"--help"}, "help"}, SpellingCase{{"-h"}, "help"},
        SpellingCase{{"--version"}, "version"},
        // Refused, naming the option.
        SpellingCase{{"--scene="}, "error: --scene: '' is not a whole number"},
        SpellingCase{{"--scene=abc"}, "error: --scene: 'abc' is not a whole number"},
        SpellingCase{{"--scene=-1"}, "error: --scene: '-1' is not a whole number"},
        SpellingCase{{"--frames=10k"}, "error: --frames: '10k' is not a whole number"},
        SpellingCase{{"--window=844"}, "error: --window: '844' is not a size"},
        SpellingCase{{"--x=1"}, "error: unknown option '--x'"},
        SpellingCase{{"--x"}, "error: unknown option '--x'"},
        SpellingCase{{"-"}, "error: unknown option '-'"},
        SpellingCase{{"--headless=1"}, "error: --headless takes no value"},
        SpellingCase{{"--headless="}, "error: --headless takes no value"},
        SpellingCase{{"--version=2"}, "error: --version takes no value"},
        SpellingCase{{"--autoplay=fast"}, "error: --autoplay: 'fast' is not a mode"},
        SpellingCase{{"--seed"}, "error: --seed needs a value"},
        SpellingCase{{"--scene=1", "--scene-file=a.json"},
                     "error: --scene and --scene-file exclude each other"},
        // A run's pictures every K frames: K from 1, and only with a file to number.
        SpellingCase{{"--screenshot", "r.png", "--screenshot-every", "600"},
                     "screenshot=r.png screenshot-every=600"},
        SpellingCase{{"--screenshot-every=1", "--screenshot=r.png"},
                     "screenshot=r.png screenshot-every=1"},
        SpellingCase{{"--screenshot=r.png", "--screenshot-every=0"},
                     "error: --screenshot-every: 0 is no interval"},
        SpellingCase{{"--screenshot=r.png", "--screenshot-every=-5"},
                     "error: --screenshot-every: '-5' is not a whole number"},
        SpellingCase{{"--screenshot-every=600"}, "error: --screenshot-every needs --screenshot"}));

// The pictures of a --screenshot-every run sort by frame and keep the file's folder and kind.
TEST(RunnerOptions, NumberedPicturesTakeTheFrameBeforeTheExtension) {
    // The number is padded with zeros to six digits, so names sort as text in frame order up to
    // frame 999999: 600 becomes 000600. A longer number is written whole, as 12345678 shows. A
    // name that is only a dot and letters, like ".png", counts as a name without an extension, so
    // the number goes at its end.
    struct Case {
        const char* file;
        uint64_t frame;
        const char* want;
    } cases[] = {
        {"run.png", 600, "run-000600.png"},     {"shots/run.png", 18026, "shots/run-018026.png"},
        {"a.b/run", 5, "a.b/run-000005"},  // the folder's dot is no extension
        {"shots/.png", 7, "shots/.png-000007"}, {"run.png", 12345678, "run-12345678.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::NumberedScreenshot(c.file, c.frame), c.want) << c.file;
}

// Follows a pose from the command line into the options, with the object path after '@' split off,
// and checks that the option after it does not disturb it.
TEST(RunnerOptions, AViewIsKeptAsGiven) {
    std::string words[] = {"abismo", "--view=0,1.85,-1.35,180,2@Morvane", "--scene", "2"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    app::RunnerOptions options;
    std::string error;
    ASSERT_TRUE(app::ParseRunnerOptions(4, argv, options, error)) << error;
    // Stops the test here if no view was kept, since reading through an empty optional below would
    // be undefined.
    ASSERT_TRUE(options.view.has_value());
    EXPECT_EQ(options.view->relativeTo, "Morvane");
    EXPECT_EQ(options.view->yaw, 180);
    // An exact comparison: the text has to be read to the same float that the compiler makes of
    // -1.35f, with no rounding on the way.
    EXPECT_EQ(options.view->position.z, -1.35f);
    app::RunnerOptions none;
    // The program's name alone is a valid command line, and it leaves the view unset.
    char* bare[] = {words[0].data()};
    ASSERT_TRUE(app::ParseRunnerOptions(1, bare, none, error)) << error;
    EXPECT_FALSE(none.view.has_value()) << "the game's own camera unless a view is asked for";
}

}  // namespace

// The player's settings file: missing, corrupt, out of range, and written so a failed save never
// replaces a good file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/settings/file_settings_store.h"
#include "platform/settings/memory_settings_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Exercises how player settings survive a round trip through JSON text, on disk and in memory. The
// fixture gives each disk test its own folder and a path inside it; stores built on that path save
// and load, while ReadFile and WriteFile reach the same bytes directly, so a test can plant bad
// content or compare the file before and after a save. Parsing is also tested on bare strings,
// with a log capture counting the warnings. Two tests alter state of the whole process, a file
// size limit and environment variables, and must put it back before they end.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running in parallel out of each other's
        // folders; the remove_all below clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() /
              ("abismo_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        path = (dir / "abismo" / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, so it is flushed and closed at the end of its statement and a
    // Load right after sees the whole text.
    void WriteFile(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadFile() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
    std::string path;
};

// Values such as 0.3f and 0.8f have no exact binary form, so comparing a loaded copy with == also
// demands that the written text reads back to the very same float.
PlayerSettings Changed() {
    PlayerSettings s;
    s.lookSensitivityTouch = 2.5f;
    s.lookSensitivityMouse = 0.3f;
    s.invertLook = true;
    s.masterVolume = 0.8f;
    s.musicVolume = 0;
    s.effectsVolume = 0.25f;
    s.voiceVolume = 0.5f;
    s.captions = true;
    s.captionSize = 1.5f;
    s.quality = GraphicsQuality::Low;
    s.brightness = 1.3f;
    s.touchControlsSize = 1.25f;
    s.touchControlsOpacity = 0.6f;
    s.leftHanded = true;
    s.haptics = false;
    return s;
}

}  // namespace

TEST_F(SettingsFile, SavedSettingsLoadBackAndAMissingFileGivesTheDefaults) {
    LogCapture log;
    FileSettingsStore store(path);
    EXPECT_EQ(store.Load(), PlayerSettings{});

    std::string error;
    ASSERT_TRUE(store.Save(Changed(), &error)) << error;  // makes the abismo folder too
    // A fresh store proves the values came from the file, not from the object that saved them.
    EXPECT_EQ(FileSettingsStore(path).Load(), Changed());
    // 0.6f widened to double would print as 0.6000000238418579; the comma in the pattern makes
    // sure the number ends after 0.6.
    EXPECT_NE(ReadFile().find("\"touchControlsOpacity\": 0.6,"), std::string::npos) << ReadFile();
    EXPECT_TRUE(log.entries.empty());

    // Nothing is left beside the file.
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(PlayerSettingsParse, BadFieldsFallBackToTheirDefaultsAndNameTheFileAndField) {
    struct Case {
        const char* text;
        const char* warning;  // part of the one warning expected
        float masterVolume;   // read back
        float musicVolume;
    };
    // A bad value gives way to the default, not to the nearest bound: -0.1 yields 1 where clamping
    // would yield 0. Text that is not valid JSON loses its good fields too, so the cut-off row
    // reads 1, not 0.5. The number 1e400 overflows a double and fails the whole text.
    const Case cases[] = {
        {R"({"masterVolume": 3, "musicVolume": 0.5})", "field 'masterVolume': 3 is outside 0..1", 1,
         0.5f},
        {R"({"masterVolume": -0.1, "musicVolume": 0.5})", "field 'masterVolume'", 1, 0.5f},
        {R"({"masterVolume": "loud", "musicVolume": 0.5})",
         "field 'masterVolume': \"loud\" is not a number", 1, 0.5f},
        {R"({"masterVolume": 0.5, "musicVolume": null})", "field 'musicVolume'", 0.5f, 1},
        {R"({"masterVolume": 0.5, "invertLook": 1})", "field 'invertLook': 1 is not true or false",
         0.5f, 1},
        {R"({"masterVolume": 0.5, "quality": "ultra"})", "field 'quality'", 0.5f, 1},
        {R"({"masterVolume": 0.5, "brightness": 2})",
         "field 'brightness': 2 is outside 0.5..1.5; using 1", 0.5f, 1},
        {R"({"masterVolume": 0.5, "brightness": "bright"})",
         "field 'brightness': \"bright\" is not a number", 0.5f, 1},
        {R"({"masterVolume": 0.5, "lookSensitivityTouch": 0})", "field 'lookSensitivityTouch'",
         0.5f, 1},
        {R"({"masterVolume": 0.5, "shadows": true})", "unknown field 'shadows'", 0.5f, 1},
        {R"({"masterVolume": 0.5, )", "not valid JSON; using the defaults", 1, 1},
        {R"([0.5, 0.5])", "not a JSON object", 1, 1},
        {"", "not valid JSON", 1, 1},
        {R"({"masterVolume": 1e400})", "not valid JSON", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        PlayerSettings s = PlayerSettings::Parse(c.text, "/home/p/.config/abismo/settings.json");
        EXPECT_EQ(s.masterVolume, c.masterVolume);
        EXPECT_EQ(s.musicVolume, c.musicVolume);
        // Stops the test here on a wrong count, since the lines below index the first entry.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, LogLevel::Warning);
        EXPECT_NE(log.entries[0].message.find("settings: /home/p/.config/abismo/settings.json: "),
                  std::string::npos)
            << log.entries[0].message;
        EXPECT_NE(log.entries[0].message.find(c.warning), std::string::npos)
            << log.entries[0].message;
    }
}

TEST_F(SettingsFile, ACorruptFileLoadsWithoutLosingItsGoodFields) {
    WriteFile(R"({"captions": true, "captionSize": 9, "quality": "low", "haptics": "no",
                  "brightness": -1})");
    LogCapture log;
    PlayerSettings s = FileSettingsStore(path).Load();
    EXPECT_TRUE(s.captions);
    EXPECT_EQ(s.captionSize, 1);
    EXPECT_EQ(s.quality, GraphicsQuality::Low);
    EXPECT_TRUE(s.haptics);
    EXPECT_EQ(s.brightness, 1);
    // One warning each for captionSize, haptics and brightness; the two good fields add none.
    EXPECT_EQ(log.Count(path), 3);

    // Padding plus {} is still valid JSON and would parse to the defaults anyway, so only the log
    // message below shows that the size was refused.
    WriteFile(std::string(100 * 1024, ' ') + "{}");  // no settings file is this big
    EXPECT_EQ(FileSettingsStore(path).Load(), PlayerSettings{});
    EXPECT_TRUE(log.Contains("larger than a settings file can be"));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheGoodFileWhole) {
    FileSettingsStore store(path);
    std::string error;
    ASSERT_TRUE(store.Save(Changed(), &error)) << error;
    const std::string good = ReadFile();

    // A full disk mid-write: the file size limit stops the temporary file after 64 bytes.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ kills the process; ignored, it lets the write past the limit fail with an
    // error that Save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops. The hard limit stays, so the process may raise the soft one again
    // without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later: an assertion that returned here would leave the limit
    // on every file the process writes afterwards.
    bool saved = store.Save(PlayerSettings{}, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadFile(), good);
    EXPECT_EQ(store.Load(), Changed());
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, 1) << "the temporary file is removed";

    // A folder in the file's place cannot be replaced; the error says so.
    fs::remove(path);
    fs::create_directories(path);
    EXPECT_FALSE(store.Save(Changed(), &error));
    EXPECT_NE(error.find("cannot replace it"), std::string::npos) << error;
}

TEST(SettingsPath, FollowsTheXdgConfigFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A relative or empty XDG_CONFIG_HOME counts as unset and falls back to .config under HOME;
    // with neither variable there is no path at all.
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/abismo/settings.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/abismo/settings.json"},
        {nullptr, "/home/p", "/home/p/.config/abismo/settings.json"},
        {"", "/home/p", "/home/p/.config/abismo/settings.json"},
        {nullptr, nullptr, ""},
    };
    // Copied into strings because setenv may invalidate the pointer getenv returned. The flags
    // beside them tell an empty variable from an unset one, which the copies alone cannot.
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    bool hadHome = std::getenv("HOME") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        // EXPECT rather than ASSERT, so a failing case still reaches the lines that restore the
        // environment.
        EXPECT_EQ(FileSettingsStore::DefaultPath(), c.expected);
    }
    hadXdg ? ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    hadHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(MemorySettings, HoldsWhatAFileWould) {
    MemorySettingsStore store;
    EXPECT_EQ(store.Load(), PlayerSettings{});
    ASSERT_TRUE(store.Save(Changed(), nullptr));
    EXPECT_EQ(PlayerSettings::Parse(store.text(), "copy"), Changed());
}

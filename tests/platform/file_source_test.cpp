// The file layer: every loader reads through the running FileSource, so a game whose assets are
// held in memory (as a phone's packaged assets or a web build's data are held elsewhere than the
// disk) loads as it does from the disk; the asset root is found beside the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_sheet.h"
#include "platform/core/scene_manager.h"
#include "platform/files/asset_root.h"
#include "platform/files/memory_files.h"
#include "platform/files/platform_files.h"
#include "platform/render/font_face.h"
#include "platform/render/image_file.h"
#include "platform/script/input_script.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = std::string(ABISMO_SOURCE_DIR) + "/assets";
// A root that does not exist on the disk, so a loader that went round the FileSource would fail
// instead of quietly finding the real file.
const std::string kMemoryRoot = "/in-memory/assets";

// Reads with the standard library rather than the file layer, which makes it an independent
// reference for the tests. A file that cannot be opened gives an empty string.
std::string ReadDisk(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes `files` the running source for the test's lifetime.
class UseFiles {
public:
    // Install hands back the source it replaces, which is kept for the destructor. Use it as a
    // named local: a temporary would put the old source back at the end of its statement.
    explicit UseFiles(std::shared_ptr<const engine::FileSource> files)
        : previous_(engine::FileSource::Install(std::move(files))) {}
    ~UseFiles() { engine::FileSource::Install(previous_); }

private:
    std::shared_ptr<const engine::FileSource> previous_;
};

// Every asset of the game, held in memory under a root that is not on the disk.
std::shared_ptr<engine::MemoryFiles> AssetsInMemory() {
    auto files = std::make_shared<engine::MemoryFiles>();
    // Keys keep the path below the asset folder, so fonts/DejaVuSans.ttf is stored as
    // /in-memory/assets/fonts/DejaVuSans.ttf.
    for (const auto& entry : fs::recursive_directory_iterator(kAssets))
        if (entry.is_regular_file())
            files->Add(kMemoryRoot + "/" + fs::relative(entry.path(), kAssets).string(),
                       ReadDisk(entry.path()));
    return files;
}

// Each loader, by the asset it loads: true when it loaded.
struct Loader {
    const char* what;
    const char* asset;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    bool (*load)(const std::string& path, std::string& error);
};
const Loader kLoaders[] = {
    {"sound", "sounds/door_shut.ogg",
     [](const std::string& p, std::string& e) { return bool(engine::AudioClip::LoadFile(p, e)); }},
    {"image", "textures/notes/motto.png",
     [](const std::string& p, std::string& e) { return engine::ImageFile().Load(p, e); }},
    {"font", "fonts/DejaVuSans.ttf",
     [](const std::string& p, std::string& e) { return engine::FontFace().Load(p, e); }},
    {"input script", "scripts/menu_to_game_and_back.txt",
     [](const std::string& p, std::string& e) { return engine::InputScript().LoadFile(p, e); }},
};

TEST(FileLayer, EveryLoaderReadsThroughIt) {
    // Kept in a variable as well as installed, so the test can remove files from the source while
    // it is running.
    auto files = AssetsInMemory();
    UseFiles use(files);
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.what);
        const std::string path = kMemoryRoot + "/" + loader.asset;
        std::string error;
        EXPECT_TRUE(loader.load(path, error)) << error;
        // The second half of the proof: with the file gone the same loader has to fail and name
        // the path, so the first success did come from this source.
        files->Remove(path);
        EXPECT_FALSE(loader.load(path, error)) << "gone from memory, so gone for the loader";
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(FileLayer, TheWholeGameSceneLoadsFromMemory) {
    // The build list, the scenes, their templates, materials, cutscenes and sounds.
    UseFiles use(AssetsInMemory());
    engine::WorldConfig config;
    config.assetsDir = kMemoryRoot;
    engine::testing::HeadlessWorld world(config);
    ASSERT_EQ(world.scenes().buildListError, "");
    ASSERT_EQ(world.scenes().buildList.size(), 3u);
    // The sound folder's sheet, which the clips take their captions from.
    engine::SoundSheet::ClearCache();
    EXPECT_FALSE(engine::SoundSheet::OfFolder(kMemoryRoot + "/sounds").empty());
    // The scenes are loaded one after another into the same world, by their place in the build
    // list.
    for (int index = 0; index < 3; ++index) {
        std::string error;
        EXPECT_TRUE(engine::SceneManager::LoadSceneFileNow(
            world, kMemoryRoot + "/" + world.scenes().buildList[size_t(index)], index, error))
            << error;
    }
}

TEST(FileLayer, TheAssetRootIsFoundBesideTheExecutableThenInTheInstalledDataFolder) {
    const std::string exe = engine::AssetRoot::ExecutableFolder();
    ASSERT_FALSE(exe.empty());
    const std::vector<std::string> candidates = engine::AssetRoot::Candidates(exe);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], (fs::path(exe) / "assets").string());
    // The data folder is a sibling of the executable's folder: for /opt/game/bin it is
    // /opt/game/share/abismo/assets.
    EXPECT_EQ(candidates[1], (fs::path(exe).parent_path() / "share/abismo/assets").string());

    struct Case {
        const char* what;
        bool beside, installed;
        std::string given;
        std::string expected;
    };
    // The order of the candidates decides when both exist. With neither, the result is still a
    // path, so the caller has one to report. A given path is returned as it stands: the last case
    // names a folder that no source holds.
    const Case cases[] = {
        {"both: the one beside", true, true, "", candidates[0]},
        {"installed only", false, true, "", candidates[1]},
        {"neither: the first, to name in the error", false, false, "", candidates[0]},
        {"--assets wins", true, true, "/somewhere/assets", "/somewhere/assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto files = std::make_shared<engine::MemoryFiles>();
        // A candidate counts as present through its scenes/build.json; a bare {} is enough, since
        // Find looks for the root and does not load the list.
        if (c.beside) files->Add(candidates[0] + "/scenes/build.json", "{}");
        if (c.installed) files->Add(candidates[1] + "/scenes/build.json", "{}");
        // Find asks the running source, so the candidates can be made up in memory without
        // touching the folders around the test executable.
        UseFiles use(files);
        EXPECT_EQ(engine::AssetRoot::Find(c.given), c.expected);
    }
}

TEST(PlatformFiles, ReadsWholeFilesAndTellsFilesFromFolders) {
    // Used directly, without installing it, so these checks do not depend on which source is
    // running.
    engine::PlatformFiles files;
    test::TempFiles temp;
    const std::string path = kAssets + "/fonts/DejaVuSans.ttf";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(files.Read(path, bytes, error)) << error;
    // Compared byte for byte: a font is binary, so a read that stopped at a zero byte or
    // translated line ends would show.
    const std::string disk = ReadDisk(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), disk);
    EXPECT_TRUE(files.Exists(path));
    EXPECT_FALSE(files.IsFolder(path));

    const std::string empty = temp.Write("empty.txt", "");
    // bytes still holds the font from the read above, so finding it empty afterwards also shows
    // that Read replaces the old contents instead of adding to them.
    EXPECT_TRUE(files.Read(empty, bytes, error)) << "an empty file is a file";
    EXPECT_TRUE(bytes.empty());

    const std::string folder = temp.dir().string();
    EXPECT_FALSE(files.Read(folder, bytes, error));
    // Exists answers for files alone; a folder is reported by IsFolder, and a missing path by
    // neither.
    EXPECT_FALSE(files.Exists(folder));
    EXPECT_TRUE(files.IsFolder(folder));

    const std::string missing = folder + "/missing.json";
    EXPECT_FALSE(files.Read(missing, bytes, error));
    // The exact text, path included, because loaders pass it on to say which file was not found.
    EXPECT_EQ(error, "cannot open " + missing);
    EXPECT_FALSE(files.Exists(missing));
    EXPECT_FALSE(files.IsFolder(missing));
}

}  // namespace

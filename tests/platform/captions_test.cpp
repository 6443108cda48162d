// Captions: every sound the content can play has one; a playing sound shows its line with the
// side it comes from, fading with distance, for a moment after it ends.
#include "platform/audio/captions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sound_sheet.h"
#include "platform/core/transform.h"
#include "platform/testing/headless_world.h"
#include "support/test_clips.h"

using engine::AudioSource;
using engine::CaptionDirection;
using engine::Captions;
namespace fs = std::filesystem;

namespace {

// Every string in the content that names a sound file.
void CollectSounds(const nlohmann::json& j, std::set<std::string>& out) {
    // Walks the value recursively. Iterating over a JSON object yields its values, so a file name
    // used as a key is not collected.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.ends_with(".ogg") || s.ends_with(".wav")) out.insert(s);
    } else if (j.is_structured()) {
        for (const auto& item : j) CollectSounds(item, out);
    }
}

}  // namespace

TEST(CaptionCoverage, EverySoundTheContentCanPlayHasACaption) {
    engine::testing::HeadlessWorld world;
    const std::string assets = world.assetsDir();

    // Every sound named anywhere in scenes, templates and cutscenes loads with a caption.
    std::set<std::string> named;
    for (auto& entry : fs::recursive_directory_iterator(assets)) {
        // sounds.json is the caption sheet itself and lists sounds whether or not the content
        // plays them, so it must not count as content naming a sound.
        if (entry.path().extension() != ".json" || entry.path().filename() == "sounds.json")
            continue;
        std::ifstream in(entry.path());
        // The last two arguments turn exceptions off and allow comments in the JSON; a file that
        // fails to parse comes back discarded and adds no names.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
        if (!j.is_discarded()) CollectSounds(j, named);
    }
    // Guards the loop below, which would pass without checking anything if the walk found no
    // names.
    ASSERT_GT(named.size(), 20u) << "the content names its sounds";
    for (const std::string& sound : named) {
        std::string error;
        // The content names sounds relative to the asset folder, so that folder goes in front.
        // Loading the clip itself also proves that the caption reaches it, not just that the sheet
        // has an entry.
        auto clip = engine::AssetTraits<engine::AudioClip>::Load(assets + "/" + sound, error);
        ASSERT_TRUE(clip) << sound << ": " << error;
        EXPECT_FALSE(clip->caption().empty()) << sound << " can play without a caption";
    }

    // Every shipped sound has one, and every caption names a shipped sound.
    const auto& table = engine::SoundSheet::OfFolder(assets + "/sounds");
    // Bare file names, as the sheet uses for its keys. The two loops below compare the sets in
    // both directions, which catches a new sound without a caption as well as an entry left behind
    // by a deleted or renamed sound.
    std::set<std::string> files;
    for (auto& entry : fs::directory_iterator(assets + "/sounds")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".ogg" || ext == ".wav") files.insert(entry.path().filename().string());
    }
    for (const std::string& file : files) EXPECT_TRUE(table.count(file)) << file;
    for (const auto& [file, entry] : table) EXPECT_TRUE(files.count(file)) << file;
}

// A listener at the origin looking along -Z and sources around it, captions on.
class CaptionLines : public ::testing::Test {
protected:
    void SetUp() override {
        world.Spawn<engine::AudioListener>("Ears");
        world.StartScene();
        captions = &world.GetFacility<Captions>();
        captions->SetEnabled(true);
    }
    // Makes a silent-until-played source whose caption is also its object's name and the text
    // Line() looks for. The caller calls Play() itself, so the order of the lines is the order of
    // those calls.
    AudioSource& Sound(const std::string& caption, engine::Vector3 at, float seconds = 2,
                       bool spatial = true) {
        auto clip = test::Beep(seconds);
        clip->SetCaption(caption);
        auto& source = world.Spawn<AudioSource>(caption, [&](AudioSource& s) {
            s.clip = clip;
            s.playOnAwake = false;
            // A blend of 0 takes the source out of the world: its position then gives neither a
            // side nor a fade with distance.
            s.spatialBlend = spatial ? 1 : 0;
        });
        source.transform().SetPosition(at);
        return source;
    }
    // Null when no line has the text. The pointer leads into the list held by captions, so look
    // the line up again after stepping the world.
    const Captions::Line* Line(const std::string& text) const {
        for (const auto& l : captions->lines())
            if (l.text == text) return &l;
        return nullptr;
    }

    engine::testing::HeadlessWorld world;
    // Owned by the world; set in SetUp once the scene has started.
    Captions* captions = nullptr;
};

TEST_F(CaptionLines, ASoundShowsItsSideAndFadesWithDistance) {
    struct Case {
        const char* text;
        engine::Vector3 at;
        CaptionDirection side;
    };
    // Facing -Z puts +X on the right. The left source lies slightly behind the listener, at z 0.5,
    // yet counts as left because the sideways part is far larger. The close one is about 1.13
    // away, diagonally behind, and gets no side because it is so near.
    const Case cases[] = {
        {"[ahead]", {0, 0, -6}, CaptionDirection::None},
        {"[left]", {-6, 0, 0.5f}, CaptionDirection::Left},
        {"[right]", {6, 1, -1}, CaptionDirection::Right},
        {"[behind]", {1, 0, 6}, CaptionDirection::Behind},
        {"[close by]", {0.8f, 0, 0.8f}, CaptionDirection::None},
    };
    for (const Case& c : cases) Sound(c.text, c.at).Play();
    Sound("[too far to hear]", {0, 0, -300}).Play();
    // Fifty to the right, so a direction worked out from its position would say Right; the test
    // below expects None.
    Sound("[the radio]", {50, 0, 0}, 2, /*spatial=*/false).Play();
    world.StepFrames(2);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Captions::Line* line = Line(c.text);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->direction, c.side);
    }
    EXPECT_FALSE(Line("[too far to hear]"));
    ASSERT_TRUE(Line("[the radio]"));
    EXPECT_EQ(Line("[the radio]")->direction, CaptionDirection::None) << "not placed in the world";
    // About 1.13 away against 6, so the nearer line is the stronger.
    EXPECT_GT(Line("[close by]")->alpha, Line("[ahead]")->alpha);
    EXPECT_EQ(Captions::Shown(*Line("[left]")), "\u00AB [left]");
    EXPECT_EQ(Captions::Shown(*Line("[right]")), "[right] \u00BB");
    EXPECT_EQ(Captions::Shown(*Line("[behind]")), "[behind] (behind)");
    // Six lines exist by now, the five cases and the radio, and visibleLines() cuts them to the
    // limit. The radio was played last, so it must survive the cut.
    EXPECT_EQ(captions->visibleLines().size(), static_cast<size_t>(Captions::kMaxLines));
    EXPECT_EQ(captions->visibleLines().back().text, "[the radio]") << "newest at the bottom";

    // The listener turns to face the one on the right: it is ahead now.
    world.Find("Ears")->transform().SetRotation(engine::EulerToQuaternion({0, -90, 0}));
    world.StepFrame();
    EXPECT_EQ(Line("[right]")->direction, CaptionDirection::None);
    EXPECT_EQ(Line("[ahead]")->direction, CaptionDirection::Left);
}

TEST_F(CaptionLines, AShortSoundStaysReadableThenGoesAndALoopIsNamedAsItStarts) {
    Sound("[click]", {0, 0, -2}, 0.05f).Play();
    // The clip lasts 0.05 s, so at 0.5 s it has been over for about 0.45 s and the line is there
    // by its linger alone. Another kLinger takes it past the end.
    world.StepSeconds(0.5f);
    ASSERT_TRUE(Line("[click]")) << "lingers after the sound";
    world.StepSeconds(Captions::kLinger);
    EXPECT_FALSE(Line("[click]"));

    AudioSource& hum = Sound("[hum]", {0, 0, -2}, 0.5f);
    hum.loop = true;
    hum.Play();
    // Two rounds of the 0.5 s clip: the line does not go when the first round ends.
    world.StepSeconds(1);
    EXPECT_TRUE(Line("[hum]"));
    // A loop has no end to linger after, so its line is timed from the start and goes while the
    // source keeps playing.
    world.StepSeconds(Captions::kLoopShown + Captions::kLinger);
    EXPECT_FALSE(Line("[hum]")) << "still humming, no longer a line";
    // Stopping first makes the next Play() a new start, which brings the line back.
    hum.Stop();
    hum.Play();
    world.StepFrame();
    EXPECT_TRUE(Line("[hum]")) << "started again";
}

TEST_F(CaptionLines, SameCaptionIsOneLineAtTheLoudestAndNothingWhenOffOrHeld) {
    // Both play at once, 20 ahead and 3 to the left. The merged line takes its side from the
    // louder one; the far source would have given None.
    Sound("[steps]", {0, 0, -20}).Play();
    Sound("[steps]", {-3, 0, 0}).Play();
    world.StepFrame();
    ASSERT_EQ(captions->lines().size(), 1u);
    EXPECT_EQ(captions->lines()[0].direction, CaptionDirection::Left) << "the nearer one";

    world.GetFacility<engine::AudioSystem>().PauseAll();
    // Waits out the linger, since a line may outlast its sound by that long; the extra 0.1 s keeps
    // the check off the boundary.
    world.StepSeconds(Captions::kLinger + 0.1f);
    EXPECT_TRUE(captions->lines().empty()) << "a held sound is not heard";
    world.GetFacility<engine::AudioSystem>().ResumeAll();
    world.StepFrame();
    EXPECT_EQ(captions->lines().size(), 1u);

    // The sounds are still playing, so the empty list comes from the switch and not from their
    // ending.
    captions->SetEnabled(false);
    world.StepFrame();
    EXPECT_TRUE(captions->lines().empty());
}

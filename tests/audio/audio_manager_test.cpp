/*
 * Checks a registry that plays sounds by name, in a world without a window. A fixture gives the
 * manager its entries and starts the scene, after which each entry has an audio source of its own.
 * The tests then hand out clips, make requests by name and look at those sources, at a separate
 * caller's source and at the captured log. The manager is also reached through a static instance,
 * which a later registry takes over.
 */
#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"

namespace {

using Audio::AudioManager;
using Audio::Sound;

// Uses EXPECT because ASSERT cannot return from a function that yields a value. A file that fails
// to load marks the test as failed and gives back a null clip.
std::shared_ptr<engine::AudioClip> Clip(engine::World& world, const std::string& file) {
    std::string error;
    auto clip = engine::AudioClip::LoadFile(world.assetsDir() + "/sounds/" + file, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The world is declared first because the clips below are loaded through it while the members are
// being initialised. It is also destroyed last, after the clips and the log.
struct Registry {
    engine::testing::HeadlessWorld world;
    std::shared_ptr<engine::AudioClip> shut = Clip(world, "door_shut.ogg");
    std::shared_ptr<engine::AudioClip> open = Clip(world, "door_open.ogg");
    AudioManager* manager = nullptr;
    engine::AudioSource* caller = nullptr;
    engine::LogCapture log;

    explicit Registry(std::vector<Sound> sounds) {
        // The entries are set in the spawn callback, ahead of StartScene, because the manager
        // builds one source for each entry it finds.
        manager = &world.Spawn<AudioManager>("Sounds", [&](AudioManager& m) { m.sounds = sounds; });
        caller = &world.Spawn<engine::AudioSource>(
            "Door", [](engine::AudioSource& a) { a.playOnAwake = false; });
        world.StartScene();
    }
    // Valid only once the scene has started and for an index within the list; neither is checked.
    engine::AudioSource& SourceOf(int entry) { return *manager->sounds[entry].audioSource; }
};

TEST(SoundRegistry, BuildsOneQuietNonLoopingSourcePerEntryInOrder) {
    Registry r({{"Door Shut", nullptr, 0.4f}, {"Door Open", nullptr, 0.7f}});
    std::vector<engine::AudioSource*> sources;
    // The caller's source sits on another object, so this list holds only what the manager added.
    r.manager->gameObject().GetComponents(sources);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], &r.SourceOf(0));
    EXPECT_EQ(sources[1], &r.SourceOf(1));
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.4f);
    EXPECT_FALSE(sources[0]->loop);
    EXPECT_FALSE(sources[0]->playOnAwake);
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_EQ(AudioManager::Instance(), r.manager);
}

TEST(SoundRegistry, TheFirstOfTwoEntriesWithTheSameNameIsUsed) {
    Registry r({{"Door", nullptr, 1}, {"Door", nullptr, 1}});
    // The source was built while the entry's clip was still null, so the clip is set on the source
    // as well as on the entry.
    r.manager->sounds[0].audioSource->clip = r.shut;
    r.manager->sounds[0].clip = r.shut;
    r.manager->sounds[1].clip = r.open;
    r.manager->Play("Door");
    EXPECT_TRUE(r.SourceOf(0).isPlaying());
    EXPECT_FALSE(r.SourceOf(1).isPlaying());
}

struct UnknownCase {
    const char* name;
    std::function<void(AudioManager&, engine::AudioSource&)> call;
};

// The lookup respects case: "door shut" does not find "Door Shut". Each way of asking must warn
// once and leave both the entry's source and the caller alone.
TEST(SoundRegistry, AnUnknownOrMiscasedNameWarnsAndPlaysNothing) {
    const std::vector<UnknownCase> cases = {
        {"Play", [](AudioManager& m, engine::AudioSource&) { m.Play("door shut"); }},
        {"PlayLoop", [](AudioManager& m, engine::AudioSource&) { m.PlayLoop("door shut"); }},
        {"Play(bool)", [](AudioManager& m, engine::AudioSource&) { m.Play("door shut", true); }},
        {"Stop", [](AudioManager& m, engine::AudioSource&) { m.Stop("door shut"); }},
        {"one-shot", [](AudioManager& m, engine::AudioSource& s) { m.Play("door shut", &s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world and log for each row, so the count of one warning cannot include those of
        // earlier rows.
        Registry r({{"Door Shut", nullptr, 0.5f}});
        r.manager->sounds[0].clip = r.shut;
        // Differs from the entry's 0.5, so a volume copied to the caller before the failed lookup
        // would show.
        r.caller->volume = 0.9f;
        c.call(*r.manager, *r.caller);
        EXPECT_EQ(r.log.Count("Sound door shutnot found"), 1);
        EXPECT_FALSE(r.SourceOf(0).isPlaying());
        EXPECT_FLOAT_EQ(r.caller->volume, 0.9f);
    }
}

TEST(SoundRegistry, AnEmptyRegistryOnlyWarns) {
    Registry r({});
    r.manager->Play("Pickup");
    r.manager->Play("Pickup", r.caller);
    EXPECT_EQ(r.log.Count("Sound Pickupnot found"), 2);
}

TEST(SoundRegistry, PlayRestartsWhileTheOthersLeaveAPlayingSoundAlone) {
    Registry r({{"Shut", nullptr, 0.5f}});
    r.manager->sounds[0].clip = r.shut;
    r.SourceOf(0).clip = r.shut;
    r.manager->Play("Shut");
    r.world.StepFrames(20);
    float into = r.SourceOf(0).playbackTime();
    // Far enough in that a restart, below 0.05 s, cannot be mistaken for a sound that plays on.
    ASSERT_GT(into, 0.2f);

    r.manager->PlayLoop("Shut");
    r.manager->Play("Shut", true);
    EXPECT_GE(r.SourceOf(0).playbackTime(), into);  // neither restarts it

    // A volume unlike the entry's 0.5 shows which calls write it: Play with true puts 0.5 back,
    // PlayLoop keeps 0.1.
    r.SourceOf(0).SetVolume(0.1f);
    r.manager->Play("Shut", true);  // re-applies the volume only
    EXPECT_FLOAT_EQ(r.SourceOf(0).volume, 0.5f);
    r.SourceOf(0).SetVolume(0.1f);
    r.manager->PlayLoop("Shut");  // leaves the volume alone
    EXPECT_FLOAT_EQ(r.SourceOf(0).volume, 0.1f);

    r.manager->Play("Shut");
    EXPECT_LT(r.SourceOf(0).playbackTime(), 0.05f);  // a restart from the beginning
    EXPECT_FLOAT_EQ(r.SourceOf(0).volume, 0.5f);

    r.manager->Stop("Shut");
    EXPECT_FALSE(r.SourceOf(0).isPlaying());
    r.manager->Stop("Shut");  // not playing: nothing
    // PlayLoop does start a stopped sound, but it leaves the source's loop flag off.
    r.manager->PlayLoop("Shut");
    EXPECT_TRUE(r.SourceOf(0).isPlaying());
    EXPECT_FALSE(r.SourceOf(0).loop);
}

TEST(SoundRegistry, OneShotsOverlapOnTheCallersSourceWhichKeepsTheEntryVolume) {
    Registry r({{"Shut", nullptr, 0.3f}});
    // Only the entry gets the clip, not its source: a one-shot takes the clip from the entry and
    // plays it through the caller.
    r.manager->sounds[0].clip = r.shut;
    r.caller->clip = r.open;
    auto& system = r.world.GetFacility<engine::AudioSystem>();
    int before = system.activeVoiceCount();
    r.manager->Play("Shut", r.caller);
    r.manager->Play("Shut", r.caller);
    EXPECT_EQ(system.activeVoiceCount(), before + 2);  // two copies at once
    EXPECT_FLOAT_EQ(r.caller->volume, 0.3f);
    EXPECT_EQ(r.caller->clip, r.open);        // its own clip is untouched
    EXPECT_FALSE(r.SourceOf(0).isPlaying());  // the entry's source is not used
}

TEST(SoundRegistry, ASecondRegistryBecomesTheOneEveryoneReaches) {
    Registry r({{"A", nullptr, 1}});
    // Spawned after the scene has started, it becomes the instance at once, without a frame being
    // stepped.
    auto& second = r.world.Spawn<AudioManager>("More Sounds");
    EXPECT_EQ(AudioManager::Instance(), &second);
    EXPECT_TRUE(r.manager->sounds[0].audioSource);  // the first keeps its sources
}

}  // namespace

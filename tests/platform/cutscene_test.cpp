/*
 * Plays a two-second timeline in a headless world and checks what it does to the scene at chosen
 * moments. The Cutscene fixture spawns the objects and fills the timeline with signals, an
 * activation, a camera move and a fade; the signals reach Stage through reflected bindings, and it
 * records them in order. A test starts the scene, calls Play() and steps frames of 0.01 s, so
 * frame counts read directly as hundredths of a second. The sound cue is checked through the log,
 * as its playing leaves no call on Stage.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::testing::HeadlessWorld;

// Counts the calls a timeline's signals make.
class Stage : public engine::Component {
public:
    std::vector<std::string> calls;
    void Cue(const std::string& what) { calls.push_back(what); }
    // Bindings find the method by this name, so it has to match the one set in CueBinding.
    static void Reflect(engine::TypeBuilder<Stage>& type) { type.Method("Cue", &Stage::Cue); }
};

// Builds by hand a binding that calls Cue with one argument on the target's Stage component. Its
// type comes from the registry, so Stage has to be registered first, as the Cutscene constructor
// does.
engine::Binding CueBinding(engine::GameObject& target, const std::string& what) {
    engine::Binding b;
    b.target = &target;
    b.component = "Stage";
    b.method = "Cue";
    b.args = {engine::ArgValue(what)};
    b.hasArgs = true;
    b.type = &engine::TypeRegistry::Get<Stage>();
    return b;
}

struct Cutscene {
    // Declared first because the members below are spawned from it while the fixture is being
    // constructed; it is also destroyed last.
    HeadlessWorld world;
    Stage& stage = world.Spawn<Stage>("Stage");
    engine::GameObject& figure = world.SpawnObject("Figure");
    engine::GameObject& camera = world.SpawnObject("Camera");
    engine::CutscenePlayer* player = nullptr;

    Cutscene() {
        engine::TypeRegistry::Register<Stage>("Stage");
        // Starts inactive, so finding it active at 0.75 s can only be the work of the activation
        // track.
        figure.SetActive(false);
        player = &world.Spawn<engine::CutscenePlayer>("Cutscene", [this](
                                                                      engine::CutscenePlayer& c) {
            engine::Timeline& t = c.timeline;
            t.duration = 2;
            // Out of order on purpose: they fire by time.
            t.signals.push_back({1.5f, {}});
            t.signals.back().bindings.bindings.push_back(CueBinding(stage.gameObject(), "late"));
            t.signals.push_back({0.5f, {}});
            t.signals.back().bindings.bindings.push_back(CueBinding(stage.gameObject(), "early"));
            // Exactly at the duration: the player has to fire what is due at the end before it
            // stops.
            t.signals.push_back({2.0f, {}});
            t.signals.back().bindings.bindings.push_back(CueBinding(stage.gameObject(), "end"));
            // Start and end, not start and length: the figure is expected off at 1.25 s, while a
            // length of 1.0 would keep it on until 1.5 s.
            t.activations.push_back({&figure, 0.5f, 1.0f});
            engine::TransformTrack track;
            track.target = &camera;
            // Without smoothing the values are linear, so the camera's y equals the time in
            // seconds: 0.75 at 0.75 s and 2 at the end.
            track.smooth = false;
            track.keys = {{0, {0, 0, 0}, {0, 0, 0}}, {2, {0, 2, 0}, {0, 90, 0}}};
            t.transforms.push_back(track);
            // Black at 0 and clear at 1 s, so at 0.75 s the fade is 0.25.
            t.fade = {{0, 1}, {1, 0}};
        });
    }
    float Fade() { return world.GetFacility<engine::CutsceneSystem>().screenFade(); }
};

TEST(CutscenePlayer, TracksFollowThePlayheadAndSignalsFireOnceInTimeOrder) {
    Cutscene c;
    c.world.StartScene();
    c.player->Play();
    EXPECT_TRUE(c.player->isPlaying());
    // No frame has been stepped yet: Play() itself applies the timeline at time 0, so the scene
    // does not flash before the fade.
    EXPECT_FLOAT_EQ(c.Fade(), 1);
    c.world.StepFrames(75, 0.01f);  // 0.75 s
    EXPECT_EQ(c.stage.calls, std::vector<std::string>{"early"});
    EXPECT_TRUE(c.figure.activeSelf());
    EXPECT_NEAR(c.Fade(), 0.25f, 0.02f);
    EXPECT_NEAR(c.camera.transform().localPosition().y, 0.75f, 0.02f);
    c.world.StepFrames(50, 0.01f);  // 1.25 s
    EXPECT_FALSE(c.figure.activeSelf());
    // 205 frames in total, 2.05 s. The player has stopped by itself, and the checks below show
    // that the camera keeps its last pose.
    c.world.StepFrames(80, 0.01f);  // past the end
    EXPECT_EQ(c.stage.calls, (std::vector<std::string>{"early", "late", "end"}));
    EXPECT_FALSE(c.player->isPlaying());
    EXPECT_NEAR(c.camera.transform().localPosition().y, 2, 1e-4);
    EXPECT_NEAR(c.camera.transform().eulerAngles().y, 90, 0.01f);
}

TEST(CutscenePlayer, StandsStillAtTimeScaleZeroAndRestartsFromTheTop) {
    Cutscene c;
    c.world.StartScene();
    c.player->Play();
    c.world.StepFrames(60, 0.01f);
    engine::Time::SetTimeScale(0);
    // A full second of frames at scale 0 leaves the playhead at 0.6 s; had it moved, it would have
    // passed 1.5 s and fired the late signal.
    c.world.StepFrames(100, 0.01f);
    EXPECT_NEAR(c.player->time(), 0.6f, 0.02f);
    EXPECT_EQ(c.stage.calls, std::vector<std::string>{"early"});
    // Has to go back to 1, or the restarted timeline would stand still too.
    engine::Time::SetTimeScale(1);
    c.player->Play();  // a restart: its signals fire again
    c.world.StepFrames(60, 0.01f);
    EXPECT_EQ(c.stage.calls, (std::vector<std::string>{"early", "early"}));
    c.player->Stop();
    // Two seconds more would have reached the late and end signals.
    c.world.StepFrames(200, 0.01f);
    EXPECT_EQ(c.stage.calls.size(), 2u);  // stopped: nothing more
}

TEST(CutscenePlayer, ASoundCuePlaysOnceAsAOneShotOnItsSource) {
    // Made before the world, so messages from its whole life are captured.
    engine::LogCapture log;
    Cutscene c;
    // With playOnAwake off, a sound on this source has to come from the cue.
    auto& source = c.world.AddTo<engine::AudioSource>(
        c.camera, [](engine::AudioSource& a) { a.playOnAwake = false; });
    std::string error;
    auto sting = engine::AudioClip::LoadFile(c.world.assetsDir() + "/sounds/sting_kill.ogg", error);
    ASSERT_TRUE(sting) << error;
    c.player->timeline.sounds.push_back({0.3f, sting, &source, 1});
    c.world.StartScene();
    c.player->Play();
    // 0.25 s, just short of the cue at 0.3 s; ten more frames take it to 0.35 s. The last 200 run
    // past the end, where the cue must not repeat.
    c.world.StepFrames(25, 0.01f);
    EXPECT_EQ(log.Count("sound 'sting_kill'"), 0);
    c.world.StepFrames(10, 0.01f);
    EXPECT_EQ(log.Count("sound 'sting_kill' plays once on 'Camera'"), 1);
    c.world.StepFrames(200, 0.01f);
    EXPECT_EQ(log.Count("sound 'sting_kill'"), 1);
}

}  // namespace

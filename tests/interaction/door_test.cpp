/*
 * Exercises a door through its two ways in, use by the player and opening by the enemy, on a small
 * frame, hinge and leaf rig. Each test makes a call, steps the world by a fixed number of frames,
 * then reads the hinge's pose, the leaf's collider, the prompt and the number of sounds in the
 * log. The open flag and the hinge's angle are checked separately, because patrol opening changes
 * the first without the second.
 */
#include "interaction/door.h"

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/label.h"

namespace {

constexpr float kFrame = 1.0f / 100;  // 0.01 s frames: swing and rattle times fall on frames

// The Door component sits on the leaf, but its effects show on the parents: the hinge turns or
// dips, and the sounds play from the frame's audio source.
struct DoorRig {
    engine::testing::HeadlessWorld world;
    engine::GameObject& frame = world.SpawnObject("Door Frame");
    engine::GameObject& hinge = world.SpawnObject("Hinge", &frame.transform());
    engine::GameObject& leaf = world.SpawnObject("Leaf", &hinge.transform());
    engine::Label& label = world.AddTo<engine::Label>(world.SpawnObject("Prompt"));
    engine::LogCapture log;
    Door* door = nullptr;

    explicit DoorRig(bool locked = false) {
        std::vector<Audio::Sound> sounds;
        // The four sound names share one clip, so the log cannot tell them apart. The tests
        // therefore count plays instead of matching names.
        for (const char* name : {"Door Budge", "Door Open", "Door Close", "Door Shut"}) {
            std::string error;
            auto clip =
                engine::AudioClip::LoadFile(world.assetsDir() + "/sounds/door_shut.ogg", error);
            sounds.push_back({name, clip, 1.0f});
        }
        world.Spawn<Audio::AudioManager>("Sounds",
                                         [&](Audio::AudioManager& m) { m.sounds = sounds; });
        frame.transform().SetLocalEulerAngles({0, 30, 0});  // the axis is the hinge's own
        world.AddTo<engine::AudioSource>(frame,
                                         [](engine::AudioSource& a) { a.playOnAwake = false; });
        // The offset puts the leaf to one side of the hinge, so turning the hinge carries it round
        // in an arc.
        leaf.transform().SetLocalPosition({0.5f, 1, 0});
        world.AddTo<engine::BoxCollider>(leaf);
        door = &world.AddTo<Door>(leaf, [locked](Door& d) {
            d.angle = 90;
            d.isLocked = locked;
        });
        // The door's fields and the sounds are set before the scene starts, and each test receives
        // a rig that is already running.
        world.StartScene();
    }
    bool colliderOn() { return leaf.GetComponent<engine::BoxCollider>()->enabled(); }
    // Degrees the hinge has turned about its local down axis since it was closed.
    float turned() {
        engine::Quaternion q = hinge.transform().localRotation();
        // Follows where the hinge's local X axis ends up. After an eighth of a turn, side is about
        // (0.71, 0, 0.71) and atan2 gives 45; a turn the other way gives a negative angle. The
        // frame's 30 degrees do not count, since the rotation is local.
        engine::Vector3 side = q * engine::Vector3(1, 0, 0);
        return glm::degrees(std::atan2(side.z, side.x));  // turning about -Y moves +X towards +Z
    }
    // Writes into the shared label and reads it back, so the label's colour carries over from
    // earlier calls.
    std::string prompt() {
        door->ShowText(label);
        return label.text;
    }
};

TEST(Door, OpensAndClosesInASecondWithItsColliderOffDuringTheSwing) {
    DoorRig d;
    EXPECT_EQ(d.prompt(), "Open");
    d.door->Interact();
    EXPECT_TRUE(d.door->isOpen());
    EXPECT_FALSE(d.colliderOn());
    EXPECT_EQ(d.log.Count("plays once on 'Door Frame'"), 1);  // "Door Open"
    d.world.StepFrames(50, kFrame);
    EXPECT_NEAR(d.turned(), 45, 1.0f);  // halfway in time is halfway with in-out sine
    EXPECT_FALSE(d.colliderOn());
    // With the 50 frames above this makes 101, or 1.01 s: one frame beyond the one-second swing,
    // so its end has been handled.
    d.world.StepFrames(51, kFrame);
    EXPECT_NEAR(d.turned(), 90, 0.01f);
    EXPECT_TRUE(d.colliderOn());
    EXPECT_EQ(d.log.Count("plays once on 'Door Frame'"), 1);  // no shut while open
    EXPECT_EQ(d.prompt(), "Close");

    d.door->Interact();
    EXPECT_FALSE(d.door->isOpen());
    d.world.StepFrames(101, kFrame);
    EXPECT_NEAR(d.turned(), 0, 0.01f);
    EXPECT_EQ(d.log.Count("plays once on 'Door Frame'"), 3);  // "Door Close", then "Door Shut"
    EXPECT_EQ(d.prompt(), "Open");
}

// A locked door answers a use by moving the hinge's position and not its rotation, so turned()
// stays at zero and the prompt does not change.
TEST(Door, ALockedDoorBudgesDownAndBackAndStaysShut) {
    DoorRig d(/*locked=*/true);
    d.door->Interact();
    EXPECT_EQ(d.log.Count("plays once on 'Door Frame'"), 1);  // "Door Budge"
    d.world.StepFrames(13, kFrame);  // the first frame of a tween belongs to the next frame
    EXPECT_NEAR(d.hinge.transform().localPosition().y, -0.0075f, 1e-5);
    d.world.StepFrames(14, kFrame);
    EXPECT_NEAR(d.hinge.transform().localPosition().y, 0, 1e-5);
    EXPECT_FALSE(d.door->isOpen());
    EXPECT_NEAR(d.turned(), 0, 1e-4);
    EXPECT_EQ(d.prompt(), "Open");
}

TEST(Door, TheEnemyOnPatrolOnlyMarksItOpenAndTheNextUseSwingsItBack) {
    DoorRig d;
    d.door->EnemyOpen(/*isOnPatrol=*/true);
    // At 1.2 s this outlasts a full swing, so a swing started by mistake would show up in the
    // angle.
    d.world.StepFrames(120, kFrame);
    EXPECT_TRUE(d.door->isOpen());
    EXPECT_NEAR(d.turned(), 0, 1e-4);
    EXPECT_TRUE(d.colliderOn());
    EXPECT_EQ(d.log.Count("plays once"), 0);
    EXPECT_EQ(d.prompt(), "Close");
    // No frames are stepped here, but the sound count at the end of the test would also reveal a
    // sound from either call.
    d.door->EnemyOpen(true);
    d.door->EnemyOpen(false);  // already open: nothing either
    EXPECT_NEAR(d.turned(), 0, 1e-4);

    d.door->Interact();  // closing swing from where it stands
    d.world.StepFrames(101, kFrame);
    // The swing is relative to the current pose. The hinge stood at 0 although the door was marked
    // open, so turning back by 90 ends at -90.
    EXPECT_NEAR(d.turned(), -90, 0.01f);
    EXPECT_EQ(d.log.Count("plays once on 'Door Frame'"), 2);  // close, then shut
    EXPECT_FALSE(d.door->isOpen());
}

TEST(Door, TheEnemyOffPatrolSwingsItOpen) {
    DoorRig d;
    d.door->EnemyOpen(false);
    EXPECT_FALSE(d.colliderOn());
    d.world.StepFrames(101, kFrame);
    EXPECT_NEAR(d.turned(), 90, 0.01f);
}

// Unlike a use by the player, which makes a locked door budge, the enemy's attempt causes no sound
// at all.
TEST(Door, TheEnemyLeavesALockedDoorAlone) {
    DoorRig d(true);
    d.door->EnemyOpen(false);
    d.world.StepFrames(50, kFrame);
    EXPECT_FALSE(d.door->isOpen());
    EXPECT_EQ(d.log.Count("plays once"), 0);
}

TEST(Door, ThePromptLeavesTheLabelColourAlone) {
    DoorRig d;
    d.label.SetColor(engine::Color::Red());
    EXPECT_EQ(d.prompt(), "Open");
    EXPECT_EQ(d.label.color, engine::Color::Red());
}

}  // namespace

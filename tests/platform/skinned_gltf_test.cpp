// Skinned and animated glTF: a two-joint arm built here byte by byte loads its skeleton, its
// inverse binds and its clip; a sampled pose at a known time is the value the file holds there
// (linear, spherical for rotations, and step); each kind of broken skin or animation is refused
// naming the fault; a scene whose figure is broken fails naming file, object and field. The
// game's own figure loads with a walk whose strides are the footsteps' stride.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>

#include "platform/core/scene_loader.h"
#include "platform/render/gltf_loader.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using engine::AnimationClip;
using engine::GltfLoader;
using engine::JointPose;
using engine::json;
using engine::Matrix4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
namespace fs = std::filesystem;

template <class T>
void Put(std::vector<uint8_t>& out, std::initializer_list<T> values) {
    for (T v : values) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    }
}

std::vector<uint8_t> Glb(const json& gltf, std::vector<uint8_t> bin) {
    std::string text = gltf.dump();
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { Put<uint32_t>(out, {v}); };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(uint32_t(12 + 8 + text.size() + 8 + bin.size()));
    u32(uint32_t(text.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), text.begin(), text.end());
    u32(uint32_t(bin.size()));
    out.insert(out.end(), {'B', 'I', 'N', '\0'});
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

const float kHalf = std::sqrt(0.5f);

// An arm of two joints a metre apart up +Y ("root" at y 1, "tip" at y 2), one triangle skinned
// to them, and a clip "bend": the tip turns 90 degrees about Z over a second (linear), the root
// steps up from y 1 to y 3 at 0.5 s (step). The mesh's own node is moved (skinned meshes ignore
// it) and keyed too (a channel on no joint, left out).
struct Arm {
    json gltf;
    std::vector<uint8_t> bin;
    // Byte offsets of the data in `bin`.
    static constexpr size_t kJoints = 36, kWeights = 48, kInverseBinds = 96, kBendTimes = 224,
                            kBendValues = 232, kStepTimes = 264, kStepValues = 272;

    Arm() {
        Put<float>(bin, {0, 1, 0, 0, 2, 0, 1, 2, 0});                        // positions
        Put<uint8_t>(bin, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});             // joints
        Put<float>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});               // weights
        Put<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});  // root at rest
        Put<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1});  // tip at rest
        Put<float>(bin, {0, 1});                                             // bend times
        Put<float>(bin, {0, 0, 0, 1, 0, 0, kHalf, kHalf});                   // bend rotations
        EXPECT_EQ(bin.size(), kStepTimes) << "the offsets above keep to the data";
        Put<float>(bin, {0, 0.5f});           // step times
        Put<float>(bin, {0, 1, 0, 0, 3, 0});  // step translations
        gltf = json::parse(R"({
          "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
          "nodes": [{"name": "figure", "mesh": 0, "skin": 0, "translation": [5, 5, 5]},
                    {"name": "root", "translation": [0, 1, 0], "children": [2]},
                    {"name": "tip", "translation": [0, 1, 0]}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1,
                                                     "WEIGHTS_0": 2}}]}],
          "skins": [{"joints": [1, 2], "inverseBindMatrices": 3}],
          "animations": [{"name": "bend",
            "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}},
                         {"sampler": 1, "target": {"node": 1, "path": "translation"}},
                         {"sampler": 1, "target": {"node": 0, "path": "scale"}}],
            "samplers": [{"input": 4, "output": 5, "interpolation": "LINEAR"},
                         {"input": 6, "output": 7, "interpolation": "STEP"}]}],
          "buffers": [{"byteLength": 296}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                          {"buffer": 0, "byteOffset": 36, "byteLength": 12},
                          {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                          {"buffer": 0, "byteOffset": 96, "byteLength": 128},
                          {"buffer": 0, "byteOffset": 224, "byteLength": 8},
                          {"buffer": 0, "byteOffset": 232, "byteLength": 32},
                          {"buffer": 0, "byteOffset": 264, "byteLength": 8},
                          {"buffer": 0, "byteOffset": 272, "byteLength": 24}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
            {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
            {"bufferView": 3, "componentType": 5126, "count": 2, "type": "MAT4"},
            {"bufferView": 4, "componentType": 5126, "count": 2, "type": "SCALAR"},
            {"bufferView": 5, "componentType": 5126, "count": 2, "type": "VEC4"},
            {"bufferView": 6, "componentType": 5126, "count": 2, "type": "SCALAR"},
            {"bufferView": 7, "componentType": 5126, "count": 2, "type": "VEC3"}]
        })");
    }
    std::vector<uint8_t> Bytes() const { return Glb(gltf, bin); }
    void PutFloat(size_t offset, float v) { std::memcpy(bin.data() + offset, &v, 4); }
};

std::shared_ptr<engine::Model> Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    return GltfLoader().Decode(bytes, "models/arm.glb", error);
}

Vector3 Skinned(const engine::ModelPrimitive& p, const std::vector<Matrix4>& skin, size_t v) {
    Vector4 out(0);
    for (int k = 0; k < 4; ++k)
        out +=
            p.weights[v][k] * (skin[p.joints[v][size_t(k)]] * Vector4(p.vertices[v].position, 1));
    return Vector3(out);
}

TEST(SkinnedGltf, AnArmLoadsItsSkeletonInverseBindsWeightsAndClip) {
    std::string error;
    auto model = Decode(Arm().Bytes(), error);
    ASSERT_TRUE(model) << error;
    ASSERT_TRUE(model->skeleton);
    const engine::Skeleton& s = *model->skeleton;
    ASSERT_EQ(s.joints.size(), 2u);
    EXPECT_EQ(s.joints[0].name, "root");
    EXPECT_EQ(s.joints[1].name, "tip");
    EXPECT_EQ(s.joints[0].parent, -1);
    EXPECT_EQ(s.joints[1].parent, 0);
    EXPECT_EQ(s.joints[0].inverseBind, glm::translate(Matrix4(1.0f), Vector3(0, -1, 0)));
    EXPECT_EQ(s.joints[1].inverseBind, glm::translate(Matrix4(1.0f), Vector3(0, -2, 0)));
    EXPECT_EQ(s.joints[1].rest.translation, Vector3(0, 1, 0));
    // The vertices stay where the file puts them: the mesh node's own move does not count.
    const engine::ModelPrimitive& p = model->primitives.at(0);
    EXPECT_EQ(p.vertices[2].position, Vector3(1, 2, 0));
    ASSERT_EQ(p.joints.size(), 3u);
    EXPECT_EQ(p.joints[1][0], 1);
    EXPECT_EQ(p.weights[1], Vector4(1, 0, 0, 0));
    // At rest every joint sits where its inverse bind undoes it.
    ASSERT_EQ(model->restSkin.size(), 2u);
    for (const Matrix4& m : model->restSkin)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1 : 0, 1e-6);
    ASSERT_EQ(model->animations.size(), 1u);
    const AnimationClip& clip = model->animations[0];
    EXPECT_EQ(clip.name, "bend");
    EXPECT_FLOAT_EQ(clip.duration, 1);
    EXPECT_EQ(clip.channels.size(), 2u);  // the mesh node's scale is no joint's
    EXPECT_EQ(model->FindAnimation("bend"), &clip);
    EXPECT_EQ(model->FindAnimation("wave"), nullptr);
}

TEST(SkinnedGltf, APoseSampledAtAKnownTimeIsWhatTheFileHoldsThere) {
    std::string error;
    auto model = Decode(Arm().Bytes(), error);
    ASSERT_TRUE(model) << error;
    const AnimationClip& clip = model->animations.at(0);
    struct Case {
        float time;
        float tipDegrees;  // about Z
        float rootY;
        Vector3 corner;  // the vertex at (1, 2, 0), bound to the tip
    };
    // The tip at 45 degrees halfway (a spherical blend, not a straight one); the root's step
    // holds its first key until 0.5 s and the last after it, also past the end.
    const float c45 = std::sqrt(0.5f);
    const Case cases[] = {
        {0.0f, 0, 1, {1, 2, 0}},
        {0.25f, 22.5f, 1, {std::cos(glm::radians(22.5f)), 2 + std::sin(glm::radians(22.5f)), 0}},
        {0.5f, 45, 3, {c45, 4 + c45, 0}},
        {1.0f, 90, 3, {0, 5, 0}},
        {4.0f, 90, 3, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::vector<JointPose> pose = model->skeleton->RestPose();
        clip.Sample(c.time, pose);
        const Quaternion want = glm::angleAxis(glm::radians(c.tipDegrees), Vector3(0, 0, 1));
        EXPECT_NEAR(std::abs(glm::dot(pose[1].rotation, want)), 1, 1e-5);
        EXPECT_NEAR(pose[0].translation.y, c.rootY, 1e-6);
        std::vector<Matrix4> skin;
        model->skeleton->SkinMatrices(pose, skin);
        const Vector3 corner = Skinned(model->primitives[0], skin, 2);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(corner[axis], c.corner[axis], 1e-5);
    }
}

TEST(SkinnedGltf, BrokenSkinsAndAnimationsAreRefusedWithTheirFault) {
    struct Case {
        const char* name;
        std::function<void(Arm&)> edit;
        const char* expected;  // in the error
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto prim = [](Arm& a) -> json& { return a.gltf["meshes"][0]["primitives"][0]; };
    const std::vector<Case> cases = {
        {"joint past the skin", [](Arm& a) { a.bin[Arm::kJoints + 4] = 7; },
         "JOINTS_0 of vertex 1 names joint 7 of a skin of 2"},
        {"fewer weights than vertices", [](Arm& a) { a.gltf["accessors"][2]["count"] = 2; },
         "WEIGHTS_0 has 2 elements for 3 vertices"},
        {"weights all zero", [](Arm& a) { a.PutFloat(Arm::kWeights, 0); },
         "WEIGHTS_0 of vertex 0 are not weights"},
        {"weight not a number", [nan](Arm& a) { a.PutFloat(Arm::kWeights + 20, nan); },
         "WEIGHTS_0 of vertex 1 are not weights"},
        {"skinned without weights", [prim](Arm& a) { prim(a)["attributes"].erase("WEIGHTS_0"); },
         "no JOINTS_0 or WEIGHTS_0"},
        {"missing skin", [](Arm& a) { a.gltf["nodes"][0]["skin"] = 3; }, "missing skin 3"},
        {"skin joint missing", [](Arm& a) { a.gltf["skins"][0]["joints"][1] = 9; },
         "skin 0 joint 1 names node 9, which does not exist"},
        {"skin joint twice",
         [](Arm& a) {
             a.gltf["skins"][0]["joints"] = {1, 1};
         },
         "twice"},
        {"fewer inverse binds than joints", [](Arm& a) { a.gltf["accessors"][3]["count"] = 1; },
         "1 inverse bind matrices for 2 joints"},
        {"inverse bind not a number",
         [nan](Arm& a) { a.PutFloat(Arm::kInverseBinds + 64 + 52, nan); },
         "joint 1 ('tip') has an inverse bind matrix that is not a number"},
        {"inverse binds of the wrong type", [](Arm& a) { a.gltf["accessors"][3]["type"] = "VEC4"; },
         "inverse bind matrices"},
        {"channel on a missing node",
         [](Arm& a) { a.gltf["animations"][0]["channels"][0]["target"]["node"] = 12; },
         "animation 0 ('bend') channel 0 targets node 12"},
        {"channel on a missing sampler",
         [](Arm& a) { a.gltf["animations"][0]["channels"][1]["sampler"] = 5; },
         "channel 1 names a missing sampler 5"},
        {"fewer values than key times", [](Arm& a) { a.gltf["accessors"][5]["count"] = 1; },
         "1 values for 2 key times"},
        {"key times going back", [](Arm& a) { a.PutFloat(Arm::kBendTimes, 2); },
         "earlier than the one before"},
        {"rotation not a number", [nan](Arm& a) { a.PutFloat(Arm::kBendValues + 28, nan); },
         "channel 0 value 1 is not a number"},
        {"translation not a number", [nan](Arm& a) { a.PutFloat(Arm::kStepValues + 16, nan); },
         "channel 1 value 1 is not a number"},
        {"rotation of no length",
         [](Arm& a) {
             for (int k = 0; k < 4; ++k) a.PutFloat(Arm::kBendValues + 16 + 4 * size_t(k), 0);
         },
         "channel 0 value 1 is not a rotation"},
        {"cubic spline",
         [](Arm& a) { a.gltf["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
         "only LINEAR and STEP"},
        {"rotation keyed as a position", [](Arm& a) { a.gltf["accessors"][5]["type"] = "VEC3"; },
         "channel 0 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm arm;
        c.edit(arm);
        std::string error;
        EXPECT_FALSE(Decode(arm.Bytes(), error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(SkinnedGltf, ArmsWithBytesChangedOrCutLoadOrSayWhyNeverCrash) {
    // Seeded mutations anywhere in the file (its skin, clip and weights among them) and cuts
    // at every length: each loads, or is refused with a reason.
    const std::vector<uint8_t> good = Arm().Bytes();
    std::mt19937 rng(11);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        if (round < int(good.size()))
            bytes.resize(size_t(round));
        else
            for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = uint8_t(rng() % 256);
        std::string error;
        if (!Decode(bytes, error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << "round " << round;
        }
    }
    EXPECT_GE(refused, int(good.size()));  // every cut is refused
}

TEST(SkinnedGltf, ASceneWhoseFigureIsBrokenFailsNamingFileObjectAndField) {
    test::TempFiles files{"skinned"};
    fs::create_directories(files.dir() / "models");
    Arm arm;
    arm.bin[Arm::kJoints + 8] = 40;
    const auto bytes = arm.Bytes();
    std::ofstream(files.dir() / "models/arm.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    engine::WorldConfig config;
    config.assetsDir = files.dir().string();
    engine::testing::HeadlessWorld world(config);
    const json scene = {
        {"objects",
         {{{"name", "Figure"},
           {"components", {{{"type", "MeshRenderer"}, {"model", "models/arm.glb"}}}}}}}};
    try {
        engine::SceneBuilder::BuildJson(world, scene, "hall.json");
        ADD_FAILURE() << "the scene loaded";
    } catch (const engine::SceneError& e) {
        for (const char* part : {"hall.json", "Figure", "model", "models/arm.glb", "joint 40"})
            EXPECT_NE(e.message.find(part), std::string::npos) << e.message;
    }
}

// The game's figure: its clips are there, and the walk's feet are a stride apart as each comes
// down (at the start and the middle of the cycle), the left and the right in turn ahead; that
// stride is the footstep cycle's, so the footsteps fall on the strikes and the feet do not slide.
TEST(SkinnedGltf, MorvaneWalksInStridesOfItsFootsteps) {
    const fs::path assets = fs::path(ABISMO_SOURCE_DIR) / "assets";
    std::string error;
    auto model = GltfLoader(assets.string(), (assets / "models").string())
                     .Load((assets / "models/morvane.glb").string(), error);
    ASSERT_TRUE(model) << error;
    ASSERT_TRUE(model->skeleton);
    for (const char* clip : {"idle", "walk", "run", "look_around", "capture"})
        EXPECT_TRUE(model->FindAnimation(clip)) << clip;
    // The stride the level's footstep cycle uses (tools/level/game_scene.py, MORVANE_STRIDE).
    std::ifstream scene(assets / "scenes/game.json");
    const json level = json::parse(scene, nullptr, true, /*ignore_comments=*/true);
    float stride = 0;
    std::function<void(const json&)> find = [&](const json& o) {
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "Animator")
                for (const json& e : c.value("events", json::array()))
                    if (o.value("name", "") == "Body") stride = e.value("everyMetres", 0.0f);
        for (const json& child : o.value("children", json::array())) find(child);
    };
    for (const json& o : level["objects"]) find(o);
    ASSERT_GT(stride, 0);
    const int left = model->skeleton->Find("foot.L"), right = model->skeleton->Find("foot.R");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    for (const char* name : {"walk", "run"}) {
        SCOPED_TRACE(name);
        const AnimationClip& clip = *model->FindAnimation(name);
        float ahead[2] = {};
        for (int strike = 0; strike < 2; ++strike) {
            std::vector<JointPose> pose = model->skeleton->RestPose();
            clip.Sample(clip.duration * 0.5f * float(strike), pose);
            std::vector<Matrix4> joints;
            model->skeleton->ModelMatrices(pose, joints);
            // Forward is -Z: how far the right foot is ahead of the left.
            ahead[strike] = joints[size_t(left)][3].z - joints[size_t(right)][3].z;
            EXPECT_NEAR(std::abs(ahead[strike]), stride, 0.2f * stride);
        }
        EXPECT_LT(ahead[0] * ahead[1], 0) << "the same foot leads at both strikes";
    }
}

}  // namespace

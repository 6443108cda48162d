// A skinned figure in a frame's draw lists: each figure is a batch of its own carrying its own
// pose (its animator's joint matrices, or the model's rest pose without one), while props keep
// sharing instanced batches.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/animation/animator.h"
#include "platform/animation/skinned_animator.h"
#include "platform/render/camera.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/testing/headless_world.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector3;

// A failed load is only recorded here, so a null model can still come back with its error text;
// callers have to check the pointer before they use it.
std::shared_ptr<engine::Model> Load(const char* name) {
    const fs::path assets = fs::path(ABISMO_SOURCE_DIR) / "assets";
    std::string error;
    auto model = engine::GltfLoader(assets.string(), (assets / "models").string())
                     .Load((assets / "models" / name).string(), error);
    EXPECT_TRUE(model) << error;
    return model;
}

TEST(SkinnedFigures, EachFigureIsABatchOfItsOwnWithItsOwnPose) {
    auto figure = Load("morvane.glb");
    auto bunk = Load("bunk.glb");
    ASSERT_TRUE(figure && figure->skeleton && bunk);
    engine::testing::HeadlessWorld world;
    world.AddTo<engine::Camera>(world.SpawnObject("Camera"));
    auto place = [&](const char* name, Vector3 at, std::shared_ptr<engine::Model> model) {
        engine::GameObject& go = world.SpawnObject(name);
        go.transform().SetLocalPosition(at);
        world.AddTo<engine::MeshRenderer>(go, [&](engine::MeshRenderer& r) { r.model = model; });
        return &go;
    };
    // Walker and Statue share one Model, so the model pointer can't tell them apart below; only
    // the Walker has an animator, and the joints pointer decides.
    engine::GameObject* walker = place("Walker", {-1, -1, -5}, figure);
    world.AddTo<engine::Animator>(*walker);
    auto& posed = world.AddTo<engine::SkinnedAnimator>(*walker);
    place("Statue", {1, -1, -5}, figure);
    place("Bunk A", {-1, -1, -3}, bunk);
    place("Bunk B", {1, -1, -3}, bunk);
    world.StartScene();
    walker->GetComponent<engine::Animator>()->SetFloat(engine::Animator::StringToHash("WalkSpeed"),
                                                       1.0f);
    // The frames let the walk move the joints away from the rest pose, which the check on restSkin
    // below relies on.
    world.StepFrames(20);
    ASSERT_EQ(posed.jointMatrices().size(), figure->skeleton->joints.size());
    EXPECT_NE(posed.jointMatrices(), figure->restSkin) << "the walker is not at rest";

    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    const auto& pass = scene.world();
    size_t walkerBatches = 0, statueBatches = 0, bunkBatches = 0;
    for (const engine::RenderBatch& b : pass.batches) {
        // A negative index would wrap to a huge size_t in the lookup below, so it has to stop the
        // test first.
        ASSERT_GE(b.model, 0);
        const engine::Model* model = scene.models()[size_t(b.model)];
        if (model == bunk.get()) {
            ++bunkBatches;
            EXPECT_EQ(b.joints, nullptr);
            EXPECT_EQ(b.count, 2u) << "props still share a batch";
            continue;
        }
        ASSERT_EQ(model, figure.get());
        EXPECT_EQ(b.count, 1u);
        EXPECT_EQ(b.jointCount, figure->skeleton->joints.size());
        // Addresses are compared, not matrix values: a batch points straight at the animator's or
        // the model's own array, so no frame may be stepped between Gather and this check.
        if (b.joints == posed.jointMatrices().data())
            ++walkerBatches;
        else if (b.joints == figure->restSkin.data())
            ++statueBatches;
        else
            ADD_FAILURE() << "a figure drawn with someone else's pose";
    }
    // Each primitive makes one batch per figure, while the two bunks share theirs: a bunk of 3
    // primitives gives 3 batches of count 2, not 6.
    EXPECT_EQ(walkerBatches, figure->primitives.size());
    EXPECT_EQ(statueBatches, figure->primitives.size());
    EXPECT_EQ(bunkBatches, bunk->primitives.size());
}

}  // namespace

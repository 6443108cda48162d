// Which lamps cast shadows and what their maps draw, on the CPU: the nearest lamps by distance
// (a dim flickering one as much as a bright one), the meshes in a lamp's reach whether the
// camera sees them or not, never the lamp's own fitting, glass or what glows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::MeshShape;
using engine::RenderLight;
using engine::Vector3;

RenderLight Lamp(Vector3 at, float brightness) {
    RenderLight l;
    l.position = at;
    l.color = Vector3(brightness);
    l.range = 6;
    return l;
}

struct ShadowChoiceCase {
    const char* name;
    std::vector<RenderLight> lights;
    int budget;
    std::vector<int> chosen;
};

class ShadowChoice : public ::testing::TestWithParam<ShadowChoiceCase> {};

TEST_P(ShadowChoice, TakesTheNearestLampsWithinTheBudget) {
    const ShadowChoiceCase& c = GetParam();
    EXPECT_EQ(engine::RenderScene::ChooseShadowLights(c.lights, Vector3(0), c.budget), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Lamps, ShadowChoice,
    ::testing::Values(
        ShadowChoiceCase{"NearestFirst",
                         {Lamp({9, 2, 0}, 1), Lamp({2, 2, 0}, 1), Lamp({5, 2, 0}, 1)},
                         2,
                         {1, 2}},
        // A flickering lamp at its dimmest keeps its shadow over a bright one farther away.
        ShadowChoiceCase{
            "DimNearBeatsBrightFar", {Lamp({0, 2, -8}, 8), Lamp({0, 2, 1}, 0.1f)}, 1, {1}},
        ShadowChoiceCase{"NoBudgetNoShadows", {Lamp({1, 2, 0}, 1)}, 0, {}},
        ShadowChoiceCase{
            "FewerLampsThanTheBudget", {Lamp({3, 2, 0}, 1), Lamp({1, 2, 0}, 1)}, 4, {1, 0}},
        ShadowChoiceCase{"NoLamps", {}, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class ShadowCasters : public ::testing::Test {
protected:
    engine::GameObject& Object(const std::string& name, Vector3 at) {
        engine::GameObject& go = world.SpawnObject(name, nullptr);
        go.transform().SetLocalPosition(at);
        return go;
    }
    engine::MeshRenderer& Mesh(const std::string& name, Vector3 at,
                               MeshShape shape = MeshShape::Box) {
        return world.AddTo<engine::MeshRenderer>(Object(name, at),
                                                 [&](engine::MeshRenderer& r) { r.mesh = shape; });
    }
    engine::Light& PointLamp(Vector3 at) {
        return world.AddTo<engine::Light>(Object("Lamp", at), [](engine::Light& l) {
            l.range = 6;
            l.intensity = 2;
        });
    }
    // The names of the meshes each shadow map draws, sorted.
    std::vector<std::vector<std::string>> Casters(int budget) {
        world.StartScene();
        engine::RenderScene scene;
        scene.SetShadowBudget(budget);
        scene.Gather(world, 16.0f / 9);
        std::vector<std::vector<std::string>> names;
        for (const engine::RenderPass& pass : scene.shadowPasses()) {
            names.emplace_back();
            for (const engine::RenderInstance& i : pass.instances)
                for (auto* r : world.FindObjectsByType<engine::MeshRenderer>())
                    if (r->transform().localToWorldMatrix() == i.model)
                        names.back().push_back(r->gameObject().name());
            std::sort(names.back().begin(), names.back().end());
        }
        return names;
    }
    engine::testing::HeadlessWorld world;
};

TEST_F(ShadowCasters, AMapDrawsWhatCastsInItsLampsReachSeenByTheCameraOrNot) {
    // The camera at (0, 1.6, 0) looks down -Z; the lamp hangs over the floor beside it.
    world.AddTo<engine::Camera>(Object("Camera", {0, 1.6f, 0}));
    PointLamp({0, 2.6f, 0.5f});
    Mesh("Table Ahead", {0, 0.5f, -1.5f});
    Mesh("Chair Behind", {0, 0.5f, 2.0f});  // out of view, under the lamp
    Mesh("Far Cabinet", {0, 0.5f, -30});    // in view, out of the lamp's reach
    Mesh("Fitting", {0, 2.6f, 0.5f});       // round the light itself
    engine::MeshRenderer& glass = Mesh("Glass", {1, 0.5f, -1});
    glass.material.color.a = 0.4f;
    engine::MeshRenderer& bulb = Mesh("Bulb", {-1, 0.5f, -1});
    bulb.material.emissionColor = {1, 0.9f, 0.7f, 1};
    bulb.material.emissionIntensity = 2;
    bulb.material.EnableKeyword("_EMISSION");
    engine::MeshRenderer& marked = Mesh("No Shadow", {-1, 0.5f, 1});
    marked.castShadows = false;

    const auto casters = Casters(1);
    ASSERT_EQ(casters.size(), 1u);
    EXPECT_EQ(casters[0], (std::vector<std::string>{"Chair Behind", "Table Ahead"}));
    EXPECT_TRUE(Casters(0).empty()) << "no budget, no maps";
}

TEST_F(ShadowCasters, ACeilingLampsMapLooksDownAndASpotsAlongItsCone) {
    RenderLight ceiling = Lamp({0, 3, 0}, 1);
    RenderLight spot = Lamp({0, 1, 0}, 1);
    spot.spot = true;
    spot.direction = Vector3(1, 0, 0);
    spot.cosOuter = 0.8f;
    auto seen = [](const RenderLight& l, Vector3 p) {
        engine::Vector4 c = engine::RenderScene::ShadowViewProjection(l) * engine::Vector4(p, 1);
        return c.w > 0 && std::abs(c.x) < c.w && std::abs(c.y) < c.w && std::abs(c.z) < c.w;
    };
    EXPECT_TRUE(seen(ceiling, {0, 0, 0})) << "the floor under it";
    EXPECT_TRUE(seen(ceiling, {1.5f, 0, 1})) << "the pool round it";
    EXPECT_FALSE(seen(ceiling, {0, 4, 0})) << "the ceiling above";
    EXPECT_FALSE(seen(ceiling, {0, -4, 0})) << "past its range";
    EXPECT_TRUE(seen(spot, {3, 1, 0}));
    EXPECT_FALSE(seen(spot, {-3, 1, 0})) << "behind the spot";
    EXPECT_FALSE(seen(spot, {0, 1, 3})) << "outside its cone";
}

}  // namespace

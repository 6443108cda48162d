// The renderer's CPU side, no GL needed: the unit meshes, what a frame gathers from the world
// (batches, held item, outlines, lights) and the baked ambient volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/render/ambient_volume.h"
#include "platform/render/camera.h"
#include "platform/render/gl_lit_programs.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/world_text.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::MeshShape;
using engine::Vector3;

// Builds the CPU mesh of each shape in turn and checks it from its own vertices and indices, so no
// reference mesh is needed. A failure is traced by the shape's enum value.
TEST(PrimitiveMesh, EveryShapeIsClosedOutwardFacingAndFillsItsBounds) {
    const MeshShape shapes[] = {MeshShape::Box,    MeshShape::Plane,   MeshShape::Cylinder,
                                MeshShape::Sphere, MeshShape::Capsule, MeshShape::HexPrism};
    for (MeshShape shape : shapes) {
        SCOPED_TRACE(static_cast<int>(shape));
        engine::PrimitiveMesh m = engine::BuildPrimitiveMesh(shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The largest distance from the origin on each axis, taken on either side of it, so it
        // compares directly with the half extents below.
        Vector3 extent(0);
        for (const auto& v : m.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-3);
            EXPECT_NEAR(glm::length(v.outlineDirection), 1, 1e-3);
            extent = glm::max(extent, glm::abs(v.position));
        }
        Vector3 half = engine::PrimitiveHalfExtents(shape);
        EXPECT_NEAR(extent.x, half.x, 1e-3);
        EXPECT_NEAR(extent.y, half.y, 1e-3);
        EXPECT_NEAR(extent.z, half.z, 1e-3);
        // Counter-clockwise seen from outside: each face's winding agrees with its normals.
        int wrong = 0;
        // Three indices make one triangle. The size was asserted to be a multiple of three, so i +
        // 2 stays inside the array.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise. For a
            // = (0,0,0), b = (1,0,0), c = (0,1,0) it is (0,0,1).
            Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
            // A triangle of no area has no direction. Its dot product would be about 0 and the
            // test below would count it as wrongly wound.
            if (glm::length(face) < 1e-7f) continue;  // a pole's sliver
            // On a curved shape the three vertex normals differ from the flat face's own. Their
            // sum gives a mean direction, and only its sign against the face matters.
            if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A headless world and two helpers to fill it. Google Test makes a new fixture for each test, so
// the world starts afresh. The tests add a camera and their objects, call StartScene once and then
// let a RenderScene gather from the world.
class GatherTest : public ::testing::Test {
protected:
    // The position is local: with a parent given, `at` is an offset from that parent and not a
    // place in the world.
    engine::GameObject& Object(const std::string& name, Vector3 at,
                               engine::Transform* parent = nullptr) {
        engine::GameObject& go = world.SpawnObject(name, parent);
        go.transform().SetLocalPosition(at);
        return go;
    }
    // Returns the renderer itself so that a test can go on to set its texture, model or light
    // layers, or switch it off, before the scene starts.
    engine::MeshRenderer& Mesh(engine::GameObject& go, MeshShape shape, engine::Color colour = {}) {
        return world.AddTo<engine::MeshRenderer>(go, [&](engine::MeshRenderer& r) {
            r.mesh = shape;
            r.material.color = colour;
        });
    }
    engine::testing::HeadlessWorld world;
};

// Eight meshes should reach the world pass: three walls, the ball, the poster, the glass and the
// prop's two parts. The held part goes to the other pass, and the two that are switched off go to
// neither.
TEST_F(GatherTest, BatchesByMeshAndTextureWithTheHeldItemAndOutlinesApart) {
    world.AddTo<engine::Camera>(Object("Camera", {0, 1.6f, 0}));
    for (int i = 0; i < 3; ++i)
        Mesh(Object("Wall " + std::to_string(i), {float(i), 0, -5}), MeshShape::Box,
             {0.1f * i, 0.2f, 0.3f, 1});
    Mesh(Object("Ball", {0, 0, -4}), MeshShape::Sphere);
    // The same mesh as the walls, so only its texture can put it in a batch of its own.
    auto& poster = Mesh(Object("Poster", {0, 1, -5}), MeshShape::Box);
    poster.material.texture = "textures/poster.png";
    // An alpha of 0.3 is what sends this box to the transparent batch, after the opaque ones.
    auto& glass = Mesh(Object("Glass", {2, 1, -5}), MeshShape::Box, {1, 1, 1, 0.3f});
    (void)glass;
    // Two ways of being off are covered: here the renderer alone is disabled, while below the
    // whole object that carries it is made inactive.
    Mesh(Object("Switched Off", {0, 0, -3}), MeshShape::Box).SetEnabled(false);
    engine::GameObject& hidden = Object("Hidden", {0, 0, -3});
    Mesh(hidden, MeshShape::Box);
    hidden.SetActive(false);
    // An outlined prop of two parts, and a held item whose child is on the default layer.
    engine::GameObject& prop = Object("Prop", {1, 0, -2});
    world.AddTo<engine::Outline>(prop, [](engine::Outline& o) { o.color = {0, 1, 0, 1}; });
    Mesh(Object("Body", {0, 0, 0}, &prop.transform()), MeshShape::Cylinder);
    Mesh(Object("Cap", {0, 0.5f, 0}, &prop.transform()), MeshShape::Sphere);
    engine::GameObject& held = Object("Held", {0.3f, 1.3f, -0.5f});
    // Only the parent is put on the held layer. The part below it must follow its parent into the
    // held pass.
    held.SetLayer(engine::kHeldItemLayer);
    Mesh(Object("Held Part", {0, 0, 0}, &held.transform()), MeshShape::Box);
    world.StartScene();

    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    ASSERT_TRUE(scene.view().hasCamera);
    struct Expect {
        MeshShape mesh;
        bool textured, transparent;
        uint32_t count;
    };
    // Sorted opaque first, then by mesh and texture.
    const Expect expected[] = {{MeshShape::Box, false, false, 3},
                               {MeshShape::Box, true, false, 1},
                               {MeshShape::Cylinder, false, false, 1},
                               {MeshShape::Sphere, false, false, 2},
                               {MeshShape::Box, false, true, 1}};
    const auto& batches = scene.world().batches;
    ASSERT_EQ(batches.size(), std::size(expected));
    // The order is compared as well as the contents, since batch i is checked against entry i.
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batches[i].mesh, expected[i].mesh);
        // The batch's texture is an index, and a negative one stands for no texture.
        EXPECT_EQ(batches[i].texture >= 0, expected[i].textured);
        EXPECT_EQ(batches[i].transparent, expected[i].transparent);
        EXPECT_EQ(batches[i].count, expected[i].count);
    }
    // The batch counts added up: 3 + 1 + 1 + 2 + 1.
    EXPECT_EQ(scene.world().instances.size(), 8u);
    // The one Outline component sits on the prop, which has no mesh itself. It gives an entry for
    // each of the two child meshes.
    ASSERT_EQ(scene.world().outlines.size(), 2u);
    EXPECT_EQ(scene.world().outlines[0].color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(scene.held().instances.size(), 1u);
    EXPECT_TRUE(scene.held().outlines.empty());

    // Gathering again into the same RenderScene has to replace the earlier result: the two
    // outlines of the first pass must not linger.
    prop.GetComponent<engine::Outline>()->SetOn(false);
    scene.Gather(world, 16.0f / 9);
    EXPECT_TRUE(scene.world().outlines.empty());
}

// The game's bunk: two primitives (iron frame, cloth), fitted to the unit box.
std::shared_ptr<engine::Model> Bunk() {
    const std::string assets = std::string(ABISMO_SOURCE_DIR) + "/assets";
    std::string error;
    auto model =
        engine::GltfLoader(assets, assets + "/models").Load(assets + "/models/bunk.glb", error);
    // An ASSERT cannot be used here, as it returns without a value. A failed load is reported with
    // its reason and the null pointer handed on, so the caller has to check it.
    EXPECT_TRUE(model) << error;
    return model;
}

// Both bunks in view share one Model, so they should share batches too: one for each of its two
// primitives, with a count of two.
TEST_F(GatherTest, AModelDrawsOneBatchPerPrimitiveWithItsOwnMaterialsAndBounds) {
    world.AddTo<engine::Camera>(Object("Camera", {0, 1.6f, 0}));
    auto bunk = Bunk();
    ASSERT_TRUE(bunk);
    ASSERT_EQ(bunk->primitives.size(), 2u);
    for (float x : {-1.0f, 1.0f}) Mesh(Object("Bunk", {x, 0.4f, -4}), MeshShape::Box).model = bunk;
    // Beside the camera, out of the view by its bounds.
    Mesh(Object("Behind", {0, 1, 3}), MeshShape::Box).model = bunk;
    Mesh(Object("Wall", {0, 0, -6}), MeshShape::Box);
    world.StartScene();

    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    // The renderers all point at the same Model, which must be listed once. A batch names it by
    // its index in this list.
    ASSERT_EQ(scene.models().size(), 1u);
    EXPECT_EQ(scene.models()[0], bunk.get());
    const auto& batches = scene.world().batches;
    // The box first, then each primitive with both bunks in view.
    ASSERT_EQ(batches.size(), 3u);
    // The wall is a plain box, and -1 marks a batch that draws no model.
    EXPECT_EQ(batches[0].model, -1);
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        // Batch 0 is the wall, so the model's part 0 is in batch 1 and part 1 in batch 2.
        const engine::RenderBatch& b = batches[size_t(1 + part)];
        EXPECT_EQ(b.model, 0);
        EXPECT_EQ(b.part, part);
        EXPECT_EQ(b.count, 2u);
        const engine::ModelMaterial& m = bunk->MaterialOf(bunk->primitives[size_t(part)]);
        // `first` is the batch's start in the pass's shared instance array. Looking at one
        // instance is enough to see whose material was used.
        const engine::RenderInstance& i = scene.world().instances[b.first];
        EXPECT_EQ(i.color, m.baseColor);
        EXPECT_FLOAT_EQ(i.metallic, m.metallic);
        EXPECT_FLOAT_EQ(i.roughness, m.roughness);
    }
}

TEST_F(GatherTest, WorldTextsInViewAreGatheredWithTheirPoseAndTheHeldOnesApart) {
    world.AddTo<engine::Camera>(Object("Camera", {0, 1.6f, 0}));
    // The return type is spelled out because a lambda would otherwise deduce a plain WorldText and
    // return a copy, and the changes made below would miss the one in the world.
    auto text = [&](const std::string& name, Vector3 at, std::string words,
                    engine::Transform* parent = nullptr) -> engine::WorldText& {
        return world.AddTo<engine::WorldText>(Object(name, at, parent), [&](engine::WorldText& t) {
            t.text = std::move(words);
            t.size = 0.08f;
        });
    };
    // The turn of 30 degrees gives the pose a rotation as well as a position, so the matrix
    // comparison further down covers both.
    text("Sign", {0, 1.5f, -3}, "abismo").gameObject().transform().SetLocalEulerAngles({0, 30, 0});
    // Three texts to be left out, each for its own reason: no words, a disabled component and a
    // place behind the camera.
    text("Blank", {0, 1.5f, -3}, "");
    text("Switched Off", {0, 1.5f, -3}, "tu").SetEnabled(false);
    text("Behind", {0, 1.5f, 4}, "el");
    // A long line that starts out of view on the left and runs into it.
    text("Wide", {-4.5f, 1.5f, -3}, "Encuentra en abismo tu lecci\xC3\xB3n el").alignment =
        engine::TextAlign::Left;
    engine::GameObject& held = Object("Held", {0.3f, 1.3f, -0.5f});
    held.SetLayer(engine::kHeldItemLayer);
    text("Label", {0, 0.05f, 0}, "en", &held.transform());
    world.StartScene();

    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    std::vector<std::string> seen;
    for (const engine::TextInstance& t : scene.world().texts) seen.push_back(t.text->text);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"abismo", "Encuentra en abismo tu lecci\xC3\xB3n el"}));
    const engine::TextInstance& sign = scene.world().texts[0];
    // Compared exactly, without a tolerance: the pose should be the transform's own matrix, passed
    // on unchanged.
    EXPECT_EQ(sign.model, world.Find("Sign")->transform().localToWorldMatrix());
    ASSERT_EQ(scene.held().texts.size(), 1u);
    EXPECT_EQ(scene.held().texts[0].text->text, "en");
}

TEST_F(GatherTest, MeshesWhollyOutsideTheViewAreLeftOut) {
    // The camera at the origin looks down -Z with a 60 degree vertical field of view.
    world.AddTo<engine::Camera>(Object("Camera", {0, 0, 0}),
                                [](engine::Camera& c) { c.fieldOfView = 60; });
    Mesh(Object("Ahead", {0, 0, -5}), MeshShape::Box);
    Mesh(Object("Behind", {0, 0, 5}), MeshShape::Box);
    Mesh(Object("Far Left", {-20, 0, -5}), MeshShape::Sphere);
    // Its centre is out of view but a long wall's end reaches into it.
    engine::GameObject& wall = Object("Long Wall", {-12, 0, -5});
    // The unit box becomes 20 m long, from x = -22 to -2. At 5 m ahead the view is 5 * tan(30) *
    // 16/9, about 5.1 m, to each side, so the wall's end at -2 lies inside although its centre at
    // -12 does not.
    wall.transform().SetLocalScale({20, 1, 1});
    Mesh(wall, MeshShape::Box);
    world.StartScene();
    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    std::vector<float> xs;
    // The fourth column of the matrix is the translation. No two objects here share both an x and
    // a place in view, so x tells which were kept.
    for (const engine::RenderInstance& i : scene.world().instances) xs.push_back(i.model[3].x);
    // Sorted so that the check does not depend on the order of the instances.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-12, 0}));
}

// Each mesh's light mask is turned back into the x positions of its lamps and compared with the
// list expected for its layers.
TEST_F(GatherTest, LightLayersKeepEachLampToTheMeshesThatShareOne) {
    world.AddTo<engine::Camera>(Object("Camera", {0, 1.6f, 8}));
    auto lamp = [&](const char* name, float x, std::vector<std::string> layers) {
        world.AddTo<engine::Light>(Object(name, {x, 2.5f, 0}), [&](engine::Light& l) {
            // The lamps and meshes lie within a few metres of each other, so with a range of 30
            // distance rules out none of them and the layers alone decide.
            l.range = 30;
            l.lightLayers = layers;
        });
    };
    lamp("Cell Lamp", -3, {"Cell"});
    lamp("Hall Lamp", 3, {"Hall"});
    // A lamp without layers lights all the meshes, which is why x = 0 is in each expected list,
    // even that of the attic, whose layer no lamp names.
    lamp("Torch", 0, {});
    struct Case {
        const char* mesh;
        std::vector<std::string> layers;
        // Kept in ascending order, because the list found is sorted before the two are compared.
        std::vector<float> litBy;  // the lamps' x
    };
    const Case cases[] = {
        {"Cell Floor", {"Cell"}, {-3, 0}}, {"Wall Between", {"Hall", "Cell"}, {-3, 0, 3}},
        {"Hall Floor", {"Hall"}, {0, 3}},  {"Can", {}, {-3, 0, 3}},  // no layers: lit by every lamp
        {"Attic", {"Attic"}, {0}},
    };
    // Each mesh stands at the x of its own index. That is how an instance, which carries no name,
    // is matched with its case again below.
    for (size_t i = 0; i < std::size(cases); ++i)
        Mesh(Object(cases[i].mesh, {float(i), 0, 0}), MeshShape::Box).lightLayers = cases[i].layers;
    world.StartScene();
    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    ASSERT_EQ(scene.lights().size(), 3u);
    ASSERT_EQ(scene.world().instances.size(), std::size(cases));
    for (const engine::RenderInstance& inst : scene.world().instances) {
        const Case& c = cases[size_t(std::lround(inst.model[3].x))];
        SCOPED_TRACE(c.mesh);
        std::vector<float> litBy;
        // Bit l of the mask stands for entry l of the scene's lights. Their order need not be that
        // of creation, so each is identified by its position.
        for (size_t l = 0; l < scene.lights().size(); ++l)
            if (inst.lightMask & (1u << l)) litBy.push_back(scene.lights()[l].position.x);
        std::sort(litBy.begin(), litBy.end());
        EXPECT_EQ(litBy, c.litBy);
    }
}

// A layer name takes a bit of a 32-bit mask when it is first asked for. The scene object holds
// that table, so the same one is used throughout and no world is needed.
TEST(LightLayers, PastThirtyTwoNamesTheRestCountAsEveryLayer) {
    engine::RenderScene scene;
    uint32_t all = 0;
    for (int i = 0; i < 32; ++i) {
        uint32_t bits = scene.LayerBits({"Room " + std::to_string(i)});
        EXPECT_EQ(std::popcount(bits), 1);
        // A shared bit would let the lamps of one room light the meshes of another.
        EXPECT_EQ(all & bits, 0u) << "room " << i << " shares a bit";
        all |= bits;
    }
    EXPECT_EQ(scene.LayerBits({"Room 7"}), scene.LayerBits({"Room 7"}));
    // With no bit left, the name gets all of them, the same answer as for an empty list. It then
    // matches whatever has a layer: a mesh may get too much light but does not go dark.
    EXPECT_EQ(scene.LayerBits({"Room 32"}), ~0u);
    EXPECT_EQ(scene.LayerBits({}), ~0u);
}

TEST(SoftwareRenderScale, KeepsTheViewWithinItsPixelBudgetAtAnyWindowSize) {
    const struct {
        int width, height;
    } windows[] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {720, 1280}, {640, 360}, {320, 180}};
    for (const auto& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + " x " + std::to_string(w.height));
        float scale = engine::SoftwareRenderScale(w.width, w.height);
        ASSERT_GT(scale, 0);
        EXPECT_LE(scale, 1);
        // Each side is rounded to whole pixels by itself, so the product can land a little off the
        // budget. The margins below allow for that.
        double pixels = std::round(w.width * scale) * std::round(w.height * scale);
        EXPECT_LE(pixels, engine::kSoftwareViewPixels * 1.01);
        // The lower bound holds only for a view that was shrunk. A window of 320 x 180 has 57600
        // pixels in all, too few to reach the budget, so it must keep a scale of 1.
        if (scale < 1) {
            EXPECT_GE(pixels, engine::kSoftwareViewPixels * 0.98);
        }
    }
    // Pins the scale itself: 576 / 1280 = 0.45, which makes the view 576 x 324, or 186624 pixels.
    EXPECT_FLOAT_EQ(engine::SoftwareRenderScale(1280, 720) * 1280, 576);
}

// The count is what remains after the surface's own vectors, halved and rounded down, then held
// between 0 and the number of lamps.
TEST(LitPrograms, FlatLampsFillTheVaryingsASurfaceLeavesAndNoMore) {
    // Two vectors a lamp, past the ten a world surface passes itself and the eleven of a model.
    using Surface = engine::gl::LitPrograms::Surface;
    struct Case {
        Surface surface;
        int lights, varyings, flat;
    };
    // Plain with 15 varyings leaves 5, enough for 2 lamps; with 16 it leaves 6, for 3. Model with
    // 16 leaves 5, still 2, and needs 17 for the third. Plain with 9 has fewer than its own ten
    // and gets 0, not a negative count.
    const Case cases[] = {
        {Surface::Plain, 5, 15, 2},   {Surface::Textured, 5, 15, 2}, {Surface::Model, 5, 15, 2},
        {Surface::Skinned, 1, 15, 1}, {Surface::Plain, 5, 16, 3},    {Surface::Model, 5, 16, 2},
        {Surface::Model, 5, 17, 3},   {Surface::Plain, 0, 32, 0},    {Surface::Plain, 8, 32, 8},
        {Surface::Skinned, 8, 32, 8}, {Surface::Model, 8, 26, 7},    {Surface::Plain, 3, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.surface) << " " << c.lights << " " << c.varyings);
        EXPECT_EQ(engine::gl::LitPrograms::FlatLightsFor(c.surface, c.lights, c.varyings), c.flat);
    }
}

// The flat lamps are served first, so this count depends on the one tested above.
TEST(LitPrograms, FlatConesTakeWhatTheFlatLampsLeave) {
    // A vector a spot's cone, after the surface's own and two a flat lamp; never more cones
    // than spots.
    using Surface = engine::gl::LitPrograms::Surface;
    struct Case {
        Surface surface;
        int lights, spots, varyings, cones;
    };
    // Plain, 2 lamps, 2 spots: 12 varyings leave 2, which one flat lamp uses up, so no cone fits.
    // With 15, two lamps take 4 of the 5 and one cone fits. Skinned with 8 of each and 32
    // varyings: 32 - 11 - 16 = 5 cones.
    const Case cases[] = {
        {Surface::Plain, 2, 2, 12, 0}, {Surface::Plain, 2, 2, 15, 1},
        {Surface::Plain, 2, 2, 16, 2}, {Surface::Model, 2, 2, 16, 1},
        {Surface::Plain, 5, 2, 32, 2}, {Surface::Plain, 8, 3, 32, 3},
        {Surface::Plain, 8, 8, 32, 6}, {Surface::Skinned, 8, 8, 32, 5},
        {Surface::Plain, 3, 0, 32, 0}, {Surface::Plain, 3, 3, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.surface) << " " << c.lights << " " << c.spots << " " << c.varyings);
        EXPECT_EQ(engine::gl::LitPrograms::FlatConesFor(c.surface, c.lights, c.spots, c.varyings),
                  c.cones);
    }
}

// The view is filled in by hand and the lights are a plain list, so the choice is tested without a
// world or a Gather.
TEST(ChooseLights, KeepsTheEightThatMatterMostForTheView) {
    engine::RenderView view;
    view.hasCamera = true;
    view.position = {0, 0, 0};
    view.view = glm::lookAt(Vector3(0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    view.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9, 0.05f, 80.0f);
    std::vector<engine::RenderLight> lights;
    auto add = [&](Vector3 at, float intensity, float range = 6) {
        engine::RenderLight l;
        l.position = at;
        l.color = Vector3(intensity);
        l.range = range;
        lights.push_back(l);
    };
    // These stand at z = -2, -5 and so on to -35. The limit of -23 in the last check is the lamp
    // with i = 7, so that one and those beyond it must be dropped.
    for (int i = 0; i < 12; ++i) add({0, 2, -2.0f - 3 * i}, 1);  // down the corridor
    // By brightness alone this would win. Its range of 6 ends at z = 24, though, and the camera at
    // the origin looks towards -Z.
    add({0, 2, 30}, 50);    // far behind the camera, out of reach of the view
    // Its reach of 6 carries it past the camera to negative z, so standing behind the view is no
    // reason to drop it.
    add({0, 2, 3}, 1, 6);   // just behind, but its light spills into the view
    add({0, 2, -1.5f}, 4);  // a bright lamp right ahead

    // Works on the list in place: it is cut to the limit and left in order of score, the highest
    // first.
    engine::RenderScene::ChooseLights(lights, view, engine::kMaxViewLights);
    ASSERT_EQ(lights.size(), size_t(engine::kMaxViewLights));
    EXPECT_EQ(lights[0].position.z, -1.5f);
    for (const auto& l : lights)
        EXPECT_NE(l.position.z, 30) << "a light that cannot reach the view";
    // ChooseLights writes the score into each light, so the order can be checked without working
    // the scores out again here.
    for (size_t i = 1; i < lights.size(); ++i) EXPECT_GE(lights[i - 1].score, lights[i].score);
    // The far end of the corridor is what gives way.
    for (const auto& l : lights) EXPECT_GT(l.position.z, -2.0f - 3 * 7);
}

TEST(AmbientVolume, WallsBlockBounceLightAndCornersAreLessOpen) {
    // A floor, and a wall down the middle of it; a lamp on one side.
    std::vector<engine::StaticSolid> solids = {
        {glm::scale(glm::translate(engine::Matrix4(1), {0, -0.1f, 0}), {10, 0.2f, 10}),
         Vector3(0.5f)},
        {glm::scale(glm::translate(engine::Matrix4(1), {0, 1.5f, 0}), {0.2f, 3, 10}),
         Vector3(0.5f)},
    };
    engine::RenderLight lamp;
    lamp.position = {-2, 2.5f, 0};
    lamp.color = Vector3(5);
    // The far point measured below is about 4.6 m from the lamp, well within this range. Only the
    // wall, from x = -0.1 to 0.1 and 3 m high, can keep it dark.
    lamp.range = 6;
    engine::AmbientVolume v = engine::BakeAmbientVolume(solids, {lamp});
    ASSERT_FALSE(v.empty());

    // A cell holds the bounced light in x, y, z and how open the place is in w. The lamp and the
    // solids are grey, so one colour channel is enough.
    float litSide = v.CellAt({-2, 0.3f, 0}).x;
    float farSide = v.CellAt({2, 0.3f, 0}).x;
    EXPECT_GT(litSide, 0.05f);
    EXPECT_LT(farSide, litSide * 0.1f) << "light leaked through the wall";

    float open = v.CellAt({-3, 1.5f, 0}).w;        // mid-air
    float onFloor = v.CellAt({-3, 0.2f, 0}).w;     // just above the floor
    // A quarter of a metre from the wall's face and 0.2 m above the floor, so both take away from
    // its openness, where the point before has only the floor near.
    float corner = v.CellAt({-0.35f, 0.2f, 0}).w;  // where the wall meets the floor
    EXPECT_GT(open, 0.95f);
    EXPECT_LT(onFloor, open);
    EXPECT_LT(corner, onFloor);

    // Without the lamp there is nothing to bounce.
    engine::AmbientVolume dark = engine::BakeAmbientVolume(solids, {});
    EXPECT_EQ(dark.CellAt({-2, 0.3f, 0}).x, 0);
    // A lamp alone bakes nothing: without solids the volume is empty, which callers can tell by
    // empty().
    EXPECT_TRUE(engine::BakeAmbientVolume({}, {lamp}).empty());
}

TEST(AmbientVolume, OnlyStaticRenderersAndEnabledLightsTakePart) {
    engine::testing::HeadlessWorld world;
    // Returns a pointer because a lambda with a deduced return type would turn a reference into a
    // copy, and the floor's mesh is changed through it below.
    auto solid = [&](const char* name, bool isStatic) {
        return &world.Spawn<engine::MeshRenderer>(
            name, [&](engine::MeshRenderer& r) { r.isStatic = isStatic; });
    };
    solid("Wall", true);
    solid("Crate", false);
    solid("Floor", true)->mesh = MeshShape::Plane;
    world.Spawn<engine::Light>("Lamp");
    world.Spawn<engine::Light>("Broken Lamp").SetEnabled(false);
    // Enabled, but with no intensity it has nothing to add, so it is left out like the disabled
    // one.
    world.Spawn<engine::Light>("Dark Lamp", [](engine::Light& l) { l.intensity = 0; });
    world.StartScene();
    std::vector<engine::StaticSolid> solids;
    std::vector<engine::RenderLight> lights;
    engine::GatherBakeInputs(world, solids, lights);
    // The wall and the floor; the crate is not static. A plane counts as a solid just as a box
    // does.
    EXPECT_EQ(solids.size(), 2u);
    EXPECT_EQ(lights.size(), 1u);
}

TEST(LightFalloff, FadesToNothingAtTheRange) {
    // The arguments are the distance and the range. The factor is 1 at the lamp itself, falls with
    // distance and is exactly 0 from the range onwards.
    EXPECT_FLOAT_EQ(engine::LightFalloff(0, 6), 1);
    EXPECT_GT(engine::LightFalloff(1, 6), engine::LightFalloff(2, 6));
    EXPECT_EQ(engine::LightFalloff(6, 6), 0);
    EXPECT_EQ(engine::LightFalloff(7, 6), 0);
    engine::RenderLight spot;
    spot.spot = true;
    spot.direction = {0, -1, 0};
    // The cone is stored as cosines, which shrink as the angle grows, so the outer limit (about
    // 0.87) is the smaller number and the inner one (about 0.91) the larger.
    spot.cosOuter = std::cos(glm::radians(30.0f));
    spot.cosInner = std::cos(glm::radians(24.0f));
    spot.position = {0, 3, 0};
    EXPECT_GT(engine::LightArriving(spot, {0, 0, 0}).x, 0);
    // Both points are about 3 m from the lamp, so distance does not tell them apart. This one lies
    // some 88 degrees off the downward axis, far beyond the 30 of the cone.
    EXPECT_EQ(engine::LightArriving(spot, {3, 2.9f, 0}).x, 0) << "outside the cone";
}

}  // namespace

// Eight short-reach lamps in a row, 2 m apart, and boxes each spanning lamps a..b of it.
class LightSetTest : public GatherTest {
protected:
    // The camera stands at the middle of the row, which runs from x = 0 to 14, and 17 m back from
    // it. All eight lamps have to be chosen for the tests below to hold.
    void SetUp() override {
        world.AddTo<engine::Camera>(Object("Camera", {7, 1, 12}));
        for (int i = 0; i < 8; ++i)
            world.AddTo<engine::Light>(Object("Lamp " + std::to_string(i), {2.0f * i, 1, -5}),
                                       [](engine::Light& l) { l.range = 1.2f; });
    }
    // Lamps a and b are at 2a and 2b, so the middle is a + b. Span(1, 2) is centred at 3 and 2.4 m
    // long, from 1.8 to 4.2. The nearest other lamps, at 0 and 6, are 1.8 m from its ends, beyond
    // their reach of 1.2.
    void Span(int a, int b) {
        engine::GameObject& go = Object("Box", {float(a + b), 1, -5});
        go.transform().SetLocalScale({2.0f * (b - a) + 0.4f, 0.4f, 0.4f});
        Mesh(go, MeshShape::Box);
    }
    // The lamps a box over x0..x1 reaches, as bits of the scene's chosen lights.
    static uint32_t Reached(const engine::RenderScene& scene, float x0, float x1) {
        // Works from positions alone, apart from the renderer's own test. The half metre of slack
        // cannot bring in a neighbour, as the next lamp is 1.8 m from a box's end.
        uint32_t mask = 0;
        for (size_t i = 0; i < scene.lights().size(); ++i)
            if (scene.lights()[i].position.x > x0 - 0.5f &&
                scene.lights()[i].position.x < x1 + 0.5f)
                mask |= 1u << i;
        return mask;
    }
};

TEST_F(LightSetTest, MeshesWithTheSameLightsShareABatchShadedWithThoseLights) {
    Span(0, 0);
    Span(0, 0);
    Span(1, 2);
    world.StartScene();
    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    ASSERT_EQ(scene.lights().size(), 8u);
    const auto& batches = scene.world().batches;
    ASSERT_EQ(batches.size(), 2u);
    uint32_t single = Reached(scene, 0, 0), pair = Reached(scene, 2, 4);
    // Guards the helper's answer: a pair that found fewer lamps would make the comparisons below
    // mean little.
    ASSERT_EQ(std::popcount(pair), 2);
    // The order of the two batches is not part of what is tested, so they are told apart by their
    // masks. If neither has the single lamp's mask, the first check below fails.
    const engine::RenderBatch& first = batches[0].lightMask == single ? batches[0] : batches[1];
    const engine::RenderBatch& second = &first == &batches[0] ? batches[1] : batches[0];
    EXPECT_EQ(first.lightMask, single);
    EXPECT_EQ(first.count, 2u);
    EXPECT_EQ(second.lightMask, pair);
    EXPECT_EQ(second.count, 1u);
}

TEST_F(LightSetTest, PastTheCapLightSetsMergeWithoutLosingAnyMeshsLights) {
    // All pairs with a <= b: 8 + 7 + ... + 1 = 36 boxes, each over a different run of lamps.
    for (int a = 0; a < 8; ++a)
        for (int b = a; b < 8; ++b) Span(a, b);  // 36 different light sets
    world.StartScene();
    engine::RenderScene scene;
    scene.Gather(world, 16.0f / 9);
    const engine::RenderPass& pass = scene.world();
    ASSERT_EQ(pass.instances.size(), 36u);
    // The boxes share mesh, texture and blending, so they are of one kind and a single cap applies
    // to all of them.
    EXPECT_LE(pass.batches.size(), size_t(engine::kMaxLightSetsPerKind));
    size_t covered = 0;
    for (const engine::RenderBatch& b : pass.batches) {
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            const engine::RenderInstance& inst = pass.instances[i];
            // The first column of the matrix is the box's X axis scaled by its width, so half its
            // length is the distance from the centre to an end.
            float half = glm::length(Vector3(inst.model[0])) / 2, x = inst.model[3].x;
            uint32_t own = Reached(scene, x - half, x + half);
            // What remains is a light the box reaches but its batch lacks. Merging may add lights
            // to a box but must not take one away.
            EXPECT_EQ(own & ~b.lightMask, 0u) << "a box at x " << x << " lost a light";
            // The instance has to carry the merged mask of its batch, not the narrower one it
            // began with.
            EXPECT_EQ(inst.lightMask, b.lightMask);
        }
        covered += b.count;
    }
    // Together the batches must hold as many boxes as were gathered: merging may not drop one or
    // draw one twice.
    EXPECT_EQ(covered, 36u);
}

TEST(AssignLights, AMeshListsOnlyTheLightsWhoseReachMeetsItsBounds) {
    auto light = [](Vector3 at, float range) {
        engine::RenderLight l;
        l.position = at;
        l.range = range;
        return l;
    };
    // A 10 m wall along X at the origin, 0.2 m thick.
    engine::RenderInstance wall;
    // The wall runs from x = -5 to 5, y = -1.5 to 1.5 and z = -0.1 to 0.1; the distances below are
    // measured to these faces.
    wall.model = glm::scale(engine::Matrix4(1), {10, 3, 0.2f});
    std::vector<engine::RenderLight> lights = {
        light({4.5f, 1, 2}, 3),   // 1.9 m in front of the wall's end: reaches it
        light({0, 1, 8}, 4),      // 7.9 m away: does not
        light({-7, 1, 0}, 2.5f),  // 2 m past the far end: reaches it
        light({-7, 1, 0}, 1.9f),  // the same place, shorter reach: does not
    };
    engine::RenderScene::AssignLights(wall, MeshShape::Box, lights);
    // Bit i stands for light i, so the first and the third set bits 0 and 2.
    EXPECT_EQ(wall.lightMask, 0b0101u);

    // Rotated a quarter turn about Y the wall runs along Z, out of the first lamp's reach and
    // into the second's.
    wall.model =
        glm::rotate(engine::Matrix4(1), glm::radians(90.0f), Vector3(0, 1, 0)) * wall.model;
    // The same instance is used again, so the mask must be written afresh. Bits 0 and 2 from the
    // first call would otherwise remain.
    engine::RenderScene::AssignLights(wall, MeshShape::Box, lights);
    // The wall's end is now at z = 5, 3 m from the second lamp, whose reach is 4. The first is 4.4
    // m from its face and the last two are 6.9 m away, all beyond their reach.
    EXPECT_EQ(wall.lightMask, 0b0010u);
}

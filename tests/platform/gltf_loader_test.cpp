// The glTF loader: a small model built here, byte by byte, loads with its counts, bounds,
// tangents and material; each kind of broken file is refused with a reason that names the
// fault, and a scene whose model is broken fails to load naming the file, object and field.
#include "platform/render/gltf_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/core/scene_loader.h"
#include "platform/render/mesh_renderer.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using engine::GltfLoader;
using engine::json;
using engine::Model;
namespace fs = std::filesystem;

// Exercises the glTF loader on models made in memory. A Quad holds a JSON description and its
// binary data; tests edit either one, turn them into file bytes, and hand those to a loader rooted
// in a temporary assets folder that the fixture fills first. Failures are checked through the
// error text, or through the exception a scene build throws. One fixture switches texture decoding
// off for the loader as a whole and must switch it back on afterwards. The last test instead walks
// the real models of the source tree.
void Put(std::vector<uint8_t>& out, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
// Writes the value in the host's byte order; the glTF binary format wants little-endian, so the
// result is right on a little-endian host.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put(out, &v, 4);
}

// A .glb of `gltf` with `bin` as its binary chunk.
std::vector<uint8_t> Glb(const json& gltf, std::vector<uint8_t> bin) {
    // Both chunks must end on a 4-byte boundary. The JSON is padded with spaces, which a parser
    // ignores, and the binary with zeros. The padding comes first because the lengths written
    // below count it.
    std::string text = gltf.dump();
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::vector<uint8_t> out;
    Put(out, "glTF", 4);
    Put32(out, 2);
    // The length of the whole file: 12 bytes of file header, 8 of chunk header before the JSON
    // and, when there is binary data, 8 more before that. An empty `bin` leaves out the second
    // chunk altogether.
    Put32(out, uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    Put32(out, uint32_t(text.size()));
    Put(out, "JSON", 4);
    Put(out, text.data(), text.size());
    if (!bin.empty()) {
        Put32(out, uint32_t(bin.size()));
        // Four bytes are taken from the literal: the three letters and the written-out zero,
        // without the terminator the compiler adds.
        Put(out, "BIN\0", 4);
        Put(out, bin.data(), bin.size());
    }
    return out;
}

// A 2 x 1 m quad in XY facing +Z, UVs across it, six u16 indices, a textured material.
struct Quad {
    // Left open to edits: a test changes one field here or some bytes of `bin`, then calls Bytes()
    // to get a file with that single fault.
    json gltf;
    std::vector<uint8_t> bin;

    Quad() {
        const float pos[] = {-1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 1, 0};
        const float nrm[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        const float uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
        const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
        // The order and sizes here must agree with the bufferViews below: 48 bytes of positions
        // from 0, 48 of normals from 48, 32 of UVs from 96 and 12 of indices from 128, which makes
        // the buffer's 140. Adding or moving an array means changing those offsets too.
        Put(bin, pos, sizeof pos);
        Put(bin, nrm, sizeof nrm);
        Put(bin, uv, sizeof uv);
        Put(bin, idx, sizeof idx);
        gltf = json::parse(R"({
          "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
          "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                      "indices": 3, "material": 0}]}],
          "materials": [{"name": "paint", "pbrMetallicRoughness": {
              "baseColorFactor": [1, 0.5, 0.25, 1], "metallicFactor": 0, "roughnessFactor": 0.7,
              "baseColorTexture": {"index": 0}}}],
          "textures": [{"source": 0}],
          "images": [{"uri": "../textures/paint.png"}],
          "buffers": [{"byteLength": 140}],
          "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                          {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                          {"buffer": 0, "byteOffset": 96, "byteLength": 32},
                          {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
             "min": [-1, 0, 0], "max": [1, 1, 0]},
            {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}]
        })");
    }
    // Packs the current state on each call, so edits made after construction are in the result.
    std::vector<uint8_t> Bytes() const { return Glb(gltf, bin); }
};

// An asset root with models/ and textures/paint.png (a real PNG of the game's).
class GltfFiles : public ::testing::Test {
protected:
    // The order of these three fields matters: members are initialised as declared, and `root` is
    // taken from `files`, then `models` from `root`.
    test::TempFiles files{"gltf"};
    fs::path root = files.dir();
    fs::path models = root / "models";

    // Runs before each test. The picture goes where the quad's "../textures/paint.png" leads when
    // read from the models folder, so an unedited quad finds its texture.
    void SetUp() override {
        fs::create_directories(models);
        fs::create_directories(root / "textures");
        fs::copy_file(fs::path(ABISMO_SOURCE_DIR) / "assets/textures/notes/day_one.png",
                      root / "textures/paint.png");
    }
    // The first path is the folder that files may not lie outside of, the second the one a model's
    // relative URIs start from.
    GltfLoader Loader() const { return GltfLoader(root.string(), models.string()); }
    // Writes the bytes under models/ and returns the full path. The stream is a temporary, closed
    // at the end of its statement, so the file is complete by the time a caller loads it.
    std::string WriteModel(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = models / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
};

TEST_F(GltfFiles, AQuadLoadsWithItsCountsBoundsTangentsAndMaterial) {
    std::string error;
    auto model = Loader().Decode(Quad().Bytes(), "models/quad.glb", error);
    ASSERT_TRUE(model) << error;
    // The JSON gives no name to the mesh or node; this one comes from the path handed to Decode,
    // without its folder and extension.
    EXPECT_EQ(model->name, "quad");
    ASSERT_EQ(model->primitives.size(), 1u);
    EXPECT_EQ(model->vertexCount(), 4u);
    // Six indices, three to a triangle, over four shared vertices.
    EXPECT_EQ(model->triangleCount(), 2u);
    // The node's translation is applied.
    EXPECT_EQ(model->boundsMin, engine::Vector3(-1, 2, 0));
    // The quad's own y runs from 0 to 1; the node moves it up by 2, giving 2 to 3.
    EXPECT_EQ(model->boundsMax, engine::Vector3(1, 3, 0));
    // No TANGENT in the file: computed along +U, at right angles to the normal.
    for (const engine::ModelVertex& v : model->primitives[0].vertices) {
        // U grows from 0 at x = -1 to 1 at x = 1, so the direction of +U is +X.
        EXPECT_NEAR(v.tangent.x, 1, 1e-5);
        EXPECT_NEAR(glm::dot(engine::Vector3(v.tangent), v.normal), 0, 1e-5);
    }
    const engine::ModelMaterial& m = model->MaterialOf(model->primitives[0]);
    EXPECT_FLOAT_EQ(m.baseColor.g, 0.5f);
    EXPECT_FLOAT_EQ(m.roughness, 0.7f);
    // Stops the test here on a null texture, since the next line dereferences it.
    ASSERT_TRUE(m.baseColorTexture);
    EXPECT_GT(m.baseColorTexture->width(), 0);
    EXPECT_FALSE(m.normalTexture);
}

TEST_F(GltfFiles, BrokenFilesAreRefusedWithTheirFault) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* expected;  // in the error
    };
    // Wraps an edit into a function that makes the file when called. The edit is captured by
    // value, so it outlives this call, and each run starts from a new Quad, so no case sees
    // another's damage.
    auto edited = [](std::function<void(Quad&)> edit) {
        return [edit] {
            Quad q;
            edit(q);
            return q.Bytes();
        };
    };
    // In the two wrapping cases accessor 2 holds the UVs, 8 bytes an element in a 32-byte view. A
    // count of 2^61 times 8 is 2^64, which is 0 in 64 bits. An offset of 2^64 - 4 plus the 32
    // bytes of data comes to 28. Either end would look as if it fitted the view if it were simply
    // added up.
    const std::vector<Case> cases = {
        {"wrong magic",
         [] {
             auto b = Quad().Bytes();
             b[0] = 'X';
             return b;
         },
         "not a glTF binary"},
        {"truncated",
         [] {
             auto b = Quad().Bytes();
             // The header still states the full length, so it no longer agrees with the bytes
             // present.
             b.resize(b.size() / 2);
             return b;
         },
         ""},
        {"missing buffer file", edited([](Quad& q) { q.gltf["buffers"][0]["uri"] = "gone.bin"; }),
         "gone.bin"},
        {"view of a missing buffer",
         edited([](Quad& q) { q.gltf["bufferViews"][1]["buffer"] = 7; }), "missing buffer 7"},
        {"view past its buffer",
         edited([](Quad& q) { q.gltf["bufferViews"][0]["byteLength"] = 4000; }), "past the end"},
        {"missing accessor",
         edited([](Quad& q) { q.gltf["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 42; }),
         "accessor 42"},
        {"accessor past its view", edited([](Quad& q) { q.gltf["accessors"][2]["count"] = 400; }),
         "past its buffer view"},
        // Counts and offsets so large that the last element's end wraps round to a small number.
        {"accessor count wrapping round",
         edited([](Quad& q) { q.gltf["accessors"][2]["count"] = uint64_t(1) << 61; }),
         "past its buffer view"},
        {"accessor offset wrapping round",
         edited([](Quad& q) { q.gltf["accessors"][2]["byteOffset"] = ~uint64_t(0) - 3; }),
         "past its buffer view"},
        {"index past the vertices", edited([](Quad& q) {
             // Indices start at byte 128 and take 2 bytes each, so byte 128 + 4 is the third one.
             // It becomes 9, where the four vertices allow 0 to 3.
             const uint16_t bad = 9;
             std::memcpy(q.bin.data() + 128 + 4, &bad, 2);
         }),
         "past its 4 vertices"},
        {"missing texture file",
         edited([](Quad& q) { q.gltf["images"][0]["uri"] = "../textures/none.png"; }), "none.png"},
        {"texture outside the assets",
         edited([](Quad& q) { q.gltf["images"][0]["uri"] = "../../../../etc/hostname"; }),
         "outside the assets folder"},
        {"corrupt texture",
         edited([](Quad& q) { q.gltf["images"][0]["uri"] = "../models/quad_as_image.glb"; }),
         "does not decode"},
        {"missing material",
         edited([](Quad& q) { q.gltf["meshes"][0]["primitives"][0]["material"] = 3; }),
         "missing material 3"},
        {"node cycle", edited([](Quad& q) { q.gltf["nodes"][0]["children"] = {0}; }), "twice"},
        {"not triangles", edited([](Quad& q) { q.gltf["meshes"][0]["primitives"][0]["mode"] = 1; }),
         "triangles"},
    };
    // Needed by the "corrupt texture" case, whose image points at this file: it exists inside the
    // assets folder but is a model, so the failure is one of decoding and not of a missing file.
    WriteModel("quad_as_image.glb", Quad().Bytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Loader().Decode(c.bytes(), "models/bad.glb", error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(GltfFiles, FilesWithBytesChangedOrCutLoadOrSayWhyNeverCrash) {
    // Seeded mutations of a good file: flipped bytes anywhere (the JSON's numbers and the
    // binary chunk alike) and cuts at every length. Each loads or is refused with a reason.
    const std::vector<uint8_t> good = Quad().Bytes();
    // The fixed seed repeats the same changes on every run, so the round number printed with a
    // failure is enough to find its input again.
    std::mt19937 rng(7);
    const GltfLoader loader = Loader();
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // The first rounds cut the file to 0, 1, 2 and so on bytes, up to one short of the whole.
        // The rounds after those keep the length and overwrite four bytes at random places.
        if (round < int(good.size())) {
            bytes.resize(size_t(round));
        } else {
            for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = uint8_t(rng() % 256);
        }
        std::string error;
        // A changed file may still load, for instance when a vertex coordinate merely takes
        // another value, so only a refusal without a reason counts as a failure.
        if (!loader.Decode(bytes, "models/mutant.glb", error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << "round " << round;
        }
    }
    EXPECT_GE(refused, int(good.size()));  // every cut is refused
}

TEST_F(GltfFiles, WithoutARootAModelNamesNoFile) {
    // The fuzz target's loader: bytes alone, every file refused.
    std::string error;
    // The quad's vertices and indices lie in its own bytes; the texture is the one outside file it
    // names, and so the one to be refused.
    EXPECT_FALSE(GltfLoader().Decode(Quad().Bytes(), "quad.glb", error));
    EXPECT_NE(error.find("outside the assets folder"), std::string::npos) << error;
}

TEST_F(GltfFiles, ASceneWithABrokenOrMissingModelFailsNamingFileObjectAndField) {
    auto bytes = Quad().Bytes();
    // The last 30 bytes belong to the 140 of the binary chunk, so the JSON stays whole and the
    // geometry is what falls short.
    bytes.resize(bytes.size() - 30);
    WriteModel("cut.glb", bytes);
    for (const char* path : {"models/cut.glb", "models/absent.glb"}) {
        SCOPED_TRACE(path);
        engine::WorldConfig config;
        config.assetsDir = root.string();
        engine::testing::HeadlessWorld world(config);
        const json scene = {
            {"objects",
             {{{"name", "Bunk"}, {"components", {{{"type", "MeshRenderer"}, {"model", path}}}}}}}};
        try {
            engine::SceneBuilder::BuildJson(world, scene, "cells.json");
            // Reached only if no exception was thrown; without it a scene that loaded would pass
            // the test silently.
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            for (const char* part : {"cells.json", "Bunk", "model", path})
                EXPECT_NE(e.message.find(part), std::string::npos) << e.message;
        }
    }
}

// A headless run's loads: textures only checked, so a model's pixels stay encoded until asked
// for, and come out as a decoding load's would; a broken texture is refused all the same.
class HeadlessTextures : public GltfFiles {
protected:
    // The base goes first, to lay out the folders and the picture. The switch is static, not part
    // of one loader, so it also reaches the loaders that a scene build makes for itself.
    void SetUp() override {
        GltfFiles::SetUp();
        GltfLoader::DecodeImagesOnLoad(false);
    }
    // Puts decoding back for the tests that follow in the same process; googletest calls this even
    // when an ASSERT ended the test early.
    void TearDown() override { GltfLoader::DecodeImagesOnLoad(true); }

    // The picture as stored, still encoded, for tests to damage or to decode on their own.
    std::vector<uint8_t> Paint() const {
        std::ifstream in(root / "textures/paint.png", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Stores `png` under textures/ and returns a quad whose image is that file. The model itself
    // is sound, so a refusal can only come from the picture.
    std::vector<uint8_t> WithTexture(const std::string& name, const std::vector<uint8_t>& png) {
        std::ofstream(root / "textures" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        Quad q;
        q.gltf["images"][0]["uri"] = "../textures/" + name;
        return q.Bytes();
    }
};

TEST_F(HeadlessTextures, AModelsTextureIsDecodedOnlyWhenAskedFor) {
    std::string error;
    auto model = Loader().Decode(Quad().Bytes(), "models/quad.glb", error);
    ASSERT_TRUE(model) << error;
    const auto& texture = model->MaterialOf(model->primitives[0]).baseColorTexture;
    ASSERT_TRUE(texture);
    // Has to be checked before the pixels are asked for further down, as that is what decodes
    // them.
    EXPECT_FALSE(texture->decoded());
    engine::ImageFile eager;
    // Decodes the same file directly, as the reference for size and pixels.
    ASSERT_TRUE(eager.Decode(Paint(), error)) << error;
    EXPECT_EQ(texture->width(), eager.width());
    EXPECT_EQ(texture->height(), eager.height());
    EXPECT_EQ(texture->rgba(), eager.rgba());
    EXPECT_TRUE(texture->decoded());
}

TEST_F(HeadlessTextures, ABrokenTextureIsStillRefused) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(std::vector<uint8_t>)> edit;  // of the good PNG
        const char* expected;                                            // in the error
    };
    const std::vector<Case> cases = {
        {"not an image", [](std::vector<uint8_t>) { return Quad().Bytes(); }, "not an image"},
        {"cut short",
         [](std::vector<uint8_t> png) {
             png.resize(png.size() / 2);
             return png;
         },
         "a chunk claims"},
        {"wider than any texture",
         [](std::vector<uint8_t> png) {
             // A PNG's width sits at bytes 16 to 19: after 8 of signature, 4 of chunk length and 4
             // of chunk type. Bytes 0, 1, 0, 0 read as 1 << 16.
             png[16] = png[18] = png[19] = 0;  // IHDR width, big-endian: 65536
             png[17] = 1;
             return png;
         },
         "a side"},
        {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.name;
        // Gives each case a file of its own, named after it: "cut short" becomes cut_short.png
        // and, further down, cut_short.glb.
        std::replace(file.begin(), file.end(), ' ', '_');
        const auto model = WithTexture(file + ".png", c.edit(Paint()));
        std::string error;
        EXPECT_FALSE(Loader().Decode(model, "models/bad.glb", error));
        // The reason must give the image's index in the glTF, its file and the fault, so that
        // someone with many textures can tell which one is bad.
        for (const std::string& part :
             std::vector<std::string>{"image 0", file + ".png", std::string(c.expected)})
            EXPECT_NE(error.find(part), std::string::npos) << error;
        // And a scene that names the model fails as it would with the pixels decoded.
        WriteModel(file + ".glb", model);
        engine::WorldConfig config;
        config.assetsDir = root.string();
        engine::testing::HeadlessWorld world(config);
        const json scene = {
            {"objects",
             {{{"name", "Bunk"},
               {"components",
                {{{"type", "MeshRenderer"}, {"model", "models/" + file + ".glb"}}}}}}}};
        try {
            engine::SceneBuilder::BuildJson(world, scene, "cells.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            // The texture's file is looked for here, not the model's: the loader's own reason has
            // to survive into the scene's error.
            for (const std::string& part :
                 std::vector<std::string>{"cells.json", "Bunk", "model", file + ".png"})
                EXPECT_NE(e.message.find(part), std::string::npos) << e.message;
        }
    }
}

TEST_F(GltfFiles, ASceneSharesOneModelBetweenItsRenderers) {
    WriteModel("quad.glb", Quad().Bytes());
    engine::WorldConfig config;
    config.assetsDir = root.string();
    engine::testing::HeadlessWorld world(config);
    const json renderer = {{"type", "MeshRenderer"}, {"model", "models/quad.glb"}};
    const json scene = {{"objects",
                         {{{"name", "A"}, {"components", {renderer}}},
                          {{"name", "B"}, {"components", {renderer}}}}}};
    auto objects = engine::SceneBuilder::BuildJson(world, scene, "room.json");
    ASSERT_EQ(objects.size(), 2u);
    auto* a = objects[0]->GetComponent<engine::MeshRenderer>();
    auto* b = objects[1]->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(a && a->model);
    // Compares the pointers, not the contents: two equal but separate copies of the model would
    // fail.
    EXPECT_EQ(a->model, b->model);
    EXPECT_EQ(a->model->triangleCount(), 2u);
}

}  // namespace

namespace {

// Every model the pipeline wrote loads, fills the unit box its props are scaled from (a figure
// stands at its own size instead), and has the textures its materials name (the pipeline's own
// contract with the level).
TEST(GltfAssets, EveryModelLoadsIntoTheUnitBoxWithItsTextures) {
    const fs::path assets = fs::path(ABISMO_SOURCE_DIR) / "assets";
    int models = 0;
    for (const auto& entry : fs::directory_iterator(assets / "models")) {
        if (entry.path().extension() != ".glb") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Counted before the assertions, so the total is of the files found.
        ++models;
        std::string error;
        auto model = GltfLoader(assets.string(), (assets / "models").string())
                         .Load(entry.path().string(), error);
        ASSERT_TRUE(model) << error;
        EXPECT_GT(model->triangleCount(), 0u);
        // Only a model with a skeleton counts as a figure; the rest must span -0.5 to 0.5 on each
        // axis.
        if (model->skeleton) {
            // A figure keeps its real size, its feet on the ground at the origin.
            EXPECT_NEAR(model->boundsMin.y, 0, 0.02);
            EXPECT_GT(model->boundsMax.y, 1.5f);
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(model->boundsMin[axis], -0.5f, 1e-3);
                EXPECT_NEAR(model->boundsMax[axis], 0.5f, 1e-3);
            }
        }
        for (const engine::ModelMaterial& m : model->materials)
            if (m.baseColorTexture) {
                // A material with a base colour texture must bring its normal and
                // metallic-roughness textures too; one without, coloured by factors alone, is let
                // through.
                EXPECT_TRUE(m.normalTexture) << m.name;
                EXPECT_TRUE(m.metallicRoughnessTexture) << m.name;
            }
    }
    // Keeps the test from passing on an empty or nearly empty folder, where the loop would have
    // little or nothing to check.
    EXPECT_GE(models, 6);
}

}  // namespace

// tinygltf's parser is built here, and only here, without its image decoder, its image writer and
// its own file access: images go through ImageFile, files through GltfLoader::ReadFile.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include "platform/render/gltf_loader.h"

// clang-format off
#include <fstream>  // tinygltf's writer needs it, though it is never called
#include <tiny_gltf.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>  // tinygltf's writer needs it, though never called
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <unordered_map>

#include "platform/files/file_source.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Decoded images by their full path, shared by every model that names them.
std::unordered_map<std::string, std::shared_ptr<const ImageFile>>& ImageCache() {
    // Built on first use. No code in this file takes entries out, so an image put here stays
    // loaded after the models that use it are gone.
    static std::unordered_map<std::string, std::shared_ptr<const ImageFile>> cache;
    return cache;
}

// One switch for the whole process, handed out by reference so that GltfLoader::DecodeImagesOnLoad
// can set it and ReadImage can read it. Decoding is on until someone turns it off.
bool& DecodeOnLoad() {
    static bool decode = true;
    return decode;
}

// An image's bytes, decoded now or, when no renderer will ask for them soon, only checked.
bool ReadImage(ImageFile& image, std::span<const uint8_t> bytes, std::string& error) {
    // Both branches report a bad image through `error`, so a broken picture fails the model that
    // uses it whether or not its pixels are wanted.
    return DecodeOnLoad() ? image.Decode(bytes, error) : image.Check(bytes, error);
}

// What the tinygltf callbacks need: the loader (for files) and the images that came as data
// URIs, decoded as they were met.
struct CallbackContext {
    // Set by GltfLoader::Decode before parsing starts; the callbacks get this struct back as a
    // bare `void*` and use the loader unchecked.
    const GltfLoader* loader = nullptr;
    // Keyed by the image's index in the glTF file, the same index that Decoder::Image looks up
    // later.
    std::map<int, std::shared_ptr<const ImageFile>> dataImages;
    // A failure is kept here and not reported at once: it becomes an error only when a material's
    // texture asks for that image, so a broken image that nothing uses does no harm.
    std::map<int, std::string> imageErrors;
};

// Reads the whole file and throws the bytes away, which makes the answer agree with ReadWholeFile,
// including the refusal of paths outside the root.
bool FileExists(const std::string& path, void* user) {
    const auto* ctx = static_cast<CallbackContext*>(user);
    std::vector<uint8_t> bytes;
    std::string error;
    // Only what ReadFile would read counts as there.
    return ctx->loader->ReadFile(path, bytes, error);
}

std::string ExpandFilePath(const std::string& path, void*) {
    return path;  // no home folders or variables: a model's paths mean what they say
}

// Adds to tinygltf's error text instead of replacing it, one line for each failure;
// GltfLoader::Decode later joins those lines with semicolons.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
    const auto* ctx = static_cast<CallbackContext*>(user);
    std::string error;
    if (ctx->loader->ReadFile(path, *out, error)) return true;
    if (err) *err += error + "\n";
    return false;
}

// Fills the writer's place among the file callbacks and answers with failure, so nothing reaches
// the disk through the parser.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Images that live in a buffer view are decoded later, once their view is checked; those in
// data URIs arrive here as bytes of their own and are decoded now. External files are left to
// the loader (TINYGLTF_NO_EXTERNAL_IMAGE keeps their URI).
bool LoadImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    // Returns true even when the image does not decode, because false would make tinygltf give up
    // the whole parse. The outcome goes into the context under the image's index instead.
    auto* ctx = static_cast<CallbackContext*>(user);
    if (image->bufferView >= 0) return true;
    auto decoded = std::make_shared<ImageFile>();
    std::string error;
    // The size is tested before it is cast, since a negative int would turn into a huge size_t. In
    // that case ReadImage never runs and `error` is blank, so the stored reason is "empty".
    if (size <= 0 || !ReadImage(*decoded, {bytes, size_t(size)}, error))
        ctx->imageErrors[index] = error.empty() ? "empty" : error;
    else
        ctx->dataImages[index] = std::move(decoded);
    return true;
}

// A checked view of an accessor's elements.
struct AccessorView {
    // Null until View() has accepted the accessor. Decoder::Primitive relies on this: a null
    // `data` means that the file does not have that attribute. It points into the parsed model's
    // buffers and owns nothing.
    const uint8_t* data = nullptr;
    // `stride` is the distance in bytes from one element's start to the next one's, which is more
    // than the element's size when attributes are interleaved.
    size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
    size_t componentSize = 0;
    bool normalized = false;

    // Component `c` of element `i` as a float. Neither is checked here: View() has proved the
    // bytes of `count` elements of `components` components, and callers must stay within them.
    // Values of several bytes are copied out with memcpy, as nothing here guarantees that `p` is
    // aligned for them.
    float Float(size_t i, int c) const {
        const uint8_t* p = data + i * stride + size_t(c) * componentSize;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = float(int8_t(*p));
                // Signed bytes reach one step further down than up: -128 / 127 is about -1.008, so
                // the result is held at -1. Shorts have the same case at -32768.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
            }
            default:
                return 0;
        }
    }
    // The raw integer without any scaling, for vertex indices and joint numbers. A component type
    // that is not an unsigned integer gives UINT32_MAX, too large to pass for a real index; the
    // type lists given to View() keep such accessors out beforehand.
    uint32_t Index(size_t i, int c = 0) const {
        const uint8_t* p = data + i * stride + size_t(c) * componentSize;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return UINT32_MAX;
        }
    }
};

// Bytes in one component. The 0 for an unknown type does not get into View()'s arithmetic, because
// the type has been matched against the caller's list by then.
size_t ComponentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Covers the shapes that callers in this file ask for; others, such as 2x2 and 3x3 matrices, give
// 0 and are turned away by View()'s type list first.
int Components(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// The bytes [offset, offset + length) of buffer view `index`, checked against its buffer.
bool ViewBytes(const tinygltf::Model& m, int index, const uint8_t*& data, size_t& length,
               std::string& error) {
    // tinygltf uses -1 for a reference that is not there, so an accessor without a buffer view
    // ends here too. The sign has to be tested before the cast to size_t.
    if (index < 0 || size_t(index) >= m.bufferViews.size()) {
        error = "buffer view " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[size_t(index)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) {
        error = "buffer view " + std::to_string(index) + " names a missing buffer " +
                std::to_string(v.buffer);
        return false;
    }
    const std::vector<unsigned char>& b = m.buffers[size_t(v.buffer)].data;
    // Written as a subtraction because offset + length could wrap round. For a buffer of 100
    // bytes, offset 90 and length 20, the test is 20 > 10 and the view is refused. The first half
    // keeps the subtraction itself from going below zero.
    if (v.byteOffset > b.size() || v.byteLength > b.size() - v.byteOffset) {
        error = "buffer view " + std::to_string(index) + " reaches past the end of buffer " +
                std::to_string(v.buffer) + " (" + std::to_string(b.size()) + " bytes)";
        return false;
    }
    // No bytes are copied: the pointer is good only while the parsed model is alive and its
    // buffers are left alone.
    data = b.data() + v.byteOffset;
    length = v.byteLength;
    return true;
}

// Accessor `index` as `what`, of one of `types` with one of `componentTypes`, every element
// within its buffer view.
bool View(const tinygltf::Model& m, int index, const std::string& what,
          std::initializer_list<int> types, std::initializer_list<int> componentTypes,
          AccessorView& out, std::string& error) {
    const std::string name = "accessor " + std::to_string(index) + " (" + what + ")";
    if (index < 0 || size_t(index) >= m.accessors.size()) {
        error = name + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    // A sparse accessor keeps replacement values in further buffer views, which one pointer with
    // one stride cannot describe.
    if (a.sparse.isSparse) {
        error = name + " is sparse, which models here never are";
        return false;
    }
    if (std::find(types.begin(), types.end(), a.type) == types.end() ||
        std::find(componentTypes.begin(), componentTypes.end(), a.componentType) ==
            componentTypes.end()) {
        error = name + " has the wrong type for it";
        return false;
    }
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    // Besides finding the bytes, this proves that `a.bufferView` is a valid index, which the
    // lookup of `byteStride` below depends on.
    if (!ViewBytes(m, a.bufferView, bytes, length, error)) {
        error = name + ": " + error;
        return false;
    }
    out.componentType = a.componentType;
    out.components = Components(a.type);
    out.componentSize = ComponentSize(a.componentType);
    out.normalized = a.normalized;
    out.count = a.count;
    const size_t element = out.componentSize * size_t(out.components);
    const size_t declared = m.bufferViews[size_t(a.bufferView)].byteStride;
    // A declared stride of 0 means tightly packed, so the element's own size is used: 3 floats of
    // 4 bytes make a stride of 12.
    out.stride = declared ? declared : element;
    // A stride below the element's size would make neighbours overlap, and 252 is the largest that
    // glTF allows.
    if (out.stride < element || out.stride > 252) {
        error = name + " has a stride of " + std::to_string(out.stride) +
                " bytes for elements of " + std::to_string(element);
        return false;
    }
    // The last element's end, without overflow: count and offset are the file's to choose. An
    // element takes a byte at least, so neither can pass the view's length and stay inside it.
    if (a.count > 0) {
        // With 12-byte elements packed in a view of 96 bytes, 8 elements end at 7 * 12 + 12 = 96
        // and fit, while 9 end at 108 and do not. Only the last element's own bytes are counted
        // after its start, so interleaved data needs no padding at the end. `small` bounds both
        // numbers before they are multiplied, which keeps the 64-bit sum from wrapping.
        const bool small = a.byteOffset <= length && a.count <= length;
        if (!small ||
            uint64_t(a.byteOffset) + uint64_t(a.count - 1) * out.stride + element > length) {
            error = name + ": " + std::to_string(a.count) + " elements reach past its buffer view";
            return false;
        }
    }
    // Set last, so a failed call leaves `data` null in a fresh view. An accessor with no elements
    // gets this far, so callers that need some must check `count` themselves.
    out.data = bytes + a.byteOffset;
    return true;
}

// A node's placement relative to its parent, from its matrix if it has one and otherwise from
// translation, rotation and scale, each of which may be absent. Failure shows only in `error`; the
// identity returned with it is a filler, and the caller must look at `error`.
Matrix4 NodeMatrix(const tinygltf::Node& n, std::string& error) {
    if (n.matrix.size() == 16) {
        Matrix4 m;
        // glTF stores matrices column by column and glm indexes the column first, so the numbers
        // go across in order: element 13 lands in m[3][1], the y of the translation.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(n.matrix[size_t(i)]);
        return m;
    }
    // The sizes are checked before anything is indexed. A matrix that has neither 0 nor 16 numbers
    // also ends up here.
    if (!n.matrix.empty() || (!n.translation.empty() && n.translation.size() != 3) ||
        (!n.rotation.empty() && n.rotation.size() != 4) ||
        (!n.scale.empty() && n.scale.size() != 3)) {
        error = "node '" + n.name + "' has a malformed transform";
        return Matrix4(1.0f);
    }
    // Built as translation * rotation * scale, so a point is scaled first, then turned, then
    // moved, as glTF prescribes.
    Matrix4 m(1.0f);
    if (!n.translation.empty())
        m = glm::translate(m, Vector3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF writes a quaternion as x, y, z, w while glm's constructor takes w first, hence element
    // 3 in front. It is normalised because a quaternion of another length would scale the mesh as
    // well as turn it.
    if (!n.rotation.empty())
        m *= glm::mat4_cast(glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                                     float(n.rotation[1]), float(n.rotation[2]))));
    if (!n.scale.empty()) m = glm::scale(m, Vector3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// False for NaN and for either infinity. Bounds, comparisons and normalising give useless results
// once such a value is let in, so file data is tested as it is read.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Vector4& v) {
    return Finite(Vector3(v)) && std::isfinite(v.w);
}

// Normals from the triangles where the file has none: each vertex takes the area-weighted
// normals of the triangles round it.
void ComputeNormals(ModelPrimitive& p) {
    // The cross product of two edges is as long as twice the triangle's area, so adding the raw
    // products gives the weighting: a triangle of area 2 adds a vector of length 4, one of area
    // 0.5 a vector of length 1. The indices must have been range-checked and the winding settled
    // before this runs, or the normals would point inwards.
    for (ModelVertex& v : p.vertices) v.normal = Vector3(0);
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        ModelVertex &a = p.vertices[p.indices[i]], &b = p.vertices[p.indices[i + 1]],
                    &c = p.vertices[p.indices[i + 2]];
        const Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n, b.normal += n, c.normal += n;
    }
    // A vertex in no triangle, or only in triangles without area, has a sum near zero; normalising
    // that would give NaN, so it gets straight up instead.
    for (ModelVertex& v : p.vertices)
        v.normal =
            glm::dot(v.normal, v.normal) > 1e-20f ? glm::normalize(v.normal) : Vector3(0, 1, 0);
}

// Tangents from the texture coordinates where the file has none, orthogonal to the normal.
void ComputeTangents(ModelPrimitive& p) {
    // Sums of the directions in which u and v grow at each vertex. Normals must be final before
    // this runs, as the second loop measures against them.
    std::vector<Vector3> tan(p.vertices.size(), Vector3(0)), bit(p.vertices.size(), Vector3(0));
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        const uint32_t ia = p.indices[i], ib = p.indices[i + 1], ic = p.indices[i + 2];
        const ModelVertex &a = p.vertices[ia], &b = p.vertices[ib], &c = p.vertices[ic];
        const Vector3 e1 = b.position - a.position, e2 = c.position - a.position;
        const Vector2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // Twice the signed area of the triangle in texture space. Near zero, the texture
        // coordinates name no direction, and the division below would blow up, so the triangle
        // adds nothing.
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        // Solves e1 = t * d1.x + bt * d1.y and e2 = t * d2.x + bt * d2.y. With d1 = (2, 0) and d2
        // = (0, 1), det is 2, t is e1 / 2 and bt is e2: the first edge covers two units of u, so
        // one unit is half of it.
        const Vector3 t = (e1 * d2.y - e2 * d1.y) * r, bt = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t k : {ia, ib, ic}) tan[k] += t, bit[k] += bt;
    }
    for (size_t k = 0; k < p.vertices.size(); ++k) {
        ModelVertex& v = p.vertices[k];
        // Takes away the part along the normal, which leaves the tangent lying in the surface.
        Vector3 t = tan[k] - v.normal * glm::dot(v.normal, tan[k]);
        if (glm::dot(t, t) < 1e-20f) {  // no usable UVs here: any direction along the surface
            // The axis must not be nearly parallel to the normal, or the cross product would
            // vanish. A normal along X therefore uses the Y axis, and others use X.
            const Vector3 axis = std::abs(v.normal.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            t = glm::cross(axis, v.normal);
        }
        t = glm::normalize(t);
        // Records whether the texture is mirrored on the surface. In glTF's convention the
        // bitangent is cross(normal, tangent) * w, so -1 flips it to agree with the summed `bit`;
        // with no direction summed, w is 1.
        const float w = glm::dot(glm::cross(v.normal, t), bit[k]) < 0 ? -1.0f : 1.0f;
        v.tangent = Vector4(t, w);
    }
}

// Turns one parsed glTF into a Model, checking each reference before following it. It keeps
// references to the loader, the parsed model, the context and the error text, so those must
// outlive it. Its totals and chosen skin are not reset, so each model needs a Decoder of its own.
class Decoder {
public:
    Decoder(const GltfLoader& loader, const tinygltf::Model& m, CallbackContext& ctx,
            std::string& error)
        : loader_(loader), m_(m), ctx_(ctx), error_(error) {}

    // The order matters. Materials come first because primitives check their material number
    // against them; the node walk then fills `worlds_` and picks `skin_`; Skin() needs both and
    // builds `jointOf_`, which Animations() reads. After a failure `out` may be half filled, and
    // the caller has to drop it.
    bool Run(Model& out) {
        if (!Materials(out)) return false;
        if (m_.scenes.empty()) return Fail("it has no scene");
        // A file that names no default scene has -1 here and gets its first one.
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
        if (size_t(scene) >= m_.scenes.size())
            return Fail("its default scene " + std::to_string(scene) + " does not exist");
        visited_.assign(m_.nodes.size(), false);
        worlds_.assign(m_.nodes.size(), Matrix4(1.0f));
        parents_.assign(m_.nodes.size(), -1);
        // Parents are recorded for nodes outside the chosen scene too. A child number out of range
        // is passed over here, since Node() reports it if the walk gets there.
        for (size_t i = 0; i < m_.nodes.size(); ++i)
            for (int child : m_.nodes[i].children)
                if (child >= 0 && size_t(child) < m_.nodes.size()) parents_[size_t(child)] = int(i);
        for (int node : m_.scenes[size_t(scene)].nodes)
            if (!Node(node, Matrix4(1.0f), 0, out)) return false;
        if (out.primitives.empty()) return Fail("it has no mesh");
        // Without a skinned mesh there is no skeleton to move, so the file's animations are not
        // read at all.
        if (skin_ >= 0 && (!Skin(out) || !Animations(out))) return false;
        // Starts from the first primitive and not from zero, so a model far from the origin does
        // not get bounds stretched back to it.
        out.boundsMin = out.primitives[0].boundsMin;
        out.boundsMax = out.primitives[0].boundsMax;
        for (const ModelPrimitive& p : out.primitives) {
            out.boundsMin = glm::min(out.boundsMin, p.boundsMin);
            out.boundsMax = glm::max(out.boundsMax, p.boundsMax);
        }
        return true;
    }

private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    bool Texture(const std::string& what, int index, int texCoord,
                 std::shared_ptr<const ImageFile>& out) {
        // No texture is a success and leaves `out` as it was, so the material's pointer stays
        // unset.
        if (index < 0) return true;
        const std::string name = what + " texture " + std::to_string(index);
        if (size_t(index) >= m_.textures.size()) return Fail(name + " does not exist");
        // A ModelVertex has a single pair of texture coordinates, filled from TEXCOORD_0, so a
        // texture that relies on another set would be drawn with the wrong ones.
        if (texCoord != 0)
            return Fail(name + " uses texture coordinates " + std::to_string(texCoord) +
                        "; only set 0 is read");
        const int source = m_.textures[size_t(index)].source;
        if (source < 0 || size_t(source) >= m_.images.size())
            return Fail(name + " names a missing image " + std::to_string(source));
        return Image(source, out);
    }

    // Finds an image in the first place that has it: the data URIs that LoadImage dealt with
    // during parsing, then a buffer view, then a file by its URI. The index must be in range
    // already, which Texture() sees to.
    bool Image(int index, std::shared_ptr<const ImageFile>& out) {
        const tinygltf::Image& image = m_.images[size_t(index)];
        const std::string name = "image " + std::to_string(index);
        if (auto e = ctx_.imageErrors.find(index); e != ctx_.imageErrors.end())
            return Fail(name + " does not decode: " + e->second);
        if (auto d = ctx_.dataImages.find(index); d != ctx_.dataImages.end()) {
            out = d->second;
            return true;
        }
        // Not put in the shared cache: an embedded image has no path of its own to serve as the
        // key.
        if (image.bufferView >= 0) {
            const uint8_t* bytes = nullptr;
            size_t length = 0;
            std::string why;
            if (!ViewBytes(m_, image.bufferView, bytes, length, why))
                return Fail(name + ": " + why);
            auto decoded = std::make_shared<ImageFile>();
            if (!ReadImage(*decoded, {bytes, length}, why))
                return Fail(name + " does not decode: " + why);
            out = std::move(decoded);
            return true;
        }
        if (image.uri.empty()) return Fail(name + " has neither a file nor a buffer view");
        const std::string path = loader_.Resolve(image.uri);
        if (path.empty())
            return Fail(name + " ('" + image.uri + "') lies outside the assets folder");
        // The key is the normalised path from Resolve(), so "a/../b.png" and "b.png" beside the
        // same model find one entry.
        auto& cache = ImageCache();
        if (auto hit = cache.find(path); hit != cache.end()) {
            out = hit->second;
            return true;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!loader_.ReadFile(path, bytes, why))
            return Fail(name + " ('" + image.uri + "'): " + why);
        auto decoded = std::make_shared<ImageFile>();
        if (!ReadImage(*decoded, bytes, why))
            return Fail(name + " ('" + image.uri + "') does not decode: " + why);
        // The cache and the material share one image. Only an image that passed ReadImage gets
        // here, so a failed one is tried afresh by the next model that names it.
        out = cache[path] = std::move(decoded);
        return true;
    }

    bool Materials(Model& out) {
        // Materials keep their order in the file, so a primitive's material number can be used on
        // `out.materials` as it is.
        for (size_t i = 0; i < m_.materials.size(); ++i) {
            const tinygltf::Material& g = m_.materials[i];
            ModelMaterial mat;
            mat.name = g.name;
            const auto& pbr = g.pbrMetallicRoughness;
            // tinygltf fills in defaults of these lengths when a factor is left out, so another
            // length comes from the file itself and would be indexed out of range below.
            if (pbr.baseColorFactor.size() != 4 || g.emissiveFactor.size() != 3)
                return Fail("material " + std::to_string(i) + " has malformed factors");
            // Holds a factor to 0..1: 1.7 becomes 1 and -0.2 becomes 0. NaN has to be caught
            // first, as clamp would let it through; infinity becomes 0 by the same test.
            auto unit = [](double v) {
                return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f;
            };
            mat.baseColor = {unit(pbr.baseColorFactor[0]), unit(pbr.baseColorFactor[1]),
                             unit(pbr.baseColorFactor[2]), unit(pbr.baseColorFactor[3])};
            mat.metallic = unit(pbr.metallicFactor);
            mat.roughness = unit(pbr.roughnessFactor);
            mat.emissive = {unit(g.emissiveFactor[0]), unit(g.emissiveFactor[1]),
                            unit(g.emissiveFactor[2])};
            // Only BLEND asks for blending; the other alpha modes, MASK among them, leave this
            // false.
            mat.blend = g.alphaMode == "BLEND";
            const std::string what = "material " + std::to_string(i) + " ('" + g.name + "')";
            if (!Texture(what + " base colour", pbr.baseColorTexture.index,
                         pbr.baseColorTexture.texCoord, mat.baseColorTexture) ||
                !Texture(what + " normal", g.normalTexture.index, g.normalTexture.texCoord,
                         mat.normalTexture) ||
                !Texture(what + " metal-rough", pbr.metallicRoughnessTexture.index,
                         pbr.metallicRoughnessTexture.texCoord, mat.metallicRoughnessTexture))
                return false;
            out.materials.push_back(std::move(mat));
        }
        return true;
    }

    // Walks the tree depth first, a parent before its children, because a child's placement is its
    // parent's times its own. It adds the primitives of each mesh it meets.
    bool Node(int index, const Matrix4& parent, int depth, Model& out) {
        if (index < 0 || size_t(index) >= m_.nodes.size())
            return Fail("node " + std::to_string(index) + " does not exist");
        // Stops endless recursion on a cycle. It also refuses a node shared by two parents, or
        // listed twice as a root, which would otherwise have two placements for one slot in
        // `worlds_`.
        if (visited_[size_t(index)])
            return Fail("node " + std::to_string(index) + " is reached twice (a cycle?)");
        // Bounds the recursion for long chains that are not cycles. Roots are at depth 0, so depth
        // 64 still passes.
        if (depth > 64) return Fail("nodes nest more than 64 deep");
        visited_[size_t(index)] = true;
        const tinygltf::Node& n = m_.nodes[size_t(index)];
        std::string why;
        const Matrix4 world = parent * NodeMatrix(n, why);
        if (!why.empty()) return Fail(why);
        // Kept for Skin(), which needs the placement of the node above a root joint.
        worlds_[size_t(index)] = world;
        // A skin matters only on a node that also has a mesh. The number is checked here, which
        // lets the loop below index `m_.skins` directly.
        if (n.skin >= 0 && n.mesh >= 0) {
            if (size_t(n.skin) >= m_.skins.size())
                return Fail("node '" + n.name + "' names a missing skin " + std::to_string(n.skin));
            if (skin_ >= 0 && skin_ != n.skin)
                return Fail("node '" + n.name + "' uses a second skin; a model has one skeleton");
            skin_ = n.skin;
        }
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m_.meshes.size())
                return Fail("node '" + n.name + "' names a missing mesh " + std::to_string(n.mesh));
            const tinygltf::Mesh& mesh = m_.meshes[size_t(n.mesh)];
            // A skinned mesh is placed by its joints alone: its node's transform does not count.
            const bool skinned = n.skin >= 0;
            // Vertices are baked into model space for each node, so a mesh used by two nodes is
            // added twice, each copy with its own placement. A static mesh passes 0 joints, which
            // turns the weights off.
            for (size_t p = 0; p < mesh.primitives.size(); ++p)
                if (!Primitive(mesh.primitives[p],
                               "mesh " + std::to_string(n.mesh) + " primitive " + std::to_string(p),
                               skinned ? Matrix4(1.0f) : world, out,
                               skinned ? m_.skins[size_t(n.skin)].joints.size() : 0))
                    return false;
        }
        for (int child : n.children)
            if (!Node(child, world, depth + 1, out)) return false;
        return true;
    }

    // Gives -1 for an attribute that the primitive does not have, which View() would refuse as an
    // index; callers test for it when the attribute is optional.
    int Attribute(const tinygltf::Primitive& p, const char* name) const {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    }

    // `joints`: the skin's joint count for a skinned mesh, 0 for a static one.
    bool Primitive(const tinygltf::Primitive& g, const std::string& where, const Matrix4& world,
                   Model& out, size_t joints) {
        // Strips, fans, lines and points are refused, as the rest of this method takes the indices
        // three at a time. An unset mode, -1, counts as triangles.
        if (g.mode != -1 && g.mode != TINYGLTF_MODE_TRIANGLES)
            return Fail(where + " is not made of triangles");
        // -1 means no material and is stored as it is, so users of the primitive must expect it.
        if (g.material < -1 || (g.material >= 0 && size_t(g.material) >= out.materials.size()))
            return Fail(where + " names a missing material " + std::to_string(g.material));
        const int position = Attribute(g, "POSITION");
        if (position < 0) return Fail(where + " has no POSITION");
        constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
        AccessorView pos, nrm, uv, tan, idx;
        if (!View(m_, position, where + " POSITION", {TINYGLTF_TYPE_VEC3}, {kFloat}, pos, error_))
            return false;
        const size_t count = pos.count;
        if (count == 0) return Fail(where + " has no vertices");
        // The limit is for the whole model, so the running total takes part, and it is tested
        // before any vertices are allocated.
        if (vertices_ + count > GltfLoader::kMaxVertices)
            return Fail("more than " + std::to_string(GltfLoader::kMaxVertices) + " vertices");
        // A missing attribute succeeds and leaves the view's `data` null. One that is there must
        // have exactly one element per vertex, since the loop below reads them all with the same
        // `i`.
        auto optional = [&](const char* attr, int type, std::initializer_list<int> components,
                            AccessorView& v) {
            const int a = Attribute(g, attr);
            if (a < 0) return true;
            if (!View(m_, a, where + " " + attr, {type}, components, v, error_)) return false;
            if (v.count != count)
                return Fail(where + " " + attr + " has " + std::to_string(v.count) +
                            " elements for " + std::to_string(count) + " vertices");
            return true;
        };
        if (!optional("NORMAL", TINYGLTF_TYPE_VEC3, {kFloat}, nrm) ||
            !optional("TEXCOORD_0", TINYGLTF_TYPE_VEC2,
                      {kFloat, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                      uv) ||
            !optional("TANGENT", TINYGLTF_TYPE_VEC4, {kFloat}, tan))
            return false;
        // Without the normalized flag a byte of 255 would be read as 255 and not as 1, repeating
        // the texture hundreds of times.
        if (uv.data && uv.componentType != kFloat && !uv.normalized)
            return Fail(where + " TEXCOORD_0 is integer but not normalized");

        ModelPrimitive p;
        p.material = g.material;
        p.vertices.resize(count);
        const glm::mat3 basis(world);
        // Normals need the inverse transpose to stay at right angles to a surface that is scaled
        // unevenly. With x doubled, the plane x + y = 1 becomes x / 2 + y = 1, and its normal (1,
        // 1, 0) has to become (0.5, 1, 0), not (2, 1, 0).
        const glm::mat3 normalBasis = glm::transpose(glm::inverse(basis));
        for (size_t i = 0; i < count; ++i) {
            ModelVertex& v = p.vertices[i];
            v.position =
                Vector3(world * Vector4(pos.Float(i, 0), pos.Float(i, 1), pos.Float(i, 2), 1));
            // Tested after the transform, so it also catches finite numbers that overflow when
            // multiplied. Unlike a bad normal, which is replaced, a bad position fails the model.
            if (!Finite(v.position)) return Fail(where + " has a position that is not a number");
            if (nrm.data) {
                const Vector3 n =
                    normalBasis * Vector3(nrm.Float(i, 0), nrm.Float(i, 1), nrm.Float(i, 2));
                v.normal =
                    Finite(n) && glm::dot(n, n) > 1e-20f ? glm::normalize(n) : Vector3(0, 1, 0);
            }
            if (uv.data) {
                v.uv = {uv.Float(i, 0), uv.Float(i, 1)};
                if (!std::isfinite(v.uv.x) || !std::isfinite(v.uv.y)) v.uv = Vector2(0);
            }
            if (tan.data) {
                // A tangent lies along the surface and so takes the plain basis, unlike the
                // normal. Its w is a sign only, so it is brought to exactly 1 or -1.
                const Vector3 t =
                    basis * Vector3(tan.Float(i, 0), tan.Float(i, 1), tan.Float(i, 2));
                const float w = tan.Float(i, 3) < 0 ? -1.0f : 1.0f;
                v.tangent = Vector4(
                    Finite(t) && glm::dot(t, t) > 1e-20f ? glm::normalize(t) : Vector3(1, 0, 0), w);
            }
        }
        if (g.indices >= 0) {
            if (!View(
                    m_, g.indices, where + " indices", {TINYGLTF_TYPE_SCALAR},
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                    idx, error_))
                return false;
            // Like the vertices, counted over the whole model and tested before the allocation.
            if (indices_ + idx.count > GltfLoader::kMaxIndices)
                return Fail("more than " + std::to_string(GltfLoader::kMaxIndices) + " indices");
            p.indices.resize(idx.count);
            for (size_t i = 0; i < idx.count; ++i) {
                p.indices[i] = idx.Index(i);
                // The normal, tangent and winding code below, and whoever draws the model, use
                // these indices without looking again.
                if (p.indices[i] >= count)
                    return Fail(where + " index " + std::to_string(i) + " is " +
                                std::to_string(p.indices[i]) + ", past its " +
                                std::to_string(count) + " vertices");
            }
        } else {
            // Without an index list, each three vertices in a row are a triangle: 0, 1, 2, then 3,
            // 4, 5.
            p.indices.resize(count);
            for (size_t i = 0; i < count; ++i) p.indices[i] = uint32_t(i);
        }
        if (p.indices.size() % 3 != 0 || p.indices.empty())
            return Fail(where + " has " + std::to_string(p.indices.size()) +
                        " indices, not whole triangles");
        // A mirroring transform turns the winding round: turn it back.
        if (glm::determinant(basis) < 0)
            for (size_t i = 0; i < p.indices.size(); i += 3)
                std::swap(p.indices[i + 1], p.indices[i + 2]);
        if (joints > 0 && !Weights(g, where, count, joints, p)) return false;
        // Both must wait for the winding to be turned back, and tangents for the normals they are
        // made orthogonal to. With the swap after them, a mirrored mesh would get normals that
        // point inwards.
        if (!nrm.data) ComputeNormals(p);
        if (!tan.data) ComputeTangents(p);
        // Seeded from a real vertex, which the check on `count` has shown to exist. For a skinned
        // mesh these are the bounds of the vertices as stored, before any joint moves them.
        p.boundsMin = p.boundsMax = p.vertices[0].position;
        for (const ModelVertex& v : p.vertices) {
            p.boundsMin = glm::min(p.boundsMin, v.position);
            p.boundsMax = glm::max(p.boundsMax, v.position);
        }
        vertices_ += count;
        indices_ += p.indices.size();
        out.primitives.push_back(std::move(p));
        return true;
    }

    // JOINTS_0 and WEIGHTS_0 of a skinned primitive: joints within the skin, weights finite,
    // not negative and not all zero, scaled to add up to 1.
    bool Weights(const tinygltf::Primitive& g, const std::string& where, size_t count,
                 size_t joints, ModelPrimitive& p) {
        const int ja = Attribute(g, "JOINTS_0"), wa = Attribute(g, "WEIGHTS_0");
        if (ja < 0 || wa < 0) return Fail(where + " is skinned but has no JOINTS_0 or WEIGHTS_0");
        AccessorView jv, wv;
        if (!View(m_, ja, where + " JOINTS_0", {TINYGLTF_TYPE_VEC4},
                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                  jv, error_) ||
            !View(m_, wa, where + " WEIGHTS_0", {TINYGLTF_TYPE_VEC4},
                  {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                  wv, error_))
            return false;
        // Integer weights are fractions of the type's largest value only when they are flagged as
        // normalized.
        if (wv.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !wv.normalized)
            return Fail(where + " WEIGHTS_0 is integer but not normalized");
        for (const AccessorView* v : {&jv, &wv})
            if (v->count != count)
                return Fail(where + (v == &jv ? " JOINTS_0" : " WEIGHTS_0") + " has " +
                            std::to_string(v->count) + " elements for " + std::to_string(count) +
                            " vertices");
        p.joints.resize(count);
        p.weights.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Vector4 w(wv.Float(i, 0), wv.Float(i, 1), wv.Float(i, 2), wv.Float(i, 3));
            const float sum = w.x + w.y + w.z + w.w;
            // The sum is tested as "not greater" so that a NaN, for which each comparison is
            // false, is refused and never divides the weights.
            if (!Finite(w) || w.x < 0 || w.y < 0 || w.z < 0 || w.w < 0 || !(sum > 1e-6f))
                return Fail(where + " WEIGHTS_0 of vertex " + std::to_string(i) +
                            " are not weights (negative, all zero or not numbers)");
            // Weights of 0.5, 0.25, 0.25 and 0.25 add up to 1.25 and become 0.4, 0.2, 0.2 and 0.2.
            // Unscaled, they would stretch the skinned vertex away from the origin.
            p.weights[i] = w / sum;
            for (int c = 0; c < 4; ++c) {
                const uint32_t j = jv.Index(i, c);
                // An unused influence may name any joint; it still has to be one.
                if (j >= joints)
                    return Fail(where + " JOINTS_0 of vertex " + std::to_string(i) +
                                " names joint " + std::to_string(j) + " of a skin of " +
                                std::to_string(joints));
                // The cast loses nothing, since View() accepted only bytes and shorts for the
                // joints.
                p.joints[i][size_t(c)] = uint16_t(j);
            }
        }
        return true;
    }

    // A node's own translation, rotation and scale as a joint's rest pose.
    bool RestPose(const tinygltf::Node& n, const std::string& where, JointPose& out) {
        // Animation channels replace translation, rotation or scale one at a time, which a single
        // matrix gives no place for.
        if (!n.matrix.empty())
            return Fail(where +
                        " has a matrix; joints are given as translation, rotation and "
                        "scale");
        if ((!n.translation.empty() && n.translation.size() != 3) ||
            (!n.rotation.empty() && n.rotation.size() != 4) ||
            (!n.scale.empty() && n.scale.size() != 3))
            return Fail(where + " has a malformed transform");
        // Parts that the node leaves out keep the defaults of JointPose.
        if (!n.translation.empty())
            out.translation = Vector3(n.translation[0], n.translation[1], n.translation[2]);
        if (!n.rotation.empty())
            out.rotation = Quaternion(float(n.rotation[3]), float(n.rotation[0]),
                                      float(n.rotation[1]), float(n.rotation[2]));
        if (!n.scale.empty()) out.scale = Vector3(n.scale[0], n.scale[1], n.scale[2]);
        // The length is tested before normalising: a quaternion close to zero has no direction to
        // keep.
        const Vector4 q(out.rotation.x, out.rotation.y, out.rotation.z, out.rotation.w);
        if (!Finite(out.translation) || !Finite(out.scale) || !Finite(q) || glm::dot(q, q) < 1e-12f)
            return Fail(where + " has a transform that is not a number");
        out.rotation = glm::normalize(out.rotation);
        return true;
    }

    // Builds the skeleton for `skin_`. It has to follow the node walk, which proves that the skin
    // exists and fills in the world placements used for the root joints.
    bool Skin(Model& out) {
        const tinygltf::Skin& s = m_.skins[size_t(skin_)];
        const std::string where = "skin " + std::to_string(skin_);
        if (s.joints.empty()) return Fail(where + " has no joints");
        if (s.joints.size() > Skeleton::kMaxJoints)
            return Fail(where + " has " + std::to_string(s.joints.size()) + " joints, more than " +
                        std::to_string(Skeleton::kMaxJoints));
        // The way back from a node to its joint. A skin that lists nodes 5 and 3 gives jointOf_[5]
        // = 0, jointOf_[3] = 1 and -1 everywhere else.
        jointOf_.assign(m_.nodes.size(), -1);
        for (size_t i = 0; i < s.joints.size(); ++i) {
            const int node = s.joints[i];
            if (node < 0 || size_t(node) >= m_.nodes.size())
                return Fail(where + " joint " + std::to_string(i) + " names node " +
                            std::to_string(node) + ", which does not exist");
            // One node as two joints would leave this map with room for only one of them, so
            // parents and animation channels could not tell which was meant.
            if (jointOf_[size_t(node)] >= 0)
                return Fail(where + " names node " + std::to_string(node) + " twice");
            jointOf_[size_t(node)] = int(i);
        }
        auto skeleton = std::make_shared<Skeleton>();
        skeleton->joints.resize(s.joints.size());
        AccessorView ibm;
        if (s.inverseBindMatrices >= 0) {
            if (!View(m_, s.inverseBindMatrices, where + " inverse bind matrices",
                      {TINYGLTF_TYPE_MAT4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, ibm, error_))
                return false;
            // More matrices than joints are accepted and the extra ones ignored. With no accessor
            // at all, each joint keeps the default of Skeleton::Joint.
            if (ibm.count < s.joints.size())
                return Fail(where + " has " + std::to_string(ibm.count) +
                            " inverse bind matrices for " + std::to_string(s.joints.size()) +
                            " joints");
        }
        for (size_t i = 0; i < s.joints.size(); ++i) {
            const int node = s.joints[i];
            const tinygltf::Node& n = m_.nodes[size_t(node)];
            Skeleton::Joint& j = skeleton->joints[i];
            j.name = n.name;
            const std::string what = where + " joint " + std::to_string(i) + " ('" + n.name + "')";
            if (!RestPose(n, what, j.rest)) return false;
            const int parent = parents_[size_t(node)];
            // A parent node that is not a joint of the skin counts as no parent, even if a joint
            // lies further up.
            j.parent = parent >= 0 ? jointOf_[size_t(parent)] : -1;
            // The parent's world placement is kept as the joint's base, or the skeleton would lose
            // the transforms of the nodes above it. For a node that the scene did not reach, that
            // placement is still the identity.
            if (j.parent < 0 && parent >= 0) j.base = worlds_[size_t(parent)];
            if (ibm.data) {
                // Column by column, as in NodeMatrix().
                for (int k = 0; k < 16; ++k) j.inverseBind[k / 4][k % 4] = ibm.Float(i, k);
                for (int c = 0; c < 4; ++c)
                    if (!Finite(j.inverseBind[c]))
                        return Fail(what + " has an inverse bind matrix that is not a number");
            }
        }
        std::string why;
        // Runs once all names, parents and rest poses are in, and may still refuse the skeleton.
        if (!skeleton->Link(why)) return Fail(where + ": " + why);
        // The skinning matrices of the rest pose are stored with the model, so they are at hand
        // without any clip being played.
        skeleton->SkinMatrices(skeleton->RestPose(), out.restSkin);
        out.skeleton = std::move(skeleton);
        return true;
    }

    // The skin's animations: channels on nodes outside the skin (or on morph weights) are left
    // out, as nothing here moves them.
    bool Animations(Model& out) {
        for (size_t a = 0; a < m_.animations.size(); ++a) {
            const tinygltf::Animation& g = m_.animations[a];
            AnimationClip clip;
            clip.name = g.name.empty() ? "animation " + std::to_string(a) : g.name;
            const std::string where = "animation " + std::to_string(a) + " ('" + clip.name + "')";
            for (size_t c = 0; c < g.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = g.channels[c];
                const std::string what = where + " channel " + std::to_string(c);
                if (ch.target_node < 0 || size_t(ch.target_node) >= m_.nodes.size())
                    return Fail(what + " targets node " + std::to_string(ch.target_node) +
                                ", which does not exist");
                AnimationClip::Channel channel;
                if (ch.target_path == "translation")
                    channel.path = AnimationClip::Path::Translation;
                else if (ch.target_path == "rotation")
                    channel.path = AnimationClip::Path::Rotation;
                else if (ch.target_path == "scale")
                    channel.path = AnimationClip::Path::Scale;
                else if (ch.target_path == "weights")
                    continue;
                else
                    return Fail(what + " targets '" + ch.target_path + "', not a transform");
                channel.joint = jointOf_[size_t(ch.target_node)];
                // Tested before the sampler is looked up, so a skipped channel's sampler is not
                // checked at all.
                if (channel.joint < 0) continue;
                if (ch.sampler < 0 || size_t(ch.sampler) >= g.samplers.size())
                    return Fail(what + " names a missing sampler " + std::to_string(ch.sampler));
                if (!Sampler(g.samplers[size_t(ch.sampler)], what, channel)) return false;
                // Sampler() has refused an empty list and put up with no step backwards in time,
                // so back() exists and is the channel's last moment. The clip lasts as long as its
                // longest channel.
                clip.duration = std::max(clip.duration, channel.times.back());
                clip.channels.push_back(std::move(channel));
            }
            // Added even if each of its channels was left out, so the clips keep the numbering of
            // the file.
            out.animations.push_back(std::move(clip));
        }
        return true;
    }

    bool Sampler(const tinygltf::AnimationSampler& s, const std::string& what,
                 AnimationClip::Channel& out) {
        // LINEAR is glTF's default when nothing is named. CUBICSPLINE is refused: it stores two
        // tangents beside each value, which the test for one value per key below would not fit.
        if (s.interpolation == "STEP")
            out.interpolation = AnimationClip::Interpolation::Step;
        else if (s.interpolation.empty() || s.interpolation == "LINEAR")
            out.interpolation = AnimationClip::Interpolation::Linear;
        else
            return Fail(what + " is sampled '" + s.interpolation +
                        "'; only LINEAR and STEP are read");
        AccessorView in, values;
        constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
        const bool rotation = out.path == AnimationClip::Path::Rotation;
        if (!View(m_, s.input, what + " times", {TINYGLTF_TYPE_SCALAR}, {kFloat}, in, error_))
            return false;
        // Only rotations may be packed into normalized integers, as their components lie within
        // -1..1; translations and scales must be floats.
        if (rotation ? !View(m_, s.output, what + " values", {TINYGLTF_TYPE_VEC4},
                             {kFloat, TINYGLTF_COMPONENT_TYPE_BYTE,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                             values, error_)
                     : !View(m_, s.output, what + " values", {TINYGLTF_TYPE_VEC3}, {kFloat}, values,
                             error_))
            return false;
        if (values.componentType != kFloat && !values.normalized)
            return Fail(what + " values are integer but not normalized");
        if (in.count == 0) return Fail(what + " has no keys");
        if (values.count != in.count)
            return Fail(what + " has " + std::to_string(values.count) + " values for " +
                        std::to_string(in.count) + " key times");
        out.times.resize(in.count);
        out.values.resize(in.count);
        for (size_t i = 0; i < in.count; ++i) {
            const float t = in.Float(i, 0);
            // Equal times in a row are allowed, for a jump between two values; only a step
            // backwards is refused.
            if (!std::isfinite(t) || t < 0 || (i > 0 && t < out.times[i - 1]))
                return Fail(what + " key time " + std::to_string(i) +
                            " is not a number, negative or earlier than the one before");
            out.times[i] = t;
            // For translation and scale w is simply 0: their elements have three components, and
            // reading a fourth would take the bytes of the next element or pass the end of the
            // data.
            Vector4 v(values.Float(i, 0), values.Float(i, 1), values.Float(i, 2),
                      rotation ? values.Float(i, 3) : 0.0f);
            if (!Finite(v)) return Fail(what + " value " + std::to_string(i) + " is not a number");
            if (rotation) {
                // A zero quaternion cannot be normalised, and any other length would scale as well
                // as turn.
                if (glm::dot(v, v) < 1e-12f)
                    return Fail(what + " value " + std::to_string(i) + " is not a rotation");
                v = glm::normalize(v);
            }
            out.values[i] = v;
        }
        return true;
    }

    const GltfLoader& loader_;
    const tinygltf::Model& m_;
    CallbackContext& ctx_;
    std::string& error_;
    // One flag for each node, set on entry to Node() and never cleared during the run.
    std::vector<bool> visited_;
    std::vector<Matrix4> worlds_;  // each node's placement in the model, once visited
    std::vector<int> parents_;     // each node's parent node, -1 for none
    std::vector<int> jointOf_;     // each node's joint in the skin, -1 for none
    int skin_ = -1;                // the skin the model's skinned meshes use
    // Totals over the primitives finished so far, compared with the loader's limits before the
    // next one is allocated.
    size_t vertices_ = 0, indices_ = 0;
};

// The file name without folder or extension: "props/lamp.glb" gives "lamp".
std::string StemOf(const std::string& path) {
    const fs::path p(path);
    return p.stem().string();
}

}  // namespace

// Takes effect for images read from now on; those already in the cache stay as they were loaded.
void GltfLoader::DecodeImagesOnLoad(bool decode) {
    DecodeOnLoad() = decode;
}

// The root is normalised and loses its trailing slashes, so that it compares evenly with the
// normalised paths later; "/" alone is kept. An empty root stays empty, and Resolve() and
// ReadFile() then refuse every path.
GltfLoader::GltfLoader(std::string root, std::string folder)
    : root_(root.empty() ? std::string() : fs::path(root).lexically_normal().string()),
      folder_(std::move(folder)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

// The full path of a URI found in a model, or an empty string if it may not be read. Absolute
// paths, anything with a colon (schemes and drive letters), backslashes and percent escapes are
// refused outright; escapes are not decoded here.
std::string GltfLoader::Resolve(const std::string& uri) const {
    if (root_.empty() || uri.empty() || uri[0] == '/' ||
        uri.find_first_of(":\\%") != std::string::npos)
        return {};
    // With root "assets" and folder "assets/props", "../tex/a.png" becomes "assets/tex/a.png" and
    // passes, while "../../a.png" becomes "a.png", which is "../a.png" seen from the root, and is
    // refused.
    const std::string full = (fs::path(folder_) / uri).lexically_normal().string();
    const std::string rel = fs::path(full).lexically_relative(root_).string();
    // Empty means that the two paths have no relation, "." is the root itself, and a leading ".."
    // climbs out of it. The test looks at the first two characters only, so a name that itself
    // starts with two dots directly under the root is refused as well.
    if (rel.empty() || rel == "." || rel.rfind("..", 0) == 0) return {};
    return full;
}

bool GltfLoader::ReadFile(const std::string& path, std::vector<uint8_t>& out,
                          std::string& error) const {
    // The check is made again here and not left to Resolve(), because paths also come straight
    // from tinygltf's callbacks and from Load(). Normalising first folds any ".." in the middle of
    // the path before it is compared with the root. The comparison works on the text alone and
    // does not look at the disk.
    const std::string normal = fs::path(path).lexically_normal().string();
    const std::string rel =
        root_.empty() ? std::string() : fs::path(normal).lexically_relative(root_).string();
    if (rel.empty() || rel == "." || rel.rfind("..", 0) == 0) {
        error = "'" + path + "' lies outside the assets folder";
        return false;
    }
    std::string why;
    if (!FileSource::Current().Read(normal, out, why)) {
        error = "it does not open";
        return false;
    }
    return true;
}

std::shared_ptr<Model> GltfLoader::Decode(std::span<const uint8_t> bytes, const std::string& name,
                                          std::string& error) const {
    // A .glb starts with a 12-byte header and the 8-byte header of its first chunk, so anything
    // shorter cannot be one. The length is tested first, which lets memcmp read its four bytes.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        error = "not a glTF binary (.glb) file";
        return nullptr;
    }
    // Also keeps the cast to unsigned further down exact, since 2^30 fits in 32 bits.
    if (bytes.size() > (size_t(1) << 30)) {
        error = "larger than 1 GiB";
        return nullptr;
    }
    // The parser's callbacks write into it and the Decoder reads from it afterwards, so it has to
    // live through both.
    CallbackContext ctx;
    ctx.loader = this;
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(LoadImage, &ctx);
    parser.SetFsCallbacks({FileExists, ExpandFilePath, ReadWholeFile, WriteWholeFile, &ctx});
    tinygltf::Model gltf;
    std::string err, warn;
    // `folder_` is the base against which tinygltf looks for external buffers; those reads come
    // back through ReadWholeFile and its check of the path.
    if (!parser.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(), unsigned(bytes.size()),
                                     folder_)) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // The trailing newlines are gone by now; the inner ones become semicolons so that the
        // message stays on one line.
        for (char& c : err)
            if (c == '\n') c = ';';
        error = err.empty() ? "does not parse" : err;
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->name = StemOf(name);
    // The decoder writes its reason straight into the caller's `error`. If it fails, the
    // half-built model is dropped here and the caller sees only null.
    Decoder decoder(*this, gltf, ctx, error);
    if (!decoder.Run(*model)) return nullptr;
    return model;
}

std::shared_ptr<Model> GltfLoader::Load(const std::string& path, std::string& error) const {
    std::vector<uint8_t> bytes;
    std::string why;
    std::shared_ptr<Model> model;
    // `why` ends up with the reason of whichever step failed, and Load() puts the model's path in
    // front of it. On success `error` is left untouched, so callers should judge by the pointer.
    if (ReadFile(path, bytes, why)) model = Decode(bytes, path, why);
    if (!model) error = "model '" + path + "' does not load: " + why;
    return model;
}

}  // namespace engine

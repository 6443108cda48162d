// gltf_loader.h — decodes glTF 2.0 binary files (.glb) into Models through tinygltf. Every index,
// offset and count in the file is checked before it is used, so a corrupt or truncated file is
// refused with a reason and never read out of bounds. Images go through ImageFile (its header
// cap included), never tinygltf's own decoder. Files the model names (buffers, images) are read
// only from under the asset root, relative to the model's own folder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/render/model.h"

namespace engine {

class GltfLoader {
public:
    // The most vertices and indices one model may hold: far above any prop, far below what
    // would exhaust a phone's memory.
    static constexpr size_t kMaxVertices = size_t(1) << 20;
    static constexpr size_t kMaxIndices = size_t(3) << 20;

    // `root`: the folder a model's files must lie under; empty: the model may name no file.
    // `folder`: the model's own folder, which its relative URIs start from.
    explicit GltfLoader(std::string root = {}, std::string folder = {});

    // Whether the images models name are decoded as they load (the default), or only checked
    // (every check that reads no pixel), their pixels decoded when a renderer first asks for
    // them. A headless run, which never uploads a texture, loads its scenes faster without.
    static void DecodeImagesOnLoad(bool decode);

    // The model in `bytes`, or null with `error` saying why. `name` names it in the error.
    std::shared_ptr<Model> Decode(std::span<const uint8_t> bytes, const std::string& name,
                                  std::string& error) const;
    // Decode() of the file at `path` (under the root); the error names the file.
    std::shared_ptr<Model> Load(const std::string& path, std::string& error) const;

    // The file's bytes if `path`, made normal, lies under the root; false with the reason.
    bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) const;
    // `uri` relative to the model's folder, made normal; empty if it leaves the root or is not
    // a plain relative path.
    std::string Resolve(const std::string& uri) const;

private:
    std::string root_, folder_;
};

}  // namespace engine

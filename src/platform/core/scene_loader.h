// scene_loader.h — builds objects from scene and template files (JSON, comments allowed).
//
//   { "objects": [ { "name": "Door", "tag": "Untagged", "layer": 10, "active": true,
//                    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "persistent": false,
//                    "components": [ { "type": "Door", "angle": 90, "enabled": true } ],
//                    "children": [ ... ] },
//                  { "template": "templates/toy.json", "name": "Toy 1", "position": [...] } ] }
//
// Fields are set by name through the class database; references are paths from the scene root
// ("Player/Head") or relative to the object being read ("./Head", "../Door", "."). Building is
// all-or-nothing: any fault throws one SceneError naming the file, the object path and the field,
// and nothing built so far reaches the world. Objects nest at most 256 levels deep (counted
// through template instances) and templates at most 16; a template whose objects include that
// template again, directly or through others, is refused with the chain of templates named.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace engine {

class World;
class GameObject;

// A parsed template (prefab) file, instantiated by World::Instantiate.
class Template {
public:
    std::string path;  // full path, for messages
    json root;         // one object description
};

template <>
struct AssetTraits<Template> {
    static std::shared_ptr<Template> Load(const std::string& fullPath, std::string& error);
};

class SceneBuilder {
public:
    // Parses a scene file and builds all its objects (not yet awoken); throws SceneError.
    static std::vector<std::unique_ptr<GameObject>> BuildFile(World& world,
                                                              const std::string& path);
    static std::vector<std::unique_ptr<GameObject>> BuildJson(World& world, const json& scene,
                                                              const std::string& path);
    // Builds one template's objects; the first is the root. Throws SceneError.
    static std::vector<std::unique_ptr<GameObject>> BuildTemplate(World& world,
                                                                  const Template& source);
    // Reads a file as JSON with comments; throws SceneError with the line of a syntax error.
    static json ParseFile(const std::string& path);
    // Drops every template loaded so far, so the next use reads its file again (a template
    // file that changed on disk). Objects already built from them are not affected.
    static void ForgetTemplates();
};

}  // namespace engine

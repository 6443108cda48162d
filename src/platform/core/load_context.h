// load_context.h — where in which file a value is being read, for error messages, and the
// references that are resolved once every object of the file exists. Field codecs read through it.
#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

struct SceneError {
    std::string message;
};

class LoadContext {
public:
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;

    [[noreturn]] void Fail(const std::string& problem) const;
    std::string Where() const;

    // Resolves `path` once all objects exist; `assign` gets the object or fails the load.
    virtual void DeferObjectRef(const std::string& path,
                                std::function<void(GameObject*)> assign) = 0;
    // Loads an asset (sound clip, template, timeline, ...) relative to the assets folder.
    virtual std::string AssetPath(const std::string& relative) const = 0;

protected:
    ~LoadContext() = default;
};

}  // namespace engine

// file_source.h — where the engine's files come from: every loader (scenes, templates,
// cutscenes, input scripts, sounds, images, fonts) reads through the running FileSource instead
// of opening files itself, so one switch moves the whole game onto another storage: the
// platform's files (PlatformFiles: SDL's RWops, which also read a phone's packaged assets and a
// web build's preloaded data) or files held in memory (MemoryFiles, for tests).
//
// Paths are the loaders' own: the asset root joined with an asset's path ("<root>/sounds/x.ogg").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FileSource {
public:
    virtual ~FileSource() = default;

    // The whole file; false, with `bytes` empty and the reason in `error`, when it does not open
    // or does not read to the end.
    virtual bool Read(const std::string& path, std::vector<uint8_t>& bytes,
                      std::string& error) const = 0;
    virtual bool Exists(const std::string& path) const = 0;
    virtual bool IsFolder(const std::string& path) const = 0;

    // The whole file as text; false as Read.
    bool ReadText(const std::string& path, std::string& text, std::string& error) const;

    // The source every loader reads from: the platform's files unless another is installed.
    static const FileSource& Current();
    // Makes `source` the current one (null: the platform's files again); returns the one it
    // replaces, for the caller to put back.
    static std::shared_ptr<const FileSource> Install(std::shared_ptr<const FileSource> source);
};

}  // namespace engine

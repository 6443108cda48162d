// text_warnings.h — one warning per label or world text whose UTF-8 is broken or asks for a
// character the font's atlas lacks; the text still draws, those characters as U+FFFD.
#pragma once

#include <string>
#include <unordered_set>

namespace engine {

class TextWarnings {
public:
    // Warns the first time the text of the `kind` ("label", "world text") called `name` is
    // found wrong; true when the text is wrong.
    bool Check(const char* kind, const std::string& name, const std::string& utf8);

private:
    std::unordered_set<std::string> warned_;
};

}  // namespace engine

// image.h — a coloured (optionally textured) rectangle: panels, backgrounds, pictures.
#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace engine {

class Image : public Widget {
public:
    Color color{1, 1, 1, 1};
    std::string texture;  // image file under assets/, drawn tinted by `color`; empty: plain colour

    static void Reflect(TypeBuilder<Image>& type);
};

}  // namespace engine

// A picture file (a note's texture), decoded as the renderer decodes it before the upload.
#include "fuzz/fuzz_target.h"
#include "platform/render/image_file.h"

ABISMO_FUZZ_TARGET(image) {
    engine::ImageFile image;
    std::string error;
    if (!image.Decode(bytes, error)) return abismo_fuzz::Refused(error);
    return abismo_fuzz::kLoaded;
}

// stb_implementation.c — the one place the stb single-file libraries are compiled: the engine's
// image decoding (stb_image), its screenshots (stb_image_write) and its TrueType fonts
// (stb_truetype), from the headers alone, so no build depends on a distribution's stb library.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

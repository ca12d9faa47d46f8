// The image library's implementation, compiled once.
#define STB_IMAGE_IMPLEMENTATION
#include "runtime/movie/stb_image_config.h"

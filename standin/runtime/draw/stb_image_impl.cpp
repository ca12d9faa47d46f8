// The image library's implementation, compiled once.
#define STB_IMAGE_IMPLEMENTATION
#include "runtime/draw/stb_image_config.h"

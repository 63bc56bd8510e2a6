// PNG files of drawn frames, through libpng's simplified interface.
#include <png.h>

#include <cstring>

#include "engine/core/log.hpp"
#include "engine/desktop/gl_renderer.hpp"

namespace eng {

bool Screenshot::SavePng(const std::string& path) const {
  if (empty()) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // Our rows run bottom-up: a negative stride has libpng start at the last row.
  const png_int_32 stride = -static_cast<png_int_32>(width) * 4;
  // The frame is opaque; RGBA keeps the buffer as read back, alpha at 255 costs little.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), stride, nullptr)) {
    Log::Warning("desktop: cannot save " + path + " (" + image.message + ")");
    return false;
  }
  return true;
}

Screenshot Screenshot::LoadPng(const std::string& path) {
  Screenshot shot;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Log::Warning("desktop: cannot read " + path + " (" + image.message + ")");
    return shot;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
    Log::Warning("desktop: cannot read " + path + " (" + image.message + ")");
    png_image_free(&image);
    return shot;
  }
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  shot.rgba = std::move(pixels);
  return shot;
}

}  // namespace eng

#include "platform/sim/picture_files.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/model/palette.h"

namespace vurn::sim {

bool WriteDump(const Screen& screen, const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  const auto& px = screen.Pixels();
  if (!px.empty() && std::fwrite(px.data(), 1, px.size(), f.get()) != px.size()) return false;
  return std::fflush(f.get()) == 0;
}

bool WritePng(const Screen& screen, const std::string& path) {
  const int w = screen.Width(), h = screen.Height();
  if (w == 0 || h == 0) return false;
  // libpng reports a failed write by a long jump back to the setjmp below, which runs no
  // destructors: everything that lives across it is made first and owns no memory.
  std::array<png_color, 256> colours{};
  const auto& pal = DefaultPalette();
  for (int i = 0; i < 256; ++i) colours[i] = {pal[i].r, pal[i].g, pal[i].b};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // libpng would print its own line about a failed write; the caller says it, with errno.
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  png_write_info(png, info);
  const auto& px = screen.Pixels();
  for (int y = 0; y < h; ++y) {
    png_write_row(png, const_cast<png_bytep>(px.data() + static_cast<std::size_t>(y) * w));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace vurn::sim

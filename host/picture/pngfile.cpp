// PNG files of the native build, written with libpng. libpng's own error
// and warning lines are not printed: a file that cannot be written comes
// back as false with the reason in errno, for the caller's message.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/picture/picture.hpp"
#include "host/system/system.hpp"

namespace {

struct pngsink {
  FILE* file = nullptr;
  int error = 0;  // errno of the write that failed
};

void pngwrite(png_structp png, png_bytep data, size_t size) {
  auto* sink = static_cast<pngsink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, sink->file) != size) {
    sink->error = errno;
    png_error(png, "write");
  }
}

void pngflush(png_structp png) {
  auto* sink = static_cast<pngsink*>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0) {
    sink->error = errno;
    png_error(png, "write");
  }
}

[[noreturn]] void pngfailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngwarned(png_structp, png_const_charp) {}

}  // namespace

bool writepngfile(const std::string& path, const pngimage& image, bool fresh) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (fresh ? O_EXCL : O_TRUNC), 0666);
  if (fd < 0) return false;
  pngsink sink;
  sink.file = fdopen(fd, "wb");
  if (sink.file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfailed, pngwarned);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // Nothing with a destructor lives in the setjmp block: a write error
  // (disk full) longjmps out of it.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &sink, pngwrite, pngflush);
    const bool indexed = image.ncolours > 0;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
      png_color palette[16];
      for (int i = 0; i < image.ncolours && i < 16; ++i) {
        const uint32_t c = image.palette[i];
        palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
      }
      png_set_PLTE(png, info, palette, image.ncolours);
    }
    png_set_pHYs(png, info, image.perx, image.pery, image.metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    if (image.fast) png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
      png_write_row(png, image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width));
    png_write_end(png, info);
    ok = true;
  }
  if (png == nullptr || info == nullptr) sink.error = ENOMEM;
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (std::fclose(sink.file) != 0 && sink.error == 0) sink.error = errno;
  if (ok && sink.error == 0) return true;
  // A new file that is not whole takes no name.
  if (fresh) unlink(path.c_str());
  errno = sink.error != 0 ? sink.error : EIO;
  return false;
}

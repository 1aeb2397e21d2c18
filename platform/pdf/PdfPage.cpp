/*
 * Draws an RGBA picture over a whole one-page PDF with cairo. The pixels are first blended onto
 * white into a cairo image, which is then painted, scaled to the page, on a PDF surface. Owning
 * pointers hold the cairo objects, so a throw midway still frees them.
 */
#include "platform/pdf/PdfPage.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zv {

namespace {

// Cairo sizes a PDF page in points, 72 to the inch of 25.4 mm: 210 mm gives about 595.3.
constexpr double kPointsPerMm = 72.0 / 25.4;

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

// A cairo object keeps its first error, so one look at its status covers the calls made on it
// before.
void check(cairo_status_t status, const std::filesystem::path& path) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path.string() + ": " + cairo_status_to_string(status));
  }
}

// Cairo's own layout: native-endian 32-bit words, the top byte unused. Transparent parts are laid
// on white, as on paper, so the page carries no alpha mask.
Surface toCairo(const std::uint8_t* rgba, int width, int height) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo_surface_flush(image.get());
  auto* rows = cairo_image_surface_get_data(image.get());
  int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
      std::uint32_t a = p[3];
      // Blends over white, with 127 added to round to nearest: black at alpha 128 gives 32512 /
      // 255 = 127, and alpha 255 leaves c unchanged.
      auto onWhite = [a](std::uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      row[x] = onWhite(p[0]) << 16 | onWhite(p[1]) << 8 | onWhite(p[2]);
    }
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

}  // namespace

void writePdfPage(const std::uint8_t* rgba, int width, int height, double widthMm, double heightMm,
                  const std::filesystem::path& path) {
  if (width <= 0 || height <= 0 || widthMm <= 0 || heightMm <= 0) {
    throw std::runtime_error("cannot write " + path.string() + ": empty picture or page");
  }
  auto image = toCairo(rgba, width, height);
  check(cairo_surface_status(image.get()), path);
  Surface page(cairo_pdf_surface_create(path.c_str(), widthMm * kPointsPerMm, heightMm * kPointsPerMm));
  check(cairo_surface_status(page.get()), path);
  {
    Context context(cairo_create(page.get()));
    // Makes one user unit one picture pixel. It comes before the source is set, since cairo places
    // a source by the matrix in force at that moment.
    cairo_scale(context.get(), widthMm * kPointsPerMm / width, heightMm * kPointsPerMm / height);
    cairo_set_source_surface(context.get(), image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(context.get());
    check(cairo_status(context.get()), path);
  }
  // Finishing writes out the rest of the file, so a write error may show only in the check after
  // it.
  cairo_surface_finish(page.get());
  check(cairo_surface_status(page.get()), path);
}

}  // namespace zv

// Cairo backend of the canvas. GDI's pixel conventions are kept by placing
// paths on pixel edges or centres: one-pixel lines and outlines exclude
// their end point and the right and bottom edge, fills cover
// [left, right) x [top, bottom).
#include "platform/CairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/FontFace.h"
#include "platform/FontProvider.h"
#include "platform/OutputFile.h"

namespace zentavo {
namespace {

// Turns a failed Cairo status into an exception that carries the step's description followed by
// Cairo's own message. A success status returns without doing anything.
void Check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
  }
}

// Cairo takes each channel as a double from 0 to 1, so every 8-bit channel is divided by 255 (128
// becomes about 0.502). The resulting source is opaque.
void SetSource(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// Dash patterns of GDI's cosmetic pens in pixels, scaled by the pen width so
// wide dashed outlines keep their look on printers.
std::vector<double> DashPattern(PenStyle style, int width) {
  // Solid and every other style fall through to the default and return an empty vector, which
  // StrokePreserve reads as an undashed pen.
  std::vector<double> d;
  switch (style) {
    case PenStyle::Dash: d = {18, 6}; break;
    case PenStyle::Dot: d = {3, 3}; break;
    case PenStyle::DashDot: d = {9, 6, 3, 6}; break;
    case PenStyle::DashDotDot: d = {9, 3, 3, 3, 3, 3}; break;
    default: break;
  }
  // Scaling by the pen width keeps the pattern's proportions: a Dash pen of width 3 becomes {54,
  // 18}.
  for (double& v : d) v *= width;
  return d;
}

// One row of 8 bits per hatch line, top row first, as GDI's hatch brushes.
using HatchRows = std::array<std::uint8_t, 8>;
// Bit 7 of each row is the tile's leftmost pixel, because FillPreserve tests bit 7 - x. So 0x08
// puts the vertical line in column 4. Any other style returns all-zero rows, which gives a tile
// with no ink.
HatchRows HatchPattern(BrushStyle style) {
  switch (style) {
    case BrushStyle::Horizontal: return {0, 0, 0, 0xFF, 0, 0, 0, 0};
    case BrushStyle::Vertical: return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
    case BrushStyle::FDiagonal: return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case BrushStyle::BDiagonal: return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case BrushStyle::Cross: return {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08};
    case BrushStyle::DiagCross: return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    default: return {};
  }
}

// Converts straight ARGB into Cairo's premultiplied form: each colour channel is scaled by
// alpha/255 with rounding, and alpha itself is kept. Example: 0x80FF0000 gives red
// (255*128+127)/255 = 128, so 0x80800000. Opaque pixels come out unchanged, and alpha 0 gives all
// zeros.
std::uint32_t Premultiplied(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) | mul(argb & 0xFF);
}

// Packs a colour as an opaque ARGB32 pixel. With alpha 0xFF, the premultiplied and straight forms
// are the same.
std::uint32_t PackRgb(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// Where a wide pen's centre line lies for a coordinate: odd widths on the
// pixel centre, even widths on the pixel's leading edge, so a width w covers
// w rows the way GDI's wide pens do.
constexpr int kMaxEmPixels = 32768;

// Example: at v = 10, width 3 is centred on 10.5 and covers rows 9 to 11, while width 2 is centred
// on 10.0 and covers rows 9 and 10. Polyline passes w | 1, so it uses the pixel centre for every
// width.
double PenCentre(int v, int width) { return width % 2 == 1 ? v + 0.5 : static_cast<double>(v); }

// A sink and the first error it threw; after that no byte reaches it.
struct SinkCall {
  // Not owned: it points to the Impl's sink, or to the caller's sink in WritePng.
  const CairoCanvas::ByteSink* sink;
  // Shared with the caller, which rethrows it after Cairo returns.
  std::exception_ptr* error;
};

// Cairo's write callback. Exceptions must not cross into the C library, so whatever the sink
// throws is captured and reported to Cairo as a write error.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* call = static_cast<SinkCall*>(closure);
  // Once one write has failed, later chunks are refused without calling the sink. The sink
  // therefore never receives bytes that come after a gap.
  if (*call->error) return CAIRO_STATUS_WRITE_ERROR;
  try {
    (*call->sink)(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (...) {
    *call->error = std::current_exception();
    // Cairo records this status on the surface. Finish and WritePng then prefer the stored
    // exception over Cairo's generic message.
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Holds everything behind a canvas. Cairo keeps &call as its stream closure, and call points into
// this same object, so an Impl must stay at one address. It is only ever created with make_unique
// and moved as a pointer.
struct CairoCanvas::Impl {
  Format format = Format::Image;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Documents are measured in points, so the scale is 72 / dpi and drawing coordinates stay in
  // device pixels. At 300 dpi that is 0.24. Images keep 1.0.
  double unitScale = 1.0;  // user units (device pixels) to surface units
  ByteSink sink;
  // Cairo only learns that a write failed; the sink's own error (the file
  // and the system's reason) is kept to be thrown instead.
  std::exception_ptr sinkError;
  // A document written to a path; kept only when Finish succeeds.
  std::unique_ptr<OutputFile> file;
  // Built from this object's own sink and sinkError fields. Open must therefore set sink before
  // any bytes are written.
  SinkCall call{&sink, &sinkError};
  // Set at the very start of Finish. Repeated Finish calls, including the one from the destructor,
  // then return early, and Live refuses further drawing.
  bool finished = false;

  // Each pointer may still be null if Start threw partway through. The context is released before
  // the surface it was created on.
  ~Impl() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }

  // Stores the surface before checking it, so the destructor releases it even when the check
  // throws. Cairo reports a failed creation through the surface's status rather than a null
  // pointer.
  void Start(cairo_surface_t* s) {
    surface = s;
    Check(cairo_surface_status(surface), "Cannot create the drawing surface");
    cr = cairo_create(surface);
    Check(cairo_status(cr), "Cannot create the drawing context");
    // Makes one user unit one device pixel on documents. On images the scale is 1.
    cairo_scale(cr, unitScale, unitScale);
  }

  // Called first by every drawing and page call. Once Finish has run, they all throw instead.
  void Live() const {
    if (finished) throw std::logic_error("Canvas does not allow drawing");
  }
};

namespace {
// Shared by images, documents and new pages. Width and height are in device pixels.
void CheckSize(int width, int height, int dpi) {
  // Cairo's image surfaces stop at 32767 pixels a side; documents too are
  // kept in that range so a forged page size cannot exhaust memory.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
    throw std::invalid_argument("Page size out of range");
  }
  if (dpi <= 0 || dpi > 9600) throw std::invalid_argument("Resolution out of range");
}
}  // namespace

// The Canvas base gets the same resolution on both axes.
CairoCanvas::CairoCanvas(CanvasKind kind, int dpi, int width, int height, std::unique_ptr<Impl> impl)
    : Canvas(kind, dpi, dpi, width, height), impl_(std::move(impl)) {}

// A document file that was never finished is aborted first. Finish still runs afterwards, and
// anything it throws is swallowed.
CairoCanvas::~CairoCanvas() {
  // A document file never finished on purpose is incomplete: it goes.
  if (impl_->file && !impl_->finished) impl_->file->Abort();
  try {
    Finish();
  } catch (...) {
    // Destructors never throw; callers that care call Finish themselves.
  }
}

// Cairo clears a new image surface to transparent. Without a paper colour, untouched pixels keep
// alpha 0, which PixelAt and ReadRaster treat as white paper.
std::unique_ptr<CairoCanvas> CairoCanvas::CreateImage(int width, int height, int dpi, CanvasKind kind,
                                                      std::optional<Rgb> paper) {
  CheckSize(width, height, dpi);
  auto impl = std::make_unique<Impl>();
  impl->format = Format::Image;
  // Start checks the surface's status and throws if creation failed.
  impl->Start(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (paper) {
    SetSource(impl->cr, *paper);
    cairo_paint(impl->cr);
  }
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(kind, dpi, width, height, std::move(impl)));
}

std::unique_ptr<CairoCanvas> CairoCanvas::Open(Format format, const std::string* path, ByteSink sink,
                                               double widthPt, double heightPt, int dpi, CanvasKind kind) {
  // Rounds the page in points to whole device pixels. Example: 595.28 pt at 203 dpi is 8.268 in *
  // 203 = 1678.4, which rounds to 1678.
  const int width = static_cast<int>(std::nearbyint(widthPt / 72.0 * dpi));
  const int height = static_cast<int>(std::nearbyint(heightPt / 72.0 * dpi));
  CheckSize(width, height, dpi);
  auto impl = std::make_unique<Impl>();
  impl->format = format;
  impl->unitScale = 72.0 / dpi;
  // Checked before any file is opened, so a rejected call replaces nothing at the path.
  if (format == Format::Image) throw std::invalid_argument("An image is not a document");
  if (path != nullptr) {
    // Cairo's own file surfaces report success after failed writes; our
    // file checks every write and leaves nothing behind when one fails.
    impl->file = std::make_unique<OutputFile>(OutputFile::Replace(*path));
    // The lambda holds a raw pointer to the file that the Impl owns, so the sink lives exactly as
    // long as the file.
    impl->sink = [file = impl->file.get()](std::string_view bytes) { file->Write(bytes); };
  } else {
    impl->sink = std::move(sink);
  }
  // Both surfaces stream their output through WriteToSink, with the closure pointing at
  // impl->call.
  cairo_surface_t* surface = format == Format::Pdf
                                 ? cairo_pdf_surface_create_for_stream(WriteToSink, &impl->call, widthPt, heightPt)
                                 : cairo_ps_surface_create_for_stream(WriteToSink, &impl->call, widthPt, heightPt);
  impl->Start(surface);
  // Anything Cairo has to rasterise inside the vector document is rendered at the canvas
  // resolution.
  cairo_surface_set_fallback_resolution(impl->surface, dpi, dpi);
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(kind, dpi, width, height, std::move(impl)));
}

namespace {
// Example: 203 pixels at 203 dpi is 72 pt, one inch.
double PixelsToPoints(int pixels, int dpi) { return pixels * 72.0 / dpi; }
// Example: 210 mm is 595.28 pt.
double MmToPoints(double mm) { return mm / 25.4 * 72.0; }
void CheckPaper(PaperSize paper) {
  // The negated comparisons also reject NaN, which fails every comparison.
  if (!(paper.widthMm > 0) || !(paper.heightMm > 0)) throw std::invalid_argument("Page size out of range");
}
}  // namespace

std::unique_ptr<CairoCanvas> CairoCanvas::CreateDocument(Format format, const std::string& path, int width,
                                                         int height, int dpi, CanvasKind kind) {
  // Checked in pixels before converting. Open converts back from points and checks the rounded
  // size again.
  CheckSize(width, height, dpi);
  return Open(format, &path, nullptr, PixelsToPoints(width, dpi), PixelsToPoints(height, dpi), dpi, kind);
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreateDocument(Format format, ByteSink sink, int width, int height,
                                                         int dpi, CanvasKind kind) {
  CheckSize(width, height, dpi);
  return Open(format, nullptr, std::move(sink), PixelsToPoints(width, dpi), PixelsToPoints(height, dpi), dpi, kind);
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreateDocument(Format format, const std::string& path, PaperSize paper,
                                                         int dpi, CanvasKind kind) {
  // Only positivity is checked here. Open rejects the size if, once converted to pixels, it falls
  // outside CheckSize's range.
  CheckPaper(paper);
  return Open(format, &path, nullptr, MmToPoints(paper.widthMm), MmToPoints(paper.heightMm), dpi, kind);
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreateDocument(Format format, ByteSink sink, PaperSize paper, int dpi,
                                                         CanvasKind kind) {
  CheckPaper(paper);
  return Open(format, nullptr, std::move(sink), MmToPoints(paper.widthMm), MmToPoints(paper.heightMm), dpi, kind);
}

CairoCanvas::Format CairoCanvas::GetFormat() const { return impl_->format; }

// The new size is checked before cairo_show_page, so a rejected size leaves the current page open.
// Cairo applies set_size to the page that begins after show_page, and it must be set before
// anything is drawn there. The pixel size recorded by SetPageSize comes from the same rounding as
// Open.
void CairoCanvas::StartPage(double widthPt, double heightPt) {
  impl_->Live();
  // Images have a single surface and no page sequence.
  if (impl_->format == Format::Image) throw std::logic_error("An image has one page");
  const int width = static_cast<int>(std::nearbyint(widthPt / 72.0 * DpiX()));
  const int height = static_cast<int>(std::nearbyint(heightPt / 72.0 * DpiY()));
  CheckSize(width, height, DpiX());
  cairo_show_page(impl_->cr);
  if (impl_->format == Format::Pdf) {
    cairo_pdf_surface_set_size(impl_->surface, widthPt, heightPt);
  } else {
    cairo_ps_surface_set_size(impl_->surface, widthPt, heightPt);
  }
  SetPageSize(width, height);
}

void CairoCanvas::NewPage(int width, int height) {
  // Checks the pixel size before converting to points. StartPage checks the rounded result once
  // more.
  CheckSize(width, height, DpiX());
  StartPage(PixelsToPoints(width, DpiX()), PixelsToPoints(height, DpiY()));
}

void CairoCanvas::NewPage(PaperSize paper) {
  CheckPaper(paper);
  StartPage(MmToPoints(paper.widthMm), MmToPoints(paper.heightMm));
}

// Steps, in order: end the last page, finish the surface so all output goes through the sink, and
// prefer the sink's own exception over Cairo's write status. The file is committed only if every
// step succeeded, and any failure aborts it before rethrowing. A second call returns silently,
// even if the first one threw.
void CairoCanvas::Finish() {
  if (impl_->finished) return;
  impl_->finished = true;
  // An image has nothing to flush or write, and is only marked finished.
  if (impl_->format == Format::Image) return;
  cairo_show_page(impl_->cr);
  cairo_surface_finish(impl_->surface);
  try {
    if (impl_->sinkError) std::rethrow_exception(impl_->sinkError);
    Check(cairo_surface_status(impl_->surface), "Cannot write the document");
    if (impl_->file) impl_->file->Commit();
  } catch (...) {
    if (impl_->file) impl_->file->Abort();
    throw;
  }
}

// The flush makes drawing that Cairo still holds reach the pixels before encoding. A local error
// slot lets the sink's own exception be rethrown ahead of Cairo's status.
void CairoCanvas::WritePng(const ByteSink& sink) {
  if (impl_->format != Format::Image) throw std::logic_error("Only an image is saved as PNG");
  cairo_surface_flush(impl_->surface);
  std::exception_ptr error;
  SinkCall call{&sink, &error};
  const cairo_status_t status = cairo_surface_write_to_png_stream(impl_->surface, WriteToSink, &call);
  if (error) std::rethrow_exception(error);
  Check(status, "Cannot encode the PNG image");
}

void CairoCanvas::WritePng(const std::string& path) {
  OutputFile file = OutputFile::Replace(path);
  WritePng([&file](std::string_view bytes) { file.Write(bytes); });
  // Commit is reached only when WritePng returned without throwing.
  file.Commit();
}

std::string CairoCanvas::EncodePng() {
  std::string out;
  WritePng([&out](std::string_view bytes) { out.append(bytes); });
  return out;
}

// Coordinates outside the image read as fully transparent. ARGB32 stores each pixel as a
// native-endian 32-bit word with alpha in the top byte.
int CairoCanvas::AlphaAt(int x, int y) {
  if (impl_->format != Format::Image) throw std::logic_error("Only an image has pixels");
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
  return static_cast<int>(pixel >> 24);
}

// Outside the image, the result is white paper.
Rgb CairoCanvas::PixelAt(int x, int y) {
  if (impl_->format != Format::Image) throw std::logic_error("Only an image has pixels");
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return Rgb{255, 255, 255};
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
  const std::uint32_t a = pixel >> 24;
  // Premultiplied colour over white.
  auto over = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, c + 255 - a)); };
  return Rgb{over((pixel >> 16) & 0xFF), over((pixel >> 8) & 0xFF), over(pixel & 0xFF)};
}

namespace {

// Luminance of a premultiplied pixel composited over white, 0 .. 255.
struct OverWhite {
  std::uint8_t r, g, b;
  // Weights of 0.299, 0.587 and 0.114, scaled by 1000, with +500 for rounding. Pure red gives
  // (76245 + 500) / 1000 = 76, white gives 255 and black 0.
  int Luminance() const { return (r * 299 + g * 587 + b * 114 + 500) / 1000; }
};

// Same over-white compositing as PixelAt. Alpha 0 gives white whatever the channels hold.
OverWhite Composite(std::uint32_t pixel) {
  const std::uint32_t a = pixel >> 24;
  auto over = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, c + 255 - a)); };
  return {over((pixel >> 16) & 0xFF), over((pixel >> 8) & 0xFF), over(pixel & 0xFF)};
}

}  // namespace

// Builds one page of raster rows. The page is placed on the image, or on the image read as a
// quarter-turned sheet, at layout.left and layout.top. Each row is bytesPerLine long, and dots
// outside the image stay blank.
RasterRows CairoCanvas::ReadRaster(const RasterPageLayout& layout, bool quarterTurn) {
  if (impl_->format != Format::Image) throw std::logic_error("Only an image has pixels");
  if (layout.width <= 0 || layout.height <= 0 || layout.width > 32767 || layout.height > 32767)
    throw std::invalid_argument("Raster page size out of range");
  // Drawing may still be pending in Cairo, so the surface is flushed before its raw memory is
  // read.
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const int imageW = Width(), imageH = Height();
  // The upright sheet's size in dots.
  const int uprightW = quarterTurn ? imageH : imageW;
  const int uprightH = quarterTurn ? imageW : imageH;
  auto pixelAt = [&](int ux, int uy) {
    // A landscape page is the sheet turned a quarter counter-clockwise (its
    // top edge at the page's left); turned back, the page's top-left corner
    // is the sheet's top-right one.
    const int x = quarterTurn ? uy : ux;
    // Example: with imageH 64, upright dot (0, 0) reads image column 0, row 63, and (5, 2) reads
    // column 2, row 58.
    const int y = quarterTurn ? imageH - 1 - ux : uy;
    return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
  };

  RasterRows rows;
  rows.width = layout.width;
  rows.height = layout.height;
  rows.colors = layout.colors;
  // The row length depends on the colour layout, and the fuzzer checks against this same helper.
  rows.bytesPerLine = RasterBytesPerLine(layout.colors, layout.width);
  // Every dot starts white; only what was drawn is written.
  const bool inkCounts = layout.colors == RasterColors::Black1 || layout.colors == RasterColors::Black8;
  rows.data.assign(static_cast<std::size_t>(rows.bytesPerLine) * static_cast<std::size_t>(rows.height),
                   inkCounts ? 0 : 255);
  // The dots of the page that lie on the image.
  const int x0 = std::max(0, -layout.left), x1 = std::min(layout.width, uprightW - layout.left);
  const int y0 = std::max(0, -layout.top), y1 = std::min(layout.height, uprightH - layout.top);
  auto put = [colors = layout.colors](unsigned char* out, int x, std::uint32_t pixel) {
    // Most of a label is paper (opaque white, or nothing drawn at all) and
    // most of the rest opaque black.
    if (pixel == 0xFFFFFFFFu || (pixel >> 24) == 0) return;
    if (pixel == 0xFF000000u && colors == RasterColors::Black1) {
      // Bit 7 of each byte is its leftmost dot. For x = 10 that is byte 1 with mask 0x20.
      out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
      return;
    }
    const OverWhite c = Composite(pixel);
    switch (colors) {
      case RasterColors::Black1:
        if (c.Luminance() < 128) out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        break;
      // The ink amount rises as luminance falls, so white gives 0 and black gives 255.
      case RasterColors::Black8: out[x] = static_cast<unsigned char>(255 - c.Luminance()); break;
      case RasterColors::Gray8: out[x] = static_cast<unsigned char>(c.Luminance()); break;
      case RasterColors::Rgb8:
        out[3 * x] = c.r;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.b;
        break;
    }
  };
  for (int y = y0; y < y1; ++y) {
    unsigned char* out = rows.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rows.bytesPerLine);
    if (quarterTurn) {
      // Turned pages go through pixelAt one dot at a time, because their page rows run down the
      // image's columns.
      for (int x = x0; x < x1; ++x) put(out, x, pixelAt(layout.left + x, layout.top + y));
    } else if (layout.colors == RasterColors::Black1) {
      // The thermal printer's page, the common case: eight dots a byte.
      const auto* in = reinterpret_cast<const std::uint32_t*>(
                           data + static_cast<std::ptrdiff_t>(layout.top + y) * stride) + layout.left;
      // Same test as put's Black1 case. Each output byte is built in a local and stored once.
      for (int x = x0; x < x1;) {
        // Starting from the stored byte keeps any bits already set in a partial first byte.
        unsigned char byte = out[x >> 3];
        // The end of this byte's group of eight dots: x = 10 gives (10 | 7) + 1 = 16, so dots 10
        // to 15, cut short at x1.
        const int end = std::min(x1, (x | 7) + 1);
        for (; x < end; ++x) {
          const std::uint32_t p = in[x];
          const bool dot = p == 0xFF000000u ||
                           (p != 0xFFFFFFFFu && (p >> 24) != 0 && Composite(p).Luminance() < 128);
          byte |= static_cast<unsigned char>(dot ? 0x80 >> (x & 7) : 0);
        }
        // x now sits one past the last dot handled, so (x - 1) >> 3 is the byte that was loaded.
        out[(x - 1) >> 3] = byte;
      }
    } else {
      // Upright, a raster row is an image row.
      const auto* in = reinterpret_cast<const std::uint32_t*>(
                           data + static_cast<std::ptrdiff_t>(layout.top + y) * stride) + layout.left;
      // in is already offset by layout.left, so in[x] is the image pixel under page dot x.
      for (int x = x0; x < x1; ++x) put(out, x, in[x]);
    }
  }
  return rows;
}

// Pairs Cairo's state stack with the base canvas's save and restore, so clips and transforms nest
// with it.
void CairoCanvas::OnSave() { cairo_save(impl_->cr); }
void CairoCanvas::OnRestore() { cairo_restore(impl_->cr); }

// Negative sizes are clamped to zero, so an inverted rectangle clips everything away. The new clip
// intersects the current one.
void CairoCanvas::OnIntersectClip(const Rect& rect) {
  cairo_rectangle(impl_->cr, rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
  cairo_clip(impl_->cr);
}

// ---- drawing helpers ------------------------------------------------------

namespace {

// Scoped drawing state. It saves Cairo's state, applies the canvas's antialias setting and starts
// an empty path, and the destructor restores the state. Cairo's save does not cover the current
// path, which is why the path is cleared here.
struct Drawing {
  cairo_t* cr;
  const Canvas& canvas;

  Drawing(cairo_t* c, const Canvas& cv) : cr(c), canvas(cv) {
    cairo_save(cr);
    cairo_set_antialias(cr, canvas.GetAntialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
  }
  ~Drawing() { cairo_restore(cr); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  bool HasPen() const { return canvas.GetPen().style != PenStyle::Clear; }
  bool HasBrush() const { return canvas.GetBrush().style != BrushStyle::Clear; }
  // A pen width of 0 or less draws as 1.
  int PenWidth() const { return std::max(1, canvas.GetPen().width); }

  // Fills the current path with the brush, keeping the path.
  void FillPreserve() {
    const Brush& brush = canvas.GetBrush();
    if (brush.style == BrushStyle::Clear) return;
    if (brush.style == BrushStyle::Solid) {
      SetSource(cr, brush.color);
      cairo_fill_preserve(cr);
      return;
    }
    // Hatch: an 8 x 8 tile anchored at the device origin; the gaps show the
    // background colour in opaque mode.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    const HatchRows rows = HatchPattern(brush.style);
    const auto background = canvas.GetBackground();
    for (int y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < 8; ++x) {
        // Example: row 0x08 has ink only at x = 4.
        const bool ink = (rows[y] >> (7 - x)) & 1;
        row[x] = ink ? PackRgb(brush.color) : (background ? PackRgb(*background) : 0u);
      }
    }
    // The tile is flushed before and marked dirty after its memory is written directly, so Cairo
    // sees the new pixels.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest filtering keeps the one-pixel hatch lines hard instead of blending them.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    // Both references are dropped once the fill is done.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
  }

  // Strokes the current path with the pen; dashed gaps in the background
  // colour when there is one.
  void StrokePreserve() {
    // Dashed pens with a background colour first stroke the whole path solid in that colour, so
    // the dash gaps show it. The dash is cleared afterwards, and the preserved path stays
    // available to the caller.
    const Pen& pen = canvas.GetPen();
    if (pen.style == PenStyle::Clear) return;
    const int width = PenWidth();
    cairo_set_line_width(cr, width);
    // Width 1 uses butt caps and miter joins, so lines end exactly on the pixel edges the callers
    // place and outline corners stay square.
    if (width == 1) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
      // GDI's wide pens end and join round.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    const std::vector<double> dashes = DashPattern(pen.style, width);
    if (!dashes.empty()) {
      if (const auto background = canvas.GetBackground()) {
        SetSource(cr, *background);
        cairo_stroke_preserve(cr);
      }
      // Round caps would spread each dash into its gaps, so dashed wide pens end flat.
      if (width > 1) cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    }
    SetSource(cr, pen.color);
    cairo_stroke_preserve(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
};

}  // namespace

// Fills the rectangle without an outline. Integer edges cover [left, right) x [top, bottom).
void CairoCanvas::FillRect(const Rect& rect) {
  impl_->Live();
  // Returns before Drawing is created, so an empty rectangle leaves Cairo's state untouched.
  if (rect.Empty()) return;
  Drawing d(impl_->cr, *this);
  cairo_rectangle(impl_->cr, rect.left, rect.top, rect.Width(), rect.Height());
  d.FillPreserve();
}

void CairoCanvas::Line(Point from, Point to) {
  impl_->Live();
  Drawing d(impl_->cr, *this);
  // A zero-length line draws nothing, since its only pixel is the excluded end point.
  if (!d.HasPen() || from == to) return;
  cairo_t* cr = impl_->cr;
  const int w = d.PenWidth();
  double x1, y1, x2, y2;
  if (w == 1) {
    if (from.y == to.y) {
      // Covers [from.x, to.x) or (to.x, from.x]: the end point stays out.
      const double shift = to.x < from.x ? 1 : 0;
      x1 = from.x + shift;
      x2 = to.x + shift;
      y1 = y2 = from.y + 0.5;
    } else if (from.x == to.x) {
      const double shift = to.y < from.y ? 1 : 0;
      y1 = from.y + shift;
      y2 = to.y + shift;
      x1 = x2 = from.x + 0.5;
    } else {
      // Through the pixel centres, shifted back half a pixel along the major
      // axis: the first pixel is drawn whole and the end pixel not at all.
      const double dx = to.x - from.x;
      const double dy = to.y - from.y;
      const double major = std::max(std::abs(dx), std::abs(dy));
      x1 = from.x + 0.5 - 0.5 * dx / major;
      y1 = from.y + 0.5 - 0.5 * dy / major;
      x2 = x1 + dx;
      y2 = y1 + dy;
    }
  } else {
    // Wide pens are centred by PenCentre. Their round caps from StrokePreserve extend half the
    // width past each end.
    x1 = PenCentre(from.x, w);
    y1 = PenCentre(from.y, w);
    x2 = PenCentre(to.x, w);
    y2 = PenCentre(to.y, w);
  }
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  d.StrokePreserve();
}

void CairoCanvas::Polyline(std::span<const Point> points) {
  impl_->Live();
  // Fewer than two points make no segment.
  if (points.size() < 2) return;
  Drawing d(impl_->cr, *this);
  if (!d.HasPen()) return;
  const int w = d.PenWidth();
  // w | 1 is odd for every width (2 becomes 3), so every vertex lands on a pixel centre.
  cairo_move_to(impl_->cr, PenCentre(points[0].x, w | 1), PenCentre(points[0].y, w | 1));
  for (std::size_t i = 1; i < points.size(); ++i) {
    cairo_line_to(impl_->cr, PenCentre(points[i].x, w | 1), PenCentre(points[i].y, w | 1));
  }
  d.StrokePreserve();
}

void CairoCanvas::Rectangle(const Rect& rect) {
  impl_->Live();
  if (rect.Empty()) return;
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  d.FillPreserve();
  // Without a pen the fill alone covers the whole box.
  if (!d.HasPen()) return;
  // FillPreserve kept the filled path, which would otherwise be stroked too.
  cairo_new_path(cr);
  // The outline runs through the centres of the outermost pixels inside.
  cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
  d.StrokePreserve();
}

void CairoCanvas::RoundRect(const Rect& rect, int radiusX, int radiusY) {
  impl_->Live();
  if (rect.Empty()) return;
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  const double l = rect.left + 0.5, t = rect.top + 0.5;
  const double w = rect.Width() - 1.0, h = rect.Height() - 1.0;
  // Radii are clamped to half the outline box, so opposite corners never overlap.
  const double rx = std::clamp<double>(radiusX, 0, w / 2);
  const double ry = std::clamp<double>(radiusY, 0, h / 2);
  auto corner = [cr](double cx, double cy, double rx_, double ry_, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero radius would make the scale matrix singular, which puts Cairo into an error state.
    // The tiny minimum draws a sharp corner instead.
    cairo_scale(cr, std::max(rx_, 1e-9), std::max(ry_, 1e-9));
    cairo_arc(cr, 0, 0, 1, from, from + std::numbers::pi / 2);
    cairo_restore(cr);
  };
  auto path = [&](double inset) {
    cairo_new_path(cr);
    const double L = l - inset, T = t - inset, W = w + 2 * inset, H = h + 2 * inset;
    const double RX = std::max(0.0, rx + inset), RY = std::max(0.0, ry + inset);
    // The corners go clockwise from top-right. Each arc joins the previous one with a straight
    // edge.
    corner(L + W - RX, T + RY, RX, RY, -std::numbers::pi / 2);
    corner(L + W - RX, T + H - RY, RX, RY, 0);
    corner(L + RX, T + H - RY, RX, RY, std::numbers::pi / 2);
    corner(L + RX, T + RY, RX, RY, std::numbers::pi);
    cairo_close_path(cr);
  };
  // An inset of 0.5 moves the path out to rect.left = l - 0.5 and grows both radii by half a
  // pixel.
  path(0.5);  // the interior reaches the box edges, as a rectangle's does
  d.FillPreserve();
  if (!d.HasPen()) return;
  path(0);
  d.StrokePreserve();
}

void CairoCanvas::Ellipse(const Rect& rect) {
  impl_->Live();
  if (rect.Empty()) return;
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  // The centre may fall on a half pixel: a box from 0 to 9 has its centre at 4.5.
  const double cx = (rect.left + rect.right) / 2.0;
  const double cy = (rect.top + rect.bottom) / 2.0;
  auto path = [&](double rx, double ry) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 1e-9), std::max(ry, 1e-9));
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
  };
  path(rect.Width() / 2.0, rect.Height() / 2.0);
  d.FillPreserve();
  if (!d.HasPen()) return;
  // Example: a box from 0 to 10 fills with radius 5 and strokes with radius 4.5, so a one-pixel
  // outline lies within the fill.
  path((rect.Width() - 1) / 2.0, (rect.Height() - 1) / 2.0);
  d.StrokePreserve();
}

void CairoCanvas::Polygon(std::span<const Point> points) {
  impl_->Live();
  if (points.size() < 2) return;
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  // GDI fills polygons alternately (even-odd).
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // The half-pixel offset puts vertices on pixel centres, as the outline of Rectangle does.
  cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
  cairo_close_path(cr);
  d.FillPreserve();
  // Each step does nothing when its brush or pen is clear.
  d.StrokePreserve();
}

void CairoCanvas::DrawBitmap(const Bitmap& bitmap, const Rect& dest) {
  impl_->Live();
  if (bitmap.Empty() || dest.Empty()) return;
  // argb is read row by row with width as the row length.
  if (bitmap.argb.size() < static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
    throw std::invalid_argument("Bitmap data is shorter than its size");
  }
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  Check(cairo_surface_status(image), "Cannot create the bitmap");
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint32_t* src = bitmap.argb.data() + static_cast<std::size_t>(y) * bitmap.width;
    // Cairo expects premultiplied pixels, so each straight ARGB value is converted.
    for (int x = 0; x < bitmap.width; ++x) row[x] = Premultiplied(src[x]);
  }
  cairo_surface_mark_dirty(image);
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
  cairo_clip(cr);
  cairo_translate(cr, dest.left, dest.top);
  // Stretches the bitmap to the destination: a 50-pixel-wide bitmap drawn into 100 pixels is
  // scaled by 2.
  cairo_scale(cr, static_cast<double>(dest.Width()) / bitmap.width,
              static_cast<double>(dest.Height()) / bitmap.height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // PAD repeats the edge pixels, so filtered samples at the border do not fade into transparency.
  // The clip keeps them within dest.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  // Releases the local reference once the paint is done.
  cairo_surface_destroy(image);
}

void CairoCanvas::DrawText(const FontSpec& font, Point origin, std::u16string_view text,
                           std::span<const int> advances, const TextOptions& options) {
  impl_->Live();
  // One advance per UTF-16 unit in text, including units that draw nothing.
  if (advances.size() != text.size()) throw std::invalid_argument("One advance per character is needed");
  if (text.empty()) return;
  FontProvider& fonts = FontProvider::Shared();
  const FontFaceData& primary = fonts.Face(font);
  const FontMetrics metrics = fonts.Metrics(font);
  // FreeType stops near 65535 pixels per em and its failure would leave the
  // drawing context unusable; no page needs glyphs larger than this.
  if (metrics.em > kMaxEmPixels) throw std::invalid_argument("Font size out of range");
  Drawing d(impl_->cr, *this);
  cairo_t* cr = impl_->cr;
  if (options.clip) {
    const Rect& c = *options.clip;
    cairo_rectangle(cr, c.left, c.top, std::max(0, c.Width()), std::max(0, c.Height()));
    cairo_clip(cr);
  }
  cairo_translate(cr, origin.x, origin.y);
  // Escapement is in tenths of a degree, counter-clockwise. With y pointing down, Cairo turns
  // positive angles clockwise, hence the minus: 900 becomes -pi/2. Whole turns skip the rotation.
  if (font.escapement % 3600 != 0) cairo_rotate(cr, -font.escapement / 10.0 * std::numbers::pi / 180.0);
  SetSource(cr, font.color);

  cairo_font_options_t* fo = cairo_font_options_create();
  // With hinting off, glyph shapes and positions follow the given advances instead of being
  // snapped by the font.
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, GetAntialias() ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  // The em size in pixels becomes Cairo's font size.
  cairo_set_font_size(cr, metrics.em);

  long total = 0;
  for (int a : advances) total += a;

  // Glyphs in text order, each with its face, so runs can share a face.
  struct Placed {
    const FontFaceData* face;
    cairo_glyph_t glyph;
    std::string utf8;
  };
  std::vector<Placed> placed;
  placed.reserve(text.size());
  long pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = CodePointAt(text, i);
    const int advance = advances[i];
    // Right to left, each glyph is placed from the far end. Example: advances {10, 20} with total
    // 30 put the first glyph at x 20 and the second at 0.
    const double x = options.rightToLeft ? static_cast<double>(total - pen - advance) : static_cast<double>(pen);
    pen += advance;
    // Skipped characters still move the pen forward by their advance.
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) continue;  // controls and low surrogate halves draw nothing
    const GlyphInfo g = fonts.Glyph(primary, ch);
    // The baseline sits at ascent, so origin is the top of the text cell. g.face may be a face
    // other than primary.
    Placed p{g.face, cairo_glyph_t{g.index, x, static_cast<double>(metrics.ascent)}, {}};
    // UTF-8 of the character, so PDF text can be searched and copied.
    // Cairo refuses noncharacters (and would then refuse every later call
    // on this canvas): they are copied as U+FFFD, their glyph still drawn.
    const char32_t copied = (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE ? 0xFFFD : ch;
    // Standard UTF-8 encoding by code point range. Example: U+00E9 becomes C3 A9.
    if (copied < 0x80) {
      p.utf8.push_back(static_cast<char>(copied));
    } else if (copied < 0x800) {
      p.utf8.push_back(static_cast<char>(0xC0 | (copied >> 6)));
      p.utf8.push_back(static_cast<char>(0x80 | (copied & 0x3F)));
    } else if (copied < 0x10000) {
      p.utf8.push_back(static_cast<char>(0xE0 | (copied >> 12)));
      p.utf8.push_back(static_cast<char>(0x80 | ((copied >> 6) & 0x3F)));
      p.utf8.push_back(static_cast<char>(0x80 | (copied & 0x3F)));
    } else {
      p.utf8.push_back(static_cast<char>(0xF0 | (copied >> 18)));
      p.utf8.push_back(static_cast<char>(0x80 | ((copied >> 12) & 0x3F)));
      p.utf8.push_back(static_cast<char>(0x80 | ((copied >> 6) & 0x3F)));
      p.utf8.push_back(static_cast<char>(0x80 | (copied & 0x3F)));
    }
    placed.push_back(std::move(p));
  }
  // Glyphs in a row that share a face go out in one call. A face change starts a new run.
  for (std::size_t start = 0; start < placed.size();) {
    std::size_t end = start;
    while (end < placed.size() && placed[end].face == placed[start].face) ++end;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    for (std::size_t i = start; i < end; ++i) {
      glyphs.push_back(placed[i].glyph);
      // Each cluster maps one character's UTF-8 bytes to exactly one glyph, in text order.
      clusters.push_back(cairo_text_cluster_t{static_cast<int>(placed[i].utf8.size()), 1});
      utf8 += placed[i].utf8;
    }
    cairo_set_font_face(cr, placed[start].face->cairo);
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    start = end;
  }
  // Both lines span the total advance from x 0, measured from the baseline at ascent: the
  // underline below it, the strikeout above it. Each is centred on its thickness, and both are
  // filled in the font's colour with one fill.
  if ((font.style & (kFontUnderline | kFontStrikeOut)) != 0 && total > 0) {
    if (font.style & kFontUnderline) {
      cairo_rectangle(cr, 0, metrics.ascent + metrics.underlinePosition - metrics.underlineThickness / 2.0,
                      static_cast<double>(total), metrics.underlineThickness);
    }
    if (font.style & kFontStrikeOut) {
      cairo_rectangle(cr, 0, metrics.ascent - metrics.strikeoutPosition - metrics.strikeoutThickness / 2.0,
                      static_cast<double>(total), metrics.strikeoutThickness);
    }
    cairo_fill(cr);
  }
  // Any error from the text calls is thrown here, before Drawing restores the saved state.
  Check(cairo_status(cr), "Cannot draw text");
}

}  // namespace zentavo

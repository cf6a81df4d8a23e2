// Raster documents: pages as the dots a printer's driver receives, in the
// colours and at the resolution it asks for. The encoders (CUPS raster and
// PWG raster, written with libcups) live in the print system module; the dots
// come from an image canvas (CairoCanvas::ReadRaster).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace zentavo {

// How drawn pages travel to a queue or into a file.
enum class DocumentFormat { Pdf, CupsRaster, PwgRaster };

// "pdf", "cups-raster", "pwg-raster": the words --list-printers, --explain
// and the messages use.
const char* DocumentFormatName(DocumentFormat format);
// "application/pdf", "application/vnd.cups-raster", "image/pwg-raster".
const char* DocumentMimeType(DocumentFormat format);

// How one dot is stored, as the driver reads it.
enum class RasterColors {
  Black1,  // one bit a dot, set = black: thermal label printers
  Black8,  // one byte a dot, 0 = white, 255 = black
  Gray8,   // one byte a dot, 0 = black, 255 = white
  Rgb8,    // three bytes a dot, red, green, blue
};

// "1-bit black", "8-bit black", "8-bit grey", "8-bit RGB".
const char* RasterColorsName(RasterColors colors);

// Bits a dot takes.
int RasterBitsPerDot(RasterColors colors);

struct RasterMode {
  RasterColors colors = RasterColors::Black1;
  int dpiX = 0;
  int dpiY = 0;
  friend bool operator==(const RasterMode&, const RasterMode&) = default;
};

// The part of a page's image that one raster page holds. The image is the
// whole sheet, upright as the media is fed, at the raster's resolution; the
// raster starts at (left, top) of it and is width x height dots (dots outside
// the image are white). A driver whose sheet has unprintable edges receives
// only the printable part, as CUPS's own rasteriser would give it.
struct RasterPageLayout {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  RasterColors colors = RasterColors::Black1;
};

// One page's dots, rows top to bottom, each bytesPerLine bytes.
struct RasterRows {
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  RasterColors colors = RasterColors::Black1;
  std::vector<unsigned char> data;
};

// Bytes a row of `width` dots takes.
int RasterBytesPerLine(RasterColors colors, int width);

// Writes raster pages into a stream of bytes.
class RasterEncoder {
 public:
  using ByteSink = std::function<void(std::string_view bytes)>;
  virtual ~RasterEncoder() = default;
  // Starts a page for a sheet of widthMm x heightMm (upright, as fed): what
  // part of the sheet's image it holds and in which colours.
  virtual RasterPageLayout BeginPage(double widthMm, double heightMm) = 0;
  // The page's dots, as BeginPage laid them out; the page then ends.
  virtual void WritePage(const RasterRows& rows) = 0;
  // Ends the stream. Throws when its bytes could not all be written.
  virtual void Finish() = 0;
};

// A raster file without a queue: each page the whole sheet at `mode`. Loads
// the print system module (libcups writes the raster).
std::unique_ptr<RasterEncoder> CreateRasterFileEncoder(DocumentFormat format, RasterMode mode,
                                                       RasterEncoder::ByteSink sink);

}  // namespace zentavo

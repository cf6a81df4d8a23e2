// Names and sizes of the raster formats, shared by the library and the print
// system module.
#include "platform/Raster.h"

namespace zentavo {
namespace {

// Looks up each document format's name and MIME type, and each dot colouring's name and bit width,
// in two constant tables. Each lookup scans its table for the enum value, so adding a value means
// adding a row.
struct FormatRow {
  DocumentFormat format;
  const char* name;
  const char* mime;
};
constexpr FormatRow kFormats[] = {
    {DocumentFormat::Pdf, "pdf", "application/pdf"},
    {DocumentFormat::CupsRaster, "cups-raster", "application/vnd.cups-raster"},
    {DocumentFormat::PwgRaster, "pwg-raster", "image/pwg-raster"},
};

struct ColorsRow {
  RasterColors colors;
  const char* name;
  int bits;
};
constexpr ColorsRow kColors[] = {
    {RasterColors::Black1, "1-bit black", 1},
    {RasterColors::Black8, "8-bit black", 8},
    {RasterColors::Gray8, "8-bit grey", 8},
    {RasterColors::Rgb8, "8-bit RGB", 24},
};

const FormatRow& Format(DocumentFormat f) {
  for (const FormatRow& r : kFormats)
    if (r.format == f) return r;
  // A value with no row gets the first row, here "pdf".
  return kFormats[0];
}

const ColorsRow& Colors(RasterColors c) {
  for (const ColorsRow& r : kColors)
    if (r.colors == c) return r;
  // A value with no row gets the 1-bit black row.
  return kColors[0];
}

}  // namespace

const char* DocumentFormatName(DocumentFormat format) { return Format(format).name; }
const char* DocumentMimeType(DocumentFormat format) { return Format(format).mime; }
const char* RasterColorsName(RasterColors colors) { return Colors(colors).name; }
int RasterBitsPerDot(RasterColors colors) { return Colors(colors).bits; }

// Rounds up to whole bytes: 10 dots of 1-bit black are (10+7)/8 = 2 bytes, and 10 dots of RGB are
// (240+7)/8 = 30.
int RasterBytesPerLine(RasterColors colors, int width) { return (width * RasterBitsPerDot(colors) + 7) / 8; }

}  // namespace zentavo

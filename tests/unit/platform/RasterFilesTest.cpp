// Raster files written with libcups through the print system module, read
// back with the layout the PWG raster format publishes (a 4-byte sync word,
// then a 1796-byte page header of 32-bit fields, then the page's lines), and
// the PPD filter lines that tell which type a driver starts from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/PrinterBackend.h"
#include "platform/Raster.h"

namespace zentavo {
namespace {

// A page header field at its byte offset after the sync word.
std::uint32_t Field(const std::string& file, std::size_t offset, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + 4 + offset;
  return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
}
std::string Text(const std::string& file, std::size_t offset) { return std::string(file.c_str() + 4 + offset); }

// Offsets of the fields in the published header layout.
constexpr std::size_t kMediaClass = 0, kHWResolution = 276, kPageSize = 352, kWidth = 372, kHeight = 376,
                      kBitsPerColor = 384, kBitsPerPixel = 388, kBytesPerLine = 392, kColorSpace = 400,
                      kPageSizeName = 1732, kHeaderSize = 1796;

// One page of 50 x 30 mm at 203 dpi, its top-left quarter black.
std::string WriteLabel(DocumentFormat format) {
  std::string out;
  auto encoder = CreateRasterFileEncoder(format, RasterMode{RasterColors::Black1, 203, 203},
                                         [&out](std::string_view bytes) { out.append(bytes); });
  const RasterPageLayout layout = encoder->BeginPage(50, 30);
  EXPECT_EQ(layout.left, 0);
  EXPECT_EQ(layout.top, 0);
  EXPECT_EQ(layout.width, 400) << "399.6 dots, rounded as the page is drawn";
  EXPECT_EQ(layout.height, 240);
  RasterRows rows{layout.width, layout.height, RasterBytesPerLine(layout.colors, layout.width), layout.colors, {}};
  rows.data.assign(static_cast<std::size_t>(rows.bytesPerLine) * rows.height, 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) rows.data[static_cast<std::size_t>(y) * rows.bytesPerLine + x / 8] |= 0x80 >> (x % 8);
  encoder->WritePage(rows);
  encoder->Finish();
  return out;
}

TEST(RasterFiles, PwgRasterHeadsEachPageAsTheFormatSays) {
  const std::string file = WriteLabel(DocumentFormat::PwgRaster);
  ASSERT_GT(file.size(), 4 + kHeaderSize);
  EXPECT_EQ(file.substr(0, 4), "RaS2") << "PWG raster is big-endian";
  EXPECT_EQ(Text(file, kMediaClass), "PwgRaster");
  EXPECT_EQ(Field(file, kHWResolution, true), 203u);
  EXPECT_EQ(Field(file, kHWResolution + 4, true), 203u);
  EXPECT_EQ(Field(file, kPageSize, true), 141u) << "50 mm in points";
  EXPECT_EQ(Field(file, kPageSize + 4, true), 85u);
  EXPECT_EQ(Field(file, kWidth, true), 400u);
  EXPECT_EQ(Field(file, kHeight, true), 240u);
  EXPECT_EQ(Field(file, kBitsPerColor, true), 1u);
  EXPECT_EQ(Field(file, kBitsPerPixel, true), 1u);
  EXPECT_EQ(Field(file, kBytesPerLine, true), 50u);
  EXPECT_EQ(Field(file, kColorSpace, true), 3u) << "black";
  EXPECT_EQ(Text(file, kPageSizeName), "custom_50x30mm_50x30mm");
  // The lines, compressed: 120 equal lines (a repeat count of 119), each 25
  // black bytes (a run of 25: 24) and 25 white ones, then 120 white lines.
  const std::string lines = file.substr(4 + kHeaderSize);
  const std::string expected = std::string("\x77\x18\xff\x18\x00", 5) + std::string("\x77\x31\x00", 3);
  EXPECT_EQ(lines, expected);
}

TEST(RasterFiles, CupsRasterKeepsTheSameDots) {
  const std::string file = WriteLabel(DocumentFormat::CupsRaster);
  ASSERT_GT(file.size(), 4 + kHeaderSize);
  const bool big = file.substr(0, 4) == "RaS2";
  EXPECT_TRUE(big || file.substr(0, 4) == "2SaR") << "a compressed CUPS raster in either byte order";
  EXPECT_EQ(Text(file, kMediaClass), "") << "no PWG class in a CUPS raster";
  EXPECT_EQ(Field(file, kWidth, big), 400u);
  EXPECT_EQ(Field(file, kHeight, big), 240u);
  EXPECT_EQ(Field(file, kBytesPerLine, big), 50u);
  EXPECT_EQ(Field(file, kColorSpace, big), 3u);
  EXPECT_EQ(file.substr(4 + kHeaderSize), WriteLabel(DocumentFormat::PwgRaster).substr(4 + kHeaderSize));
}

TEST(RasterFiles, FailuresAreTheStreamsOwn) {
  // A stream that cannot take the bytes (a full disk): its own error, not libcups's.
  auto failing = CreateRasterFileEncoder(DocumentFormat::PwgRaster, RasterMode{RasterColors::Black1, 203, 203},
                                         [](std::string_view) { throw std::runtime_error("disk full"); });
  const RasterPageLayout layout = failing->BeginPage(50, 30);
  RasterRows rows{layout.width, layout.height, 50, layout.colors, std::vector<unsigned char>(50 * 240, 0)};
  try {
    failing->WritePage(rows);
    failing->Finish();
    FAIL() << "a failed write was not reported";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }

  std::string out;
  auto encoder = CreateRasterFileEncoder(DocumentFormat::PwgRaster, RasterMode{RasterColors::Black1, 203, 203},
                                         [&out](std::string_view b) { out.append(b); });
  EXPECT_THROW(encoder->WritePage(rows), std::logic_error) << "a page before its header";
  encoder->BeginPage(60, 30);
  EXPECT_THROW(encoder->WritePage(rows), std::logic_error) << "dots of another size than the header's";
  EXPECT_THROW(CreateRasterFileEncoder(DocumentFormat::PwgRaster, RasterMode{RasterColors::Black1, 0, 0},
                                       [](std::string_view) {}),
               std::invalid_argument);
}

TEST(DriverFilters, Lines) {
  struct Row {
    const char* line;
    const char* source;   // nullptr: not a filter line
    const char* program;
    const char* why;
  };
  const Row rows[] = {
      {"application/vnd.cups-raster 50 rastertolabel", "application/vnd.cups-raster", "rastertolabel",
       "CUPS's label driver"},
      {"image/pwg-raster 100 -", "image/pwg-raster", "-", "a driverless printer takes it as it is"},
      {"  application/pdf\t0   /opt/My Driver/filter  \n", "application/pdf", "/opt/My Driver/filter",
       "blanks around, a program path with a blank"},
      {"application/vnd.cups-raster rastertolabel", nullptr, nullptr, "no cost"},
      {"application/vnd.cups-raster 50", nullptr, nullptr, "no program"},
      {"raster 50 rastertolabel", nullptr, nullptr, "not a type"},
      {"application/pdf -5 foo", nullptr, nullptr, "a cost that is no whole number"},
      {"application/pdf 99999999999999999999 foo", nullptr, nullptr, "a cost too large"},
      {"", nullptr, nullptr, "empty"},
  };
  for (const Row& r : rows) {
    const auto f = ParseDriverFilter(r.line);
    if (r.source == nullptr) {
      EXPECT_FALSE(f.has_value()) << r.why;
      continue;
    }
    ASSERT_TRUE(f.has_value()) << r.why;
    EXPECT_EQ(f->source, r.source) << r.why;
    EXPECT_EQ(f->program, r.program) << r.why;
  }
}

}  // namespace
}  // namespace zentavo

// The dots of a raster page read from an image: each colour encoding, the
// half-brightness threshold of 1-bit black, the page cut from the sheet with
// white outside it, and a landscape page turned upright.
#include <gtest/gtest.h>

#include <string>

#include "platform/CairoCanvas.h"

namespace zentavo {
namespace {

// A 4 x 2 image: top row black, mid grey 127, mid grey 128, red; bottom row
// white but for a half-transparent black at (0, 1) drawn over nothing.
std::unique_ptr<CairoCanvas> Swatches() {
  auto c = CairoCanvas::CreateImage(4, 2, 203, CanvasKind::Printer);
  c->SetAntialias(false);
  const Rgb colours[] = {{0, 0, 0}, {127, 127, 127}, {128, 128, 128}, {255, 0, 0}};
  for (int x = 0; x < 4; ++x) {
    c->SetBrush({BrushStyle::Solid, colours[x]});
    c->FillRect({x, 0, x + 1, 1});
  }
  return c;
}

RasterPageLayout Whole(RasterColors colors) { return {0, 0, 4, 2, colors}; }

TEST(RasterRead, Encodings) {
  auto c = Swatches();
  struct Row {
    RasterColors colors;
    std::vector<unsigned char> expected;
    const char* why;
  };
  const Row rows[] = {
      // 0.299 R + 0.587 G + 0.114 B: red is 76, below half.
      {RasterColors::Black1, {0xD0, 0x00}, "black, grey 127 and red are dots; grey 128 and white are not"},
      {RasterColors::Black8, {255, 128, 127, 179, 0, 0, 0, 0}, "ink: 255 less the brightness"},
      {RasterColors::Gray8, {0, 127, 128, 76, 255, 255, 255, 255}, "brightness"},
      {RasterColors::Rgb8, {0, 0, 0, 127, 127, 127, 128, 128, 128, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255,
                            255, 255, 255, 255},
       "red, green, blue"},
  };
  for (const Row& r : rows) {
    const RasterRows got = c->ReadRaster(Whole(r.colors));
    EXPECT_EQ(got.width, 4) << r.why;
    EXPECT_EQ(got.height, 2) << r.why;
    EXPECT_EQ(got.bytesPerLine, RasterBytesPerLine(r.colors, 4)) << r.why;
    EXPECT_EQ(got.data, r.expected) << r.why;
  }
}

TEST(RasterRead, TransparentIsWhite) {
  auto c = CairoCanvas::CreateImage(2, 1, 203, CanvasKind::Printer, std::nullopt);
  EXPECT_EQ(c->ReadRaster({0, 0, 2, 1, RasterColors::Gray8}).data, (std::vector<unsigned char>{255, 255}));
}

TEST(RasterRead, PageCutFromTheSheet) {
  auto c = Swatches();
  // One dot in from the left, one row up above the sheet, and past its right
  // edge: what lies outside the image is white.
  const RasterRows got = c->ReadRaster({1, -1, 4, 2, RasterColors::Gray8});
  EXPECT_EQ(got.data, (std::vector<unsigned char>{255, 255, 255, 255, 127, 128, 76, 255}));
  EXPECT_EQ(c->ReadRaster({0, 0, 9, 1, RasterColors::Black1}).bytesPerLine, 2) << "9 dots take 2 bytes";
  EXPECT_THROW(c->ReadRaster({0, 0, 0, 1, RasterColors::Black1}), std::invalid_argument);
}

TEST(RasterRead, LandscapeTurnsUpright) {
  // A landscape page of 3 x 2 dots with its top-left dot black. The page is
  // the sheet turned a quarter counter-clockwise; upright (2 x 3) again, its
  // left edge is the top and its top edge the right: that dot is top right.
  auto c = CairoCanvas::CreateImage(3, 2, 203, CanvasKind::Printer);
  c->SetAntialias(false);
  c->SetBrush({BrushStyle::Solid, {0, 0, 0}});
  c->FillRect({0, 0, 1, 1});
  const RasterRows got = c->ReadRaster({0, 0, 2, 3, RasterColors::Gray8}, true);
  EXPECT_EQ(got.data, (std::vector<unsigned char>{255, 0, 255, 255, 255, 255}));
}

}  // namespace
}  // namespace zentavo

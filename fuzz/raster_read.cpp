// Fuzzes reading a raster page out of a drawn image with the layout a
// driver's page header gives (offsets, size, colours, a landscape turn):
// every dot of the page is written, none read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/CairoCanvas.h"

namespace {

int Take(const std::uint8_t*& data, std::size_t& size, int range, int offset) {
  if (size < 2) return offset;
  const int v = (data[0] << 8 | data[1]) % range + offset;
  data += 2;
  size -= 2;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentavo;
  const int imageW = Take(data, size, 64, 1), imageH = Take(data, size, 64, 1);
  zentavo::RasterPageLayout layout;
  layout.left = Take(data, size, 200, -100);
  layout.top = Take(data, size, 200, -100);
  layout.width = Take(data, size, 96, 1);
  layout.height = Take(data, size, 96, 1);
  layout.colors = static_cast<RasterColors>(Take(data, size, 4, 0));
  const bool turned = Take(data, size, 2, 0) == 1;
  auto image = CairoCanvas::CreateImage(imageW, imageH, 203, CanvasKind::Printer);
  image->SetAntialias(Take(data, size, 2, 0) == 1);
  // Some rectangles in grey levels and colours the input picks.
  while (size >= 6) {
    image->SetBrush({BrushStyle::Solid, Rgb{data[0], data[1], data[2]}});
    image->FillRect({data[3] % 64, data[4] % 64, data[3] % 64 + data[5] % 16, data[4] % 64 + data[5] % 16});
    data += 6;
    size -= 6;
  }
  const RasterRows rows = image->ReadRaster(layout, turned);
  if (rows.width != layout.width || rows.height != layout.height) std::abort();
  if (rows.bytesPerLine != RasterBytesPerLine(layout.colors, layout.width)) std::abort();
  if (rows.data.size() != static_cast<std::size_t>(rows.bytesPerLine) * static_cast<std::size_t>(rows.height))
    std::abort();
  return 0;
}

// Raster pages written with libcups's raster API into a stream of ours: CUPS
// raster (compressed, version 2) for PPD drivers, PWG raster for driverless
// printers and files.
#include "platform/cups/CupsRaster.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zentavo::cups {
namespace {

class Encoder final : public RasterEncoder {
 public:
  Encoder(DocumentFormat format, HeaderSource headers, ByteSink sink)
      : mode_(format == DocumentFormat::PwgRaster ? CUPS_RASTER_WRITE_PWG : CUPS_RASTER_WRITE_COMPRESSED),
        headers_(std::move(headers)),
        sink_(std::move(sink)) {}

  ~Encoder() override {
    // An unfinished stream is dropped: its last bytes reach nothing.
    discarding_ = true;
    if (raster_ != nullptr) cupsRasterClose(raster_);
  }

  RasterPageLayout BeginPage(double widthMm, double heightMm) override {
    header_ = headers_(widthMm, heightMm);
    const std::optional<RasterColors> colors = HeaderColors(header_);
    if (!colors)
      throw std::runtime_error("the driver asks for a raster in " + DescribeHeaderColors(header_) +
                               ", which is not drawn here");
    const int width = static_cast<int>(header_.cupsWidth), height = static_cast<int>(header_.cupsHeight);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || header_.HWResolution[0] == 0 ||
        header_.HWResolution[1] == 0)
      throw std::runtime_error("the driver's page of " + std::to_string(width) + " x " + std::to_string(height) +
                               " dots is out of range");
    if (static_cast<int>(header_.cupsBytesPerLine) != RasterBytesPerLine(*colors, width))
      throw std::runtime_error("the driver's raster lines are " + std::to_string(header_.cupsBytesPerLine) +
                               " bytes, not the " + std::to_string(RasterBytesPerLine(*colors, width)) +
                               " its dots take");
    RasterPageLayout layout;
    layout.colors = *colors;
    layout.width = width;
    layout.height = height;
    // The raster holds the printable part of the sheet; its box is in
    // points from the sheet's lower left corner.
    if (header_.cupsImagingBBox[2] > header_.cupsImagingBBox[0] && header_.cupsPageSize[1] > 0) {
      layout.left = static_cast<int>(std::lround(header_.cupsImagingBBox[0] * header_.HWResolution[0] / 72.0));
      layout.top = static_cast<int>(
          std::lround((header_.cupsPageSize[1] - header_.cupsImagingBBox[3]) * header_.HWResolution[1] / 72.0));
    }
    pageOpen_ = true;
    colors_ = *colors;
    return layout;
  }

  void WritePage(const RasterRows& rows) override {
    if (!pageOpen_) throw std::logic_error("A raster page is written after BeginPage");
    pageOpen_ = false;
    if (rows.width != static_cast<int>(header_.cupsWidth) || rows.height != static_cast<int>(header_.cupsHeight) ||
        rows.bytesPerLine != static_cast<int>(header_.cupsBytesPerLine) || rows.colors != colors_ ||
        rows.data.size() != static_cast<std::size_t>(rows.bytesPerLine) * static_cast<std::size_t>(rows.height))
      throw std::logic_error("The raster page does not have the size its header gives");
    if (raster_ == nullptr) {
      raster_ = cupsRasterOpenIO(&Encoder::Write, this, mode_);
      if (raster_ == nullptr) Failed("cannot start the raster");
    }
    if (!cupsRasterWriteHeader2(raster_, &header_)) Failed("cannot write the page header");
    const auto size = static_cast<unsigned>(rows.data.size());
    if (cupsRasterWritePixels(raster_, const_cast<unsigned char*>(rows.data.data()), size) != size)
      Failed("cannot write the page's dots");
  }

  void Finish() override {
    if (raster_ != nullptr) {
      cupsRasterClose(raster_);  // writes what it still holds
      raster_ = nullptr;
    }
    if (error_) std::rethrow_exception(error_);
  }

 private:
  [[noreturn]] void Failed(const char* what) {
    // The stream's own error (a full disk, a gone queue) says more.
    if (error_) std::rethrow_exception(error_);
    throw std::runtime_error(std::string("Raster: ") + what + ": " + cupsRasterErrorString());
  }

  static ssize_t Write(void* context, unsigned char* buffer, size_t length) {
    auto* self = static_cast<Encoder*>(context);
    if (self->discarding_) return static_cast<ssize_t>(length);
    if (self->error_) return -1;
    try {
      self->sink_(std::string_view(reinterpret_cast<const char*>(buffer), length));
    } catch (...) {
      self->error_ = std::current_exception();
      return -1;
    }
    return static_cast<ssize_t>(length);
  }

  cups_mode_t mode_;
  HeaderSource headers_;
  ByteSink sink_;
  cups_raster_t* raster_ = nullptr;
  cups_page_header2_t header_{};
  RasterColors colors_ = RasterColors::Black1;
  bool pageOpen_ = false;
  bool discarding_ = false;
  std::exception_ptr error_;
};

}  // namespace

std::unique_ptr<RasterEncoder> CreateRasterEncoder(DocumentFormat format, HeaderSource headers,
                                                   RasterEncoder::ByteSink sink) {
  if (format == DocumentFormat::Pdf) throw std::invalid_argument("PDF is no raster");
  return std::make_unique<Encoder>(format, std::move(headers), std::move(sink));
}

RasterEncoder* CreateRasterFileEncoder(DocumentFormat format, RasterMode mode, RasterEncoder::ByteSink sink) {
  if (mode.dpiX <= 0 || mode.dpiY <= 0) throw std::invalid_argument("Resolution out of range");
  // A file has no driver: every page is the whole sheet, headed as PWG
  // raster heads it (a valid CUPS raster header too).
  auto headers = [mode, format](double widthMm, double heightMm) {
    cups_page_header2_t header = PwgHeader(mode, widthMm, heightMm);
    // "PwgRaster" marks a PWG raster page; a CUPS raster page has no class.
    if (format == DocumentFormat::CupsRaster) header.MediaClass[0] = '\0';
    return header;
  };
  return CreateRasterEncoder(format, headers, std::move(sink)).release();
}

}  // namespace zentavo::cups

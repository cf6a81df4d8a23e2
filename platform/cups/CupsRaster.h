// Raster encoders of the print system module.
#pragma once

#include <functional>
#include <memory>

#include "platform/Raster.h"
#include "platform/cups/CupsPpd.h"

namespace zentavo::cups {

// The header of each page, for a sheet of widthMm x heightMm (upright).
using HeaderSource = std::function<cups_page_header2_t(double widthMm, double heightMm)>;

// `format` CupsRaster or PwgRaster; each page headed by `headers`.
std::unique_ptr<RasterEncoder> CreateRasterEncoder(DocumentFormat format, HeaderSource headers,
                                                   RasterEncoder::ByteSink sink);

// The module's entry for raster files (RasterFormats: CreateRasterFileEncoder).
RasterEncoder* CreateRasterFileEncoder(DocumentFormat format, RasterMode mode, RasterEncoder::ByteSink sink);

}  // namespace zentavo::cups

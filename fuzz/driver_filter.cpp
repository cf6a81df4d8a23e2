// Fuzzes the reading of a PPD's filter lines, as a print server hands them
// out, and the format choice made from what they say together with the
// queue's own option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/PrinterBackend.h"
#include "print/PrintFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  const std::string_view line = input.substr(0, cut);
  const std::string_view option = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const auto filter = zentavo::ParseDriverFilter(line);
  if (filter) {
    // Both parts are pieces of the line: a type with a slash, a program.
    if (filter->source.empty() || filter->source.find('/') == std::string::npos || filter->program.empty())
      std::abort();
    if (line.find(filter->source) == std::string_view::npos || line.find(filter->program) == std::string_view::npos)
      std::abort();
  }

  zentavo::QueueCapabilities caps;
  caps.acceptsPdf = size % 2 == 0;
  caps.hasPpd = size % 3 == 0;
  caps.formatOption = std::string(option);
  if (filter) {
    caps.driver = filter->program;
    caps.driverTakesCupsRaster = filter->source == "application/vnd.cups-raster";
    caps.driverless = filter->source == "image/pwg-raster";
  }
  if (size % 5 == 0) caps.raster = zentavo::RasterMode{zentavo::RasterColors::Black1, 203, 203};
  else caps.rasterProblem = std::string(line.substr(0, 40));
  for (auto request : {zentavo::PrintFormatRequest::Auto, zentavo::PrintFormatRequest::Pdf,
                       zentavo::PrintFormatRequest::Raster}) {
    const zentavo::PrintFormatChoice choice = zentavo::ChoosePrintFormat(caps, request);
    if (choice.why.empty()) std::abort();
    // PDF only to a queue that takes it; raster only where one is drawn.
    if (choice.format == zentavo::DocumentFormat::Pdf && !caps.acceptsPdf) std::abort();
    if (choice.format && *choice.format != zentavo::DocumentFormat::Pdf && !caps.raster) std::abort();
  }
  return 0;
}

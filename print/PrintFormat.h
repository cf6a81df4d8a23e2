// Which format a queue's drawn pages travel in, and why: CUPS raster for a
// driver that starts from raster (CUPS's label drivers), PWG raster for a
// driverless printer that takes it, PDF for every other queue. The dots we
// snapped to the printer's resolution then reach its driver unchanged, with
// no second rasteriser in between.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/PrinterBackend.h"

namespace zentavo {

enum class PrintFormatRequest { Auto, Pdf, Raster };

// "auto", "pdf", "raster"; nothing for any other word.
std::optional<PrintFormatRequest> ParsePrintFormatRequest(std::string_view word);
const char* PrintFormatRequestName(PrintFormatRequest request);

struct PrintFormatChoice {
  // Nothing: no drawn page goes to the queue (a raw queue, or a format asked
  // for that the queue does not take).
  std::optional<DocumentFormat> format;
  // One line: why this format, or why none ("its driver rastertolabel takes
  // CUPS raster").
  std::string why;
};

// The format for a queue. A request other than Auto from the command line
// wins over the queue's own option (kPrintFormatOption), which wins over what
// its driver takes.
PrintFormatChoice ChoosePrintFormat(const QueueCapabilities& caps, PrintFormatRequest commandLine);

// "cups-raster: its driver rastertolabel takes CUPS raster", "raw: ...".
std::string DescribePrintFormat(const PrintFormatChoice& choice);

}  // namespace zentavo

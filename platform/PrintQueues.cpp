// Queue texts and defaults shared by the library and the print system module.
#include "platform/CupsQueues.h"

#include <stdexcept>

#include "platform/PrinterBackend.h"

namespace zentavo {

// Supplies the shared queue helpers: a default raster encoder that refuses every request, a parser
// for one PPD filter line, and the text that lists queues. The parser reads the type and the cost
// as blank-separated words and keeps the rest of the line as the program. Nothing here keeps state
// between calls.
std::unique_ptr<RasterEncoder> PrinterBackend::CreateRasterEncoder(const std::string& queue, DocumentFormat format,
                                                                   RasterEncoder::ByteSink) {
  throw std::runtime_error("Printer " + queue + " takes no " + DocumentFormatName(format));
}

std::optional<DriverFilter> ParseDriverFilter(std::string_view line) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  // Skips leading blanks, returns the next run of non-blanks and moves `rest` past it; this is
  // empty when only blanks remain.
  auto word = [&](std::string_view& rest) {
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    std::size_t n = 0;
    while (n < rest.size() && !isBlank(rest[n])) ++n;
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
  };
  std::string_view rest = line;
  const std::string_view source = word(rest);
  const std::string_view cost = word(rest);
  // The program is the rest of the line: a path may hold blanks.
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && (isBlank(rest.back()) || rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  // Only digits count, at most nine, so "50" passes while "-1", "5x" and an empty word fail.
  const bool costIsNumber =
      !cost.empty() && cost.find_first_not_of("0123456789") == std::string_view::npos && cost.size() <= 9;
  // The type must hold a '/': "application/vnd.cups-raster 50 rastertolabel" gives source
  // "application/vnd.cups-raster" and program "rastertolabel".
  if (source.find('/') == std::string_view::npos || !costIsNumber || rest.empty()) return std::nullopt;
  return DriverFilter{std::string(source), std::string(rest)};
}

std::string DescribePrintQueues(const std::vector<PrintQueue>& queues) {
  std::string text;
  for (const PrintQueue& q : queues) {
    if (!text.empty()) text += ", ";
    text += q.name;
    // A description is added only when it says more than the name, as in "front (Front desk),
    // lab".
    if (!q.description.empty() && q.description != q.name) text += " (" + q.description + ")";
  }
  return text;
}

}  // namespace zentavo

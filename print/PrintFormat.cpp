// The choice of a queue's document format.
#include "print/PrintFormat.h"

namespace zentavo {
namespace {

struct RequestRow {
  PrintFormatRequest request;
  const char* name;
};
// Both ParsePrintFormatRequest and PrintFormatRequestName scan this one table, so a word added
// here is accepted and named both ways.
constexpr RequestRow kRequests[] = {
    {PrintFormatRequest::Auto, "auto"},
    {PrintFormatRequest::Pdf, "pdf"},
    {PrintFormatRequest::Raster, "raster"},
};

constexpr const char* kRawQueue = "a raw queue: it takes raw printer data only, not drawn pages";

// The raster the queue takes, if any we draw: the format, and what it is.
struct RasterOffer {
  std::optional<DocumentFormat> format;  // nothing when none is drawn for it
  std::string what;                      // empty when the queue takes no raster at all
};

// The CUPS raster driver is tested first, so a queue that is both driverless and has such a driver
// gets CUPS raster. `what` is set whenever the queue takes raster at all; `format` is set only
// when `c.raster` names a mode drawn here.
RasterOffer RasterOf(const QueueCapabilities& c) {
  RasterOffer offer;
  if (c.driverTakesCupsRaster) {
    offer.what = "its driver " + (c.driver.empty() ? std::string() : c.driver + " ") + "takes CUPS raster";
    if (c.raster) offer.format = DocumentFormat::CupsRaster;
  } else if (c.driverless) {
    offer.what = "a driverless printer that takes PWG raster";
    if (c.raster) offer.format = DocumentFormat::PwgRaster;
  }
  // A queue that takes raster we do not draw gets the reason added: its `rasterProblem`, or "a
  // form" when none is given, e.g. "a driverless printer that takes PWG raster in a form, which is
  // not drawn here".
  if (!offer.what.empty() && !offer.format)
    offer.what += " in " + (c.rasterProblem.empty() ? std::string("a form") : c.rasterProblem) +
                  ", which is not drawn here";
  return offer;
}

// Why a queue that takes no raster of ours gets PDF.
std::string PdfReason(const QueueCapabilities& c) {
  // A queue with a PPD is blamed on its driver before any `rasterProblem` is reported.
  if (c.hasPpd) return "its driver does not take raster";
  if (!c.rasterProblem.empty()) return c.rasterProblem;
  return "it has no driver that takes raster";
}

// Raster we draw wins, then PDF, and otherwise no format: the raster text explains a refused
// raster, and kRawQueue covers a queue that takes neither.
PrintFormatChoice Automatic(const QueueCapabilities& c) {
  const RasterOffer raster = RasterOf(c);
  if (raster.format) return {raster.format, raster.what};
  if (c.acceptsPdf) {
    if (!raster.what.empty()) return {DocumentFormat::Pdf, raster.what + "; PDF instead"};
    return {DocumentFormat::Pdf, PdfReason(c)};
  }
  if (!raster.what.empty()) return {std::nullopt, raster.what};
  return {std::nullopt, kRawQueue};
}

}  // namespace

std::optional<PrintFormatRequest> ParsePrintFormatRequest(std::string_view word) {
  for (const RequestRow& row : kRequests)
    if (word == row.name) return row.request;
  return std::nullopt;
}

const char* PrintFormatRequestName(PrintFormatRequest request) {
  for (const RequestRow& row : kRequests)
    if (row.request == request) return row.name;
  // A value outside the table is named "auto".
  return "auto";
}

// The command line wins when it is not Auto, then the queue's option; `source` names where the
// request came from and starts each `why` built below.
PrintFormatChoice ChoosePrintFormat(const QueueCapabilities& c, PrintFormatRequest commandLine) {
  PrintFormatRequest request = commandLine;
  std::string source, note;
  if (commandLine != PrintFormatRequest::Auto) {
    source = std::string("--print-format ") + PrintFormatRequestName(commandLine);
  } else if (!c.formatOption.empty()) {
    const std::string option = std::string("its option ") + kPrintFormatOption + "=" + c.formatOption;
    // A valid option of "auto" sets `request` to Auto and ends in the automatic case, so its
    // `source` is never shown.
    if (auto r = ParsePrintFormatRequest(c.formatOption)) {
      request = *r;
      source = option;
    } else {
      // A misspelt option is said, never a reason to print nothing.
      note = option + " is not auto, pdf or raster and is ignored; ";
    }
  }

  // Computed for every request, because a refused PDF request reports the automatic reason.
  PrintFormatChoice automatic = Automatic(c);
  switch (request) {
    case PrintFormatRequest::Auto:
      automatic.why = note + automatic.why;
      return automatic;
    case PrintFormatRequest::Pdf:
      // The reason is the source alone, e.g. "--print-format pdf".
      if (c.acceptsPdf) return {DocumentFormat::Pdf, source};
      return {std::nullopt, source + ", but it takes no PDF: " + automatic.why};
    case PrintFormatRequest::Raster: {
      const RasterOffer raster = RasterOf(c);
      // For example: "--print-format raster; its driver X takes CUPS raster".
      if (raster.format) return {raster.format, source + "; " + raster.what};
      if (!raster.what.empty()) return {std::nullopt, source + ", but " + raster.what};
      // The queue takes no raster of any kind, so the reason is why PDF would have been chosen, or
      // that it is raw.
      return {std::nullopt, source + ", but " + (c.acceptsPdf ? PdfReason(c) : std::string(kRawQueue))};
    }
  }
  // Reached only for a value outside the enum.
  return automatic;
}

std::string DescribePrintFormat(const PrintFormatChoice& choice) {
  // A choice without a format reads "none: " followed by its reason.
  return std::string(choice.format ? DocumentFormatName(*choice.format) : "none") + ": " + choice.why;
}

}  // namespace zentavo

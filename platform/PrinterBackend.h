// What the printer layer needs of the platform's print system: the queues,
// what each can do (resolution, media with margins, sources, duplex, what its
// driver takes), and documents streamed into a queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CupsQueues.h"
#include "platform/Raster.h"

namespace zentavo {

// A sheet size a queue offers; lengths in hundredths of a millimetre.
struct MediaSize {
  std::string name;  // PWG self-describing name, e.g. "iso_a4_210x297mm"
  int width = 0;
  int length = 0;
  int left = 0, right = 0, top = 0, bottom = 0;  // unprintable edges
};

struct MediaSource {
  std::string name;         // IPP keyword, e.g. "tray-1"
  std::string displayName;  // as the driver names it
};

struct QueueCapabilities {
  int dpiX = 0;
  int dpiY = 0;
  std::vector<MediaSize> media;
  std::optional<MediaSize> defaultMedia;
  std::vector<MediaSource> sources;
  bool duplex = false;
  bool customSizes = false;  // takes any size within its range as Custom.WxHmm
  bool acceptsPdf = false;   // drawn pages can go to it (raw queues cannot)

  // What its driver takes, for the choice between PDF and raster
  // (print/PrintFormat.h). `driver`: the program its PPD names for what it
  // takes first, e.g. "rastertolabel"; empty without one.
  std::string driver;
  bool hasPpd = false;
  bool driverTakesCupsRaster = false;  // a filter of its PPD starts from CUPS raster
  bool driverless = false;             // the printer itself takes PWG raster (IPP Everywhere)
  // The raster to draw for it: colours and resolution as its driver asks for
  // them by default. Nothing when it takes no raster, or one we do not draw
  // (then `rasterProblem` says which).
  std::optional<RasterMode> raster;
  std::string rasterProblem;
  // Our own option of the queue, "zentavo-print-format" (auto, pdf or raster),
  // as the user's or the system's lpoptions give it; empty when not set.
  std::string formatOption;
};

// One filter of a PPD as libcups lists it, e.g. "application/vnd.cups-raster
// 50 rastertolabel": the type its program starts from, and the program ("-"
// when the printer takes that type as it is).
struct DriverFilter {
  std::string source;
  std::string program;
};
// Nothing when the line lacks a type, a whole-number cost or a program.
std::optional<DriverFilter> ParseDriverFilter(std::string_view line);

// The queue option a clinic's administrator sets to choose the format of a
// queue's documents (lpoptions -p QUEUE -o zentavo-print-format=pdf).
inline constexpr const char* kPrintFormatOption = "zentavo-print-format";

struct JobOptions {
  std::string media;    // a MediaSize name or "Custom.WxHmm"
  int copies = 1;
  std::string source;   // empty: the queue's own choice
  std::string sides;    // empty, "one-sided", "two-sided-long-edge", "two-sided-short-edge"
};

// One document on its way into a queue. Nothing is printed unless Finish
// succeeds; dropping a document unfinished cancels it.
class SpoolDocument {
 public:
  virtual ~SpoolDocument() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Returns the job id; throws with the print system's reason.
  virtual int Finish() = 0;
  virtual void Cancel() = 0;
};

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;
  virtual std::vector<PrintQueue> Queues() = 0;
  // Empty when no default destination is set.
  virtual std::string DefaultQueue() = 0;
  // Nothing when the queue cannot be asked.
  virtual std::optional<QueueCapabilities> Capabilities(const std::string& queue) = 0;
  // `format` is a MIME type: "application/pdf", "application/vnd.cups-raster",
  // "image/pwg-raster", or "application/vnd.cups-raw".
  virtual std::unique_ptr<SpoolDocument> StartDocument(const std::string& queue, const std::string& title,
                                                       const std::string& format,
                                                       const JobOptions& options) = 0;
  // Raster pages for `queue` in `format` (CupsRaster or PwgRaster), each page
  // headed as the queue's driver reads it (resolution, colours, size,
  // darkness and speed at the queue's defaults), written into `sink`. Throws
  // when the queue takes no raster of that format.
  virtual std::unique_ptr<RasterEncoder> CreateRasterEncoder(const std::string& queue, DocumentFormat format,
                                                             RasterEncoder::ByteSink sink);
  // Why the last request did not reach the print server (it cannot be
  // reached, or did not answer in time), naming the server; empty when it
  // answered. Tells "no queues" from "no server" after an empty Queues().
  virtual std::string ServerProblem() { return {}; }
};

std::unique_ptr<PrinterBackend> CreateCupsBackend();

}  // namespace zentavo

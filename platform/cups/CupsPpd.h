// A queue's PPD as its print server hands it out, read with libcups: the
// types its driver starts from, and the raster page header CUPS's own
// rasteriser would give that driver (the PPD's defaults: resolution,
// colours, darkness, media type, tear-off position ...).
#pragma once

#include <cups/cups.h>
#include <cups/raster.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PrinterBackend.h"
#include "platform/Raster.h"
#include "platform/cups/CupsServer.h"

typedef struct ppd_file_s ppd_file_t;

namespace zentavo::cups {

class QueuePpd {
 public:
  // The PPD of `queue`, fetched over the server's bounded connection; null
  // when the server keeps none for it (raw queues, queues without a driver).
  // Throws ServerFailure when the server did not answer, runtime_error when
  // the PPD cannot be read.
  static std::shared_ptr<QueuePpd> Fetch(CupsServer& server, const std::string& queue);
  // The PPD in `text` (throws when libcups cannot read it).
  explicit QueuePpd(const std::string& text);
  ~QueuePpd();
  QueuePpd(const QueuePpd&) = delete;
  QueuePpd& operator=(const QueuePpd&) = delete;

  const std::vector<DriverFilter>& Filters() const { return filters_; }

  // The page header for a sheet of widthMm x heightMm (upright): the PPD's
  // defaults with the sheet as its page size (a size of the PPD when one
  // matches, else a custom size when the PPD takes them). Throws when the
  // PPD's page settings cannot be interpreted.
  cups_page_header2_t Header(double widthMm, double heightMm);
  // The header of the PPD's own default page size.
  cups_page_header2_t DefaultHeader();

 private:
  cups_page_header2_t Interpret(const std::string& pageSize);
  std::string PageSizeFor(double widthMm, double heightMm) const;

  std::mutex mutex_;  // marking and interpreting change the PPD's state
  ppd_file_t* ppd_ = nullptr;
  std::vector<DriverFilter> filters_;
};

// The colours we draw for a header's colour space and depth; nothing for
// any other (then DescribeHeaderColors names it).
std::optional<RasterColors> HeaderColors(const cups_page_header2_t& header);
std::string DescribeHeaderColors(const cups_page_header2_t& header);

// The colours of a PWG raster type ("black_1", "sgray_8" ...) we draw.
std::optional<RasterColors> PwgTypeColors(std::string_view type);

// The PWG raster header for a sheet of widthMm x heightMm at `mode`.
cups_page_header2_t PwgHeader(RasterMode mode, double widthMm, double heightMm);

// A PPD longer than this is not read: the largest drivers' PPDs are a few
// hundred kilobytes.
inline constexpr std::size_t kMaxPpdBytes = 16 * 1024 * 1024;

}  // namespace zentavo::cups

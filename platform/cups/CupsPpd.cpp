// Queue PPDs read with libcups, and the raster page headers made from them.
#include "platform/cups/CupsPpd.h"

// libcups marks its PPD functions deprecated in favour of the IPP attributes
// of a destination, but the type a queue's driver starts from and the page
// settings that driver reads (darkness, media type, tear-off position) are in
// its PPD only, and CUPS's own filters read them with these same functions.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/ScopeGuard.h"

namespace zentavo::cups {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// A PPD size within this many points of the sheet is that sheet (sizes in
// PPDs are rounded to whole or tenth points).
constexpr double kSizeTolerancePt = 1.0;

// Queue names hold no blanks or slashes, but may hold characters a URL path
// does not; everything but the unreserved ones is escaped.
std::string EscapedPathPart(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// "50", "50.25": hundredths at most, "." as the separator whatever the locale.
std::string MmText(double mm) {
  char buffer[32];
  const double rounded = std::nearbyint(mm * 100) / 100;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0";
  std::string s(buffer, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

struct ColorsRow {
  cups_cspace_t space;
  unsigned bits;
  RasterColors colors;
};
// The colour spaces and depths we draw; single-channel spaces have no order.
constexpr ColorsRow kHeaderColors[] = {
    {CUPS_CSPACE_K, 1, RasterColors::Black1},   {CUPS_CSPACE_K, 8, RasterColors::Black8},
    {CUPS_CSPACE_W, 8, RasterColors::Gray8},    {CUPS_CSPACE_SW, 8, RasterColors::Gray8},
    {CUPS_CSPACE_RGB, 8, RasterColors::Rgb8},   {CUPS_CSPACE_SRGB, 8, RasterColors::Rgb8},
};

struct PwgTypeRow {
  RasterColors colors;
  const char* type;
};
constexpr PwgTypeRow kPwgTypes[] = {
    {RasterColors::Black1, "black_1"},
    {RasterColors::Black8, "black_8"},
    {RasterColors::Gray8, "sgray_8"},
    {RasterColors::Rgb8, "srgb_8"},
};

}  // namespace

std::shared_ptr<QueuePpd> QueuePpd::Fetch(CupsServer& server, const std::string& queue) {
  std::optional<std::string> text = server.Get("/printers/" + EscapedPathPart(queue) + ".ppd", kMaxPpdBytes);
  if (!text) return nullptr;
  return std::make_shared<QueuePpd>(*text);
}

QueuePpd::QueuePpd(const std::string& text) {
  // libcups reads PPDs from its own files only: the text goes into an
  // anonymous one in memory.
  const int fd = ::memfd_create("zentavo-ppd", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot keep the PPD: ") + std::strerror(errno));
  ScopeGuard closeFd([fd] { ::close(fd); });
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("cannot keep the PPD: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  cups_file_t* file = cupsFileOpenFd(fd, "r");
  if (file == nullptr) throw std::runtime_error("cannot read the PPD");
  closeFd.Dismiss();  // the cups file owns it now
  ppd_ = ppdOpen2(file);
  cupsFileClose(file);
  if (ppd_ == nullptr) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    throw std::runtime_error(std::string("its PPD cannot be read: ") + ppdErrorString(status) + " on line " +
                             std::to_string(line));
  }
  for (int i = 0; i < ppd_->num_filters; ++i)
    if (auto f = ParseDriverFilter(ppd_->filters[i] != nullptr ? ppd_->filters[i] : "")) filters_.push_back(*f);
}

QueuePpd::~QueuePpd() {
  if (ppd_ != nullptr) ppdClose(ppd_);
}

std::string QueuePpd::PageSizeFor(double widthMm, double heightMm) const {
  const double w = widthMm * kPointsPerMm, h = heightMm * kPointsPerMm;
  for (int i = 0; i < ppd_->num_sizes; ++i) {
    const ppd_size_t& size = ppd_->sizes[i];
    if (std::strcmp(size.name, "Custom") == 0) continue;
    if (std::abs(size.width - w) <= kSizeTolerancePt && std::abs(size.length - h) <= kSizeTolerancePt)
      return size.name;
  }
  if (ppd_->variable_sizes) return "Custom." + MmText(widthMm) + "x" + MmText(heightMm) + "mm";
  return {};  // the driver's default size; the page is cut or padded to it
}

cups_page_header2_t QueuePpd::Interpret(const std::string& pageSize) {
  std::lock_guard lock(mutex_);
  ppdMarkDefaults(ppd_);
  cups_option_t* options = nullptr;
  int count = 0;
  if (!pageSize.empty()) count = cupsAddOption("PageSize", pageSize.c_str(), count, &options);
  ScopeGuard free([&] { cupsFreeOptions(count, options); });
  cupsMarkOptions(ppd_, count, options);
  cups_page_header2_t header;
  if (cupsRasterInterpretPPD(&header, ppd_, count, options, nullptr) != 0)
    throw std::runtime_error(std::string("its PPD's page settings cannot be read: ") + cupsRasterErrorString());
  return header;
}

cups_page_header2_t QueuePpd::Header(double widthMm, double heightMm) {
  return Interpret(PageSizeFor(widthMm, heightMm));
}

cups_page_header2_t QueuePpd::DefaultHeader() { return Interpret({}); }

std::optional<RasterColors> HeaderColors(const cups_page_header2_t& h) {
  const bool oneChannel = h.cupsColorSpace != CUPS_CSPACE_RGB && h.cupsColorSpace != CUPS_CSPACE_SRGB;
  if (!oneChannel && h.cupsColorOrder != CUPS_ORDER_CHUNKED) return std::nullopt;
  for (const ColorsRow& row : kHeaderColors)
    if (row.space == h.cupsColorSpace && row.bits == h.cupsBitsPerColor) return row.colors;
  return std::nullopt;
}

std::string DescribeHeaderColors(const cups_page_header2_t& h) {
  std::string text = "colour space " + std::to_string(static_cast<int>(h.cupsColorSpace)) + " with " +
                     std::to_string(h.cupsBitsPerColor) + " bits a colour";
  if (h.cupsColorOrder != CUPS_ORDER_CHUNKED) text += ", colours in bands or planes";
  return text;
}

std::optional<RasterColors> PwgTypeColors(std::string_view type) {
  for (const PwgTypeRow& row : kPwgTypes)
    if (type == row.type) return row.colors;
  return std::nullopt;
}

cups_page_header2_t PwgHeader(RasterMode mode, double widthMm, double heightMm) {
  const char* type = "black_1";
  for (const PwgTypeRow& row : kPwgTypes)
    if (row.colors == mode.colors) type = row.type;
  pwg_media_t* media = pwgMediaForSize(static_cast<int>(std::nearbyint(widthMm * 100)),
                                       static_cast<int>(std::nearbyint(heightMm * 100)));
  cups_page_header2_t header;
  if (media == nullptr || !cupsRasterInitPWGHeader(&header, media, type, mode.dpiX, mode.dpiY, "one-sided", nullptr))
    throw std::runtime_error(std::string("cannot head a PWG raster page: ") + cupsRasterErrorString());
  // libcups truncates the sheet to whole dots (a 60 mm label at 203 dpi,
  // 479.5 dots, becomes 479); the page is drawn rounded, as CUPS's PPD
  // rasteriser rounds it, so no edge column or row is cut off.
  header.cupsWidth = static_cast<unsigned>(std::lround(widthMm / 25.4 * mode.dpiX));
  header.cupsHeight = static_cast<unsigned>(std::lround(heightMm / 25.4 * mode.dpiY));
  header.cupsBytesPerLine = (header.cupsWidth * header.cupsBitsPerPixel + 7) / 8;
  return header;
}

}  // namespace zentavo::cups

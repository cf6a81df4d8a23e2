// Raster documents on their way to a queue: the page drawn at the raster's
// resolution without smoothing, its dots handed to the queue's encoder once
// per copy, the job sent as one copy in the raster's type, a landscape page
// turned upright, and nothing submitted when a page fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/Canvas.h"
#include "print/DocumentSinks.h"
#include "print/frxPrinter.h"

namespace zentavo {
namespace {

struct Submitted {
  std::string queue, title, format;
  JobOptions options;
  std::string bytes;
  bool finished = false, cancelled = false;
};

class RecordingDocument final : public SpoolDocument {
 public:
  explicit RecordingDocument(Submitted& s) : s_(s) {}
  void Write(std::string_view bytes) override { s_.bytes.append(bytes); }
  int Finish() override {
    s_.finished = true;
    return 1;
  }
  void Cancel() override { s_.cancelled = true; }

 private:
  Submitted& s_;
};

struct EncodedPage {
  double widthMm, heightMm;
  RasterRows rows;
};

// Lays every page out whole, as a driver without unprintable edges does, and
// writes a marker byte a page so the document's bytes can be counted.
class RecordingEncoder final : public RasterEncoder {
 public:
  RecordingEncoder(std::vector<EncodedPage>& pages, RasterMode mode, ByteSink sink)
      : pages_(pages), mode_(mode), sink_(std::move(sink)) {}
  RasterPageLayout BeginPage(double widthMm, double heightMm) override {
    current_ = {widthMm, heightMm, {}};
    RasterPageLayout l;
    l.width = static_cast<int>(std::lround(widthMm / 25.4 * mode_.dpiX));
    l.height = static_cast<int>(std::lround(heightMm / 25.4 * mode_.dpiY));
    l.colors = mode_.colors;
    return l;
  }
  void WritePage(const RasterRows& rows) override {
    current_.rows = rows;
    pages_.push_back(current_);
    sink_("P");
  }
  void Finish() override { sink_("E"); }

 private:
  std::vector<EncodedPage>& pages_;
  RasterMode mode_;
  ByteSink sink_;
  EncodedPage current_{};
};

class RasterBackend final : public PrinterBackend {
 public:
  explicit RasterBackend(QueueCapabilities c) : caps(std::move(c)) {}
  std::vector<PrintQueue> Queues() override { return {{"ZebraZPL", "Zebra", true}}; }
  std::string DefaultQueue() override { return "ZebraZPL"; }
  std::optional<QueueCapabilities> Capabilities(const std::string&) override { return caps; }
  std::unique_ptr<SpoolDocument> StartDocument(const std::string& queue, const std::string& title,
                                               const std::string& format, const JobOptions& options) override {
    submitted.push_back(std::make_unique<Submitted>());
    Submitted& s = *submitted.back();
    s.queue = queue;
    s.title = title;
    s.format = format;
    s.options = options;
    return std::make_unique<RecordingDocument>(s);
  }
  std::unique_ptr<RasterEncoder> CreateRasterEncoder(const std::string&, DocumentFormat format,
                                                     RasterEncoder::ByteSink sink) override {
    formats.push_back(format);
    return std::make_unique<RecordingEncoder>(pages, *caps.raster, std::move(sink));
  }

  QueueCapabilities caps;
  std::vector<std::unique_ptr<Submitted>> submitted;
  std::vector<EncodedPage> pages;
  std::vector<DocumentFormat> formats;
};

QueueCapabilities ZebraZpl() {
  QueueCapabilities c;
  c.dpiX = c.dpiY = 203;
  c.customSizes = true;
  c.acceptsPdf = true;
  c.hasPpd = true;
  c.driverTakesCupsRaster = true;
  c.driver = "rastertolabel";
  c.raster = RasterMode{RasterColors::Black1, 203, 203};
  return c;
}

bool Dot(const RasterRows& rows, int x, int y) {
  return (rows.data[static_cast<std::size_t>(y) * rows.bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// Prints one page of width x height mm whose top-left quarter is black;
// returns whether the page's canvas smoothed edges.
bool PrintQuarter(TfrxPrinter& p, double width, double height, bool landscape, int copies) {
  p.DocumentName = "T1_123";
  p.SelectPrintPaper(256, width, height, landscape, 7, 1, copies);
  p.StartPrintDocument();
  p.StartPrintPage();
  Canvas& c = p.PrintCanvas();
  const bool smoothed = c.GetAntialias();
  c.SetBrush({BrushStyle::Solid, {0, 0, 0}});
  c.FillRect({0, 0, c.Width() / 2, c.Height() / 2});
  p.EndPrintPage();
  p.EndPrintDocument();
  return smoothed;
}

TEST(RasterSink, LabelTravelsAsItsDriversRaster) {
  RasterBackend backend(ZebraZpl());
  TfrxPrinter p("ZebraZPL", "", backend);
  p.LoadSettings();
  ASSERT_TRUE(p.FormatChoice().format.has_value());
  EXPECT_EQ(*p.FormatChoice().format, DocumentFormat::CupsRaster);
  EXPECT_FALSE(PrintQuarter(p, 50, 30, false, 3)) << "a 1-bit page is drawn without smoothing";

  ASSERT_EQ(backend.submitted.size(), 1u);
  const Submitted& s = *backend.submitted[0];
  EXPECT_EQ(s.format, "application/vnd.cups-raster");
  EXPECT_EQ(s.options.copies, 1) << "the raster carries its copies itself";
  EXPECT_EQ(s.options.media, "Custom.50x30mm");
  EXPECT_EQ(s.title, "T1_123");
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.bytes, "PPPE") << "three copies, then the end of the stream, in the job";
  ASSERT_EQ(backend.formats, std::vector<DocumentFormat>{DocumentFormat::CupsRaster});

  ASSERT_EQ(backend.pages.size(), 3u);
  const RasterRows& rows = backend.pages[0].rows;
  EXPECT_DOUBLE_EQ(backend.pages[0].widthMm, 50);
  EXPECT_DOUBLE_EQ(backend.pages[0].heightMm, 30);
  // 50 x 30 mm at 203 dpi: 399.6 x 239.8 dots.
  EXPECT_EQ(rows.width, 400);
  EXPECT_EQ(rows.height, 240);
  EXPECT_EQ(rows.bytesPerLine, 50);
  EXPECT_TRUE(Dot(rows, 0, 0));
  EXPECT_TRUE(Dot(rows, 199, 119)) << "the quarter's last dot";
  EXPECT_FALSE(Dot(rows, 200, 119));
  EXPECT_FALSE(Dot(rows, 199, 120));
  EXPECT_FALSE(Dot(rows, 399, 0));
  EXPECT_FALSE(Dot(rows, 399, 239));
  EXPECT_EQ(backend.pages[1].rows.data, rows.data);
  EXPECT_EQ(backend.pages[2].rows.data, rows.data);
}

TEST(RasterSink, LandscapePageStandsUpright) {
  RasterBackend backend(ZebraZpl());
  TfrxPrinter p("ZebraZPL", "", backend);
  p.LoadSettings();
  // A landscape page turns the 50 x 30 mm sheet a quarter counter-clockwise:
  // the page is drawn 30 x 50; the raster stands as the sheet is fed, 50 x 30,
  // the page's left edge at its top and the page's top edge at its right.
  PrintQuarter(p, 50, 30, true, 1);
  ASSERT_EQ(backend.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(backend.pages[0].widthMm, 50);
  EXPECT_DOUBLE_EQ(backend.pages[0].heightMm, 30);
  EXPECT_EQ(backend.submitted[0]->options.media, "Custom.50x30mm");
  const RasterRows& rows = backend.pages[0].rows;
  ASSERT_EQ(rows.width, 400);
  ASSERT_EQ(rows.height, 240);
  // The drawn page (240 x 400) had its top-left quarter black: upright, that
  // quarter lies at the right of the raster's top half.
  EXPECT_TRUE(Dot(rows, 399, 0));
  EXPECT_TRUE(Dot(rows, 200, 119));
  EXPECT_FALSE(Dot(rows, 199, 0));
  EXPECT_FALSE(Dot(rows, 200, 120));
}

TEST(RasterSink, DriverlessPrinterGetsPwgRaster) {
  QueueCapabilities c = ZebraZpl();
  c.driverTakesCupsRaster = false;
  c.driverless = true;
  c.raster = RasterMode{RasterColors::Gray8, 300, 300};
  c.dpiX = c.dpiY = 300;
  RasterBackend backend(c);
  TfrxPrinter p("Driverless", "", backend);
  p.LoadSettings();
  EXPECT_TRUE(PrintQuarter(p, 50, 30, false, 1)) << "grey keeps its smooth edges";
  ASSERT_EQ(backend.submitted.size(), 1u);
  EXPECT_EQ(backend.submitted[0]->format, "image/pwg-raster");
  ASSERT_EQ(backend.pages.size(), 1u);
  const RasterRows& rows = backend.pages[0].rows;
  EXPECT_EQ(rows.colors, RasterColors::Gray8);
  EXPECT_EQ(rows.bytesPerLine, rows.width);
  EXPECT_EQ(rows.data[0], 0) << "black";
  EXPECT_EQ(rows.data[static_cast<std::size_t>(rows.width) - 1], 255) << "white";
}

TEST(RasterSink, ForcedPdfAndFailuresSubmitNothingHalfMade) {
  RasterBackend backend(ZebraZpl());
  TfrxPrinter p("ZebraZPL", "", backend);
  p.LoadSettings();
  p.SetPrintFormat(PrintFormatRequest::Pdf);
  PrintQuarter(p, 50, 30, false, 2);
  ASSERT_EQ(backend.submitted.size(), 1u);
  EXPECT_EQ(backend.submitted[0]->format, "application/pdf");
  EXPECT_EQ(backend.submitted[0]->options.copies, 2) << "PDF copies stay the job's";
  EXPECT_TRUE(backend.pages.empty());

  // A page that fails while drawn: the raster job is cancelled, never finished.
  p.SetPrintFormat(PrintFormatRequest::Auto);
  p.SelectPrintPaper(256, 50, 30, false, 7, 1, 1);
  p.StartPrintDocument();
  p.StartPrintPage();
  p.AbortPrintDocument();
  ASSERT_EQ(backend.submitted.size(), 2u);
  EXPECT_FALSE(backend.submitted[1]->finished);
  EXPECT_TRUE(backend.submitted[1]->cancelled);
}

TEST(RasterSink, RawQueueAndUndrawableRasterAreRefused) {
  QueueCapabilities c = ZebraZpl();
  c.raster.reset();
  c.rasterProblem = "colour space 6 with 16 bits a colour";
  RasterBackend backend(c);
  TfrxPrinter p("Odd", "", backend);
  p.LoadSettings();
  p.SetPrintFormat(PrintFormatRequest::Raster);
  try {
    p.SelectPrintPaper(256, 50, 30, false, 7, 1, 1);
    FAIL() << "raster forced where none is drawn";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Printer Odd takes no drawn pages: --print-format raster, but its driver rastertolabel takes CUPS "
              "raster in colour space 6 with 16 bits a colour, which is not drawn here");
  }
  EXPECT_TRUE(backend.submitted.empty());
}

}  // namespace
}  // namespace zentavo

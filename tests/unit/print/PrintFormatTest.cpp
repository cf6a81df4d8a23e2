// The format a queue's drawn pages travel in: what its driver takes, its own
// option, the command line, and the words that say why.
#include "print/PrintFormat.h"

#include <gtest/gtest.h>

namespace zentavo {
namespace {

// Each kind is one queue shape, built by Make from the same base.
enum class Queue { ZebraZpl, OddDriver, Driverless, DriverlessGreyOnly, PdfDriver, PpdLess, Raw, PwgOnlyPrinter };

// Every kind starts at 203 dpi with one custom 50 x 30 mm medium, taking PDF. The switch adds only
// what sets the kind apart: a PPD, a raster driver, being driverless, a drawable raster mode, or a
// rasterProblem text.
QueueCapabilities Make(Queue kind) {
  QueueCapabilities c;
  c.dpiX = c.dpiY = 203;
  c.media = {MediaSize{"custom_50x30mm_50x30mm", 5000, 3000}};
  c.acceptsPdf = true;
  switch (kind) {
    case Queue::ZebraZpl:
      c.hasPpd = true;
      c.driverTakesCupsRaster = true;
      c.driver = "rastertolabel";
      c.raster = RasterMode{RasterColors::Black1, 203, 203};
      break;
    case Queue::OddDriver:  // a raster driver asking for what we do not draw
      c.hasPpd = true;
      c.driverTakesCupsRaster = true;
      c.driver = "rastertoodd";
      // raster stays unset here. rasterProblem's text is spliced word for word into the reason, as
      // the OddDriver rows show.
      c.rasterProblem = "colour space 6 with 16 bits a colour";
      break;
    case Queue::Driverless:
      c.hasPpd = true;
      c.driverless = true;
      c.raster = RasterMode{RasterColors::Black1, 203, 203};
      break;
    case Queue::DriverlessGreyOnly:
      c.driverless = true;
      c.rasterProblem = "PWG raster types cmyk_16";
      break;
    // PdfDriver has a PPD without a raster driver, and PpdLess has nothing added: Auto leaves both
    // on PDF.
    case Queue::PdfDriver: c.hasPpd = true; break;
    case Queue::PpdLess: break;
    // Raw differs from the base only in having no media and taking no PDF.
    case Queue::Raw:
      c.media.clear();
      c.acceptsPdf = false;
      break;
    // This kind shows PWG raster chosen with no PDF at all, and PDF refused when forced.
    case Queue::PwgOnlyPrinter:  // a printer reached directly that takes no PDF
      c.acceptsPdf = false;
      c.driverless = true;
      c.raster = RasterMode{RasterColors::Gray8, 300, 300};
      break;
  }
  return c;
}

// Each row gives the queue's option and the command line's request, and compares the described
// choice: the format word before the colon, then the reasons. The command line wins over the
// option, and the option wins over Auto. A misspelt option is named and ignored. A format forced
// on a queue that cannot take it gives none, never another format.
TEST(PrintFormat, ChoiceAndReason) {
  using R = PrintFormatRequest;
  struct Row {
    Queue queue;
    R request;
    const char* option;  // the queue's zentavo-print-format
    const char* expected;
    const char* why;
  };
  const Row rows[] = {
      {Queue::ZebraZpl, R::Auto, "", "cups-raster: its driver rastertolabel takes CUPS raster",
       "CUPS's label driver starts from raster"},
      {Queue::Driverless, R::Auto, "", "pwg-raster: a driverless printer that takes PWG raster",
       "a driverless printer gets PWG raster"},
      {Queue::PwgOnlyPrinter, R::Auto, "", "pwg-raster: a driverless printer that takes PWG raster",
       "no PDF needed for PWG raster"},
      {Queue::PdfDriver, R::Auto, "", "pdf: its driver does not take raster", "every other queue keeps PDF"},
      {Queue::PpdLess, R::Auto, "", "pdf: it has no driver that takes raster", "no PPD, no PWG raster"},
      {Queue::OddDriver, R::Auto, "",
       "pdf: its driver rastertoodd takes CUPS raster in colour space 6 with 16 bits a colour, which is not drawn "
       "here; PDF instead",
       "a raster we do not draw falls back to PDF, saying so"},
      {Queue::DriverlessGreyOnly, R::Auto, "",
       "pdf: a driverless printer that takes PWG raster in PWG raster types cmyk_16, which is not drawn here; PDF "
       "instead",
       "so does a driverless printer's"},
      {Queue::Raw, R::Auto, "", "none: a raw queue: it takes raw printer data only, not drawn pages",
       "raw queues stay raw"},
      {Queue::ZebraZpl, R::Pdf, "", "pdf: --print-format pdf", "the command line forces PDF"},
      {Queue::ZebraZpl, R::Auto, "pdf", "pdf: its option zentavo-print-format=pdf", "so does the queue's option"},
      {Queue::ZebraZpl, R::Raster, "pdf", "cups-raster: --print-format raster; its driver rastertolabel takes CUPS raster",
       "the command line wins over the option"},
      {Queue::PdfDriver, R::Auto, "raster", "none: its option zentavo-print-format=raster, but its driver does not take raster",
       "raster asked of a PDF driver prints nothing rather than something else"},
      {Queue::ZebraZpl, R::Auto, "auto", "cups-raster: its driver rastertolabel takes CUPS raster",
       "an option of auto is the automatic choice"},
      {Queue::ZebraZpl, R::Auto, "Raster",
       "cups-raster: its option zentavo-print-format=Raster is not auto, pdf or raster and is ignored; its driver "
       "rastertolabel takes CUPS raster",
       "a misspelt option is said and ignored"},
      {Queue::Raw, R::Pdf, "", "none: --print-format pdf, but it takes no PDF: a raw queue: it takes raw printer data "
                              "only, not drawn pages",
       "a raw queue takes no PDF either"},
      {Queue::PwgOnlyPrinter, R::Pdf, "",
       "none: --print-format pdf, but it takes no PDF: a driverless printer that takes PWG raster",
       "PDF forced on a printer without it"},
      {Queue::OddDriver, R::Raster, "",
       "none: --print-format raster, but its driver rastertoodd takes CUPS raster in colour space 6 with 16 bits a "
       "colour, which is not drawn here",
       "raster forced where we cannot draw it"},
      {Queue::Raw, R::Raster, "",
       "none: --print-format raster, but a raw queue: it takes raw printer data only, not drawn pages",
       "raster forced on a raw queue"},
  };
  // Make builds a fresh copy for each row, so one row's formatOption never reaches the next.
  for (const Row& r : rows) {
    QueueCapabilities c = Make(r.queue);
    c.formatOption = r.option;
    EXPECT_EQ(DescribePrintFormat(ChoosePrintFormat(c, r.request)), r.expected) << r.why;
  }
}

// Only the three exact lower-case words parse. Capitals, a trailing blank, other format names and
// the empty string all give nullopt.
TEST(PrintFormat, RequestWords) {
  EXPECT_EQ(ParsePrintFormatRequest("auto"), PrintFormatRequest::Auto);
  EXPECT_EQ(ParsePrintFormatRequest("pdf"), PrintFormatRequest::Pdf);
  EXPECT_EQ(ParsePrintFormatRequest("raster"), PrintFormatRequest::Raster);
  for (const char* word : {"", "PDF", "png", "raster ", "cups-raster"})
    EXPECT_FALSE(ParsePrintFormatRequest(word).has_value()) << word;
}

}  // namespace
}  // namespace zentavo

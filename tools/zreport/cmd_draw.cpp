// zreport draw: a template's pages as designed (no preparation) into a PDF,
// PostScript or PNG file, with named memos and barcodes filled in.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/CairoCanvas.h"
#include "platform/Cp1254.h"
#include "platform/Escaping.h"
#include "platform/ScopeGuard.h"
#include "render/DesignedPage.h"
#include "barcode/frxBarcode.h"
#include "report/frxClass.h"
#include "templates/Templates.h"
#include "tools/zreport/Arguments.h"
#include "tools/zreport/Commands.h"
#include "tools/zreport/PreparedInput.h"

namespace zreport {

// Draw never prepares the report, so its Arguments accepts no --data, --query, --param or
// --timeout, and this text does not take in ZREPORT_DATA_OPTIONS_USAGE.
const char* const kDrawUsage =
    "usage: zreport draw [--password P] TEMPLATE [--set Name=Text ...]\n"
    "                    [--format pdf|png|ps] [--dpi N] [-o OUT]\n"
    "  TEMPLATE is a template file or a built-in name (LabBarkod3050, LabBarkod,\n"
    "  SonucBarkodu, frxReport1, RaporODYO). Draws every page as designed, without\n"
    "  preparing the report: each visible, printable object at its place, as the\n"
    "  printer would at N dots per inch.\n"
    "  --set Name=Text  puts Text (UTF-8) into the memo or barcode Name; the text is\n"
    "                   data and is printed as given (repeatable)\n"
    "  --format F       pdf, png or ps (default: from the extension of OUT, else pdf)\n"
    "  --dpi N          resolution (default 300)\n"
    "  -o, --output OUT the file to write (default: the template's name with the\n"
    "                   format's extension); a PNG holds one page, further pages go\n"
    "                   to OUT-2.png, OUT-3.png ...\n";

namespace {

using zentavo::CairoCanvas;

// Returns the lower-cased text after the last dot, or empty when there is no dot or the last dot
// sits in a folder name. For example, "out/Page.PNG" gives "png", "a.b/file" gives "", and "file."
// gives "".
std::string Extension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return e;
}

// Strips the folder and the last extension, so "tpl/Lab.frx" gives "Lab". A leading dot is kept
// (dot > 0), so ".frx" stays ".frx".
std::string BaseName(const std::string& path) {
  std::string b = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (auto dot = b.find_last_of('.'); dot != std::string::npos && dot > 0) b.erase(dot);
  return b;
}

// The page's paper in the page's own units; the PNG branch below divides the same values by 25.4,
// so they are millimetres.
zentavo::PaperSize PaperOf(const zentavo::TfrxReportPage& page) {
  return zentavo::PaperSize{page.PaperWidth(), page.PaperHeight()};
}

// Page 1 keeps OUT. Later pages get "-N" before the extension, so "out/lab.png" for page 3 gives
// "out/lab-3.png". The extension comes back lower-cased: "LAB.PNG" for page 2 gives "LAB-2.png".
// With no extension the result is "lab-3".
std::string PngPageName(const std::string& out, int page) {
  if (page == 1) return out;
  const std::string ext = Extension(out);
  const std::string stem = ext.empty() ? out : out.substr(0, out.size() - ext.size() - 1);
  return stem + "-" + std::to_string(page) + (ext.empty() ? "" : "." + ext);
}

}  // namespace

// Only the exact "-o" is renamed so that both spellings reach the one "output" option. "-oOUT" is
// not split here, unlike TakeOutput.
int RunDraw(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args;
  for (const std::string& a : rawArgs) args.push_back(a == "-o" ? "--output" : a);
  Arguments a(args, {"password", "set", "format", "dpi", "output"}, {});
  const std::string& input = a.OnlyPositional("TEMPLATE");
  // The default is 300, as the usage says; the other two figures bound what --dpi may be.
  const int dpi = a.IntValue("dpi", 300, 24, 2400);
  auto out = a.Value("output");
  std::string format;
  // An explicit --format wins even when OUT's extension says otherwise. OUT's extension is used
  // only when it is png, ps or pdf, so "-o x.txt" draws a PDF into x.txt.
  if (auto f = a.Value("format")) {
    format = *f;
  } else if (out && (Extension(*out) == "png" || Extension(*out) == "ps" || Extension(*out) == "pdf")) {
    format = Extension(*out);
  } else {
    format = "pdf";
  }
  // Only a --format value can fail here; the other two branches always yield a valid format.
  if (format != "pdf" && format != "png" && format != "ps") {
    throw UsageError("--format wants pdf, png or ps, not \"" + format + "\"");
  }
  // The default lands in the current folder: "tpl/Lab.frx" with png gives "Lab.png".
  const std::string path = out ? *out : BaseName(input) + "." + format;
  auto password = a.Value("password");
  // Load messages are printed but do not stop the drawing; they only turn the exit status to 1 at
  // the end.
  bool failed = false;
  auto report = zentavo::LoadTemplateArgument(input, password ? &*password : nullptr, [&](const std::string& text) {
    std::fprintf(stderr, "zreport draw: %s", zentavo::EscapeControlsByLine(EngineMessage(text)).c_str());
    failed = true;
  });
  // Settings are applied in the order given, so a second --set for the same name replaces the
  // first.
  for (const std::string& s : a.Values("set")) ApplySetting(*report, s);

  const std::vector<zentavo::TfrxReportPage*> pages = report->ReportPages();
  if (pages.empty()) throw std::runtime_error("the template has no report page");
  const int total = static_cast<int>(pages.size());
  if (format == "png") {
    // A drawing that fails part way leaves none of its pages.
    std::vector<std::string> written;
    // Deletes every PNG recorded so far if anything below throws; Dismiss after the last page
    // keeps them.
    zentavo::ScopeGuard removeWritten([&written] {
      for (const std::string& page : written) std::remove(page.c_str());
    });
    for (int i = 0; i < total; ++i) {
      zentavo::TfrxReportPage& page = *pages[static_cast<std::size_t>(i)];
      // Millimetres to pixels, rounded to nearest: 210 mm at 300 dpi is 2480.3, which becomes
      // 2480.
      const int w = static_cast<int>(page.PaperWidth() / 25.4 * dpi + 0.5);
      const int h = static_cast<int>(page.PaperHeight() / 25.4 * dpi + 0.5);
      auto canvas = CairoCanvas::CreateImage(w, h, dpi, zentavo::CanvasKind::Printer);
      // Each page is drawn knowing the number of designed pages, not a prepared page count.
      zentavo::DrawDesignedPage(page, *canvas, total);
      canvas->WritePng(PngPageName(path, i + 1));
      // Recorded only after it is written, so the guard removes just files that exist.
      written.push_back(PngPageName(path, i + 1));
    }
    removeWritten.Dismiss();
    // After the guard is dismissed, load messages alone decide the status.
    return failed ? 1 : 0;
  }
  const auto kind = format == "pdf" ? CairoCanvas::Format::Pdf : CairoCanvas::Format::PostScript;
  // The first page's paper opens the document; each later page brings its own paper through
  // NewPage.
  auto canvas = CairoCanvas::CreateDocument(kind, path, PaperOf(*pages.front()), dpi);
  for (int i = 0; i < total; ++i) {
    if (i > 0) canvas->NewPage(PaperOf(*pages[static_cast<std::size_t>(i)]));
    zentavo::DrawDesignedPage(*pages[static_cast<std::size_t>(i)], *canvas, total);
  }
  // The document is complete only once Finish has run.
  canvas->Finish();
  return failed ? 1 : 0;
}

}  // namespace zreport

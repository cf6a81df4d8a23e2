// zreport printers: the printers as the engine sees them.
#include <cstdio>
#include <stdexcept>

#include "print/frxPrinter.h"
#include "tools/zreport/Arguments.h"
#include "tools/zreport/Commands.h"

namespace zreport {

// extern gives this namespace-scope const pointer external linkage, which a const object would
// otherwise lack, so another file can name it.
extern const char* const kPrintersUsage =
    "usage: zreport printers\n"
    "\n"
    "Lists the installed printers: queue name, whether it is the default,\n"
    "resolution, default sheet and its unprintable edges in millimetres, and the\n"
    "format drawn pages travel in (pdf, cups-raster, pwg-raster) with the reason.\n";

// Takes no options and no positional arguments.
int RunPrinters(const std::vector<std::string>& args) {
  Arguments a(args, {}, {});
  if (!a.Positional().empty()) throw UsageError("no arguments expected");
  zentavo::TfrxPrinters& list = zentavo::SharedPrinterList();
  // An empty list with a reason from the print server is an error; an empty reason means the
  // server answered with no printers.
  if (!list.HasSystemPrinters()) {
    // "No printers" only when the print server said so, not when it could
    // not be asked.
    if (!list.NoPrintersReason().empty()) throw std::runtime_error(list.NoPrintersReason());
    std::printf("no printers\n");
    return 0;
  }
  // Each printer's second column is "default" when its index matches the current printer, else
  // "-".
  const int current = list.CurrentIndex();
  for (int i = 0; i < list.Count(); ++i) {
    zentavo::TfrxCustomPrinter& p = list.PrinterAt(i);
    // A printer whose settings fail to load gets a line with its error, and the loop moves on to
    // the next printer.
    try {
      p.LoadSettings();
    } catch (const std::exception& e) {
      std::printf("%s\t%s\terror: %s\n", p.PrinterName.c_str(), i == current ? "default" : "-", e.what());
      continue;
    }
    if (!p.SettingsLoaded) {
      std::printf("%s\t%s\tnot available\n", p.PrinterName.c_str(), i == current ? "default" : "-");
    } else if (p.Resolution.x == 0) {
      std::printf("%s\t%s\traw queue\n", p.PrinterName.c_str(), i == current ? "default" : "-");
    } else {
      // Only a TfrxPrinter has a format choice; any other printer leaves the last tab-separated
      // column empty.
      const auto* queue = dynamic_cast<const zentavo::TfrxPrinter*>(&p);
      const std::string format = queue != nullptr ? zentavo::DescribePrintFormat(queue->FormatChoice()) : "";
      std::printf("%s\t%s\t%dx%d dpi\tsheet %.2f x %.2f mm\tunprintable %.2f %.2f %.2f %.2f mm\t%s\n",
                  p.PrinterName.c_str(), i == current ? "default" : "-", p.Resolution.x, p.Resolution.y,
                  p.SheetWidth, p.SheetHeight, p.UnprintableLeft, p.UnprintableTop, p.UnprintableRight,
                  p.UnprintableBottom, format.c_str());
    }
  }
  return 0;
}

}  // namespace zreport

// How labels would travel, for --explain: the queue each printer name
// selects, the format its documents take and why, asked of the print system
// as the print run would ask it.
#include <algorithm>
#include <stdexcept>

#include "app/Explain.h"
#include "app/LabelPlan.h"
#include "app/MainForm.h"
#include "print/frxPrinter.h"

namespace zentavo {
namespace {

struct Entry {
  std::string printer;  // Windows-1254, as the request or the template names it
  std::string queue;    // empty: none
  std::string format;   // empty: none
  std::string why;
};

std::string Json(const Entry& e) {
  return "{\"printer\": " + JsonString(e.printer) +
         ", \"queue\": " + (e.queue.empty() ? std::string("null") : JsonUtf8String(e.queue)) +
         ", \"format\": " + (e.format.empty() ? std::string("null") : JsonUtf8String(e.format)) +
         ", \"why\": " + JsonUtf8String(e.why) + "}";
}

// The queue a printer name selects, as the print run selects it: the queue
// of that name, else the current (default) one.
Entry QueueFor(const std::string& name, TfrxPrinters& printers) {
  Entry e{name, {}, {}, {}};
  if (!printers.HasSystemPrinters()) {
    e.why = printers.NoPrintersReason().empty() ? "no printer is installed" : printers.NoPrintersReason();
    return e;
  }
  const int found = printers.FindPrinter(name);
  const int index = found >= 0 ? found : printers.CurrentIndex();
  if (index < 0) {
    e.why = "no queue has this name and no default printer is set";
    return e;
  }
  TfrxCustomPrinter& p = printers.PrinterAt(index);
  e.queue = p.PrinterName;
  try {
    p.LoadSettings();
  } catch (const std::exception& error) {
    e.why = error.what();
    return e;
  }
  auto* queue = dynamic_cast<TfrxPrinter*>(&p);
  if (!p.SettingsLoaded || queue == nullptr) {
    e.why = "its settings could not be read";
    return e;
  }
  const PrintFormatChoice& choice = queue->FormatChoice();
  if (choice.format) e.format = DocumentFormatName(*choice.format);
  e.why = (found < 0 ? "no queue has this name, so the default prints; " : "") + choice.why;
  return e;
}

}  // namespace

std::string TForm1::ExplainPrinting(const std::vector<LabelPlan>& plans) {
  std::vector<std::string> names;
  for (const LabelPlan& plan : plans) {
    const std::string name = plan.printer ? *plan.printer : Template(plan.templateName).PrintOptions.Printer;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::vector<Entry> entries;
  if (options_.outputDir) {
    // Files instead of queues: the print system is not asked.
    for (const std::string& name : names)
      entries.push_back({name, {}, options_.format, "--output writes " + options_.format + " files"});
  } else {
    TfrxPrinters& printers = SharedPrinterList();
    printers.SetPrintFormat(options_.printFormat);
    for (const std::string& name : names) entries.push_back(QueueFor(name, printers));
  }
  std::string out = "[\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += "    " + Json(entries[i]) + (i + 1 < entries.size() ? ",\n" : "\n");
  return out + "  ]";
}

}  // namespace zentavo

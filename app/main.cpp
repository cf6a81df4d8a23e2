// zentavo: the label program. One request in, labels out, then exit.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Explain.h"
#include "app/LabelPlan.h"
#include "app/MainForm.h"
#include "platform/CupsQueues.h"
#include "platform/Escaping.h"
#include "platform/Ui.h"
#include "print/frxPrintJob.h"
#include "print/frxPrinter.h"
#include "ZentavoVersion.h"

namespace {

using namespace zentavo;

// One line a queue: name, description, "(default)" or nothing, and the
// format its labels travel in with the reason.
int ListPrinters(const ProgramOptions& options) {
  // Reads the shared printer list that the print runs use, so each queue's format is the one its
  // labels would get.
  TfrxPrinters& printers = SharedPrinterList();
  // "No printers" only when the print server said so, not when it could not
  // be asked.
  if (!printers.HasSystemPrinters()) {
    // A non-empty reason means the server could not be asked; the exit status 1 separates this
    // from an empty list, which exits 0.
    if (!printers.NoPrintersReason().empty()) {
      std::fprintf(stderr, "zentavo: %s\n", EscapeControls(printers.NoPrintersReason()).c_str());
      return 1;
    }
    std::printf("no printers\n");
    return 0;
  }
  // The format is set before any settings are loaded, so that each FormatChoice reflects
  // --print-format.
  printers.SetPrintFormat(options.printFormat);
  // Each queue the server lists that the printer list cannot find keeps the "not available" text.
  const auto queues = ListPrintQueues();
  for (const PrintQueue& q : queues) {
    std::string format = "not available: its settings could not be read";
    if (const int index = printers.FindPrinter(q.name); index >= 0) {
      TfrxCustomPrinter& p = printers.PrinterAt(index);
      try {
        p.LoadSettings();
        // LoadSettings may throw or leave SettingsLoaded false; in both cases, and for entries
        // that are not TfrxPrinter, the fallback text stays.
        if (auto* queue = dynamic_cast<TfrxPrinter*>(&p); queue != nullptr && p.SettingsLoaded)
          format = DescribePrintFormat(queue->FormatChoice());
      } catch (const std::exception& e) {
        format = std::string("not available: ") + e.what();
      }
    }
    // Tab-separated fields; escaping the server's strings keeps a control character in a name from
    // breaking the one-line-per-queue layout.
    std::printf("%s\t%s\t%s\t%s\n", EscapeControls(q.name).c_str(), EscapeControls(q.description).c_str(),
                q.isDefault ? "(default)" : "", EscapeControls(format).c_str());
  }
  return 0;
}

// Exit status: 0 when done, 1 when a job or the listing failed, 2 when the request starts nothing
// headless (as for usage errors).
int Run(const ProgramOptions& options) {
  if (options.help) {
    std::printf("%s", ProgramUsage());
    return 0;
  }
  if (options.version) {
    std::printf("zentavo %s\n", kProgramVersion);
    return 0;
  }
  if (options.listPrinters) return ListPrinters(options);
  // Extra words only warn; the first word remains the request.
  for (const std::string& extra : options.ignoredArguments)
    std::fprintf(stderr, "zentavo: ignoring the extra argument \"%s\" (the request is one argument)\n",
                 zentavo::EscapeControls(extra).c_str());

  std::unique_ptr<Ui> ui;
  // A button job asked for on the command line runs without the window.
  if (!options.explain && !options.job) ui = CreateGtkUi(TForm1::kApplicationTitle);
  // windowed is false when CreateGtkUi gives no Ui; the headless Ui then takes over and the
  // request runs through FormShow below.
  const bool windowed = ui != nullptr;
  if (!windowed) ui = CreateHeadlessUi();

  TForm1 form(options, *ui);
  // The request is decoded without dispatching, so nothing prints. The lambda asks the print
  // system only when the request plans labels.
  if (options.explain) {
    form.DecodeRequestOnce();
    std::printf("%s", ExplainRequest(form.RequestText(), options.job, [&form](const std::vector<LabelPlan>& plans) {
                        return form.ExplainPrinting(plans);
                      }).c_str());
    return 0;
  }
  if (options.job) {
    form.RunJob(*options.job);
    return form.JobFailed() ? 1 : 0;
  }
  if (windowed) {
    const WindowDesign design = form.Design();
    ui->RunMainWindow(design);
    return form.JobFailed() ? 1 : 0;
  }
  // Only an automatic request starts a job here; a window request has nothing to press.
  form.FormShow();
  if (!form.JobStarted()) {
    std::fprintf(stderr,
                 "zentavo: the request starts no job by itself and there is no display for the "
                 "window; choose one with --job lab|result|lab3050|file\n");
    return 2;
  }
  return form.JobFailed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  zentavo::InstallPrinting();
  try {
    const ProgramOptions options =
        zentavo::ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    return Run(options);
  } catch (const zentavo::UsageError& e) {
    std::fprintf(stderr, "zentavo: %s\n%s", zentavo::EscapeControls(e.what()).c_str(), zentavo::ProgramUsage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo: %s\n", zentavo::EscapeControls(e.what()).c_str());
    return 1;
  }
}

// The automatic label job in process, 1 and 51 labels, on a label printer
// whose driver takes CUPS raster: each label prepared, drawn at 203 dpi,
// thresholded and written with libcups's raster API; beside it the same job
// sent as PDF, in the same run. The print server is left out (the documents'
// bytes are counted and dropped): bench/raster_spooler.sh times the spooler.
// We aim for 51 raster labels under 60 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "platform/Ui.h"
#include "print/DocumentSinks.h"
#include "print/frxPrintJob.h"
#include "print/frxPrinter.h"

namespace {

using namespace zentavo;

std::atomic<std::size_t> droppedBytes{0};

class DroppedDocument final : public SpoolDocument {
 public:
  void Write(std::string_view bytes) override { droppedBytes += bytes.size(); }
  int Finish() override { return 1; }
  void Cancel() override {}
};

// A label printer of CUPS's Zebra driver, 203 dpi, 1-bit black, custom sizes;
// its raster headed as a file's (the PPD's header costs no more).
class LabelPrinterBackend final : public PrinterBackend {
 public:
  static QueueCapabilities Caps() {
    QueueCapabilities c;
    c.dpiX = c.dpiY = 203;
    c.customSizes = true;
    c.acceptsPdf = true;
    c.media = {MediaSize{"custom_50x30mm_50x30mm", 5000, 3000}};
    c.hasPpd = true;
    c.driverTakesCupsRaster = true;
    c.driver = "rastertolabel";
    c.raster = RasterMode{RasterColors::Black1, 203, 203};
    return c;
  }
  std::vector<PrintQueue> Queues() override { return {{"Pelmora_Korvane", "Pelmora Korvane", true}}; }
  std::string DefaultQueue() override { return "Pelmora_Korvane"; }
  std::optional<QueueCapabilities> Capabilities(const std::string&) override { return Caps(); }
  std::unique_ptr<SpoolDocument> StartDocument(const std::string&, const std::string&, const std::string&,
                                               const JobOptions&) override {
    return std::make_unique<DroppedDocument>();
  }
  std::unique_ptr<RasterEncoder> CreateRasterEncoder(const std::string&, DocumentFormat format,
                                                     RasterEncoder::ByteSink sink) override {
    return CreateRasterFileEncoder(format, *Caps().raster, std::move(sink));
  }
};

std::string Request(int labels) {
  std::string r = "|1|ZIVERO+LAB|%C3%87A%C4%9ERI+%C4%B0%C5%9E|AY%C5%9EE+%C3%96ZT%C3%9CRK|09.12.2026|P1024|X|01.01.1980|"
                  "Kad%C4%B1n|";
  for (int i = 1; i <= labels; ++i) r += "T" + std::to_string(i) + "|Test+" + std::to_string(i) + "|" +
                                         std::to_string(1234567000 + i) + "|";
  return r;
}

void RunJob(benchmark::State& state, PrintFormatRequest format) {
  InstallPrinting();
  static LabelPrinterBackend backend;
  SetSharedPrinterList(std::make_unique<TfrxPrinters>(backend));
  const int labels = static_cast<int>(state.range(0));
  ProgramOptions options;
  options.request = Request(labels);
  options.printFormat = format;
  auto ui = CreateHeadlessUi();
  TForm1 form(options, *ui);
  droppedBytes = 0;
  for (auto _ : state) {
    form.RunJob(ButtonJob::Lab3050);
    if (form.JobFailed()) {
      state.SkipWithError("the label job failed");
      break;
    }
  }
  state.counters["labels"] = labels;
  state.counters["bytes/label"] =
      static_cast<double>(droppedBytes.load()) / static_cast<double>(labels * std::max<int64_t>(1, state.iterations()));
  SetSharedPrinterList(nullptr);
}

void BM_LabelsAsRaster(benchmark::State& state) { RunJob(state, PrintFormatRequest::Auto); }
void BM_LabelsAsPdf(benchmark::State& state) { RunJob(state, PrintFormatRequest::Pdf); }
BENCHMARK(BM_LabelsAsRaster)->Arg(1)->Arg(51)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsAsPdf)->Arg(1)->Arg(51)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

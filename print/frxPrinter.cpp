// Printers and the printer list.
#include "print/frxPrinter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Canvas.h"
#include "platform/Cp1254.h"
#include "print/DocumentFinisher.h"
#include "print/DocumentSinks.h"
#include "report/frxPaper.h"
#include "report/frxRes.h"

namespace zentavo {
namespace {

// Used to turn millimetres into device pixels and back.
constexpr double kMmPerInch = 25.4;
// Sizes a queue reports and sizes of the paper table differ by rounding
// (A4 is 209.9 x 297.04 mm in a PPD): within this they are the same sheet.
constexpr double kSizeToleranceMm = 1.0;
// Numbers for a driver's own papers and sources start above the custom size,
// as Windows drivers number theirs.
constexpr int kFirstDriverNumber = 257;

// The test is inclusive: 209.9 and 210 are the same size, and so are 210 and 211.
bool SameSize(double a, double b) { return std::abs(a - b) <= kSizeToleranceMm; }

// In the default rounding mode, halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes
// 14.
int RoundTiesEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// For example, 50.46 gives 505 tenths, which makes "50" followed by ".5"; 50.04 gives 500 tenths
// and just "50".
std::string MmText(double mm) {
  // Whole tenths are enough for any sheet; no trailing zeros ("50", "50.5").
  int tenths = RoundTiesEven(mm * 10);
  std::string s = std::to_string(tenths / 10);
  if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- base

TfrxCustomPrinter::TfrxCustomPrinter(std::string printerName, std::string portName)
    : PrinterName(std::move(printerName)), PortName(std::move(portName)) {
  // Index 0 of each list is always this custom paper and default bin; LoadSettings resizes both
  // lists back to 1 so that these entries stay.
  PaperList.push_back({frxResources().Get("prCustom"), kCustomPaperSize});
  BinList.push_back({frxResources().Get("prDefault"), DeviceSettings::kAutoSource});
}

TfrxCustomPrinter::~TfrxCustomPrinter() = default;

// The base printer has no canvas: any drawing request throws.
Canvas& TfrxCustomPrinter::PrintCanvas() { throw std::runtime_error(kCanvasDoesNotAllowDrawing); }

// Returns -1 when no paper has that number.
int TfrxCustomPrinter::PaperIndexOf(int number) const {
  for (std::size_t i = 0; i < PaperList.size(); ++i)
    if (PaperList[i].number == number) return static_cast<int>(i);
  return -1;
}

int TfrxCustomPrinter::PaperNumberOf(std::string_view name) const {
  for (const TfrxPaperItem& p : PaperList)
    if (SameTextAscii(p.name, name)) return p.number;
  // An unknown name falls back to the first entry, which is the custom paper the constructor put
  // there.
  return PaperList.front().number;
}

// ---------------------------------------------------------------- TfrxPrinter

// A sheet as the device sees it: millimetres, unprintable edges, and the
// media name the queue knows it by.
struct TfrxPrinter::Sheet {
  // All values are in millimetres; the edges are the unprintable margins.
  double width = 0, height = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string media;
};

// The backend is kept by pointer and must outlive the printer; both capabilities and sinks are
// fetched through it on demand.
TfrxPrinter::TfrxPrinter(std::string printerName, std::string portName, PrinterBackend& backend)
    : TfrxCustomPrinter(std::move(printerName), std::move(portName)), backend_(&backend) {
  capabilities_ = [this] { return backend_->Capabilities(PrinterName); };
  sinks_ = [this](const DocumentStart& start) { return CreateSpoolSink(*backend_, start); };
}

// A printer built this way has a null `backend_`, which RequireDrawing and StartRawJob check
// before use.
TfrxPrinter::TfrxPrinter(std::string printerName, CapabilitiesSource capabilities, SinkFactory sinks)
    : TfrxCustomPrinter(std::move(printerName), ""),
      capabilities_(std::move(capabilities)),
      sinks_(std::move(sinks)) {}

// An unfinished document is aborted and an open raw job cancelled rather than submitted.
TfrxPrinter::~TfrxPrinter() {
  if (document_) document_->Abort();
  if (rawJob_) rawJob_->Cancel();
}

// The steps run in order: read capabilities, number papers and bins, choose default settings,
// choose the format, then measure the sheet. Once SettingsLoaded is set, later calls do nothing.
void TfrxPrinter::LoadSettings() {
  if (SettingsLoaded) return;
  std::optional<QueueCapabilities> caps = capabilities_();
  // A queue that cannot be asked stays unloaded; the next selection tries again.
  if (!caps) return;
  caps_ = std::move(*caps);
  papers_.clear();
  bins_.clear();
  PaperList.resize(1);
  BinList.resize(1);

  int nextNumber = kFirstDriverNumber;
  for (const MediaSize& m : caps_.media) {
    // Media sizes are in hundredths of a millimetre: a width of 5000 is 50 mm.
    const double w = m.width / 100.0, h = m.length / 100.0;
    int number = 0;
    for (int n = 1; n < kCustomPaperSize && number == 0; ++n)
      if (auto p = PaperDimensions(n); p && SameSize(p->width, w) && SameSize(p->height, h)) number = n;
    // A size not in the paper table gets a driver number: the first such size gets 257, the next
    // 258.
    if (number == 0) number = nextNumber++;
    papers_.push_back({number, m});
    PaperList.push_back({m.name, number});
  }
  // Bins are numbered on their own, also from 257, each in the queue's order.
  nextNumber = kFirstDriverNumber;
  for (const MediaSource& s : caps_.sources) {
    bins_.push_back({nextNumber, s.name});
    BinList.push_back({s.displayName, nextNumber++});
  }

  settings_ = DeviceSettings{};
  if (caps_.defaultMedia) {
    auto it = std::find_if(papers_.begin(), papers_.end(),
                           [&](const MediaPaper& p) { return p.media.name == caps_.defaultMedia->name; });
    settings_.paperSize = it != papers_.end() ? it->number : kCustomPaperSize;
    // These fields hold tenths of a millimetre, so the hundredths are divided by ten with integer
    // division: 20990 becomes 2099.
    settings_.paperWidth = caps_.defaultMedia->width / 10;
    settings_.paperLength = caps_.defaultMedia->length / 10;
  } else {
    settings_.paperSize = papers_.empty() ? kCustomPaperSize : papers_.front().number;
  }

  format_ = ChoosePrintFormat(caps_, formatRequest_);
  // Sheet size and edges are measured only when TakesDrawnPages holds.
  if (TakesDrawnPages()) ReadDeviceMetrics();
  InitialPaperNumber = PaperNumber = settings_.paperSize;
  InitialSheetWidth = SheetWidth;
  InitialSheetHeight = SheetHeight;
  // Any orientation other than portrait counts as landscape.
  InitialLandscape = Landscape = settings_.orientation != DeviceSettings::kPortrait;
  BinOverride = -1;
  SettingsLoaded = true;
}

// For a table paper, the lookup tries the queue's media with that number (the last match wins),
// then the paper table, then the queue's default media. A queue media of the same size, within
// tolerance, then supplies the margins and the media name. A size with no media becomes
// "Custom.<w>x<h>mm", e.g. "Custom.50.5x30mm". A number found nowhere leaves width and height at
// 0.
TfrxPrinter::Sheet TfrxPrinter::SheetFor(const DeviceSettings& s) const {
  double w = 0, h = 0;
  const MediaSize* media = nullptr;
  if (s.paperSize == kCustomPaperSize) {
    w = s.paperWidth / 10.0;
    h = s.paperLength / 10.0;
  } else {
    for (const MediaPaper& p : papers_)
      if (p.number == s.paperSize) media = &p.media;
    if (media != nullptr) {
      w = media->width / 100.0;
      h = media->length / 100.0;
    } else if (auto p = PaperDimensions(s.paperSize)) {
      w = p->width;
      h = p->height;
    } else if (caps_.defaultMedia) {
      media = &*caps_.defaultMedia;
      w = media->width / 100.0;
      h = media->length / 100.0;
    }
  }
  if (media == nullptr)
    for (const MediaPaper& p : papers_)
      if (SameSize(p.media.width / 100.0, w) && SameSize(p.media.length / 100.0, h)) media = &p.media;

  Sheet sheet;
  sheet.width = w;
  sheet.height = h;
  if (media != nullptr) {
    sheet.media = media->name;
    sheet.left = media->left / 100.0;
    sheet.right = media->right / 100.0;
    sheet.top = media->top / 100.0;
    sheet.bottom = media->bottom / 100.0;
  } else {
    sheet.media = "Custom." + MmText(w) + "x" + MmText(h) + "mm";
  }
  // The edges rotate: the new left is the old top, top the old right, right the old bottom, and
  // bottom the old left.
  if (s.orientation == DeviceSettings::kLandscape) {
    // The sheet turns a quarter counter-clockwise: its top edge becomes the left.
    sheet = Sheet{h, w, sheet.top, sheet.right, sheet.bottom, sheet.left, sheet.media};
  }
  return sheet;
}

// For example, 210 mm at 203 dpi is 1678.35 pixels, which rounds to 1678, and is reported back as
// 209.956 mm.
void TfrxPrinter::ReadDeviceMetrics() {
  Resolution = {caps_.dpiX, caps_.dpiY};
  // A queue that takes PDF but names no resolution still prints what we send
  // at any resolution; 300 dpi keeps barcode modules whole on most devices.
  // (A raster queue always names one: its raster's.)
  if (caps_.acceptsPdf && (Resolution.x == 0 || Resolution.y == 0)) Resolution = {300, 300};
  // Only a queue that names no resolution and takes no PDF gets here.
  if (Resolution.x == 0 || Resolution.y == 0) throw std::runtime_error("Printer selected is not valid");
  const Sheet sheet = SheetFor(settings_);
  // Through whole device pixels, as a device reports them.
  auto px = [](double mm, int dpi) { return RoundTiesEven(mm / kMmPerInch * dpi); };
  auto mm = [](int pixels, int dpi) { return pixels * kMmPerInch / dpi; };
  const int physW = px(sheet.width, Resolution.x), physH = px(sheet.height, Resolution.y);
  const int offX = px(sheet.left, Resolution.x), offY = px(sheet.top, Resolution.y);
  const int horz = physW - offX - px(sheet.right, Resolution.x);
  const int vert = physH - offY - px(sheet.bottom, Resolution.y);
  SheetWidth = mm(physW, Resolution.x);
  SheetHeight = mm(physH, Resolution.y);
  UnprintableLeft = mm(offX, Resolution.x);
  UnprintableTop = mm(offY, Resolution.y);
  // Right and bottom are what remains, so the edges plus the printable area add up exactly to the
  // rounded sheet.
  UnprintableRight = SheetWidth - mm(horz, Resolution.x) - UnprintableLeft;
  UnprintableBottom = SheetHeight - mm(vert, Resolution.y) - UnprintableTop;
}

// The checks run in this order: settings loaded, drawn pages taken, a format chosen.
// StartPrintDocument relies on the last one when it reads `*format_.format`.
void TfrxPrinter::RequireDrawing() const {
  if (!SettingsLoaded) {
    // A print server that cannot be asked is said so, by name.
    const std::string why = backend_ != nullptr ? backend_->ServerProblem() : std::string();
    throw std::runtime_error("Printer " + PrinterName + " cannot be used: " +
                             (why.empty() ? std::string("its settings could not be read") : why));
  }
  if (!TakesDrawnPages())
    throw std::runtime_error("Printer " + PrinterName +
                             " is a raw queue: it takes raw printer data only, not drawn pages");
  if (!format_.format) throw std::runtime_error("Printer " + PrinterName + " takes no drawn pages: " + format_.why);
}

// Before settings are loaded, the request is only stored, and LoadSettings applies it.
void TfrxPrinter::SetPrintFormat(PrintFormatRequest request) {
  formatRequest_ = request;
  if (SettingsLoaded) format_ = ChoosePrintFormat(caps_, formatRequest_);
}

void TfrxPrinter::SelectViewPaper(int paperNumber, double width, double height, bool landscape) {
  RequireDrawing();
  if (paperNumber == kCustomPaperSize) {
    // The metrics are taken from paper 9, and then only the sheet size is replaced by the custom
    // one; the unprintable edges stay those of paper 9.
    SelectViewPaper(9, 0, 0, landscape);
    SheetWidth = width;
    SheetHeight = height;
  } else {
    // `fields` is assigned here, dropping flags an earlier SelectPrintPaper set, whereas
    // SelectPrintPaper adds its flags with |=.
    settings_.fields = DeviceSettings::kOrientation | DeviceSettings::kPaperSize;
    settings_.paperSize = paperNumber;
    settings_.orientation = landscape ? DeviceSettings::kLandscape : DeviceSettings::kPortrait;
    ReadDeviceMetrics();
  }
  PaperNumber = paperNumber;
  Landscape = landscape;
}

void TfrxPrinter::SelectPrintPaper(int paperNumber, double width, double height, bool landscape, int bin,
                                   int duplex, int copies) {
  RequireDrawing();
  DeviceSettings& s = settings_;
  s.fields |= DeviceSettings::kOrientation | DeviceSettings::kPaperSize | DeviceSettings::kCopies |
              DeviceSettings::kDefaultSource;
  // A duplex of 1 leaves the duplex flag unset; 4 writes simplex; 2 or 3 are stored as given.
  if (duplex != 1) s.fields |= DeviceSettings::kDuplex;
  if (paperNumber == kCustomPaperSize) {
    s.fields |= DeviceSettings::kPaperLength | DeviceSettings::kPaperWidth;
    // Tenths of a millimetre, with halves rounded to even: 50.25 mm becomes 502.
    s.paperLength = RoundTiesEven(height * 10);
    s.paperWidth = RoundTiesEven(width * 10);
  } else {
    // Table papers take their size from the number, so the custom dimensions are cleared.
    s.paperLength = 0;
    s.paperWidth = 0;
  }
  s.paperSize = paperNumber;
  s.orientation = landscape ? DeviceSettings::kLandscape : DeviceSettings::kPortrait;
  s.copies = copies;
  // A BinOverride other than -1 wins over the report's bin; the automatic source leaves the
  // previous `defaultSource` in place.
  const int source = BinOverride != -1 ? BinOverride : bin;
  if (source != DeviceSettings::kAutoSource) s.defaultSource = source;
  if (duplex == 4) s.duplex = DeviceSettings::kSimplex;
  else if (duplex == 2 || duplex == 3) s.duplex = duplex;
  ReadDeviceMetrics();
  PaperNumber = paperNumber;
  Landscape = landscape;
}

// The media name comes from the upright sheet, so landscape never swaps a custom name into
// "Custom.30x50mm". Copies are at least 1. The source keyword comes from the bin whose number
// matches. `sides` is set only for a queue that takes duplex.
JobOptions TfrxPrinter::JobOptionsFor(const DeviceSettings& s) const {
  JobOptions o;
  DeviceSettings upright = s;
  upright.orientation = DeviceSettings::kPortrait;  // media names stand upright
  o.media = SheetFor(upright).media;
  o.copies = std::max(1, s.copies);
  for (const SourceBin& b : bins_)
    if (b.number == s.defaultSource) o.source = b.keyword;
  if (caps_.duplex)
    o.sides = s.duplex == DeviceSettings::kVertical     ? "two-sided-long-edge"
              : s.duplex == DeviceSettings::kHorizontal ? "two-sided-short-edge"
                                                        : "one-sided";
  return o;
}

// Each dimension in dots is at least 1: 50 mm at 203 dpi is 399.6 dots, which rounds to 400. A
// landscape sheet arrives already turned from SheetFor.
PageGeometry TfrxPrinter::CurrentPage() const {
  const Sheet sheet = SheetFor(settings_);
  return {std::max(1, RoundTiesEven(sheet.width / kMmPerInch * Resolution.x)),
          std::max(1, RoundTiesEven(sheet.height / kMmPerInch * Resolution.y)), sheet.width, sheet.height,
          settings_.orientation == DeviceSettings::kLandscape};
}

void TfrxPrinter::StartPrintDocument() {
  RequireDrawing();
  InDocument = true;
  const PageGeometry page = CurrentPage();
  // Report strings are Windows-1254; queues and file systems speak UTF-8.
  DocumentStart start{PrinterName, cp1254::ToUtf8(DocumentName), settings_, JobOptionsFor(settings_), Resolution,
                      page.width, page.height, *format_.format, caps_.raster.value_or(RasterMode{})};
  // The new sink replaces `document_`, and the page count starts over.
  document_ = sinks_(start);
  pagesInDocument_ = 0;
}

void TfrxPrinter::StartPrintPage() {
  // A page needs an open document.
  if (!document_) throw std::runtime_error(kCanvasDoesNotAllowDrawing);
  pageCanvas_ = &document_->BeginPage(CurrentPage());
  pageStarted_ = true;
}

Canvas& TfrxPrinter::PrintCanvas() {
  // With no page open, this falls back to the base class, which throws.
  if (!pageStarted_ || pageCanvas_ == nullptr) return TfrxCustomPrinter::PrintCanvas();
  return *pageCanvas_;
}

void TfrxPrinter::EndPrintPage() {
  // A second call without a page in between does nothing.
  if (!pageStarted_) return;
  pageStarted_ = false;
  pageCanvas_ = nullptr;
  document_->EndPage();
  ++pagesInDocument_;
}

void TfrxPrinter::EndPrintDocument() {
  InDocument = false;
  BinOverride = -1;
  // The sink is moved out before it is finished, so the printer is reset for the next document
  // even if Finish throws.
  std::unique_ptr<DocumentSink> document = std::move(document_);
  pageStarted_ = false;
  pageCanvas_ = nullptr;
  // Unlike the spooler's EndDoc, a document that did not reach the queue is
  // an error the caller hears of (here, or from the finisher): a label must
  // never be lost silently.
  if (!document) return;
  // With a finisher, the document is posted for it to finish; otherwise it is finished here, and a
  // failure surfaces from this call.
  if (finisher_ != nullptr)
    finisher_->Post(DocumentName, std::move(document));
  else
    document->Finish();
}

void TfrxPrinter::AbortPrintDocument() {
  // The sink is aborted and dropped first, so the EndPrintDocument that follows finds nothing to
  // finish and only resets state.
  if (document_) document_->Abort();
  document_.reset();
  EndPrintDocument();
}

void TfrxPrinter::StartRawJob() {
  // Raw jobs need a backend. A queue not yet loaded is let through, but a loaded queue that takes
  // drawn pages is refused.
  if (backend_ == nullptr) throw std::runtime_error("Printer " + PrinterName + " takes no raw data");
  if (SettingsLoaded && TakesDrawnPages())
    throw std::runtime_error("Printer " + PrinterName +
                             " is not a raw queue: raw printer data would print as text or be refused");
  rawJob_ = backend_->StartDocument(PrinterName, cp1254::ToUtf8(DocumentName), "application/vnd.cups-raw",
                                    JobOptions{});
}

void TfrxPrinter::WriteRawJob(std::string_view data) {
  if (!rawJob_) throw std::runtime_error("No raw job is open on printer " + PrinterName);
  rawJob_->Write(data);
}

void TfrxPrinter::EndRawJob() {
  // The job is taken out first, so no job stays open even if Finish throws.
  std::unique_ptr<SpoolDocument> job = std::move(rawJob_);
  if (job) job->Finish();
}

// ---------------------------------------------------------------- virtual printer

TfrxVirtualPrinter::TfrxVirtualPrinter(std::string name) : TfrxCustomPrinter(std::move(name), "") {}

// The virtual printer fixes 600 dpi and paper 9 at 210 × 297 mm, and lists every paper-table
// number with an empty name.
void TfrxVirtualPrinter::LoadSettings() {
  if (SettingsLoaded) return;
  Resolution = {600, 600};
  InitialPaperNumber = 9;
  InitialLandscape = false;
  InitialSheetWidth = 210;
  InitialSheetHeight = 297;
  for (int n = 1; n < kCustomPaperSize; ++n)
    if (PaperDimensions(n)) PaperList.push_back({"", n});
  BinOverride = -1;
  SettingsLoaded = true;
}

void TfrxVirtualPrinter::SelectViewPaper(int paperNumber, double width, double height, bool landscape) {
  auto p = paperNumber != kCustomPaperSize ? PaperDimensions(paperNumber) : std::nullopt;
  // A custom number, or one missing from the table, becomes a custom sheet of the given size.
  // Every edge is 4 mm.
  if (p) {
    SheetWidth = landscape ? p->height : p->width;
    SheetHeight = landscape ? p->width : p->height;
    PaperNumber = paperNumber;
  } else {
    PaperNumber = kCustomPaperSize;
    SheetWidth = width;
    SheetHeight = height;
  }
  Landscape = landscape;
  UnprintableLeft = UnprintableTop = UnprintableRight = UnprintableBottom = 4;
}

// Duplex and copies are ignored; the bin is kept only as BinOverride.
void TfrxVirtualPrinter::SelectPrintPaper(int paperNumber, double width, double height, bool landscape, int bin,
                                          int, int) {
  SelectViewPaper(paperNumber, width, height, landscape);
  BinOverride = bin;
}

// ---------------------------------------------------------------- the list

TfrxPrinters::TfrxPrinters(PrinterBackend& backend) {
  for (const PrintQueue& q : backend.Queues()) {
    // One printer is made per queue; none has its settings read until it is selected.
    printers_.push_back(std::make_unique<TfrxPrinter>(q.name, "", backend));
    names_.push_back(q.name);
    descriptions_.push_back(q.description);
  }
  if (!printers_.empty()) {
    hasSystemPrinters_ = true;
    defaultName_ = backend.DefaultQueue();
    // A default queue that is missing or not found gives -1, which SelectPrinterAt turns back into
    // FindPrinter's -1, so CurrentPrinter throws.
    SelectPrinterAt(FindPrinter(defaultName_));
  } else {
    noPrintersReason_ = backend.ServerProblem();
    // With no queues, a virtual printer stands alone; `names_` gets no entry for it, and
    // `hasSystemPrinters_` stays unset.
    printers_.push_back(std::make_unique<TfrxVirtualPrinter>(frxResources().Get("prVirtual")));
    descriptions_.emplace_back();
    SelectPrinterAt(0);
  }
}

// A list of exactly one given printer, which counts as a system printer.
TfrxPrinters::TfrxPrinters(std::unique_ptr<TfrxCustomPrinter> only) {
  names_.push_back(only->PrinterName);
  descriptions_.emplace_back();
  printers_.push_back(std::move(only));
  hasSystemPrinters_ = true;
  SelectPrinterAt(0);
}

TfrxPrinters::~TfrxPrinters() = default;

// The first printer that matches wins. A name matches case-insensitively as given, then with
// spaces turned to underscores ("Label Printer" matches "Label_Printer"), then against a non-empty
// description.
int TfrxPrinters::FindPrinter(std::string_view name) const {
  if (name.empty()) return -1;
  std::string underscored(name);
  std::replace(underscored.begin(), underscored.end(), ' ', '_');
  for (std::size_t i = 0; i < printers_.size(); ++i) {
    const std::string& queue = printers_[i]->PrinterName;
    if (SameTextAscii(queue, name) || SameTextAscii(queue, underscored) ||
        (!descriptions_[i].empty() && SameTextAscii(descriptions_[i], name)))
      return static_cast<int>(i);
  }
  return -1;
}

void TfrxPrinters::SelectPrinterAt(int index) {
  // An index out of range falls back to the default queue's index, and its settings are not
  // loaded.
  if (index < 0 || index >= Count()) {
    currentIndex_ = FindPrinter(defaultName_);
    return;
  }
  currentIndex_ = index;
  // Settings are read only when a printer is selected.
  printers_[static_cast<std::size_t>(index)]->LoadSettings();
}

TfrxCustomPrinter& TfrxPrinters::CurrentPrinter() {
  if (currentIndex_ < 0) {
    std::string queues;
    // Names are joined as "a, b, c".
    for (const std::string& n : names_) queues += (queues.empty() ? "" : ", ") + n;
    throw std::runtime_error("No printer is selected: the requested printer is not installed and no default "
                             "printer is set; installed printers: " + queues);
  }
  return *printers_[static_cast<std::size_t>(currentIndex_)];
}

TfrxCustomPrinter& TfrxPrinters::PrinterAt(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return *printers_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- the shared list

namespace {
struct SharedList {
  std::unique_ptr<PrinterBackend> backend;
  std::unique_ptr<TfrxPrinters> list;
};
// The object is built on the first call and shared by every later one.
SharedList& Shared() {
  static SharedList shared;
  return shared;
}
}  // namespace

void TfrxPrinters::SetDocumentFinisher(DocumentFinisher* finisher) {
  // Only printers with a queue behind them get the finisher; the virtual printer is skipped.
  for (auto& printer : printers_)
    if (auto* p = dynamic_cast<TfrxPrinter*>(printer.get())) p->SetDocumentFinisher(finisher);
}

void TfrxPrinters::SetPrintFormat(PrintFormatRequest request) {
  for (auto& printer : printers_)
    if (auto* p = dynamic_cast<TfrxPrinter*>(printer.get())) p->SetPrintFormat(request);
}

TfrxPrinters& SharedPrinterList() {
  SharedList& s = Shared();
  if (!s.list) {
    // The CUPS backend is created once and kept, even after the list is replaced.
    if (!s.backend) s.backend = CreateCupsBackend();
    s.list = std::make_unique<TfrxPrinters>(*s.backend);
  }
  return *s.list;
}

// The previous list is destroyed here; a null list makes the next SharedPrinterList rebuild one
// from the kept backend.
void SetSharedPrinterList(std::unique_ptr<TfrxPrinters> list) { Shared().list = std::move(list); }

}  // namespace zentavo

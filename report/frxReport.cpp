// The report and its pages: paper, margins, columns, options, load and save.
#include "report/frxReport.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Cp1254.h"
#include "platform/OutputFile.h"
#include "platform/ScopeGuard.h"
#include "report/frxBands.h"
#include "report/frxCustomEngine.h"
#include "report/frxCustomPreviewPages.h"
#include "report/frxDataSet.h"
#include "report/frxPaper.h"
#include "report/frxReportScript.h"
#include "report/frxRes.h"
#include "report/frxViews.h"
#include "report/frxXMLSerializer.h"

namespace zentavo {

// Names are listed in the enumerators' order, so a value's position in the list is its index.
constinit const EnumInfo kOrientationInfo{"TPrinterOrientation", {"poPortrait", "poLandscape"}};
constinit const EnumInfo kDuplexInfo{"TfrxDuplexMode", {"dmNone", "dmVertical", "dmHorizontal", "dmSimplex"}};
constinit const EnumInfo kSilentModeInfo{"TfrxSilentMode", {"simMessageBoxes", "simSilent", "simReThrow"}};
constinit const EnumInfo kPrintPagesInfo{"TfrxPrintPages", {"ppAll", "ppOdd", "ppEven"}};
constinit const EnumInfo kZoomModeInfo{"TfrxZoomMode", {"zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"}};
// Twelve names, one per bit of Buttons; kAllPreviewButtons is 4095, that is 2^12 - 1, with every
// one of them set.
constinit const EnumInfo kPreviewButtonsInfo{"TfrxPreviewButtons",
                                   {"pbPrint", "pbLoad", "pbSave", "pbExport", "pbZoom", "pbFind", "pbOutline",
                                    "pbPageSetup", "pbTools", "pbEdit", "pbNavigator", "pbExportQuick"}};

// ---------------------------------------------------------------- pages

const ClassInfo& TfrxPage::StaticClassInfo() {
  using P = TfrxPage;
  static const ClassInfo info =
      ClassBuilder<P>("TfrxPage", &TfrxComponent::StaticClassInfo())
          .ObjectAccess("Font", &P::FontObject, "TFont")
          .OrdinalAccess("Visible", PropKind::Boolean, "Boolean", nullptr, &P::Visible, &P::SetVisible, true, 1)
          .Build();
  return info;
}

// A page holds bands and views; a verbatim object is accepted only when it is not itself a page,
// since pages go to the report (see TfrxReport::AcceptsChild).
bool TfrxPage::AcceptsChild(const TfrxComponent& child) const {
  if (dynamic_cast<const TfrxBand*>(&child) != nullptr || dynamic_cast<const TfrxView*>(&child) != nullptr)
    return true;
  auto* v = dynamic_cast<const TfrxVerbatimObject*>(&child);
  return v != nullptr && !v->IsPage();
}

// Goes through SetPaperSize rather than relying on the member defaults, so the sizes come from the
// paper table and width_/height_ are computed.
TfrxReportPage::TfrxReportPage(TfrxComponent* owner) : TfrxPage(owner) {
  SetPaperSize(9);
}

// For a stored landscape page with PaperWidth 297, PaperHeight 210 and PaperSize 9: Orientation
// swaps the fresh page's paper, the two sizes make it custom, then PaperSize 9 consults the table
// again and, being landscape, takes the table's height as the width.
const ClassInfo& TfrxReportPage::StaticClassInfo() {
  using P = TfrxReportPage;
  // Orientation before the paper and the paper before its number: reading
  // the number last keeps a standard paper standard, and the margins come
  // after the orientation that would turn them.
  static const ClassInfo info =
      ClassBuilder<P>("TfrxReportPage", &TfrxPage::StaticClassInfo())
          .OrdinalAccess("Orientation", PropKind::Enum, "TPrinterOrientation", &kOrientationInfo, &P::Orientation,
                         &P::SetOrientation, true, 0)
          .Float("PaperWidth", &P::PaperWidth, &P::SetPaperWidth)
          .Float("PaperHeight", &P::PaperHeight, &P::SetPaperHeight)
          .OrdinalAccess("PaperSize", PropKind::Integer, "Integer", nullptr, &P::PaperSize, &P::SetPaperSize, false, 0)
          .Float("LeftMargin", &P::LeftMargin)
          .Float("RightMargin", &P::RightMargin)
          .Float("TopMargin", &P::TopMargin)
          .Float("BottomMargin", &P::BottomMargin)
          .Object("BackPicture", &P::BackPicture, "TPicture")
          .Int("Bin", &P::Bin, 7)
          .Int("BinOtherPages", &P::BinOtherPages, 7)
          .Color("Color", &P::Color, clNone)
          .OrdinalAccess("Columns", PropKind::Integer, "Integer", nullptr, &P::Columns, &P::SetColumns, true, 0)
          .Float("ColumnWidth", &P::ColumnWidth)
          .List("ColumnPositions", &P::ColumnPositions)
          .Reference("DataSet", &P::DataSet, &P::SetDataSet, "TfrxDataSet")
          .String("DataSetName", &P::DataSetName, &P::SetDataSetName)
          .Enum("Duplex", &P::Duplex, kDuplexInfo, TfrxDuplexMode::dmNone)
          .Object("Frame", &P::Frame, "TfrxFrame")
          .List("HGuides", &P::HGuides)
          .Bool("LargeDesignHeight", &P::LargeDesignHeight, false)
          .Bool("MirrorMargins", &P::MirrorMargins, false)
          .String("OutlineText", &P::OutlineText)
          .Bool("PrintIfEmpty", &P::PrintIfEmpty, true)
          .Bool("PrintOnPreviousPage", &P::PrintOnPreviousPage, false)
          .Bool("TitleBeforeHeader", &P::TitleBeforeHeader, true)
          .List("VGuides", &P::VGuides)
          .Event("OnAfterPrint", &P::OnAfterPrint)
          .Event("OnBeforePrint", &P::OnBeforePrint)
          .Event("OnManualBuild", &P::OnManualBuild)
          .Build();
  return info;
}

void TfrxReportPage::UpdateDimensions() {
  // Always the full paper: millimetres times fr01cm, rounded half to even; margins are subtracted
  // only while AlignChildren lays out.
  width_ = static_cast<double>(RoundHalfEven(paperWidth_ * fr01cm));
  height_ = static_cast<double>(RoundHalfEven(paperHeight_ * fr01cm));
}

void TfrxReportPage::SetPaperWidth(double mm) {
  paperWidth_ = mm;
  // Any explicit size makes the paper custom; a later SetPaperSize with a standard number brings
  // back the table size.
  paperSize_ = kCustomPaperSize;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double mm) {
  paperHeight_ = mm;
  paperSize_ = kCustomPaperSize;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperSize(int number) {
  paperSize_ = number;
  // Custom and higher numbers keep the current millimetres and return before UpdateDimensions; a
  // standard number the table does not know keeps them too but still recomputes width_/height_.
  if (number >= kCustomPaperSize) return;
  if (auto paper = PaperDimensions(number)) {
    // The table gives portrait sizes; landscape swaps them.
    bool landscape = orientation_ == TPrinterOrientation::poLandscape;
    paperWidth_ = landscape ? paper->height : paper->width;
    paperHeight_ = landscape ? paper->width : paper->height;
  }
  UpdateDimensions();
}

void TfrxReportPage::SetOrientation(TPrinterOrientation o) {
  // Setting the same orientation again must not swap the paper a second time.
  if (o == orientation_) return;
  orientation_ = o;
  std::swap(paperWidth_, paperHeight_);
  // The margins turn with the paper and the two branches undo each other: portrait L10 R20 T30 B40
  // becomes landscape L30 R40 T20 B10, and turning back gives L10 R20 T30 B40 again.
  double l = LeftMargin, r = RightMargin, t = TopMargin, b = BottomMargin;
  if (o == TPrinterOrientation::poLandscape) {
    LeftMargin = t;
    RightMargin = b;
    TopMargin = r;
    BottomMargin = l;
  } else {
    LeftMargin = b;
    RightMargin = t;
    TopMargin = l;
    BottomMargin = r;
  }
  UpdateDimensions();
}

// Divides the printable width in millimetres evenly: paper 210 with margins 10 and 10 and n = 2
// gives ColumnWidth 95 and positions for 0 and 95. Zero or a negative n only empties the positions
// and leaves ColumnWidth as it was; at most 1000 positions are written.
void TfrxReportPage::SetColumns(int n) {
  columns_ = n;
  ColumnPositions.Clear();
  if (n > 0) {
    ColumnWidth = (paperWidth_ - LeftMargin - RightMargin) / n;
    for (int i = 0; i < n && i < 1000; ++i) ColumnPositions.Add(FloatToText(i * ColumnWidth));
  }
}

TfrxDataSet* TfrxReportPage::DataSet() const { return dataSet_.Get(); }
void TfrxReportPage::SetDataSet(TfrxDataSet* dataSet) { dataSet_.Set(dataSet); }
std::string TfrxReportPage::DataSetName() const { return dataSet_.Name(); }
void TfrxReportPage::SetDataSetName(const std::string& name) { dataSet_.SetName(this, name); }

// Assigns the fields directly, bypassing the setters: margins are not turned, the paper table is
// not consulted and the given number is kept even if it disagrees with the sizes.
void TfrxReportPage::SetDefaults(int paperNumber, double widthMm, double heightMm, bool landscape) {
  LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
  orientation_ = landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  paperWidth_ = widthMm;
  paperHeight_ = heightMm;
  paperSize_ = paperNumber;
  UpdateDimensions();
}

void TfrxReportPage::AlignChildren() {
  // During the layout below, width_ and height_ hold the printable area, unrounded;
  // UpdateDimensions at the end puts the full paper back.
  width_ = (paperWidth_ - LeftMargin - RightMargin) * fr01cm;
  height_ = (paperHeight_ - TopMargin - BottomMargin) * fr01cm;
  TfrxComponent::AlignChildren();
  for (TfrxComponent* c : Objects()) {
    auto* band = dynamic_cast<TfrxBand*>(c);
    if (band == nullptr) continue;
    // Vertical bands stretch to the printable height below their top, the others to the page width
    // right of their left edge; each band then lays out its own views at its new size.
    if (band->Vertical)
      band->SetHeight((paperHeight_ - TopMargin - BottomMargin) * fr01cm - band->Top());
    else
      band->SetWidth(Width() - band->Left());
    band->AlignChildren();
  }
  UpdateDimensions();
}

bool TfrxReportPage::AcceptsChild(const TfrxComponent& child) const { return TfrxPage::AcceptsChild(child); }

// ---------------------------------------------------------------- options

const ClassInfo& TfrxEngineOptions::StaticClassInfo() {
  using E = TfrxEngineOptions;
  // SilentMode is a Boolean view of NewSilentMode: true means simSilent, false simMessageBoxes, so
  // simReThrow reads as false.
  static const ClassInfo info =
      ClassBuilder<E>("TfrxEngineOptions", nullptr)
          .Bool("ConvertNulls", &E::ConvertNulls, true)
          .Bool("DoublePass", &E::DoublePass, false)
          .Int("MaxMemSize", &E::MaxMemSize, 10)
          .Bool("PrintIfEmpty", &E::PrintIfEmpty, true)
          .Enum("NewSilentMode", &E::NewSilentMode, kSilentModeInfo, TfrxSilentMode::simMessageBoxes)
          .OrdinalAccess("SilentMode", PropKind::Boolean, "Boolean", nullptr, &E::SilentMode, &E::SetSilentMode, true, 0)
          .NotStored()
          .String("TempDir", &E::TempDir)
          .Bool("UseFileCache", &E::UseFileCache, false)
          .Bool("ReloadAfterPrepare", &E::ReloadAfterPrepare, true)
          .NotStored()
          .Bool("ThreadSafe", &E::ThreadSafe, false)
          .NotStored()
          .Build();
  return info;
}

// The printer name starts as the resource text prDefault.
TfrxPrintOptions::TfrxPrintOptions() : Printer(frxResources().Get("prDefault")) {}

const ClassInfo& TfrxPrintOptions::StaticClassInfo() {
  using P = TfrxPrintOptions;
  static const ClassInfo info = ClassBuilder<P>("TfrxPrintOptions", nullptr)
                                    .Int("Copies", &P::Copies, 1)
                                    .Bool("Collate", &P::Collate, true)
                                    .String("PageNumbers", &P::PageNumbers)
                                    .String("Printer", &P::Printer)
                                    .Enum("PrintPages", &P::PrintPages, kPrintPagesInfo, TfrxPrintPages::ppAll)
                                    .Bool("Reverse", &P::Reverse, false)
                                    .Bool("ShowDialog", &P::ShowDialog, true)
                                    .Build();
  return info;
}

const ClassInfo& TfrxPreviewOptions::StaticClassInfo() {
  using P = TfrxPreviewOptions;
  static const ClassInfo info = ClassBuilder<P>("TfrxPreviewOptions", nullptr)
                                    .Bool("AllowEdit", &P::AllowEdit, true)
                                    .SetNoDefault("Buttons", &P::Buttons, kPreviewButtonsInfo)
                                    .Bool("DoubleBuffered", &P::DoubleBuffered, true)
                                    .Bool("Maximized", &P::Maximized, true)
                                    .Bool("MDIChild", &P::MDIChild, false)
                                    .Bool("Modal", &P::Modal, true)
                                    .Bool("OutlineExpand", &P::OutlineExpand, true)
                                    .Bool("OutlineVisible", &P::OutlineVisible, false)
                                    .Int("OutlineWidth", &P::OutlineWidth, 120)
                                    .Bool("ShowCaptions", &P::ShowCaptions, false)
                                    .Float("Zoom", &P::Zoom)
                                    .Enum("ZoomMode", &P::ZoomMode, kZoomModeInfo, TfrxZoomMode::zmDefault)
                                    .Build();
  return info;
}

// Clear stamps CreateDate and LastChange with the same current time, so a new options object is
// dated at construction.
TfrxReportOptions::TfrxReportOptions() { Clear(); }

void TfrxReportOptions::Clear() {
  Author.clear();
  Compressed = false;
  ConnectionName.clear();
  CreateDate = LastChange = NowAsDateTime();
  Description.Clear();
  InitString.clear();
  Name.clear();
  Password.clear();
  Picture.Clear();
  VersionBuild.clear();
  VersionMajor.clear();
  VersionMinor.clear();
  VersionRelease.clear();
}

const ClassInfo& TfrxReportOptions::StaticClassInfo() {
  using R = TfrxReportOptions;
  static const ClassInfo info = ClassBuilder<R>("TfrxReportOptions", nullptr)
                                    .String("Author", &R::Author)
                                    .Bool("Compressed", &R::Compressed, false)
                                    .String("ConnectionName", &R::ConnectionName)
                                    .DateTime("CreateDate", &R::CreateDate)
                                    .List("Description", &R::Description)
                                    .String("InitString", &R::InitString)
                                    .DateTime("LastChange", &R::LastChange)
                                    .String("Name", &R::Name)
                                    .String("Password", &R::Password)
                                    .Object("Picture", &R::Picture, "TPicture")
                                    .String("VersionBuild", &R::VersionBuild)
                                    .String("VersionMajor", &R::VersionMajor)
                                    .String("VersionMinor", &R::VersionMinor)
                                    .String("VersionRelease", &R::VersionRelease)
                                    .Build();
  return info;
}

const ClassInfo& TfrxVariable::StaticClassInfo() {
  using V = TfrxVariable;
  // Value is added by hand after the builder and converts through text: reading gives VarToStr of
  // the value, writing always stores a String variant, so a loaded number is held as text.
  static const ClassInfo info = [] {
    ClassInfo i = ClassBuilder<V>("TfrxVariable", nullptr).String("Name", &V::Name).Build();
    // The value is a script value; the template keeps its text.
    PropInfo value;
    value.name = "Value";
    value.kind = PropKind::Variant;
    value.typeName = "Variant";
    value.getStr = [](const TfrxPersistent& o) { return VarToStr(static_cast<const V&>(o).Value); };
    value.setStr = [](TfrxPersistent& o, const std::string& text) { static_cast<V&>(o).Value = Variant::String(text); };
    i.Add(std::move(value));
    return i;
  }();
  return info;
}

const ClassInfo& TfrxStyleItem::StaticClassInfo() {
  using S = TfrxStyleItem;
  static const ClassInfo info = ClassBuilder<S>("TfrxStyleItem", nullptr)
                                    .String("Name", &S::Name)
                                    .Color("Color", &S::Color, clNone)
                                    .Object("Font", &S::Font, "TFont")
                                    .Object("Frame", &S::Frame, "TfrxFrame")
                                    .Build();
  return info;
}

std::string TfrxDataSetItem::GetDataSetName() const {
  // A linked source's current user name wins over the stored text, so a renamed source is saved
  // under its new name.
  if (TfrxDataSet* ds = DataSet.Get()) return ds->UserName();
  return DataSetName;
}

const ClassInfo& TfrxDataSetItem::StaticClassInfo() {
  using D = TfrxDataSetItem;
  static const ClassInfo info = ClassBuilder<D>("TfrxDataSetItem", nullptr)
                                    .String("DataSetName", &D::GetDataSetName, &D::SetDataSetName)
                                    .Build();
  return info;
}

// ---------------------------------------------------------------- report

TfrxReport::TfrxReport() : TfrxComponent(nullptr) { Clear(); }

TfrxReport::~TfrxReport() = default;

const ClassInfo& TfrxReport::StaticClassInfo() {
  using R = TfrxReport;
  static const ClassInfo info =
      ClassBuilder<R>("TfrxReport", &TfrxComponent::StaticClassInfo())
          .String("Version", &R::Version, &R::SetVersion)
          .Reference("DataSet", &R::DataSet, &R::SetDataSet, "TfrxDataSet")
          .String("DataSetName", &R::DataSetName, &R::SetDataSetName)
          .BoolNoDefault("DotMatrixReport", &R::DotMatrixReport)
          .Object("EngineOptions", &R::EngineOptions, "TfrxEngineOptions")
          .String("IniFile", &R::IniFile)
          .Bool("OldStyleProgress", &R::OldStyleProgress, false)
          .Object("PreviewOptions", &R::PreviewOptions, "TfrxPreviewOptions")
          .Object("PrintOptions", &R::PrintOptions, "TfrxPrintOptions")
          .Object("ReportOptions", &R::ReportOptions, "TfrxReportOptions")
          .String("ScriptLanguage", &R::ScriptLanguage)
          .List("ScriptText", &R::ScriptText)
          .Bool("ShowProgress", &R::ShowProgress, true)
          .Bool("StoreInDFM", &R::StoreInDFM, true)
          .Event("OnRunDialogs", &R::OnRunDialogs)
          .Event("OnStartReport", &R::OnStartReport)
          .Event("OnStopReport", &R::OnStopReport)
          .HostEvents({"OnAfterPrint", "OnAfterPrintReport", "OnBeforeConnect", "OnBeforePrint", "OnBeginDoc",
                       "OnClickObject", "OnEndDoc", "OnGetValue", "OnManualBuild", "OnMouseOverObject", "OnPreview",
                       "OnPrintPage", "OnPrintReport", "OnProgress", "OnProgressStart", "OnProgressStop",
                       "OnUserFunction"})
          .Build();
  return info;
}

// The report holds only pages: real ones and verbatim objects that are pages, the counterpart of
// TfrxPage::AcceptsChild.
bool TfrxReport::AcceptsChild(const TfrxComponent& child) const {
  if (dynamic_cast<const TfrxPage*>(&child) != nullptr) return true;
  auto* v = dynamic_cast<const TfrxVerbatimObject*>(&child);
  return v != nullptr && v->IsPage();
}

TfrxDataSet* TfrxReport::DataSet() const { return dataSet_.Get(); }
void TfrxReport::SetDataSet(TfrxDataSet* dataSet) { dataSet_.Set(dataSet); }
std::string TfrxReport::DataSetName() const { return dataSet_.Name(); }
void TfrxReport::SetDataSetName(const std::string& name) { dataSet_.SetName(this, name); }

// Throws on a name already used, ASCII case ignored; the returned reference lives only until
// Styles next grows or is cleared.
TfrxStyleItem& TfrxReport::AddStyle(const std::string& name) {
  for (const auto& s : Styles)
    if (SameTextAscii(s.Name, name)) throw std::runtime_error("Duplicate name");
  Styles.emplace_back();
  Styles.back().Name = name;
  return Styles.back();
}

void TfrxReport::AddDataSet(TfrxDataSet* dataSet, const std::string& name) {
  TfrxDataSetItem item;
  item.DataSet.Reset(dataSet);
  // An empty name falls back to the source's user name; a null source with no name is kept with an
  // empty name.
  item.DataSetName = !name.empty() ? name : (dataSet != nullptr ? dataSet->UserName() : std::string());
  DataSets.push_back(std::move(item));
}

TfrxDataSet* TfrxReport::GetDataset(const std::string& alias) const {
  // Compares the source's current user name, not the entry's stored DataSetName, and skips entries
  // without a source; only then are the report's own sources tried.
  for (const auto& item : DataSets)
    if (TfrxDataSet* ds = item.DataSet.Get(); ds != nullptr && SameTextAscii(ds->UserName(), alias)) return ds;
  return FindOwnDataSet(alias);
}

TfrxDataSet& TfrxReport::AdoptDataSet(std::unique_ptr<TfrxDataSet> dataSet) {
  // dataSet must not be null. The report owns it from here; the returned reference stays valid
  // until RemoveOwnDataSet or Clear destroys it.
  dataSet->SetOwnerReport(this);
  ownDataSets_.push_back(std::move(dataSet));
  return *ownDataSets_.back();
}

void TfrxReport::RemoveOwnDataSet(const TfrxDataSet* dataSet) {
  // Destroys the matching source; a pointer the report does not own changes nothing.
  std::erase_if(ownDataSets_, [&](const auto& own) { return own.get() == dataSet; });
}

TfrxDataSet* TfrxReport::FindOwnDataSet(std::string_view userName) const {
  for (const auto& ds : ownDataSets_)
    if (SameTextAscii(ds->UserName(), userName)) return ds.get();
  return nullptr;
}

std::vector<TfrxDataSet*> TfrxReport::UsedDataSets() const {
  std::vector<TfrxDataSet*> used;
  // Keeps the order of first appearance and drops repeats by pointer, so a source that is both
  // listed and owned is prepared once.
  auto add = [&](TfrxDataSet* ds) {
    if (ds != nullptr && std::find(used.begin(), used.end(), ds) == used.end()) used.push_back(ds);
  };
  for (const auto& item : DataSets) add(item.DataSet.Get());
  for (const auto& ds : ownDataSets_) add(ds.get());
  return used;
}

namespace {

// Every object that can name a source publishes the pair DataSet (the
// source) and DataSetName; `visit` gets the object and both properties.
template <class Visit>
void ForEachDataSetLink(TfrxReport& report, Visit visit) {
  // The report itself is visited first, then each object AllObjects returns; objects lacking
  // either property, whose DataSet is not a Reference, or without the getters are skipped.
  std::vector<TfrxComponent*> objects = report.AllObjects();
  objects.insert(objects.begin(), &report);
  for (TfrxComponent* c : objects) {
    const ClassInfo& info = c->GetClassInfo();
    const PropInfo* source = info.Find("DataSet");
    const PropInfo* name = info.Find("DataSetName");
    if (source == nullptr || name == nullptr || source->kind != PropKind::Reference || !source->getRef ||
        !name->getStr)
      continue;
    visit(*c, *source, *name);
  }
}

}  // namespace

void TfrxReport::ResolveDataSetNames() {
  ForEachDataSetLink(*this, [](TfrxComponent& c, const PropInfo& source, const PropInfo& name) {
    // Only links with a name and no source are touched: writing the same name back through its
    // setter makes the object look it up again. Links without a setter stay as they are.
    if (source.getRef(c) != nullptr || !name.setStr) return;
    std::string named = name.getStr(c);
    if (!named.empty()) name.setStr(c, named);
  });
  // DataSets entries without a source but with a name take whatever FindDataSetFor returns for
  // that name, with the report and no object.
  for (auto& item : DataSets)
    if (item.DataSet.Get() == nullptr && !item.DataSetName.empty())
      item.DataSet.Reset(FindDataSetFor(this, nullptr, item.DataSetName));
}

std::vector<std::string> TfrxReport::MissingDataSetNames() const {
  std::vector<std::string> missing;
  // Each name is listed once, ASCII case ignored. DataSets entries without a source give their
  // stored name; objects give theirs only when it is not empty.
  auto add = [&](const std::string& name) {
    for (const auto& m : missing)
      if (SameTextAscii(m, name)) return;
    missing.push_back(name);
  };
  for (const auto& item : DataSets)
    if (item.DataSet.Get() == nullptr) add(item.DataSetName);
  // Only reads: the walk itself takes the report as it can change it.
  ForEachDataSetLink(const_cast<TfrxReport&>(*this), [&](TfrxComponent& c, const PropInfo& source, const PropInfo& name) {
    if (source.getRef(c) != nullptr) return;
    std::string named = name.getStr(c);
    if (!named.empty()) add(named);
  });
  return missing;
}

TfrxPage* TfrxReport::Pages(int i) const {
  // at throws std::out_of_range for an index outside the children; a child that is not a TfrxPage,
  // such as a verbatim page, gives null even though PagesCount counts it.
  return dynamic_cast<TfrxPage*>(Objects().at(static_cast<std::size_t>(i)));
}

std::vector<TfrxReportPage*> TfrxReport::ReportPages() const {
  std::vector<TfrxReportPage*> pages;
  for (TfrxComponent* c : Objects())
    if (auto* p = dynamic_cast<TfrxReportPage*>(c)) pages.push_back(p);
  return pages;
}

void TfrxReport::Clear() {
  // Options are only partly reset: of EngineOptions and PreviewOptions just the values below, the
  // same ones LoadFromStream keeps from the file; PrintOptions is replaced whole and ReportOptions
  // cleared.
  TfrxComponent::Clear();
  DataSets.clear();
  ownDataSets_.clear();
  Variables.clear();
  Styles.clear();
  EngineOptions.ConvertNulls = true;
  EngineOptions.DoublePass = false;
  PreviewOptions.OutlineExpand = true;
  PreviewOptions.OutlineVisible = false;
  PreviewOptions.OutlineWidth = 120;
  PrintOptions = TfrxPrintOptions();
  ReportOptions.Clear();
  dataSet_ = TfrxDataSetLink();
  DotMatrixReport = false;
  IniFile = "\\Software\\Zentavo";
  ScriptLanguage = "VadoziDaruro";
  // A new report's script is an empty begin/end. block.
  ScriptText.Lines = {"begin", "", "end."};
  SystemVariables = {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#"};
  OnStartReport.clear();
  OnStopReport.clear();
  OnRunDialogs.clear();
}

void TfrxReport::ReportErrors() {
  // Errors stay stored after reporting; the text is the clErrors resource followed by each sorted
  // line, every line ending in CRLF.
  if (errors_.empty()) return;
  std::string text = frxResources().Get("clErrors") + "\r\n";
  for (const auto& e : errors_) text += e + "\r\n";
  switch (EngineOptions.NewSilentMode) {
    case TfrxSilentMode::simMessageBoxes:
      // Without a host handler, message-box mode writes the text to stderr.
      if (OnShowMessage)
        OnShowMessage(frxResources().Get("mbError"), text);
      else
        std::fprintf(stderr, "%s", text.c_str());
      break;
    case TfrxSilentMode::simSilent: break;
    // simReThrow throws the whole text as a std::runtime_error.
    case TfrxSilentMode::simReThrow: throw std::runtime_error(text);
  }
}

namespace {
// Adds `by` to each byte modulo 256: byte 5 shifted by -10 becomes 251, and 251 shifted by 10
// gives 5 back.
std::string ShiftBytes(std::string s, int by) {
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) + by);
  return s;
}
}  // namespace

void TfrxReport::SaveToStream(TStream& stream, bool saveChildren, bool saveDefaultValues) {
  // The stream receives the password shifted by -10 while the base class writes, and
  // LoadFromStream shifts it back by +10; ScopedValue returns the in-memory text afterwards.
  ScopedValue<std::string> password(ReportOptions.Password, ShiftBytes(ReportOptions.Password, -10));
  TfrxComponent::SaveToStream(stream, saveChildren, saveDefaultValues);
}

void TfrxReport::LoadFromStream(TStream& stream) {
  ClearErrors();
  // A snapshot of the host's settings, which restore below puts back over what the file gave.
  TfrxEngineOptions engine = EngineOptions;
  TfrxPreviewOptions preview = PreviewOptions;
  std::string iniFile = IniFile;
  bool oldStyle = OldStyleProgress, showProgress = ShowProgress, storeInDFM = StoreInDFM;
  auto restore = [&] {
    // From the file only ConvertNulls, DoublePass and the three outline settings are kept;
    // everything else in EngineOptions and PreviewOptions, IniFile and the progress flags return
    // to their values before the load, so a host's ShowProgress false stays false whatever the
    // file says.
    bool convertNulls = EngineOptions.ConvertNulls, doublePass = EngineOptions.DoublePass;
    bool outlineVisible = PreviewOptions.OutlineVisible, outlineExpand = PreviewOptions.OutlineExpand;
    int outlineWidth = PreviewOptions.OutlineWidth;
    EngineOptions = engine;
    EngineOptions.ConvertNulls = convertNulls;
    EngineOptions.DoublePass = doublePass;
    PreviewOptions = preview;
    PreviewOptions.OutlineVisible = outlineVisible;
    PreviewOptions.OutlineWidth = outlineWidth;
    PreviewOptions.OutlineExpand = outlineExpand;
    IniFile = iniFile;
    OldStyleProgress = oldStyle;
    ShowProgress = showProgress;
    StoreInDFM = storeInDFM;
  };
  std::vector<std::string> errors;
  {
    // Whatever the read did or where it failed: the host's options come back,
    // the password is readable again and the report keeps its own name.
    ScopeGuard settle([this, restore, oldName = Name()] {
      restore();
      ReportOptions.Password = ShiftBytes(ReportOptions.Password, 10);
      ScopedValue loading(IsLoadingFlag, true);
      SetName(oldName);
    });
    // Clear runs inside the guard, so even a failing read leaves a cleared report with restored
    // settings; the read's error lines are added only after the guard has run.
    Clear();
    errors = ReadComponent(*this, stream);
  }
  for (const auto& e : errors) AddError(e);

  const std::string& password = ReportOptions.Password;
  // No question when reloading, in ThreadSafe mode or when this report already accepted the same
  // password; the accepted one is remembered so later loads of it do not ask again.
  if (!password.empty() && !Reloading && !EngineOptions.ThreadSafe && password != acceptedPassword_) {
    std::optional<std::string> typed;
    if (OnAskPassword) {
      typed = OnAskPassword(*this);
    } else {
      // Without a handler the report is cleared before throwing, so nothing of the protected
      // template stays loaded.
      Clear();
      throw std::runtime_error("The report is protected by a password");
    }
    // A cancel or a wrong answer clears the report and returns quietly, without reporting the
    // read's errors.
    if (!typed || *typed != password) {
      Clear();
      return;
    }
    acceptedPassword_ = password;
  }
  // Read errors are shown only once the password was accepted or none was needed.
  ReportErrors();
}

bool TfrxReport::LoadFromFile(const std::string& fileName, bool exceptionIfNotFound) {
  // The old report and file name go first, so a missing file without exceptionIfNotFound returns
  // false with an empty report; FileName is set only after LoadFromStream returns.
  Clear();
  FileName.clear();
  if (!FileExists(fileName) && !exceptionIfNotFound) return false;
  TFileStream stream(fileName, TFileStream::kRead);
  LoadFromStream(stream);
  FileName = fileName;
  return true;
}

void TfrxReport::SaveToFile(const std::string& fileName) {
  // The whole report is serialised into memory before the file is opened, so an error while saving
  // leaves the file untouched; default values are not written.
  TMemoryStream buffer;
  SaveToStream(buffer, true, false);
  TOutputFileStream file(fileName);
  file.Write(buffer.Data().data(), buffer.Data().size());
  file.Commit();
}

// The report's collections travel in PropData as lists of attribute texts.
void TfrxReport::WriteExtraProperties(PropDataWriter& w) const {
  // The design position is written only when it is not zero.
  if (DesignLeft != 0) {
    w.WriteName("Left");
    w.WriteInteger(DesignLeft);
  }
  if (DesignTop != 0) {
    w.WriteName("Top");
    w.WriteInteger(DesignTop);
  }
  // Each non-empty collection becomes a list of inner lists, each holding one item's attributes as
  // a long string from ObjToXML; empty collections are left out. The names written here are the
  // ones ReadExtraProperty expects.
  auto list = [&w](const char* name, const auto& items) {
    if (items.empty()) return;
    w.WriteName(name);
    w.WriteListBegin();
    for (const auto& item : items) {
      w.WriteListBegin();
      w.WriteLongString(ObjToXML(item, "", false));
      w.WriteListEnd();
    }
    w.WriteListEnd();
  };
  list("Datasets", DataSets);
  list("Variables", Variables);
  list("Style", Styles);
}

bool TfrxReport::ReadExtraProperty(const std::string& name, PropDataReader& r) {
  auto read = [&r](auto& items) {
    using Item = typename std::remove_reference_t<decltype(items)>::value_type;
    items.clear();
    r.ReadCollectionBegin();
    // Every string in one inner list is applied to the same fresh item, so an item's attributes
    // may be spread over several strings.
    while (!r.AtListEnd()) {
      r.ReadListBegin();
      Item item;
      while (!r.AtListEnd()) XMLToObj(r.ReadString(), item, nullptr);
      r.ReadListEnd();
      items.push_back(std::move(item));
    }
    r.ReadListEnd();
  };
  if (name == "Left" || name == "Top") {
    (name == "Left" ? DesignLeft : DesignTop) = static_cast<int>(r.ReadInteger());
  } else if (name == "Datasets") {
    // Any link the text set is dropped; each entry is bound to the first registered source that
    // belongs to no report or to this one and whose user name matches the stored name, ASCII case
    // ignored, or stays without a source.
    read(DataSets);
    for (auto& item : DataSets) {
      item.DataSet.Reset();
      for (TfrxDataSet* ds : RegisteredDataSets())
        if ((ds->OwnerReport() == nullptr || ds->OwnerReport() == this) && SameTextAscii(ds->UserName(), item.DataSetName)) {
          item.DataSet.Reset(ds);
          break;
        }
    }
  } else if (name == "Variables") {
    read(Variables);
  } else if (name == "Style") {
    read(Styles);
  } else {
    // Names not handled here go back to the caller as unread.
    return false;
  }
  return true;
}

}  // namespace zentavo

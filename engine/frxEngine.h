// The preparation engine: walks the template's pages, opens output pages,
// places page-level objects, shows bands (headers, footers, titles, summaries,
// overlays, column headers and footers), stretches and shifts their objects
// and hands everything to the prepared-page store. Data-driven bands hook in
// through RunPageBands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/frxAggregates.h"
#include "engine/frxPreviewPages.h"
#include "report/frxCustomEngine.h"
#include "script/fs_ivariant.h"

namespace zentavo {

class TfrxBand;
class TfrxDataBand;
class TfrxDataSet;
class TfrxComponent;
class TfrxPage;
class TfrxPreviewPages;
class TfrxReport;
class TfrxReportPage;
class TfrxSubreport;
class TfrxView;
class ClassInfo;

struct TfrxHeaderListItem {
  TfrxBand* HeaderBand = nullptr;
  double XPos = 0;
  bool InKeep = false;
};

// "Preparing page %d", or "First pass: page %d" in the first of two passes;
// "Printing page %d" and "Exporting page %d" for the other progress types.
std::string ProgressText(const TfrxReport& report, int type, int page);

// Installs the engine and the store of prepared pages into the model, after
// the barcodes and the renderer (once; later calls do nothing).
void InstallEngine();

class TfrxEngine;
// The report's engine, which InstallEngine put there.
TfrxEngine& EngineOf(TfrxReport& report);

class TfrxEngine : public TfrxCustomEngine {
 public:
  // A bound on the records one data set may yield in a run: a data set
  // that never reaches its end is an error, not an endless report.
  static constexpr long kMaxRecords = 10'000'000;

  explicit TfrxEngine(TfrxReport& report);
  ~TfrxEngine() override;
  TfrxEngine(const TfrxEngine&) = delete;
  TfrxEngine& operator=(const TfrxEngine&) = delete;

  bool DoublePass() const override;
  bool Busy() const override { return busy_; }
  int CurPageIndex() override;
  int RunFirstPageIndex() override;
  int Line() const override { return RowNumber; }
  int LineThrough() const override { return RowNumberThrough; }

  bool Execute() override;
  void ShowBand(TfrxBand* band) override;
  // The first band of that class among the current template page's objects.
  void ShowBand(const ClassInfo& bandClass);
  void NewPage() override;
  void NewColumn() override;
  double FreeSpace() override;
  // The room the page's column footer and page footer take at its bottom.
  double FooterSpace() const;
  void StopReport() override;
  void AddAnchor(const std::string& text) override;
  int GetAnchorPage(const std::string& text) override;
  Variant AggregateValue(const std::string& function, const std::string& expression, const std::string& band,
                         int flags) override;
  TfrxAggregateList& Aggregates() { return aggregates_; }

  // The host's manual-build handler: called with the page instead of running
  // its data bands; it produces the content with ShowBand, NewPage...
  std::function<void(TfrxPage&)> OnManualBuild;

  // ---- internal state, visible to tests and to the data-band driver
  int RowNumber = 0, RowNumberThrough = 0;
  TfrxReportPage* TemplatePage = nullptr;
  double ColumnTop = 0, AreaLeft = 0;
  bool PageIsFirst = false, PageIsFinal = false, FirstRunPage = false;
  bool ReprintingHeaders = false;
  TfrxBand* NewPageBand = nullptr;
  bool SkipHeaderReprint = false, SummaryShown = false;
  bool KeepActive = false, KeptFooterShowing = false, NoKeep = false;
  TfrxBand* KeptBand = nullptr;
  int KeptFromObject = 0;
  // The outline entries added from here on move with the kept block.
  TfrxOutline::Mark KeptOutlineItem;
  TfrxBand* CollectInto = nullptr;
  TfrxBand* CurBand = nullptr;
  std::vector<TfrxHeaderListItem> HeaderList;
  // Vertical bands: the horizontal band whose cells are being filled, the
  // vertical headers to repeat, and the copied cells (counted from the
  // first) at which the cross band's next page slice begins.
  TfrxBand* CrossBand = nullptr;
  std::vector<TfrxHeaderListItem> VHeaderList;
  std::vector<int> CrossPageBreaks;

  // How much a view grew in the last stretch (0 for views never stretched).
  double GrowAmount(const TfrxComponent* view) const;

 protected:
  // The page's data bands (data bands, groups, subreports arrive here).
  virtual void RunPageBands(TfrxReportPage& page);
  // Whether a page yields rows with the accept flag.
  virtual bool PageYieldsRows(TfrxReportPage& page, bool accept);
  virtual void FinishPage();
  void OutputFooter(TfrxBand* band);
  // `position` 0 keeps from the next object stored; `outline`, when given,
  // marks where the kept block's outline entries began.
  void OpenKeep(TfrxBand* band, int position, const TfrxOutline::Mark* outline = nullptr);
  void CloseKeep(TfrxBand* band);

 private:
  bool StartRun();
  void EndRun();
  void RunAllPages();
  void RunPageSet();
  void ProcessPage();
  void ProcessPageRecord();
  void BeginPage();
  void OpenPage();
  void OutputPageObjects();
  void EndKeep();
  // Page columns: the footer of the column just filled, and the top of the
  // next one with the header list shown again.
  void OutputColumnFooter();
  void StartNextColumn();
  // Places a header of the header list at CurX, CurY again, with its child
  // bands, without a free-space test.
  void RepeatHeader(TfrxBand* band);
  void OutputPageFooterAndOverlay();
  void OutputBand(TfrxBand* band);
  // Places a visible band that has been stretched: at CurX, CurY, into the
  // collecting band or in page slices; CurY moves below it.
  void PlaceBand(TfrxBand* band, double left, const std::vector<int>& slices);
  void StretchBand(TfrxBand* band);
  void RestoreBand(TfrxBand* band);
  // The band's objects that are its own: its children as they stood before
  // the output (copies made meanwhile are not), without the cells that
  // vertical bands print.
  std::vector<TfrxComponent*> OwnObjects(TfrxBand* band) const;
  // A copy of a view as a child of `parent` (same class and properties),
  // stored under the view's own source; null for a class not registered.
  TfrxComponent* CopyView(TfrxComponent& view, TfrxComponent& parent);
  // Frees what was added to a band during its output.
  void FreeAddedObjects(TfrxBand* band);
  // Runs `body` on a band, then restores the band on every way out; when the
  // body fails, its error is the one that passes up, not one from restoring.
  template <class Body>
  void WithBandRestored(TfrxBand* band, Body body) {
    try {
      body();
    } catch (...) {
      try {
        RestoreBand(band);
      } catch (...) {
      }
      throw;
    }
    RestoreBand(band);
  }
  void BuildShiftLists(TfrxBand* band);
  void ShiftObjects(TfrxBand* band);
  void AddPageOutline();
  // ---- data bands (frxDataBands.cpp)
  // Where the current row of band columns began: the store's object count
  // before its first band, and the top of its rows.
  struct ColumnRow {
    int start = 0;
    double top = 0;
  };
  void ProcessMasterBands(const std::vector<TfrxBand*>& bands);
  // Whether a band (with `accept` false) has rows below it to show.
  bool BandYieldsRows(TfrxBand& band, bool accept);
  bool AnyBandYieldsRows(const std::vector<TfrxBand*>& bands);
  void OutputGroupHeaders(TfrxBand& group, std::size_t from, bool reset);
  void OutputGroupFooters(TfrxBand& group, std::size_t stop, TfrxDataBand& data);
  void CheckGroupChange(TfrxDataBand& data, TfrxDataSet& ds, ColumnRow& row);
  // Band columns: the column a data band prints in next (its horizontal
  // offset follows), and the step after each row.
  static void SetColumnNo(TfrxDataBand& band, int n);
  static double ColumnOffset(const TfrxDataBand& band);
  void AdvanceColumn(TfrxDataBand& band, const ColumnRow& row);
  // Closes a row of band columns left open (before group bands and footers).
  void CloseColumnRow(TfrxDataBand& band, const ColumnRow& row);
  Variant GroupCondition(TfrxBand& header);
  void AddBandOutline(TfrxBand& band);
  void RemoveFromHeaderList(const TfrxBand* band);
  // The list a shown header joins to be repeated: vertical ones repeat with
  // the slices of a cross band, the others on new pages and columns.
  std::vector<TfrxHeaderListItem>& HeaderListOf(const TfrxBand& band);
  // ---- splitting a band across pages (frxSplitBand.cpp)
  void SplitBand(TfrxBand* band);
  std::vector<const TfrxBand*> splitting_;
  // ---- vertical bands and cross cells (frxCrossBands.cpp)
  // Finds the cells of the page's horizontal bands that lie within the span
  // of a vertical band.
  void FindCrossCells(TfrxReportPage& page);
  bool HasCrossCells(const TfrxBand* band) const { return crossBands_.count(band) != 0; }
  // Runs the page's vertical bands for a horizontal band, copying their
  // cells into it; returns where its page slices begin.
  std::vector<int> RunCrossBand(TfrxBand* band);
  void ShowVerticalBand(TfrxBand* band);
  void StoreSlices(TfrxBand* band, const std::vector<int>& slices);
  void GoToSlicePage(int index);
  // Gives the pages that slices of cross bands opened beside the current
  // one their page footers, once the current page is finished.
  void FinishSlicePages();
  struct CrossCell {
    TfrxComponent* view;
    TfrxBand* source;  // the horizontal band it lies on
    double left;       // relative to the vertical band
  };
  std::unordered_map<const TfrxBand*, std::vector<CrossCell>> crossCells_;
  std::unordered_set<const TfrxBand*> crossBands_;
  TfrxCellMap cellPlaces_;
  std::unordered_map<const TfrxReportPage*, std::vector<TfrxBand*>> pageVerticalBands_;
  bool repeatingVHeaders_ = false, openingSlicePage_ = false;
  int slicePagesEnd_ = -1;
  // ---- subreports (frxSubreports.cpp)
  // Subreports that print on their parent, run while the band stretches:
  // their bands' views are copied into it.
  void CollectSubreports(TfrxBand* band);
  // The others, after the band is placed at (left, top).
  void RunSubreports(TfrxBand* band, double left, double top);
  // Checks and marks a subreport's page as running.
  TfrxReportPage* EnterSubreport(const TfrxSubreport& subreport);
  std::vector<const TfrxReportPage*> subreportPages_;
  // The left edge of a page column, relative to the output area.
  double ColumnX(int column) const;
  // The page's top-level data bands, linked when the run starts.
  std::unordered_map<const TfrxReportPage*, std::vector<TfrxBand*>> pageBands_;
  TfrxAggregateList aggregates_;
  void CallEvent(const std::string& name, TfrxComponent* object);
  TfrxBand* FindBand(const ClassInfo& bandClass) const;
  // The objects a band shows: its children, or the borrowed page-level
  // objects of the temporary null band.
  const std::vector<TfrxComponent*>& BandObjects(TfrxBand* band) const;
  TfrxPreviewPages& Store();

  struct ShiftState {
    double grow = 0;
    std::vector<TfrxComponent*> children;
    std::vector<TfrxComponent*> parents;  // null stands for the band's top edge
  };
  // One band being output: the objects prepared with BeforePrint, so that
  // exactly those are restored, whatever fails in between.
  struct BandRun {
    TfrxBand* band = nullptr;
    bool bandPrepared = false;
    std::vector<TfrxComponent*> prepared;
  };

  TfrxReport& report_;
  // The report's store, found once: the run asks for it at every band.
  TfrxPreviewPages* store_ = nullptr;
  bool busy_ = false;
  // Runtime state of template objects: cleared at the end of every run, so
  // no pointer into the template outlives a preparation.
  std::unordered_map<const TfrxComponent*, ShiftState> shift_;
  std::unordered_map<const TfrxBand*, std::vector<TfrxComponent*>> bandShiftOrder_;
  std::vector<BandRun> running_;
  // Bands whose height started the page breaks now under way.
  std::vector<const TfrxBand*> breaking_;
  // Bands whose events run now (stretching or restoring them).
  std::vector<const TfrxBand*> inEvents_;
  // Refuses a band whose events run already; the caller leaves with pop_back.
  void EnterBandEvents(TfrxBand* band);
  // Whether an output page of this pass is open: NewPage, NewColumn and
  // ShowBand place things on it, so before the first page (OnStartReport,
  // OnRunDialogs, a first page's OnBeforePrint) they are refused.
  bool pageOpen_ = false;
  void CheckPageOpen(const char* operation) const;
  TfrxBand* nullBand_ = nullptr;
  std::vector<TfrxComponent*> borrowed_;
  // The objects a cross band shows, rebuilt on every ask.
  mutable std::unordered_map<const TfrxBand*, std::vector<TfrxComponent*>> shownObjects_;
};

}  // namespace zentavo

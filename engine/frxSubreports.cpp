// Subreports: a report page run from a band of another. One that prints on
// its parent is collected into the band, which grows around it; the others
// run from their place on the page, and the output goes on after the one
// that reached furthest.
#include <algorithm>
#include <stdexcept>

#include "engine/frxEngine.h"
#include "engine/frxPreviewPages.h"
#include "platform/ScopeGuard.h"
#include "report/frxClass.h"

namespace zentavo {

namespace {

// Subreports inside subreports go this deep, far beyond any real report.
constexpr std::size_t kMaxSubreportDepth = 64;

}  // namespace

TfrxReportPage* TfrxEngine::EnterSubreport(const TfrxSubreport& subreport) {
  TfrxReportPage* page = subreport.SubPage();
  if (page == nullptr) return nullptr;
  if (std::find(subreportPages_.begin(), subreportPages_.end(), page) != subreportPages_.end())
    throw std::runtime_error(subreport.Name() + ": the subreport's page is already being printed");
  if (subreportPages_.size() >= kMaxSubreportDepth)
    throw std::runtime_error(subreport.Name() + ": subreports are nested too deep");
  subreportPages_.push_back(page);
  return page;
}

void TfrxEngine::CollectSubreports(TfrxBand* band) {
  // Page-level subreports have no band to grow: they run from their place.
  if (band == nullBand_) return;
  for (TfrxComponent* c : OwnObjects(band)) {
    auto* subreport = dynamic_cast<TfrxSubreport*>(c);
    if (subreport == nullptr || !subreport->Visible() || !subreport->PrintOnParent) continue;
    TfrxReportPage* page = EnterSubreport(*subreport);
    if (page == nullptr) continue;
    ScopeGuard leave([this] { subreportPages_.pop_back(); });
    // The subreport's bands are copied into this band from the subreport's
    // place on it; a subreport inside them collects into its own band first.
    ScopedValue collect(CollectInto, band);
    ScopedValue x(CurX, subreport->Left()), area(AreaLeft, subreport->Left()), y(CurY, subreport->Top());
    ScopedValue row(RowNumber, RowNumber), rowThrough(RowNumberThrough, RowNumberThrough);
    ProcessMasterBands(pageBands_[page]);
  }
}

void TfrxEngine::RunSubreports(TfrxBand* band, double left, double top) {
  struct Placed {
    TfrxSubreport* subreport;
    double left, top;
  };
  std::vector<Placed> placed;
  for (TfrxComponent* c : OwnObjects(band)) {
    auto* subreport = dynamic_cast<TfrxSubreport*>(c);
    if (subreport == nullptr || !subreport->Visible()) continue;
    if (subreport->PrintOnParent && band != nullBand_) continue;
    placed.push_back({subreport, left + subreport->Left(), top + subreport->Top()});
  }
  if (placed.empty()) return;
  struct Point {
    int page, column;
    double y;
    bool After(const Point& o) const {
      if (page != o.page) return page > o.page;
      if (column != o.column) return column > o.column;
      return y > o.y;
    }
  };
  const int startPage = Store().CurrentPage, startColumn = CurColumn;
  Point furthest{startPage, startColumn, CurY};
  const double area = AreaLeft;
  for (const Placed& p : placed) {
    TfrxReportPage* page = EnterSubreport(*p.subreport);
    if (page == nullptr) continue;
    ScopeGuard leave([this, area] {
      subreportPages_.pop_back();
      AreaLeft = area;
    });
    // Each begins at its own place on the band's page and column.
    Store().CurrentPage = startPage;
    CurColumn = startColumn;
    AreaLeft = p.left;
    CurX = p.left;
    CurY = p.top;
    ProcessMasterBands(pageBands_[page]);
    const Point reached{Store().CurrentPage, CurColumn, CurY};
    if (reached.After(furthest)) furthest = reached;
  }
  Store().CurrentPage = furthest.page;
  CurColumn = furthest.column;
  CurY = furthest.y;
  CurX = AreaLeft + ColumnX(CurColumn);
}

}  // namespace zentavo

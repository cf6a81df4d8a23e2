// Vertical bands and cross cells: a horizontal band whose objects lie within
// the span of vertical bands has them printed as cells, one copy for every
// vertical band shown (a column of a cross-tab), and slices of columns that
// pass the page's width go to pages of their own beside the first.
#include <algorithm>
#include <stdexcept>

#include "engine/frxEngine.h"
#include "engine/frxPreviewPages.h"
#include "platform/ScopeGuard.h"
#include "report/frxClass.h"

namespace zentavo {

namespace {

constexpr double kTolerance = 0.0001;

template <class T>
bool Is(const TfrxComponent* c) {
  return dynamic_cast<const T*>(c) != nullptr;
}

}  // namespace

void TfrxEngine::FindCrossCells(TfrxReportPage& page) {
  std::vector<TfrxBand*> verticals;
  for (TfrxComponent* c : page.Objects())
    if (auto* band = dynamic_cast<TfrxBand*>(c); band != nullptr && band->Vertical) verticals.push_back(band);
  if (verticals.empty()) return;
  // The template stays as it is: the engine only remembers which objects
  // are cells and where they print.
  for (TfrxComponent* c : page.Objects()) {
    auto* band = dynamic_cast<TfrxBand*>(c);
    if (band == nullptr || band->Vertical || Is<TfrxOverlay>(band)) continue;
    for (TfrxComponent* object : band->Objects()) {
      if (!Is<TfrxView>(object)) continue;
      const double left = band->Left() + object->Left();
      for (TfrxBand* vertical : verticals) {
        if (left < vertical->Left() - kTolerance ||
            left + object->Width() > vertical->Left() + vertical->Width() + kTolerance)
          continue;
        crossCells_[vertical].push_back({object, band, left - vertical->Left()});
        cellPlaces_[object] = {vertical, band};
        crossBands_.insert(band);
        break;
      }
    }
  }
}

std::vector<int> TfrxEngine::RunCrossBand(TfrxBand* band) {
  auto* page = dynamic_cast<TfrxReportPage*>(band->Parent());
  ScopedValue cross(CrossBand, band);
  ScopedValue x(CurX, 0.0);
  // The vertical rows count for themselves; the band's own row keeps its
  // numbers for the band's own objects.
  ScopedValue row(RowNumber, RowNumber);
  ScopedValue rowThrough(RowNumberThrough, RowNumberThrough);
  CurVColumn = 0;
  VHeaderList.clear();
  CrossPageBreaks.assign(1, 0);
  if (page != nullptr) ProcessMasterBands(pageVerticalBands_[page]);
  CrossPageBreaks.push_back(static_cast<int>(band->Objects().size()) - band->SavedObjectCount);
  VHeaderList.clear();
  return CrossPageBreaks;
}

void TfrxEngine::ShowVerticalBand(TfrxBand* band) {
  // Vertical bands print only into the horizontal band whose cells they fill.
  if (CrossBand == nullptr) return;
  TfrxBand& cross = *CrossBand;
  if (Is<TfrxDataBand>(band)) ++CurVColumn;
  EnterBandEvents(band);
  ScopeGuard eventsDone([this] { inEvents_.pop_back(); });
  band->BeforePrint();
  ScopeGuard restored([band] { band->AfterPrint(); });
  CallEvent(band->OnBeforePrint, band);
  if (band->Visible()) {
    const int copied = static_cast<int>(cross.Objects().size()) - cross.SavedObjectCount;
    // A column that passes the page's right edge begins the next slice,
    // after the vertical headers that repeat; a slice holds at least one.
    if (!repeatingVHeaders_ && copied > CrossPageBreaks.back() && PageWidth < CurX + band->Width()) {
      CurX = 0;
      CrossPageBreaks.push_back(copied);
      ScopedValue repeating(repeatingVHeaders_, true);
      for (std::size_t i = 0; i < VHeaderList.size(); ++i) {
        TfrxBand* header = VHeaderList[i].HeaderBand;
        if (header == nullptr) continue;
        ScopedValue rowNo(RowNumber, header->RowNo), rowThrough(RowNumberThrough, header->RowNoThrough);
        ShowBand(header);
      }
    }
    ScopedValue current(CurBand, band);
    auto cells = crossCells_.find(band);
    if (cells != crossCells_.end())
      for (const CrossCell& cell : cells->second) {
        auto* object = dynamic_cast<TfrxReportComponent*>(cell.view);
        if (cell.source != &cross || object == nullptr) continue;
        object->BeforePrint();
        ScopeGuard objectRestored([object] { object->AfterPrint(); });
        auto* view = dynamic_cast<TfrxView*>(object);
        if (view != nullptr) CallEvent(view->OnBeforePrint, view);
        if (!object->Visible()) continue;
        {
          ScopedValue name(report_.CurObject, object->Name());
          object->GetData();
        }
        if (view != nullptr) CallEvent(view->OnAfterData, view);
        if (TfrxComponent* copy = CopyView(*object, cross)) copy->SetLeft(cell.left + CurX);
        if (view != nullptr) CallEvent(view->OnAfterPrint, view);
      }
    CurX += band->Width();
    aggregates_.ResetCross(*band, cross, CurVColumn);
  }
  CallEvent(band->OnAfterPrint, band);
}

void TfrxEngine::StoreSlices(TfrxBand* band, const std::vector<int>& slices) {
  const int first = Store().CurrentPage;
  const double left = band->Left(), top = band->Top();
  const std::vector<TfrxComponent*> own = OwnObjects(band);
  const std::vector<TfrxComponent*> all = band->Objects();
  const std::size_t added = static_cast<std::size_t>(std::max(band->SavedObjectCount, 0));
  ScopedValue x(CurX, CurX), y(CurY, CurY), columnTop(ColumnTop, ColumnTop);
  ScopedValue column(CurColumn, CurColumn);
  ScopeGuard back([this, first] { Store().CurrentPage = first; });
  for (std::size_t i = 0; i + 1 < slices.size(); ++i) {
    // The band's own objects stand with the first slice; each slice has its
    // columns of cells, at the band's place on its own page.
    std::vector<TfrxComponent*> children = i == 0 ? own : std::vector<TfrxComponent*>();
    for (int k = slices[i]; k < slices[i + 1]; ++k) {
      const std::size_t at = added + static_cast<std::size_t>(k);
      if (at < all.size()) children.push_back(all[at]);
    }
    if (i > 0) GoToSlicePage(first + static_cast<int>(i));
    band->SetLeft(left);
    band->SetTop(top);
    if (!ReprintingHeaders || !Store().BandOnPage(*band)) Store().StoreObject(*band, &children);
  }
}

void TfrxEngine::GoToSlicePage(int index) {
  if (index < Store().PageCount()) {
    Store().CurrentPage = index;
  } else {
    // A new page after the last, with the page's headers but without the
    // bands that bring their own slices.
    Store().CurrentPage = Store().PageCount() - 1;
    ScopedValue skip(SkipHeaderReprint, true);
    ScopedValue opening(openingSlicePage_, true);
    OpenPage();
  }
  slicePagesEnd_ = std::max(slicePagesEnd_, Store().CurrentPage);
}

void TfrxEngine::FinishSlicePages() {
  const int main = Store().CurrentPage, end = slicePagesEnd_;
  slicePagesEnd_ = -1;
  if (end <= main) return;
  ScopedValue y(CurY, CurY);
  for (int i = main + 1; i <= end; ++i) {
    Store().CurrentPage = i;
    OutputPageFooterAndOverlay();
  }
  // The next page comes after the last slice.
  Store().CurrentPage = end;
}

}  // namespace zentavo

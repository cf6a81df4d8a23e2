// Data bands as the engine runs them: the rows of each band's data set with
// its header and footer, its detail bands below every row, and the groups
// around it with their headers, footers and change test.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/frxBandLinks.h"
#include "engine/frxEngine.h"
#include "engine/frxPreviewPages.h"
#include "platform/ScopeGuard.h"
#include "platform/Text.h"
#include "report/frxClass.h"
#include "report/frxReportScript.h"

namespace zentavo {

namespace {

// Counts one more record of a band's data set, within the engine's bound.
void CountRecord(long& n, const TfrxDataBand& band) {
  if (++n > TfrxEngine::kMaxRecords) throw std::runtime_error(band.Name() + ": the data set has too many records");
}

// The memos of a band print their next text even when it repeats.
void ForgetPrinted(TfrxBand& band) {
  for (TfrxComponent* c : band.AllObjects())
    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c)) memo->ForgetLastPrinted();
}

bool SameValue(const Variant& a, const Variant& b) {
  try {
    return VarEquals(a, b);
  } catch (const std::exception&) {
    return false;  // values that do not compare are a change
  }
}

}  // namespace

bool TfrxEngine::BandYieldsRows(TfrxBand& band, bool accept) {
  if (accept || band.Details.empty()) return true;
  return AnyBandYieldsRows(band.Details);
}

bool TfrxEngine::AnyBandYieldsRows(const std::vector<TfrxBand*>& bands) {
  for (TfrxBand* b : bands) {
    auto& data = static_cast<TfrxDataBand&>(*b);
    TfrxDataSet* ds = BandDataSet(data);
    if (ds == nullptr) continue;
    CallEvent(data.OnMasterDetail, &data);
    ds->First();
    for (long n = 0; !ds->Eof() && !report_.Terminated; ds->Next()) {
      CountRecord(n, data);
      if (BandYieldsRows(data, data.PrintIfDetailEmpty)) return true;
    }
  }
  return false;
}

Variant TfrxEngine::GroupCondition(TfrxBand& header) {
  ScopedValue current(report_.CurObject, header.Name());
  return report_.Calc(header.Condition);
}

void TfrxEngine::AddBandOutline(TfrxBand& band) {
  if (band.OutlineText.empty() || band.Vertical) return;
  ScopedValue current(report_.CurObject, band.Name());
  std::string text = VarToStr(report_.Calc(band.OutlineText));
  Store().Outline().AddItem(text, static_cast<int>(std::round(CurY - band.Height())));
}

void TfrxEngine::RemoveFromHeaderList(const TfrxBand* band) {
  for (std::vector<TfrxHeaderListItem>* list : {&HeaderList, &VHeaderList})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [band](const TfrxHeaderListItem& e) { return e.HeaderBand == band; }),
                list->end());
}

void TfrxEngine::OutputGroupHeaders(TfrxBand& group, std::size_t from, bool reset) {
  const std::vector<TfrxBand*>& chain = group.Details;
  for (std::size_t i = from; i < chain.size(); ++i) {
    TfrxBand& h = *chain[i];
    if (reset) {
      h.RowNo = 1;
      h.RowNoThrough = 1;
      ForgetPrinted(h);
    } else {
      ++h.RowNo;
      ++h.RowNoThrough;
      // The next header of the chain starts its count again.
      if (i + 1 < chain.size()) chain[i + 1]->RowNo = 0;
    }
    RowNumber = h.RowNo;
    RowNumberThrough = h.RowNoThrough;
    h.GroupValue = GroupCondition(h);
    if (h.KeepTogether) OpenKeep(&h, 0);
    ShowBand(&h);
    AddBandOutline(h);
    if (h.ReprintOnNewPage) HeaderListOf(h).push_back({&h, AreaLeft, KeepActive});
  }
}

void TfrxEngine::OutputGroupFooters(TfrxBand& group, std::size_t stop, TfrxDataBand& data) {
  const std::vector<TfrxBand*>& chain = group.Details;
  for (std::size_t i = chain.size(); i-- > stop;) {
    TfrxBand& h = *chain[i];
    if (TfrxBand* footer = h.LinkedFooter) {
      // A group of one row leaves RowNo at 2.
      if (footer->HideIfSingleDataRecord && data.RowNo < 3)
        aggregates_.Reset(*footer);
      else
        ShowBand(footer);
    }
    if (!h.OutlineText.empty() && !h.Vertical) Store().Outline().LevelUp();
    RemoveFromHeaderList(&h);
    CloseKeep(&h);
  }
}

void TfrxEngine::CheckGroupChange(TfrxDataBand& data, TfrxDataSet& ds, ColumnRow& row) {
  TfrxBand& group = *data.LinkedGroup;
  const std::vector<TfrxBand*>& chain = group.Details;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (SameValue(GroupCondition(*chain[i]), chain[i]->GroupValue)) continue;
    // A new group starts below the whole row of columns.
    CloseColumnRow(data, row);
    // The footers see the last row of the group that ended.
    const bool back = ds.RecNo > 0;
    if (back) ds.Prior();
    OutputGroupFooters(group, i, data);
    if (back) ds.Next();
    OutputGroupHeaders(group, i, false);
    data.RowNo = 1;
    ForgetPrinted(data);
    return;
  }
}

void TfrxEngine::ProcessMasterBands(const std::vector<TfrxBand*>& bands) {
  if (report_.OnProcessEvents) report_.OnProcessEvents();
  if (report_.Terminated) return;
  for (TfrxBand* b : bands) {
    auto& data = static_cast<TfrxDataBand&>(*b);
    TfrxDataSet* ds = BandDataSet(data);
    if (ds == nullptr) continue;
    ds->First();
    data.RowNo = 1;
    data.RowNoThrough = 1;
    SetColumnNo(data, 1);
    ForgetPrinted(data);
    ColumnRow row{0, CurY};
    TfrxBand* header = data.LinkedHeader;
    TfrxBand* footer = data.LinkedFooter;
    TfrxBand* group = data.LinkedGroup;
    bool shown = false;
    // Where the last row began, for a footer that takes it along.
    int keepFooterFrom = 0, keepFooterPage = -1;
    TfrxOutline::Mark keepFooterOutline;
    for (long n = 0; !ds->Eof(); ) {
      CountRecord(n, data);
      if (BandYieldsRows(data, data.PrintIfDetailEmpty)) {
        const bool firstRow = !shown;
        if (firstRow) {
          if (data.KeepTogether) OpenKeep(&data, 0);
          if (data.KeepHeader && header != nullptr) OpenKeep(header, 0);
          if (header != nullptr) {
            // Listed once shown: a header that breaks the page itself is
            // placed on the new page once, not repeated there and then placed.
            ShowBand(header);
            if (header->ReprintOnNewPage) HeaderListOf(*header).push_back({header, AreaLeft, KeepActive});
          }
          if (group != nullptr) OutputGroupHeaders(*group, 0, true);
        } else {
          if (group == nullptr && data.KeepTogether) OpenKeep(&data, 0);
          if (group != nullptr) CheckGroupChange(data, *ds, row);
        }
        if (data.KeepFooter) {
          keepFooterFrom = Store().ObjectCount();
          keepFooterPage = Store().CurrentPage;
          keepFooterOutline = Store().Outline().Position();
        }
        if (data.Columns > 1 && data.ColumnNo == 1) row.start = Store().ObjectCount();
        RowNumber = data.RowNo;
        RowNumberThrough = data.RowNoThrough;
        const double rowTop = CurY;
        ShowBand(&data);
        if (firstRow && data.KeepHeader && header != nullptr) CloseKeep(header);
        ++data.RowNo;
        ++data.RowNoThrough;
        row.top = rowTop;
        AdvanceColumn(data, row);
        shown = true;
        AddBandOutline(data);
        ProcessMasterBands(data.Details);
        if (!data.OutlineText.empty() && !data.Vertical) Store().Outline().LevelUp();
      }
      NoKeep = false;
      if (data.FooterAfterEach) ShowBand(footer);
      if (group == nullptr && data.KeepTogether) CloseKeep(&data);
      ds->Next();
      if ((data.RowCount() != 0 && data.RowNo > data.RowCount()) || report_.Terminated) break;
    }
    CloseColumnRow(data, row);
    if (shown) {
      if (group != nullptr) OutputGroupFooters(*group, 0, data);
      if (!data.FooterAfterEach && footer != nullptr) {
        if (data.KeepFooter) {
          // The footer takes the last row along to a new page. A row that
          // began on an earlier page, or at the top of this one, stays where
          // it is: the footer goes alone and the row's totals stay.
          const bool rowAlong = keepFooterPage == Store().CurrentPage && keepFooterFrom > 0;
          if (rowAlong)
            OpenKeep(&data, keepFooterFrom, &keepFooterOutline);
          else
            OpenKeep(&data, 0);
          ScopedValue showing(KeptFooterShowing, rowAlong);
          ShowBand(footer);
          CloseKeep(&data);
        } else {
          ShowBand(footer);
        }
      }
      RemoveFromHeaderList(header);
      if (group != nullptr && data.KeepTogether) CloseKeep(&data);
    }
    if (report_.Terminated) return;
    NoKeep = false;
  }
}

// ---------------------------------------------------------------- band columns

void TfrxEngine::SetColumnNo(TfrxDataBand& band, int n) {
  if (n > band.Columns) n = 1;
  band.ColumnNo = n;
  if (n == 1) band.ColumnBottom = 0;
}

double TfrxEngine::ColumnOffset(const TfrxDataBand& band) {
  if (band.Columns <= 1 || band.Vertical) return 0;
  return (band.ColumnNo - 1) * (band.ColumnWidth + band.ColumnGap);
}

void TfrxEngine::AdvanceColumn(TfrxDataBand& band, const ColumnRow& row) {
  // A band of one column places its rows like any band: nothing to step.
  if (band.Columns <= 1 || band.Vertical) return;
  band.ColumnBottom = std::max(band.ColumnBottom, CurY);
  if (band.ColumnNo < band.Columns) {
    CurY = row.top;
  } else if (band.ColumnBottom <= PageHeight - FooterSpace() || CollectInto != nullptr) {
    CurY = band.ColumnBottom;
  } else if (KeepActive) {
    // The keep takes the whole row along with the rest of its block.
    NewColumn();
  } else {
    // The row of columns does not fit: it moves whole to the next column or
    // page, below what that one repeats at its top.
    const double height = band.ColumnBottom - row.top;
    Store().DetachObjects(row.start);
    NewColumn();
    Store().ReattachObjects(CurX, CurY);
    CurY += height;
  }
  if (band.Visible()) SetColumnNo(band, band.ColumnNo + 1);
}

void TfrxEngine::CloseColumnRow(TfrxDataBand& band, const ColumnRow& row) {
  // A row just completed (or none begun) has nothing left open.
  if (band.Columns <= 1 || band.Vertical || band.ColumnNo == 1) return;
  band.ColumnNo = band.Columns;
  AdvanceColumn(band, row);
}

}  // namespace zentavo

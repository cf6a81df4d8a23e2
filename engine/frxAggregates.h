// The aggregate functions of a run (SUM, AVG, MIN, MAX, COUNT): the calls
// found in footers, summaries and page footers before the run, the values
// the data bands add row by row, and the resets after the band that shows
// them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/fs_ivariant.h"

namespace zentavo {

class TfrxBand;
class TfrxComponent;
class TfrxReport;
class TfrxReportPage;

enum class TfrxAggregateKind { Sum, Avg, Min, Max, Count };

// Where a cell of a cross-tab prints: the vertical band whose span it lies
// in, and the horizontal band it lies on.
struct TfrxCellPlace {
  TfrxBand* vertical = nullptr;
  TfrxBand* source = nullptr;
};
using TfrxCellMap = std::unordered_map<const TfrxComponent*, TfrxCellPlace>;

struct TfrxAggregateItem {
  TfrxAggregateKind kind = TfrxAggregateKind::Sum;
  std::string expression;     // none for COUNT
  TfrxBand* band = nullptr;   // the data band whose rows count
  int flags = 0;              // bit 0: rows of invisible bands too; bit 1: a running total
  TfrxBand* shownIn = nullptr;  // the band of the memo that shows it
  std::string memo;
  bool inPageFooter = false;
  Variant value = Variant::Null();
  int count = 0;
  // The last row added, to take it back (the total before it) and to add it
  // again on another page (the value it added), without evaluating the
  // expression once more.
  bool lastValid = false;
  Variant lastValue = Variant::Null();
  int lastCount = 0;
  bool lastAside = false;
  Variant lastAdded = Variant::Null();
  bool lastCounted = false;
  bool takenBack = false;
  // Rows added while a keep is open, for a page footer: they belong to the
  // page the kept rows end up on.
  Variant keptValue = Variant::Null();
  int keptCount = 0;
  // A cell of a cross-tab: the horizontal band it lies on. Its totals are
  // added while vertical bands print, and a cell of a vertical data band
  // keeps one total per vertical column.
  TfrxBand* sourceBand = nullptr;
  bool perColumn = false;
  struct ColumnTotal {
    Variant value = Variant::Null();
    int count = 0;
  };
  std::vector<ColumnTotal> columns;
};

class TfrxAggregateList {
 public:
  void Clear() {
    items_.clear();
    keeping_ = false;
  }
  // Finds the calls in the memos of the page's footers, group footers and
  // their child bands, and of its page footer, column footer and summary;
  // and in the cells of its vertical data bands and their footers.
  void Collect(TfrxReport& report, TfrxReportPage& page, const std::vector<TfrxBand*>& topLevel,
               const std::vector<TfrxBand*>& verticalTop = {}, const TfrxCellMap& cells = {});
  // A row of `band` was printed.
  void AddValues(TfrxReport& report, TfrxBand& band);
  // Vertical data band `vertical` printed column `column` (from 1) of the
  // cross band `cross`.
  void AddCrossValues(TfrxReport& report, TfrxBand& vertical, TfrxBand& cross, int column);
  // `band`, which shows totals, was printed: they start again (running
  // totals go on).
  void Reset(const TfrxBand& band);
  // Vertical band `vertical` printed its cells of `cross` in that column.
  void ResetCross(const TfrxBand& vertical, const TfrxBand& cross, int column);
  // Between two passes, running totals too.
  void ClearValues();
  // Takes back the last row `band` added.
  void TakeBack(const TfrxBand& band);
  // Adds the rows taken back again, with the values they had.
  void AddBack(const TfrxBand& band);
  // While a keep is open, page-footer totals collect aside; closing the
  // keep adds them to the totals of the page the kept rows stand on.
  void BeginKeep() { keeping_ = true; }
  void EndKeep();
  // The value a call evaluated in `current` gives: a total without rows is
  // 0; a call that no item matches is null. `cross` and `column` are the
  // cross band being filled and the vertical column, for cells.
  Variant Value(const TfrxBand* current, TfrxAggregateKind kind, std::string_view expression,
                std::string_view bandName, int flags, const TfrxBand* cross = nullptr, int column = 0) const;
  // Vertical columns beyond this many keep no totals of their own.
  static constexpr int kMaxColumns = 1000;
  const std::vector<TfrxAggregateItem>& Items() const { return items_; }

 private:
  // Adds one row's value (null for COUNT) to an item.
  void Add(TfrxAggregateItem& item, const Variant& v);
  // Adds to one vertical column's total of a cell (0: its one total).
  void AddToColumn(TfrxReport& report, TfrxAggregateItem& item, int column);
  struct ScanPlace {
    TfrxBand* defaultBand;
    TfrxBand* shownIn;
    TfrxBand* sourceBand;
    bool perColumn;
  };
  void ScanText(TfrxReport& report, const std::string& text, const ScanPlace& place, const std::string& memo,
                int depth);
  std::vector<TfrxAggregateItem> items_;
  bool keeping_ = false;
};

// The aggregate function a name calls ("SUM" .. "COUNT", any case), or false.
bool AggregateKindOf(std::string_view name, TfrxAggregateKind& kind);

}  // namespace zentavo

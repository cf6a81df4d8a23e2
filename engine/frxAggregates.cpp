// Collecting, accumulating and reading the aggregate functions of a run.
#include "engine/frxAggregates.h"

#include <cctype>

#include "platform/Cp1254.h"
#include "platform/ScopeGuard.h"
#include "platform/Text.h"
#include "report/frxClass.h"
#include "report/frxExpressions.h"

namespace zentavo {

namespace {

// Report variables that name each other are followed this deep.
constexpr int kMaxVariableDepth = 16;

// AggregateKindOf compares a word, upper-cased with the cp1254 rules, against these names, so
// "sum", "Sum" and "SUM" all give Sum.
constexpr std::pair<std::string_view, TfrxAggregateKind> kKinds[] = {
    {"SUM", TfrxAggregateKind::Sum}, {"AVG", TfrxAggregateKind::Avg}, {"MIN", TfrxAggregateKind::Min},
    {"MAX", TfrxAggregateKind::Max}, {"COUNT", TfrxAggregateKind::Count},
};

// The cast to unsigned char keeps bytes above 127 from reaching isalpha as negative values, which
// the C library does not accept.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of a call, split at the commas outside parentheses and
// single quotes, each trimmed.
std::vector<std::string> SplitArguments(std::string_view text) {
  // The list starts with one empty argument, so an empty call still yields one entry; "a, f(b,c),
  // 'x,y'" gives "a", "f(b,c)" and "'x,y'".
  std::vector<std::string> out(1);
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    // The quote itself is toggled before the test and kept in the argument, so a comma between
    // quotes never splits.
    if (c == '\'') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        out.emplace_back();
        continue;
      }
    }
    out.back() += c;
  }
  for (std::string& a : out) a = std::string(TrimBlanks(a));
  return out;
}

// Walks from the component itself up through its parents and returns the nearest band, or null if
// none encloses it.
TfrxBand* BandOf(TfrxComponent* c) {
  for (; c != nullptr; c = c->Parent())
    if (auto* b = dynamic_cast<TfrxBand*>(c)) return b;
  return nullptr;
}

}  // namespace

// On false, kind is left as it was, so callers must not read it then.
bool AggregateKindOf(std::string_view name, TfrxAggregateKind& kind) {
  std::string upper = cp1254::UpperCase(name);
  for (const auto& [n, k] : kKinds)
    if (upper == n) {
      kind = k;
      return true;
    }
  return false;
}

// Words that name an aggregate and are followed by '(' become items. Other words are looked up as
// report variables and their text is scanned in turn. Quoted text is skipped.
void TfrxAggregateList::ScanText(TfrxReport& report, const std::string& text, const ScanPlace& place,
                                 const std::string& memo, int depth) {
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\'' || c == '"') {  // a quoted string holds no call
      std::size_t end = text.find(c, i + 1);
      // A quote with no closing partner ends the scan of this text.
      i = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (!IsWordStart(c)) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    std::string word = text.substr(start, i - start);
    TfrxAggregateKind kind;
    if (i < text.size() && text[i] == '(' && AggregateKindOf(word, kind)) {
      // The whole text goes to FindClosing starting at the '(' found at byte index i, and the end
      // it returns is used as a byte index into text again.
      DelimitedPart call = FindClosing(SingleByteToUtf16(text), i, u"(", u")");
      std::string args = Utf16ToSingleByte(call.expression);
      // When no closing parenthesis is found, the rest of the text is consumed, so the scan cannot
      // loop on the same '('.
      i = call.end > i ? call.end : text.size();
      std::vector<std::string> a = SplitArguments(args);
      // COUNT takes (band, flags); the others take (expression, band, flags). SUM(<Price>,
      // MasterData1, 3) gives expression "<Price>", band MasterData1 and flags 3, while
      // COUNT(MasterData1) gives only the band.
      const std::size_t first = kind == TfrxAggregateKind::Count ? 0 : 1;
      TfrxAggregateItem item;
      item.kind = kind;
      // a is never empty, because SplitArguments always returns at least one entry.
      if (kind != TfrxAggregateKind::Count) item.expression = a[0];
      std::string bandName = a.size() > first ? a[first] : std::string();
      item.band = place.defaultBand;
      // A band name that is empty, "0", unknown or not a band leaves the default band from the
      // place where the call was found.
      if (!bandName.empty() && bandName != "0")
        if (auto* b = dynamic_cast<TfrxBand*>(report.FindObject(bandName))) item.band = b;
      // atoi gives 0 for text that is not a number, so such flags mean neither bit.
      if (a.size() > first + 1) item.flags = std::atoi(a[first + 1].c_str());
      item.shownIn = place.shownIn;
      // Add uses this to send a page footer's rows aside while a keep is open.
      item.inPageFooter = dynamic_cast<TfrxPageFooter*>(place.shownIn) != nullptr;
      item.sourceBand = place.sourceBand;
      item.perColumn = place.perColumn;
      item.memo = memo;
      items_.push_back(std::move(item));
      continue;
    }
    // A non-literal string variable is scanned as text, so a variable holding "SUM(...)" makes an
    // item. The depth bound stops variables that name each other in a cycle.
    if (depth < kMaxVariableDepth)
      if (const TfrxVariable* v = report.FindVariable(word); v != nullptr && !v->Literal && v->Value.IsString())
        ScanText(report, v->Value.RawString(), place, memo, depth + 1);
  }
}

void TfrxAggregateList::Collect(TfrxReport& report, TfrxReportPage& page, const std::vector<TfrxBand*>& topLevel,
                                const std::vector<TfrxBand*>& verticalTop, const TfrxCellMap& cells) {
  // Only the parts between the memo's expression delimiters are scanned. An empty opening
  // delimiter finds nothing, and a part with no closing delimiter stops the scan.
  auto scanMemo = [&](TfrxCustomMemoView& memo, const ScanPlace& place) {
    ExpressionDelimiters d = SplitDelimiters(memo.ExpressionDelimiters);
    std::u16string text = memo.Memo.Text();
    for (std::size_t i = 0; i < text.size();) {
      std::size_t at = text.find(d.open, i);
      if (d.open.empty() || at == std::u16string::npos) break;
      DelimitedPart part = FindClosing(text, at, d.open, d.close);
      if (part.end <= at) break;
      ScanText(report, Utf16ToSingleByte(part.expression), place, memo.Name(), 0);
      i = part.end;
    }
  };
  // The guard of 1000 bounds a child chain that leads back to itself. Each memo is shown in its
  // enclosing band and totals the rows of dataBand.
  auto scanBand = [&](TfrxBand* band, TfrxBand* dataBand) {
    // A band and the chain of child bands that follows it. Its cells print
    // in vertical bands and are scanned there.
    for (int guard = 0; band != nullptr && guard < 1000; band = band->Child(), ++guard)
      for (TfrxComponent* c : band->AllObjects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c); memo != nullptr && cells.count(c) == 0)
          scanMemo(*memo, {dataBand, BandOf(memo), nullptr, false});
  };
  // Every data band with its footer and the footers of its groups, details included.
  std::unordered_map<const TfrxBand*, TfrxBand*> dataOfFooter;
  // pending is a work list that grows as detail bands are appended, so it is walked by index;
  // insert may invalidate iterators, and a range-for over it would break.
  std::vector<TfrxBand*> pending(topLevel.begin(), topLevel.end());
  for (std::size_t k = 0; k < pending.size(); ++k) {
    TfrxBand* data = pending[k];
    scanBand(data->LinkedFooter, data);
    // Group footers map to the data band as well, so a cell on any of these footers totals that
    // band's rows.
    if (data->LinkedFooter != nullptr) dataOfFooter[data->LinkedFooter] = data;
    if (data->LinkedGroup != nullptr)
      for (TfrxBand* h : data->LinkedGroup->Details) {
        scanBand(h->LinkedFooter, data);
        if (h->LinkedFooter != nullptr) dataOfFooter[h->LinkedFooter] = data;
      }
    pending.insert(pending.end(), data->Details.begin(), data->Details.end());
  }
  // The cells of vertical data bands and of their footers. A cell that lies
  // on a footer totals the rows of that footer's data band; any other the
  // vertical band's columns.
  auto scanCells = [&](TfrxBand* vertical, TfrxBand* verticalData) {
    // Called with a LinkedFooter that may be null.
    if (vertical == nullptr) return;
    for (TfrxComponent* b : page.Objects()) {
      auto* band = dynamic_cast<TfrxBand*>(b);
      // Cells lie only on horizontal bands; vertical bands provide the columns.
      if (band == nullptr || band->Vertical) continue;
      for (TfrxComponent* c : band->AllObjects()) {
        auto place = cells.find(c);
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        if (memo == nullptr || place == cells.end() || place->second.vertical != vertical) continue;
        auto footer = dataOfFooter.find(place->second.source);
        TfrxBand* rows = footer != dataOfFooter.end() ? footer->second : verticalData;
        // A cell shows in the vertical band and adds while that band prints its source band. It
        // keeps one total per column only when the vertical band is a data band, not its footer.
        scanMemo(*memo, {rows, vertical, place->second.source, dynamic_cast<TfrxDataBand*>(vertical) != nullptr});
      }
    }
  };
  std::vector<TfrxBand*> vertical(verticalTop.begin(), verticalTop.end());
  for (std::size_t k = 0; k < vertical.size(); ++k) {
    TfrxBand* data = vertical[k];
    scanCells(data, data);
    scanCells(data->LinkedFooter, data);
    if (data->LinkedGroup != nullptr)
      for (TfrxBand* h : data->LinkedGroup->Details) scanCells(h->LinkedFooter, data);
    vertical.insert(vertical.end(), data->Details.begin(), data->Details.end());
  }
  // Page footers, column footers and summaries total the first top-level data band; a page without
  // data bands gets no such items.
  if (topLevel.empty()) return;
  for (TfrxComponent* c : page.Objects())
    if (dynamic_cast<TfrxPageFooter*>(c) != nullptr || dynamic_cast<TfrxColumnFooter*>(c) != nullptr ||
        dynamic_cast<TfrxReportSummary*>(c) != nullptr)
      scanBand(static_cast<TfrxBand*>(c), topLevel.front());
}

namespace {

// Adds one value (not null) to a total of that kind.
void Fold(TfrxAggregateKind kind, Variant& total, const Variant& v) {
  // The first non-null value becomes the total as it is, so MIN and MAX start from the first row.
  if (total.IsEmptyOrNull()) {
    total = v;
    return;
  }
  switch (kind) {
    case TfrxAggregateKind::Sum:
    // AVG keeps a plain sum here; Value divides it by the count.
    case TfrxAggregateKind::Avg: total = VarBinary(VariantOp::Add, total, v); break;
    case TfrxAggregateKind::Min:
      if (VarCompareOp(CompareOp::Less, v, total)) total = v;
      break;
    case TfrxAggregateKind::Max:
      if (VarCompareOp(CompareOp::Greater, v, total)) total = v;
      break;
    case TfrxAggregateKind::Count: break;
  }
}

}  // namespace

// Only items of this band that are not cross cells take part. An invisible band's rows count only
// with flag bit 0, and booleans add 1 or 0, so SUM of a condition counts the true rows.
void TfrxAggregateList::AddValues(TfrxReport& report, TfrxBand& band) {
  for (TfrxAggregateItem& item : items_) {
    if (item.band != &band || item.sourceBand != nullptr || (!band.Visible() && !(item.flags & 1))) continue;
    ScopedValue current(report.CurObject, item.memo);
    Variant v = item.kind == TfrxAggregateKind::Count ? Variant::Null() : report.Calc(item.expression);
    if (v.IsBoolean()) v = Variant::Int(v.RawBool() ? 1 : 0);
    Add(item, v);
  }
}

void TfrxAggregateList::AddCrossValues(TfrxReport& report, TfrxBand& vertical, TfrxBand& cross, int column) {
  for (TfrxAggregateItem& item : items_) {
    if (item.sourceBand == nullptr || item.band == nullptr) continue;
    if (!item.band->Visible() && !(item.flags & 1)) continue;
    // A total across the vertical columns of one cross band (a row total),
    // or one over the rows of the cross band, column by column.
    if (item.band == &vertical && item.sourceBand == &cross)
      AddToColumn(report, item, 0);
    else if (item.band == &cross)
      AddToColumn(report, item, item.perColumn ? column : 0);
  }
}

void TfrxAggregateList::AddToColumn(TfrxReport& report, TfrxAggregateItem& item, int column) {
  // A column past kMaxColumns adds nothing at all, not even to the single total.
  if (column > kMaxColumns) return;
  ScopedValue current(report.CurObject, item.memo);
  Variant v = item.kind == TfrxAggregateKind::Count ? Variant::Null() : report.Calc(item.expression);
  if (v.IsBoolean()) v = Variant::Int(v.RawBool() ? 1 : 0);
  if (column <= 0) {
    Add(item, v);
    return;
  }
  // Columns grow on demand: column 3 on a list of size 1 resizes it to 3 and uses index 2.
  if (item.columns.size() < static_cast<std::size_t>(column)) item.columns.resize(static_cast<std::size_t>(column));
  TfrxAggregateItem::ColumnTotal& total = item.columns[static_cast<std::size_t>(column) - 1];
  // AVG counts only non-null values; the other kinds count every row, so COUNT counts rows.
  if (item.kind != TfrxAggregateKind::Avg || !v.IsEmptyOrNull()) ++total.count;
  if (!v.IsEmptyOrNull() && item.kind != TfrxAggregateKind::Count) Fold(item.kind, total.value, v);
}

// The total and count before this row are saved first so that TakeBack can restore them. During a
// keep, page-footer items fill the kept pair instead.
void TfrxAggregateList::Add(TfrxAggregateItem& item, const Variant& v) {
  const bool aside = keeping_ && item.inPageFooter;
  Variant& total = aside ? item.keptValue : item.value;
  int& count = aside ? item.keptCount : item.count;
  item.lastValid = true;
  item.lastValue = total;
  item.lastCount = count;
  item.lastAside = aside;
  item.lastAdded = v;
  // AVG over 4, null and 8 counts 2 and sums to 12, so Value gives 6.
  item.lastCounted = item.kind != TfrxAggregateKind::Avg || !v.IsEmptyOrNull();
  item.takenBack = false;
  if (item.lastCounted) ++count;
  if (!v.IsEmptyOrNull() && item.kind != TfrxAggregateKind::Count) Fold(item.kind, total, v);
}

// Only the single last row can be taken back: lastValid is cleared, so a second call does nothing
// until the next Add.
void TfrxAggregateList::TakeBack(const TfrxBand& band) {
  for (TfrxAggregateItem& item : items_) {
    // An item the row did not reach (an invisible row without bit 0), or
    // one whose footer has shown it since, has nothing of the row left.
    if (item.band != &band || !item.lastValid) continue;
    (item.lastAside ? item.keptValue : item.value) = item.lastValue;
    (item.lastAside ? item.keptCount : item.count) = item.lastCount;
    item.lastValid = false;
    item.takenBack = true;
  }
}

// Add saves a fresh snapshot and clears takenBack, so each row taken back is added again only
// once.
void TfrxAggregateList::AddBack(const TfrxBand& band) {
  for (TfrxAggregateItem& item : items_) {
    if (item.band != &band || !item.takenBack) continue;
    Add(item, item.lastAdded);
  }
}

// Kept totals are partial totals of the same kind, so Fold merges them into the main total as if
// they were one row's value, and their counts are added.
void TfrxAggregateList::EndKeep() {
  keeping_ = false;
  for (TfrxAggregateItem& item : items_) {
    // The row added last now stands in the main total.
    if (item.lastAside) item.lastValid = false;
    if (item.keptCount == 0 && item.keptValue.IsEmptyOrNull()) continue;
    item.count += item.keptCount;
    if (!item.keptValue.IsEmptyOrNull()) Fold(item.kind, item.value, item.keptValue);
    item.keptValue = Variant::Null();
    item.keptCount = 0;
  }
}

// An item that is not per column is reset whole. A per-column item resets only this column's
// total. A running total (bit 1) that has counted rows is left as it is.
void TfrxAggregateList::ResetCross(const TfrxBand& vertical, const TfrxBand& cross, int column) {
  for (TfrxAggregateItem& item : items_) {
    if (item.shownIn != &vertical || item.sourceBand != &cross) continue;
    if (!item.perColumn) {
      if (!((item.flags & 2) && item.count > 0)) {
        item.value = Variant::Null();
        item.count = 0;
        item.lastValid = false;
      }
    } else if (column >= 1 && static_cast<std::size_t>(column) <= item.columns.size()) {
      TfrxAggregateItem::ColumnTotal& total = item.columns[static_cast<std::size_t>(column) - 1];
      if (!((item.flags & 2) && total.count > 0)) total = {};
    }
  }
}

// Only items shown in this band that are not cross cells are reset.
void TfrxAggregateList::Reset(const TfrxBand& band) {
  for (TfrxAggregateItem& item : items_)
    if (item.shownIn == &band && item.sourceBand == nullptr && !((item.flags & 2) && item.count > 0)) {
      item.value = Variant::Null();
      item.count = 0;
      // A row taken back is still owed to the next page's totals.
      item.lastValid = false;
      item.lastValue = Variant::Null();
      item.lastCount = 0;
    }
}

// Items stay collected; only their values, counts and column totals are emptied.
void TfrxAggregateList::ClearValues() {
  keeping_ = false;
  for (TfrxAggregateItem& item : items_) {
    item.value = item.lastValue = item.keptValue = item.lastAdded = Variant::Null();
    item.count = item.lastCount = item.keptCount = 0;
    item.lastValid = item.takenBack = false;
    item.columns.clear();
  }
}

// Returns the first item shown in current with the same kind and flags, an expression equal after
// trimming and case-insensitive under cp1254, and the named band if one is given. Cross cells
// match only the given cross band.
Variant TfrxAggregateList::Value(const TfrxBand* current, TfrxAggregateKind kind, std::string_view expression,
                                 std::string_view bandName, int flags, const TfrxBand* cross, int column) const {
  for (const TfrxAggregateItem& item : items_) {
    if (item.shownIn != current || item.kind != kind || item.flags != flags) continue;
    if (item.sourceBand != nullptr && item.sourceBand != cross) continue;
    if (!cp1254::SameText(TrimBlanks(item.expression), TrimBlanks(expression))) continue;
    if (!bandName.empty() && (item.band == nullptr || !cp1254::SameText(item.band->Name(), bandName))) continue;
    Variant total = item.value;
    int count = item.count;
    if (item.perColumn) {
      const bool kept = column >= 1 && static_cast<std::size_t>(column) <= item.columns.size();
      total = kept ? item.columns[static_cast<std::size_t>(column) - 1].value : Variant::Null();
      count = kept ? item.columns[static_cast<std::size_t>(column) - 1].count : 0;
    }
    Variant v;
    switch (kind) {
      case TfrxAggregateKind::Avg:
        // With a count of 0 or an empty total the result is null, which the return below turns
        // into 0.
        v = count > 0 && !total.IsEmptyOrNull() ? VarBinary(VariantOp::Div, total, Variant::Int(count))
                                                 : Variant::Null();
        break;
      case TfrxAggregateKind::Count: v = Variant::Int(count); break;
      default: v = total; break;
    }
    return v.IsEmptyOrNull() ? Variant::Int(0) : v;
  }
  return Variant::Null();
}

}  // namespace zentavo

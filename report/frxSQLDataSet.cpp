// The row window and parameters of the SQL query sources.
#include "report/frxSQLDataSet.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/Cp1254.h"
#include "platform/Escaping.h"
#include "platform/Text.h"
#include "report/frxReport.h"
#include "script/fs_iformat.h"

namespace zentavo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits at `at`, as a number.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Values of different types never match, so an integer 1 and a double 1.0 count as changed; two
// NaNs count as equal, so a NaN parameter alone does not make First run the query again.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.Type() != b.Type()) return false;
  if (a.IsEmptyOrNull()) return true;
  if (a.IsString()) return a.RawString() == b.RawString();
  if (a.IsBoolean()) return a.RawBool() == b.RawBool();
  if (a.IsIntegral()) return a.ToInt64() == b.ToInt64();
  if (a.IsNumeric()) {
    const double x = a.ToDouble(), y = b.ToDouble();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return false;  // anything else is refused when bound
}

}  // namespace

// Each index is read only after a check that the text is that long: Digits checks its own span,
// and the size checks come before text[4], text[13] and the later positions.
std::optional<double> ParseIsoDateTime(std::string_view text) {
  int year = 0, month = 0, day = 0;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
      text[7] != '-' || !Digits(text, 8, 2, day))
    return std::nullopt;
  double date = 0;
  if (!TryEncodeDate(year, month, day, date)) return std::nullopt;
  // Exactly ten characters is a date with no time, e.g. "2024-01-15".
  if (text.size() == 10) return date;
  int hour = 0, minute = 0, second = 0;
  // text[10] exists because the size is above ten here; Digits at 11 guarantees 13 characters, and
  // the size check comes before text[13].
  if ((text[10] != ' ' && text[10] != 'T') || !Digits(text, 11, 2, hour) || text.size() < 16 || text[13] != ':' ||
      !Digits(text, 14, 2, minute))
    return std::nullopt;
  double fraction = 0;
  std::size_t at = 16;
  if (at < text.size()) {
    if (text[at] != ':' || !Digits(text, at + 1, 2, second)) return std::nullopt;
    at += 3;
    if (at < text.size()) {
      // A '.' must be followed by at least one digit: "12:30:05." is refused.
      if (text[at] != '.' || at + 1 >= text.size()) return std::nullopt;
      // Nanoseconds are the finest a day's fraction can still tell apart.
      std::int64_t digits = 0, scale = 1;
      for (++at; at < text.size(); ++at) {
        if (!IsDigit(text[at])) return std::nullopt;
        // Digits beyond the ninth are still checked but add nothing: ".1234567891" keeps 123456789
        // over a scale of 1e9, giving 0.123456789.
        if (scale < 1000000000) {
          digits = digits * 10 + (text[at] - '0');
          scale *= 10;
        }
      }
      fraction = static_cast<double>(digits) / static_cast<double>(scale);
    }
  }
  // Ranges are checked only after the whole text is parsed, so "24:00" and a 60th second are
  // refused.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // A fraction of a day, e.g. 06:00 gives 0.25: on day 45000 the result is 45000.25, and on day -1
  // it is -1.25.
  const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
  // Days before 1899-12-30 are negative; the time of day still counts away from zero.
  return date < 0 ? date - time : date + time;
}

// DecodeDate reporting year 0 is treated as a date outside the years 1 to 9999. The shortest form
// that loses nothing is written: midnight gives the date alone, and whole seconds give no
// fraction.
std::string IsoDateTimeText(double date) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(date, year, month, day);
  if (year == 0) throw std::runtime_error("the date " + FloatToText(date) + " lies outside the years 1 to 9999");
  DecodeTime(date, hour, minute, second, msec);
  // The longest form, "yyyy-mm-dd hh:nn:ss.zzz", is 23 characters plus the terminator.
  char text[32];
  if (hour == 0 && minute == 0 && second == 0 && msec == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  else if (msec == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  msec);
  return text;
}

TfrxSQLDataSet::TfrxSQLDataSet(TfrxReport* ownerReport) : TfrxCustomDBDataSet(ownerReport) {}

// The connection belongs to the object; whatever ran is closed with it.
TfrxSQLDataSet::~TfrxSQLDataSet() = default;

namespace {

// An embedded quote is doubled, as SQL identifiers need: a"b becomes "a""b".
std::string QuotedIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The parameters that carry a master's values; no variable has such a name
// unless a report author goes out of their way.
constexpr std::string_view kMasterParameter = "zentavo_master_";

}  // namespace

std::string TfrxSQLDataSet::QueryText() const {
  std::string text;
  for (std::size_t i = 0; i < SQL.Lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += SQL.Lines[i];
  }
  // When every SQL line is blank (or there are none), the joined text is replaced by a read of the
  // table named UserName.
  if (ReadsWholeTable()) text = "SELECT * FROM " + QuotedIdentifier(UserName());
  const std::vector<std::string> keys = MasterDetailFields();
  if (keys.empty()) return text;
  // A detail query keeps its own text and gets the master's values as
  // parameters of a condition around it, so any query can follow a master.
  while (!text.empty() && (text.back() == ';' || static_cast<unsigned char>(text.back()) <= ' ')) text.pop_back();
  std::string wrapped = "SELECT * FROM (\n" + text + "\n) AS zentavo_detail WHERE ";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) wrapped += " AND ";
    // Keys {"id", "kind"} give WHERE "id" = :zentavo_master_1 AND "kind" = :zentavo_master_2,
    // numbered from 1 in MasterFields order.
    wrapped += QuotedIdentifier(keys[k]) + " = :" + std::string(kMasterParameter) + std::to_string(k + 1);
  }
  return wrapped;
}

// The name must be the prefix followed only by digits, numbering from 1 into MasterValues:
// zentavo_master_2 takes values[1]. A 0, a number past the count, or another suffix gives nothing,
// and ParameterValue then looks for a report variable.
std::optional<Variant> TfrxSQLDataSet::MasterParameter(const std::string& name) {
  if (name.compare(0, kMasterParameter.size(), kMasterParameter) != 0) return std::nullopt;
  const std::vector<MasterValue> values = MasterValues();
  std::size_t k = 0;
  const std::string number = name.substr(kMasterParameter.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  k = static_cast<std::size_t>(std::stoul(number));
  if (k == 0 || k > values.size()) return std::nullopt;
  return FieldValueToVariant(values[k - 1].value);
}

std::string TfrxSQLDataSet::Failure(const std::string& text) const { return "Dataset \"" + UserName() + "\": " + text; }

std::string TfrxSQLDataSet::DatabaseText(std::string_view utf8) {
  std::string_view text = utf8;
  // Database messages end with a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return cp1254::FromUtf8(text);
}

std::string TfrxSQLDataSet::ShownValue(std::string_view utf8) {
  // More than a message quotes, so that it still sees the value is longer.
  return cp1254::FromUtf8(Utf8Prefix(utf8, 256));
}

std::string TfrxSQLDataSet::FieldFailure(std::int64_t rowNumber, const std::string& text) const {
  return "Dataset \"" + UserName() + "\", row " + std::to_string(rowNumber) + ": " + text;
}

std::string TfrxSQLDataSet::NotOfKindFailure(std::int64_t rowNumber, std::string_view utf8Value,
                                             const std::string& column, TfrxValueKind kind,
                                             std::string_view why) const {
  return FieldFailure(rowNumber, NotOfKind(ShownValue(utf8Value), column, kind, why));
}

// Without a report nothing can request a stop.
bool TfrxSQLDataSet::StopRequested() const { return ReportRef != nullptr && ReportRef->Interrupt.load(); }

std::string TfrxSQLDataSet::StoppedFailure() const { return Failure("the query was stopped before it finished"); }

bool TfrxSQLDataSet::ReadsWholeTable() const {
  for (const std::string& line : SQL.Lines)
    if (!TrimBlanks(line).empty()) return false;
  return true;
}

// Types declared by Start are never replaced, and a NULL leaves the column open for a later row.
// Every value that is neither text nor boolean, dates included, makes the column numeric.
void TfrxSQLDataSet::SettleColumnTypes(const std::vector<TfrxFieldValue>& row) {
  for (std::size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
    std::optional<TfrxFieldType>& type = columns_[i].type;
    const TfrxFieldValue& value = row[i];
    if (type || std::holds_alternative<std::monostate>(value)) continue;
    if (std::holds_alternative<std::string>(value))
      type = TfrxFieldType::fftString;
    else if (std::holds_alternative<bool>(value))
      type = TfrxFieldType::fftBoolean;
    else
      type = TfrxFieldType::fftNumeric;
  }
}

// A name already bound in this run returns its remembered value, so a parameter that appears twice
// gets one value. Master parameters come before report variables, and only empty, boolean, string
// and numeric values are accepted. Each value is recorded for ParametersChanged.
Variant TfrxSQLDataSet::ParameterValue(const std::string& name) {
  for (const BoundParameter& p : bound_)
    if (p.name == name) return p.value;
  if (std::optional<Variant> master = MasterParameter(name)) {
    bound_.push_back({name, *master});
    return *master;
  }
  TfrxReport* report = ReportRef;
  if (report == nullptr) throw std::runtime_error(Failure("parameter :" + name + " has no value: no report is preparing"));
  std::optional<Variant> value = report->VariableValue(name);
  if (!value) throw std::runtime_error(Failure("parameter :" + name + " has no value: the report has no variable \"" + name + "\""));
  const Variant& v = *value;
  if (!(v.IsEmptyOrNull() || v.IsBoolean() || v.IsString() || v.IsNumeric()))
    throw std::runtime_error(Failure("parameter :" + name + ": a value of kind " + Variant::KindName(v.Type()) +
                                     " cannot be a query parameter"));
  bound_.push_back({name, v});
  return v;
}

// Any difference, a variable that has gone, a missing report or a failed lookup means changed.
// First then runs the query again, and that run raises the error properly.
bool TfrxSQLDataSet::ParametersChanged() {
  TfrxReport* report = ReportRef;
  for (const BoundParameter& p : bound_) {
    try {
      if (std::optional<Variant> master = MasterParameter(p.name)) {
        if (!SameValue(*master, p.value)) return true;
        continue;
      }
      if (report == nullptr) return true;
      std::optional<Variant> now = report->VariableValue(p.name);
      if (!now || !SameValue(*now, p.value)) return true;
    } catch (const std::exception&) {
      return true;  // running again reports it
    }
  }
  return false;
}

// All state is reset before Start, and running_ is set only at the end. If Start or Fetch throws,
// the source stays not running and the next access runs it again. The first row is read at once
// into slot 0, so Eof is known right away.
void TfrxSQLDataSet::Run() {
  Stop();
  running_ = false;
  columns_.clear();
  bound_.clear();
  count_.reset();
  fetched_ = position_ = 0;
  exhausted_ = moved_ = steppedBack_ = false;
  Start(columns_);
  if (Fetch(Slot(0), 1)) {
    fetched_ = 1;
    SettleColumnTypes(Slot(0));
  } else {
    exhausted_ = true;
  }
  running_ = true;
}

void TfrxSQLDataSet::EnsureRunning() {
  if (!running_) Run();
}

// Cannot throw. Both window rows and the cached count go, so a later access starts over through
// Run.
void TfrxSQLDataSet::CloseAll() noexcept {
  Stop();
  Disconnect();
  running_ = false;
  columns_.clear();
  window_[0].clear();
  window_[1].clear();
  fetched_ = position_ = 0;
  count_.reset();
}

// RecNo is reset before the query runs, so the range checks in Next and Eof count from the first
// row.
void TfrxSQLDataSet::Initialize() {
  RecNo = 0;
  Run();
}

void TfrxSQLDataSet::Finalize() { CloseAll(); }

void TfrxSQLDataSet::Open() {
  EnsureRunning();
  TfrxCustomDBDataSet::Open();
}

void TfrxSQLDataSet::Close() {
  CloseAll();
  TfrxCustomDBDataSet::Close();
}

void TfrxSQLDataSet::First() {
  // A source that starts at its current row keeps it; otherwise the query
  // runs again only when its rows have moved or its parameters changed
  // (a detail source under a new master row).
  if (!running_)
    Run();
  else if (RangeBegin == TfrxRangeBegin::rbFirst && (moved_ || ParametersChanged()))
    Run();
  TfrxCustomDBDataSet::First();
}

void TfrxSQLDataSet::Next() {
  EnsureRunning();
  // Past the counted range the cursor stays where it is, as the base's rule stops there.
  const bool counted = RangeEnd == TfrxRangeEnd::reCount && RecNo + 1 >= RangeEndCount;
  if (!counted) {
    moved_ = true;
    steppedBack_ = false;
    // A row already in the window (after a Prior) is reached by moving the cursor alone. At the
    // last fetched row, one more row is read into Slot(fetched_), which overwrites the row two
    // back. Past the end, nothing moves.
    if (position_ + 1 < fetched_) {
      ++position_;
    } else if (position_ < fetched_) {
      // exhausted_ stops Fetch from being called again once the database has said there are no
      // more rows.
      if (!exhausted_ && Fetch(Slot(fetched_), fetched_ + 1)) {
        SettleColumnTypes(Slot(fetched_));
        ++fetched_;
        ++position_;
      } else {
        exhausted_ = true;
        position_ = fetched_;
      }
    }
  }
  TfrxCustomDBDataSet::Next();
}

// The window holds only two rows, so only one step back is allowed. The following Next returns
// through the window branch without fetching.
void TfrxSQLDataSet::Prior() {
  EnsureRunning();
  if (steppedBack_)
    throw std::runtime_error(Failure("cannot step back more than one row: the rows are read forward only"));
  if (position_ == 0) throw std::runtime_error(Failure("there is no row before the first"));
  --position_;
  moved_ = true;
  steppedBack_ = true;
  TfrxCustomDBDataSet::Prior();
}

bool TfrxSQLDataSet::Eof() {
  EnsureRunning();
  // The end is reached either past the last fetched row or at the counted range. OnCheckEOF may
  // change the answer.
  bool eof = position_ >= fetched_ || (RangeEnd == TfrxRangeEnd::reCount && RecNo >= RangeEndCount);
  if (OnCheckEOF) OnCheckEOF(*this, eof);
  return eof;
}

// Field names match without regard to ASCII case. Nullptr means the query has no rows; an unknown
// name is handed to NoSuchField.
const TfrxFieldValue* TfrxSQLDataSet::Current(const std::string& field) {
  EnsureRunning();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!SameTextAscii(columns_[i].name, field)) continue;
    if (fetched_ == 0) return nullptr;
    // At the end the last row's values stay, as a database cursor keeps them.
    const std::vector<TfrxFieldValue>& row = Slot(position_ < fetched_ ? position_ : fetched_ - 1);
    return &row[i];
  }
  NoSuchField(field);
}

TfrxFieldValue TfrxSQLDataSet::Value(const std::string& field) {
  const TfrxFieldValue* v = Current(field);
  // With no row, the value is a default-constructed (empty) field value.
  return v != nullptr ? *v : TfrxFieldValue{};
}

std::string TfrxSQLDataSet::DisplayText(const std::string& field) { return FieldValueToText(Value(field)); }

TfrxFieldType TfrxSQLDataSet::FieldType(const std::string& field) {
  Current(field);  // a field the source lacks is an error
  // A declared or settled type wins; a column with neither gets the base class's default type.
  for (const Column& c : columns_)
    if (SameTextAscii(c.name, field) && c.type) return *c.type;
  return TfrxCustomDBDataSet::FieldType(field);
}

// The count is tried in this order: the cached count, the rows fetched once the cursor is
// exhausted, CountRows (whose result is cached), and finally the base class. The result is then
// limited to a counted range from the first row and to the largest int. E.g. 10 rows with a count
// of 3 gives 3.
int TfrxSQLDataSet::RecordCount() {
  EnsureRunning();
  std::optional<std::int64_t> count = count_;
  if (!count && exhausted_) count = fetched_;
  if (!count) count = count_ = CountRows();
  if (!count) return TfrxCustomDBDataSet::RecordCount();
  std::int64_t n = *count;
  if (RangeBegin == TfrxRangeBegin::rbFirst && RangeEnd == TfrxRangeEnd::reCount && RangeEndCount < n)
    n = RangeEndCount;
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

void TfrxSQLDataSet::GetFieldList(TStrings& list) {
  // The query runs first, so the column names are known before any row is asked for.
  EnsureRunning();
  list.Clear();
  for (const Column& c : columns_) list.Add(c.name);
}

}  // namespace zentavo

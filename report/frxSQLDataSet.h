// What the SQL query sources share: the query text, named parameters taken
// from report variables, the window of rows a forward-only cursor allows
// (the current row and the one before it), and the reading of ISO dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/frxDataSet.h"
#include "report/frxFieldKinds.h"
#include "report/frxTypes.h"
#include "script/fs_ivariant.h"

namespace zentavo {

// "yyyy-mm-dd[ hh:nn[:ss[.fff...]]]" (a "T" may stand for the blank) as days
// since 30 December 1899, the time of day as the fraction; nothing when the
// text is not such a date or names no real day.
std::optional<double> ParseIsoDateTime(std::string_view text);
// A date as ISO text: "yyyy-mm-dd", with " hh:nn:ss[.zzz]" when it has a time.
std::string IsoDateTimeText(double date);

class TfrxSQLDataSet : public TfrxCustomDBDataSet {
 public:
  explicit TfrxSQLDataSet(TfrxReport* ownerReport = nullptr);
  ~TfrxSQLDataSet() override;

  // The query, one line after another. Empty: the whole table named UserName.
  TStrings SQL;
  // The text sent to the database (Windows-1254): SQL joined by line breaks,
  // or SELECT * FROM "UserName" with the name quoted as an identifier; with
  // a master, inside a condition on the MasterFields.
  std::string QueryText() const;

  void Initialize() override;
  void Finalize() override;
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() override;
  std::string DisplayText(const std::string& field) override;
  TfrxFieldType FieldType(const std::string& field) override;
  TfrxFieldValue Value(const std::string& field) override;
  int RecordCount() override;
  void GetFieldList(TStrings& list) override;

 protected:
  struct Column {
    std::string name;                   // Windows-1254
    std::optional<TfrxFieldType> type;  // none: not declared, no value seen yet
  };

  // What a database gives. Start runs the query from its first row (opening
  // the connection first when it is closed) and fills `columns`; Fetch
  // reads the next row (`rowNumber` counts from 1, for messages) and is
  // false past the last. Stop ends a running query, Disconnect everything;
  // neither throws.
  virtual void Start(std::vector<Column>& columns) = 0;
  virtual bool Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) = 0;
  virtual void Stop() noexcept = 0;
  virtual void Disconnect() noexcept = 0;
  // The number of rows of the running query, when the database can tell.
  virtual std::optional<std::int64_t> CountRows() { return std::nullopt; }

  // The value of parameter `name` (the name without its colon) for this
  // run: the variable of that name of the preparing report (ReportRef).
  // Remembered, so that First can tell whether the query must run again.
  Variant ParameterValue(const std::string& name);
  // A parameter of the condition QueryText puts around a detail query: the
  // master's current value; nothing for the report's own parameters.
  std::optional<Variant> MasterParameter(const std::string& name);
  // A message of this data set: Dataset "NAME": TEXT.
  std::string Failure(const std::string& text) const;
  // A message from the database (UTF-8) as the engine's text.
  static std::string DatabaseText(std::string_view utf8);
  // A value from the database (UTF-8) as the engine's text, cut short enough
  // for a message.
  static std::string ShownValue(std::string_view utf8);
  // The error for a value that its column does not allow, as a CSV file's
  // typed field says it: Dataset "NAME", row N: "VALUE" in field F is not a KIND.
  std::string FieldFailure(std::int64_t rowNumber, const std::string& text) const;
  std::string NotOfKindFailure(std::int64_t rowNumber, std::string_view utf8Value, const std::string& column,
                               TfrxValueKind kind, std::string_view why = {}) const;
  // The report has been stopped from outside (a time limit, a cancel
  // button): the flag that stops its script stops a running statement too.
  // A script that sets Terminated itself ends the report quietly, and the
  // statement it is in finishes.
  bool StopRequested() const;
  // The error of a statement the stop flag ended.
  std::string StoppedFailure() const;
  // No query text: the whole table named by the user name, in stored order.
  bool ReadsWholeTable() const;

 private:
  void Run();
  void EnsureRunning();
  // A column without a declared type (an expression, say) takes the type of
  // its first value that is not NULL; until then it is numeric, as a data
  // set's field is by default, so ConvertNulls makes its NULLs 0.
  void SettleColumnTypes(const std::vector<TfrxFieldValue>& row);
  void CloseAll() noexcept;
  bool ParametersChanged();
  const TfrxFieldValue* Current(const std::string& field);
  std::vector<TfrxFieldValue>& Slot(std::int64_t row) { return window_[static_cast<std::size_t>(row & 1)]; }

  std::vector<Column> columns_;
  // Rows fetched-2 and fetched-1, at slot row % 2.
  std::vector<TfrxFieldValue> window_[2];
  std::int64_t fetched_ = 0;  // rows read from the database
  std::int64_t position_ = 0;  // the cursor: fetched_ once past the last row
  bool running_ = false;
  bool exhausted_ = false;    // the database has no more rows
  bool moved_ = false;        // Next or Prior since the query started
  bool steppedBack_ = false;  // the last move was Prior
  std::optional<std::int64_t> count_;
  struct BoundParameter {
    std::string name;
    Variant value;
  };
  std::vector<BoundParameter> bound_;
};

}  // namespace zentavo

// A query on an SQLite database file, opened read-only.
#pragma once

#include <memory>

#include "platform/SQLDatabase.h"
#include "report/frxSQLDataSet.h"

namespace zentavo {

class TfrxSQLiteQuery : public TfrxSQLDataSet {
 public:
  explicit TfrxSQLiteQuery(TfrxReport* ownerReport = nullptr);
  ~TfrxSQLiteQuery() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // The database file in the engine's text (Windows-1254), as a template
  // stores every name; SQLite opens it by its UTF-8 form. It must exist:
  // nothing is created.
  std::string DatabaseName;

 protected:
  void Start(std::vector<Column>& columns) override;
  bool Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) override;
  void Stop() noexcept override;
  void Disconnect() noexcept override;
  std::optional<std::int64_t> CountRows() override;

 private:
  // What a column's declared type asks of its values, by SQLite's affinity
  // rules and the names that mark dates and Booleans.
  enum class Kind { Untyped, Integer, Float, Numeric, Text, Date, Boolean };
  static Kind KindOfDeclaredType(const std::string& declared);
  void Connect();
  std::unique_ptr<SQLiteStatement> Prepare();
  void Bind(SQLiteStatement& statement);
  std::string DatabaseFailure(const std::string& what) const;
  // The failure of a step: the database's message, or that the report stopped it.
  std::string StepFailure(bool interrupted) const;
  TfrxFieldValue ColumnValue(int column, std::int64_t rowNumber) const;

  // Declared before the statement, which must go first.
  std::unique_ptr<SQLiteDatabase> db_;
  std::unique_ptr<SQLiteStatement> statement_;
  std::string openedName_;  // the file db_ holds
  std::vector<Kind> kinds_;
  std::vector<std::string> names_;
};

}  // namespace zentavo

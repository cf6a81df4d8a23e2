// A query on an SQLite database file, opened read-only.
#pragma once

#include "report/frxSQLDataSet.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zentavo {

class TfrxSQLiteQuery : public TfrxSQLDataSet {
 public:
  explicit TfrxSQLiteQuery(TfrxReport* ownerReport = nullptr);
  ~TfrxSQLiteQuery() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // The database file, as the file system names it (its bytes are used as
  // they stand, as zreport's --data gives them). It must exist: nothing is
  // created.
  std::string DatabaseName;

 protected:
  void Start(std::vector<Column>& columns) override;
  bool Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) override;
  void Stop() noexcept override;
  void Disconnect() noexcept override;
  std::optional<std::int64_t> CountRows() override;

 private:
  enum class Kind { Plain, Date, Boolean };
  void Connect();
  sqlite3_stmt* Prepare();
  void Bind(sqlite3_stmt* statement);
  std::string DatabaseFailure(const std::string& what) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::string openedName_;  // the file db_ holds
  std::vector<Kind> kinds_;
  std::vector<std::string> names_;
};

}  // namespace zentavo

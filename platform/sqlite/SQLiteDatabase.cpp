// The SQLite module: database files opened read-only for reports, one
// statement at a time, stopped by the report's stop flag.
#include <sqlite3.h>

#include <memory>

#include "platform/SQLModules.h"

namespace zentavo::sqlite {
namespace {

// The stop flag is looked at every this many virtual machine steps: a few
// thousand times a second on a slow query, unnoticeable on a fast one.
constexpr int kProgressSteps = 1000;
// A writer holding the file briefly delays a report instead of failing it.
constexpr int kBusyWaits = 500;  // of 10 ms

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementCloser>;
struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

class Statement final : public SQLiteStatement {
 public:
  explicit Statement(StatementHandle statement) : statement_(std::move(statement)) {}

  int ParameterCount() const override { return sqlite3_bind_parameter_count(statement_.get()); }
  std::optional<std::string> ParameterName(int index) const override {
    const char* name = sqlite3_bind_parameter_name(statement_.get(), index);
    if (name == nullptr) return std::nullopt;
    return name;
  }
  bool BindNull(int index) override { return sqlite3_bind_null(statement_.get(), index) == SQLITE_OK; }
  bool BindInteger(int index, std::int64_t value) override {
    return sqlite3_bind_int64(statement_.get(), index, value) == SQLITE_OK;
  }
  bool BindFloat(int index, double value) override {
    return sqlite3_bind_double(statement_.get(), index, value) == SQLITE_OK;
  }
  bool BindText(int index, std::string_view text) override {
    return sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }

  int ColumnCount() const override { return sqlite3_column_count(statement_.get()); }
  std::string ColumnName(int column) const override {
    const char* name = sqlite3_column_name(statement_.get(), column);
    return name != nullptr ? name : "";
  }
  std::string DeclaredType(int column) const override {
    const char* type = sqlite3_column_decltype(statement_.get(), column);
    return type != nullptr ? type : "";
  }

  SQLiteStep Step() override {
    switch (sqlite3_step(statement_.get())) {
      case SQLITE_ROW: return SQLiteStep::Row;
      case SQLITE_DONE: return SQLiteStep::Done;
      case SQLITE_INTERRUPT: return SQLiteStep::Interrupted;
      default: return SQLiteStep::Failed;
    }
  }

  SQLiteCell Cell(int column) override {
    sqlite3_stmt* s = statement_.get();
    SQLiteCell cell;
    switch (sqlite3_column_type(s, column)) {
      case SQLITE_INTEGER:
        cell.storage = SQLiteStorage::Integer;
        cell.integer = sqlite3_column_int64(s, column);
        break;
      case SQLITE_FLOAT:
        cell.storage = SQLiteStorage::Float;
        cell.real = sqlite3_column_double(s, column);
        break;
      case SQLITE_TEXT:
        cell.storage = SQLiteStorage::Text;
        cell.bytes = CellText(column);
        break;
      case SQLITE_BLOB:
        cell.storage = SQLiteStorage::Blob;
        cell.bytes = CellText(column);
        break;
      default: break;
    }
    return cell;
  }

  std::string_view CellText(int column) override {
    sqlite3_stmt* s = statement_.get();
    // The pointer first, then its length: SQLite's order for a converted value.
    const void* data = sqlite3_column_type(s, column) == SQLITE_BLOB ? sqlite3_column_blob(s, column)
                                                                      : static_cast<const void*>(sqlite3_column_text(s, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, column));
    return data != nullptr ? std::string_view(static_cast<const char*>(data), size) : std::string_view();
  }

 private:
  StatementHandle statement_;
};

class Database final : public SQLiteDatabase {
 public:
  Database(DatabaseHandle handle, SQLStopFlag stop) : db_(std::move(handle)), stop_(std::move(stop)) {
    sqlite3* db = db_.get();
    // A template reads its own file, not others it could attach.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A double-quoted name is a column, never a string: otherwise a detail's
    // key that its query does not select would compare as text and quietly
    // match nothing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A report stopped from outside (a time limit, a cancel button) stops the
    // statement it is in, and no longer waits for a writer.
    sqlite3_progress_handler(db, kProgressSteps, &Database::Progress, this);
    sqlite3_busy_handler(db, &Database::Busy, this);
  }

  SQLitePrepared Prepare(std::string_view sql) override {
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    // Reading the schema may wait for a writer, which a stopped report does not.
    if (const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail); rc != SQLITE_OK)
      return {rc == SQLITE_INTERRUPT ? SQLitePrepare::Interrupted : SQLitePrepare::Failed, nullptr};
    StatementHandle statement(raw);
    if (statement == nullptr) return {SQLitePrepare::Empty, nullptr};
    // SQLite compiles the first statement only; a second one would be dropped unseen.
    const char* end = sql.data() + sql.size();
    sqlite3_stmt* second = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), tail, static_cast<int>(end - tail), &second, nullptr);
    StatementHandle rest(second);
    if (rc != SQLITE_OK || rest != nullptr) return {SQLitePrepare::SeveralStatements, nullptr};
    if (!sqlite3_stmt_readonly(statement.get())) return {SQLitePrepare::Writes, nullptr};
    return {SQLitePrepare::Ready, std::make_unique<Statement>(std::move(statement))};
  }

  std::string ErrorText() const override { return sqlite3_errmsg(db_.get()); }

 private:
  bool StopWanted() const noexcept {
    try {
      return stop_ && stop_();
    } catch (...) {
      return true;  // nothing may fly through SQLite's frames
    }
  }
  static int Progress(void* self) { return static_cast<Database*>(self)->StopWanted() ? 1 : 0; }
  static int Busy(void* self, int attempts) {
    if (attempts >= kBusyWaits || static_cast<Database*>(self)->StopWanted()) return 0;
    sqlite3_sleep(10);
    return 1;
  }

  // The handlers point at this object, which closes the database before it goes.
  DatabaseHandle db_;
  SQLStopFlag stop_;
};

SQLiteDatabase* Open(const std::string& path, SQLStopFlag stop, std::string& error) {
  sqlite3* raw = nullptr;
  // Read-only and never created: a report reads data, and a mistyped name
  // must not leave an empty database behind.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db.get()) : "out of memory";
    return nullptr;
  }
  return std::make_unique<Database>(std::move(db), std::move(stop)).release();
}

}  // namespace
}  // namespace zentavo::sqlite

// The module's one exported entry.
extern "C" __attribute__((visibility("default"))) const zentavo::SQLiteEntries* zentavo_sqlite() {
  static const zentavo::SQLiteEntries entries{zentavo::sqlite::Open};
  return &entries;
}

// SQLite queries: the file opened read-only, parameters bound by SQLite
// itself, values typed per value with the column's declared type deciding
// dates and Booleans.
#include "report/frxSQLiteQuery.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "platform/Cp1254.h"
#include "platform/Text.h"

namespace zentavo {

namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

}  // namespace

TfrxSQLiteQuery::TfrxSQLiteQuery(TfrxReport* ownerReport) : TfrxSQLDataSet(ownerReport) {}

TfrxSQLiteQuery::~TfrxSQLiteQuery() { Disconnect(); }

const ClassInfo& TfrxSQLiteQuery::StaticClassInfo() {
  using D = TfrxSQLiteQuery;
  static const ClassInfo info = ClassBuilder<D>("TfrxSQLiteQuery", &TfrxCustomDBDataSet::StaticClassInfo())
                                    .String("DatabaseName", &D::DatabaseName)
                                    .List("SQL", &D::SQL)
                                    .Build();
  return info;
}

std::string TfrxSQLiteQuery::DatabaseFailure(const std::string& what) const {
  return Failure(what + DatabaseText(db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory"));
}

void TfrxSQLiteQuery::Connect() {
  if (db_ != nullptr && openedName_ == DatabaseName) return;
  Disconnect();
  if (TrimBlanks(DatabaseName).empty()) throw std::runtime_error(Failure("DatabaseName names no SQLite database file"));
  const std::string& path = DatabaseName;
  // Read-only and never created: a report reads data, and a mistyped name
  // must not leave an empty database behind.
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = DatabaseFailure("cannot open the SQLite database \"" + DatabaseText(path) + "\": ");
    Disconnect();
    throw std::runtime_error(message);
  }
  openedName_ = DatabaseName;
  // A template reads its own file, not others it could attach.
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // A double-quoted name is a column, never a string: otherwise a detail's
  // key that its query does not select would compare as text and quietly
  // match nothing.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // A writer holding the file briefly delays a report instead of failing it.
  sqlite3_busy_timeout(db_, 5000);
}

void TfrxSQLiteQuery::Disconnect() noexcept {
  Stop();
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  openedName_.clear();
}

sqlite3_stmt* TfrxSQLiteQuery::Prepare() {
  const std::string text = cp1254::ToUtf8(QueryText());
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &raw, &tail) != SQLITE_OK)
    throw std::runtime_error(DatabaseFailure(""));
  Statement statement(raw);
  if (statement == nullptr) throw std::runtime_error(Failure("the query is empty"));
  // SQLite compiles the first statement only; a second one would be dropped unseen.
  const char* end = text.data() + text.size();
  sqlite3_stmt* second = nullptr;
  int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &second, nullptr);
  Statement rest(second);
  if (rc != SQLITE_OK || rest != nullptr)
    throw std::runtime_error(Failure("the query holds more than one statement"));
  if (!sqlite3_stmt_readonly(statement.get())) throw std::runtime_error(Failure("the query must only read data"));
  return statement.release();
}

void TfrxSQLiteQuery::Bind(sqlite3_stmt* statement) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int i = 1; i <= count; ++i) {
    const char* raw = sqlite3_bind_parameter_name(statement, i);
    if (raw == nullptr || raw[0] != ':')
      throw std::runtime_error(Failure("parameter " + (raw != nullptr ? DatabaseText(raw) : "?" + std::to_string(i)) +
                                       " has no name: parameters are written :name"));
    const std::string name = DatabaseText(raw + 1);
    const Variant v = ParameterValue(name);
    int rc = SQLITE_OK;
    if (v.IsEmptyOrNull()) {
      rc = sqlite3_bind_null(statement, i);
    } else if (v.IsBoolean()) {
      rc = sqlite3_bind_int(statement, i, v.RawBool() ? 1 : 0);
    } else if (v.IsDate()) {
      std::string text;
      try {
        text = IsoDateTimeText(v.RawDouble());
      } catch (const std::exception& e) {
        throw std::runtime_error(Failure("parameter :" + name + ": " + e.what()));
      }
      rc = sqlite3_bind_text(statement, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else if (v.IsIntegral()) {
      rc = sqlite3_bind_int64(statement, i, v.ToInt64());
    } else if (v.IsNumeric()) {
      rc = sqlite3_bind_double(statement, i, v.ToDouble());
    } else {
      const std::string text = cp1254::ToUtf8(v.RawString());
      rc = sqlite3_bind_text(statement, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw std::runtime_error(DatabaseFailure("parameter :" + name + ": "));
  }
}

void TfrxSQLiteQuery::Start(std::vector<Column>& columns) {
  Connect();
  statement_ = Prepare();
  Bind(statement_);
  const int count = sqlite3_column_count(statement_);
  kinds_.assign(static_cast<std::size_t>(count), Kind::Plain);
  names_.clear();
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_, i);
    Column column{DatabaseText(name != nullptr ? name : ""), std::nullopt};
    const char* declared = sqlite3_column_decltype(statement_, i);
    const std::string type = UpperAscii(TrimBlanks(declared != nullptr ? declared : ""));
    Kind& kind = kinds_[static_cast<std::size_t>(i)];
    // SQLite's own affinity rules, and the names that mark dates and Booleans.
    if (type == "DATE" || type == "DATETIME" || type == "TIMESTAMP") {
      kind = Kind::Date;
      column.type = TfrxFieldType::fftNumeric;
    } else if (type == "BOOLEAN" || type == "BOOL") {
      kind = Kind::Boolean;
      column.type = TfrxFieldType::fftBoolean;
    } else if (type.find("INT") != std::string::npos) {
      column.type = TfrxFieldType::fftNumeric;
    } else if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
               type.find("TEXT") != std::string::npos) {
      column.type = TfrxFieldType::fftString;
    } else if (!type.empty() && type.find("BLOB") == std::string::npos) {
      column.type = TfrxFieldType::fftNumeric;  // REAL, FLOAT, DOUBLE and the NUMERIC kinds
    }
    names_.push_back(column.name);
    columns.push_back(std::move(column));
  }
}

bool TfrxSQLiteQuery::Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) throw std::runtime_error(DatabaseFailure(""));
  row.resize(kinds_.size());
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    const int c = static_cast<int>(i);
    TfrxFieldValue& value = row[i];
    switch (sqlite3_column_type(statement_, c)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(statement_, c);
        if (kinds_[i] == Kind::Boolean && (n == 0 || n == 1))
          value = n == 1;
        else
          value = static_cast<std::int64_t>(n);
        break;
      }
      case SQLITE_FLOAT:
        value = sqlite3_column_double(statement_, c);
        break;
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, c));
        const std::string_view utf8(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, c)));
        if (kinds_[i] == Kind::Date) {
          std::optional<double> date = ParseIsoDateTime(utf8);
          if (!date) throw std::runtime_error(FieldFailure(names_[i], rowNumber, QuotedValue(utf8) + " is not a date (yyyy-mm-dd hh:nn:ss)"));
          value = TfrxDateTime{*date};
        } else {
          value = cp1254::FromUtf8(utf8);
        }
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, c));
        value = std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, c)));
        break;
      }
      default:
        value = std::monostate{};
        break;
    }
  }
  return true;
}

void TfrxSQLiteQuery::Stop() noexcept {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
  statement_ = nullptr;
}

std::optional<std::int64_t> TfrxSQLiteQuery::CountRows() {
  if (db_ == nullptr) return std::nullopt;
  // A second statement over the same text and values: the running one keeps its place.
  Statement counter(Prepare());
  Bind(counter.get());
  std::int64_t n = 0;
  for (;;) {
    const int rc = sqlite3_step(counter.get());
    if (rc == SQLITE_DONE) return n;
    if (rc != SQLITE_ROW) throw std::runtime_error(DatabaseFailure(""));
    ++n;
  }
}

}  // namespace zentavo

// SQLite queries: the file opened read-only, parameters bound by SQLite
// itself, values checked against their column's declared type (a value that
// does not fit is refused, as a CSV file's typed field refuses it).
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

// The stop flag is looked at every this many virtual machine steps: a few
// thousand times a second on a slow query, unnoticeable on a fast one.
constexpr int kProgressSteps = 1000;
// A writer holding the file briefly delays a report instead of failing it.
constexpr int kBusyWaits = 500;  // of 10 ms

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
  // The model's text is Windows-1254; the file system's names are UTF-8.
  const std::string path = cp1254::ToUtf8(DatabaseName);
  // Read-only and never created: a report reads data, and a mistyped name
  // must not leave an empty database behind.
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = DatabaseFailure("cannot open the SQLite database \"" + DatabaseName + "\": ");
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
  // A report stopped from outside (a time limit, a cancel button) stops the
  // statement it is in, and no longer waits for a writer.
  sqlite3_progress_handler(db_, kProgressSteps, &TfrxSQLiteQuery::Progress, this);
  sqlite3_busy_handler(db_, &TfrxSQLiteQuery::Busy, this);
}

int TfrxSQLiteQuery::Progress(void* self) { return static_cast<TfrxSQLiteQuery*>(self)->StopRequested() ? 1 : 0; }

int TfrxSQLiteQuery::Busy(void* self, int attempts) {
  if (attempts >= kBusyWaits || static_cast<TfrxSQLiteQuery*>(self)->StopRequested()) return 0;
  sqlite3_sleep(10);
  return 1;
}

std::string TfrxSQLiteQuery::StepFailure(int rc) const {
  if (rc == SQLITE_INTERRUPT || StopRequested()) return StoppedFailure();
  return DatabaseFailure("");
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
  // Reading the schema may wait for a writer, which a stopped report does not.
  if (const int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &raw, &tail); rc != SQLITE_OK)
    throw std::runtime_error(StepFailure(rc));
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
  kinds_.assign(static_cast<std::size_t>(count), Kind::Untyped);
  names_.clear();
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_, i);
    Column column{DatabaseText(name != nullptr ? name : ""), std::nullopt};
    const Kind kind = KindOfDeclaredType(sqlite3_column_decltype(statement_, i));
    kinds_[static_cast<std::size_t>(i)] = kind;
    switch (kind) {
      case Kind::Untyped: break;  // the type of the first value that is not NULL
      case Kind::Text: column.type = TfrxFieldType::fftString; break;
      case Kind::Boolean: column.type = TfrxFieldType::fftBoolean; break;
      default: column.type = TfrxFieldType::fftNumeric; break;  // numbers and dates
    }
    names_.push_back(column.name);
    columns.push_back(std::move(column));
  }
}

TfrxSQLiteQuery::Kind TfrxSQLiteQuery::KindOfDeclaredType(const char* declared) {
  const std::string type = UpperAscii(TrimBlanks(declared != nullptr ? declared : ""));
  struct Exact {
    const char* name;
    Kind kind;
  };
  static constexpr Exact kMarked[] = {{"DATE", Kind::Date},       {"DATETIME", Kind::Date}, {"TIMESTAMP", Kind::Date},
                                      {"BOOLEAN", Kind::Boolean}, {"BOOL", Kind::Boolean}};
  for (const Exact& e : kMarked)
    if (type == e.name) return e.kind;
  // SQLite's own rules, in their order: the first that matches decides.
  struct Part {
    const char* text;
    Kind kind;
  };
  static constexpr Part kAffinities[] = {{"INT", Kind::Integer}, {"CHAR", Kind::Text},  {"CLOB", Kind::Text},
                                         {"TEXT", Kind::Text},   {"BLOB", Kind::Untyped}, {"REAL", Kind::Float},
                                         {"FLOA", Kind::Float},  {"DOUB", Kind::Float}};
  if (type.empty()) return Kind::Untyped;  // an expression, or a column declared without a type
  for (const Part& p : kAffinities)
    if (type.find(p.text) != std::string::npos) return p.kind;
  // The rest has NUMERIC affinity; only the names that mean numbers ask for
  // them. STRING, JSON, UUID and the like hold text as well, and SQLite keeps
  // it: such a column is typed by its values.
  static constexpr const char* kNumbers[] = {"NUMERIC", "DECIMAL", "NUMBER", "MONEY"};
  for (const char* number : kNumbers)
    if (type.rfind(number, 0) == 0) return Kind::Numeric;
  return Kind::Untyped;
}

namespace {

std::string_view TextOf(sqlite3_stmt* statement, int c) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
  return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, c))};
}

// A value as a message shows it: text and numbers as SQLite writes them, a
// BLOB as its first bytes in hex.
std::string MessageValue(sqlite3_stmt* statement, int c) {
  if (sqlite3_column_type(statement, c) != SQLITE_BLOB) return std::string(TextOf(statement, c));
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, c));
  const int size = sqlite3_column_bytes(statement, c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "x'";
  for (int i = 0; i < size && i < 24; ++i) {
    shown += kHex[bytes[i] >> 4];
    shown += kHex[bytes[i] & 15];
  }
  return shown + (size > 24 ? "..." : "'");
}

}  // namespace

TfrxFieldValue TfrxSQLiteQuery::ColumnValue(int c, std::int64_t rowNumber) const {
  const Kind kind = kinds_[static_cast<std::size_t>(c)];
  const int storage = sqlite3_column_type(statement_, c);
  if (storage == SQLITE_NULL) return {};
  auto refuse = [&](TfrxValueKind as, std::string_view why = {}) {
    return std::runtime_error(NotOfKindFailure(rowNumber, MessageValue(statement_, c), names_[static_cast<std::size_t>(c)], as, why));
  };
  switch (kind) {
    case Kind::Integer:
      // INTEGER affinity keeps a real only when it is no whole number.
      if (storage != SQLITE_INTEGER) throw refuse(TfrxValueKind::Integer);
      return static_cast<std::int64_t>(sqlite3_column_int64(statement_, c));
    case Kind::Float:
      if (storage != SQLITE_INTEGER && storage != SQLITE_FLOAT) throw refuse(TfrxValueKind::Float);
      return sqlite3_column_double(statement_, c);
    case Kind::Numeric:
      // NUMERIC affinity keeps whole numbers as integers and the rest as reals.
      if (storage == SQLITE_INTEGER) return static_cast<std::int64_t>(sqlite3_column_int64(statement_, c));
      if (storage != SQLITE_FLOAT) throw refuse(TfrxValueKind::Float);
      return sqlite3_column_double(statement_, c);
    case Kind::Boolean: {
      const sqlite3_int64 n = storage == SQLITE_INTEGER ? sqlite3_column_int64(statement_, c) : -1;
      if (n != 0 && n != 1) throw refuse(TfrxValueKind::Boolean, "0 or 1");
      return n == 1;
    }
    case Kind::Date: {
      std::optional<double> date;
      if (storage == SQLITE_TEXT) date = ParseIsoDateTime(TextOf(statement_, c));
      if (!date) throw refuse(TfrxValueKind::Date, "text yyyy-mm-dd hh:nn:ss");
      return TfrxDateTime{*date};
    }
    case Kind::Text:
      // A BLOB in a text column is its bytes, as an untyped one gives them.
      if (storage == SQLITE_BLOB) break;
      return cp1254::FromUtf8(TextOf(statement_, c));
    case Kind::Untyped:
      break;
  }
  switch (storage) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement_, c));
    case SQLITE_FLOAT: return sqlite3_column_double(statement_, c);
    case SQLITE_TEXT: return cp1254::FromUtf8(TextOf(statement_, c));
    default: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, c));
      return std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, c)));
    }
  }
}

bool TfrxSQLiteQuery::Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) throw std::runtime_error(StepFailure(rc));
  row.resize(kinds_.size());
  for (std::size_t i = 0; i < kinds_.size(); ++i) row[i] = ColumnValue(static_cast<int>(i), rowNumber);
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
    if (rc != SQLITE_ROW) throw std::runtime_error(StepFailure(rc));
    ++n;
  }
}

}  // namespace zentavo

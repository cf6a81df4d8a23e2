// SQLite queries: the file opened read-only, parameters bound by SQLite
// itself, values checked against their column's declared type (a value that
// does not fit is refused, as a CSV file's typed field refuses it).
#include "report/frxSQLiteQuery.h"

#include <stdexcept>

#include "platform/Cp1254.h"
#include "platform/Text.h"

namespace zentavo {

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
  return Failure(what + DatabaseText(db_ != nullptr ? db_->ErrorText() : "out of memory"));
}

void TfrxSQLiteQuery::Connect() {
  if (db_ != nullptr && openedName_ == DatabaseName) return;
  Disconnect();
  if (TrimBlanks(DatabaseName).empty()) throw std::runtime_error(Failure("DatabaseName names no SQLite database file"));
  // The model's text is Windows-1254; the file system's names are UTF-8.
  const std::string path = cp1254::ToUtf8(DatabaseName);
  std::string error;
  try {
    // A report stopped from outside (a time limit, a cancel button) stops the
    // statement it is in, and no longer waits for a writer.
    db_ = OpenSQLiteReadOnly(path, [this] { return StopRequested(); }, error);
  } catch (const std::exception& e) {
    throw std::runtime_error(Failure(DatabaseText(e.what())));  // the module is missing
  }
  if (db_ == nullptr)
    throw std::runtime_error(Failure("cannot open the SQLite database \"" + DatabaseName + "\": " + DatabaseText(error)));
  openedName_ = DatabaseName;
}

std::string TfrxSQLiteQuery::StepFailure(bool interrupted) const {
  if (interrupted || StopRequested()) return StoppedFailure();
  return DatabaseFailure("");
}

void TfrxSQLiteQuery::Disconnect() noexcept {
  Stop();
  db_.reset();
  openedName_.clear();
}

std::unique_ptr<SQLiteStatement> TfrxSQLiteQuery::Prepare() {
  SQLitePrepared prepared = db_->Prepare(cp1254::ToUtf8(QueryText()));
  switch (prepared.outcome) {
    case SQLitePrepare::Ready: break;
    // Reading the schema may wait for a writer, which a stopped report does not.
    case SQLitePrepare::Failed: throw std::runtime_error(StepFailure(false));
    case SQLitePrepare::Interrupted: throw std::runtime_error(StepFailure(true));
    case SQLitePrepare::Empty: throw std::runtime_error(Failure("the query is empty"));
    // SQLite compiles the first statement only; a second one would be dropped unseen.
    case SQLitePrepare::SeveralStatements: throw std::runtime_error(Failure("the query holds more than one statement"));
    case SQLitePrepare::Writes: throw std::runtime_error(Failure("the query must only read data"));
  }
  return std::move(prepared.statement);
}

void TfrxSQLiteQuery::Bind(SQLiteStatement& statement) {
  const int count = statement.ParameterCount();
  for (int i = 1; i <= count; ++i) {
    const std::optional<std::string> raw = statement.ParameterName(i);
    if (!raw || (*raw)[0] != ':')
      throw std::runtime_error(Failure("parameter " + (raw ? DatabaseText(*raw) : "?" + std::to_string(i)) +
                                       " has no name: parameters are written :name"));
    const std::string name = DatabaseText(std::string_view(*raw).substr(1));
    const Variant v = ParameterValue(name);
    bool bound = false;
    if (v.IsEmptyOrNull()) {
      bound = statement.BindNull(i);
    } else if (v.IsBoolean()) {
      bound = statement.BindInteger(i, v.RawBool() ? 1 : 0);
    } else if (v.IsDate()) {
      std::string text;
      try {
        text = IsoDateTimeText(v.RawDouble());
      } catch (const std::exception& e) {
        throw std::runtime_error(Failure("parameter :" + name + ": " + e.what()));
      }
      bound = statement.BindText(i, text);
    } else if (v.IsIntegral()) {
      bound = statement.BindInteger(i, v.ToInt64());
    } else if (v.IsNumeric()) {
      bound = statement.BindFloat(i, v.ToDouble());
    } else {
      bound = statement.BindText(i, cp1254::ToUtf8(v.RawString()));
    }
    if (!bound) throw std::runtime_error(DatabaseFailure("parameter :" + name + ": "));
  }
}

void TfrxSQLiteQuery::Start(std::vector<Column>& columns) {
  Connect();
  statement_ = Prepare();
  Bind(*statement_);
  const int count = statement_->ColumnCount();
  kinds_.assign(static_cast<std::size_t>(count), Kind::Untyped);
  names_.clear();
  for (int i = 0; i < count; ++i) {
    Column column{DatabaseText(statement_->ColumnName(i)), std::nullopt};
    const Kind kind = KindOfDeclaredType(statement_->DeclaredType(i));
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

TfrxSQLiteQuery::Kind TfrxSQLiteQuery::KindOfDeclaredType(const std::string& declared) {
  const std::string type = UpperAscii(TrimBlanks(declared));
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

// A value as a message shows it: text and numbers as SQLite writes them, a
// BLOB as its first bytes in hex.
std::string MessageValue(SQLiteStatement& statement, int c, const SQLiteCell& cell) {
  if (cell.storage != SQLiteStorage::Blob) return std::string(statement.CellText(c));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "x'";
  for (std::size_t i = 0; i < cell.bytes.size() && i < 24; ++i) {
    const auto byte = static_cast<unsigned char>(cell.bytes[i]);
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  return shown + (cell.bytes.size() > 24 ? "..." : "'");
}

}  // namespace

TfrxFieldValue TfrxSQLiteQuery::ColumnValue(int c, std::int64_t rowNumber) const {
  const Kind kind = kinds_[static_cast<std::size_t>(c)];
  const SQLiteCell cell = statement_->Cell(c);
  if (cell.storage == SQLiteStorage::Null) return {};
  auto refuse = [&](TfrxValueKind as, std::string_view why = {}) {
    return std::runtime_error(
        NotOfKindFailure(rowNumber, MessageValue(*statement_, c, cell), names_[static_cast<std::size_t>(c)], as, why));
  };
  switch (kind) {
    case Kind::Integer:
      // INTEGER affinity keeps a real only when it is no whole number.
      if (cell.storage != SQLiteStorage::Integer) throw refuse(TfrxValueKind::Integer);
      return cell.integer;
    case Kind::Float:
      if (cell.storage == SQLiteStorage::Integer) return static_cast<double>(cell.integer);
      if (cell.storage != SQLiteStorage::Float) throw refuse(TfrxValueKind::Float);
      return cell.real;
    case Kind::Numeric:
      // NUMERIC affinity keeps whole numbers as integers and the rest as reals.
      if (cell.storage == SQLiteStorage::Integer) return cell.integer;
      if (cell.storage != SQLiteStorage::Float) throw refuse(TfrxValueKind::Float);
      return cell.real;
    case Kind::Boolean: {
      const std::int64_t n = cell.storage == SQLiteStorage::Integer ? cell.integer : -1;
      if (n != 0 && n != 1) throw refuse(TfrxValueKind::Boolean, "0 or 1");
      return n == 1;
    }
    case Kind::Date: {
      std::optional<double> date;
      if (cell.storage == SQLiteStorage::Text) date = ParseIsoDateTime(cell.bytes);
      if (!date) throw refuse(TfrxValueKind::Date, "text yyyy-mm-dd hh:nn:ss");
      return TfrxDateTime{*date};
    }
    case Kind::Text:
      // A BLOB in a text column is its bytes, as an untyped one gives them;
      // a number is its text as SQLite writes it.
      if (cell.storage == SQLiteStorage::Blob) break;
      return cp1254::FromUtf8(statement_->CellText(c));
    case Kind::Untyped:
      break;
  }
  switch (cell.storage) {
    case SQLiteStorage::Integer: return cell.integer;
    case SQLiteStorage::Float: return cell.real;
    case SQLiteStorage::Text: return cp1254::FromUtf8(cell.bytes);
    default: return std::string(cell.bytes);
  }
}

bool TfrxSQLiteQuery::Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) {
  const SQLiteStep step = statement_->Step();
  if (step == SQLiteStep::Done) return false;
  if (step != SQLiteStep::Row) throw std::runtime_error(StepFailure(step == SQLiteStep::Interrupted));
  row.resize(kinds_.size());
  for (std::size_t i = 0; i < kinds_.size(); ++i) row[i] = ColumnValue(static_cast<int>(i), rowNumber);
  return true;
}

void TfrxSQLiteQuery::Stop() noexcept { statement_.reset(); }

std::optional<std::int64_t> TfrxSQLiteQuery::CountRows() {
  if (db_ == nullptr) return std::nullopt;
  // A second statement over the same text and values: the running one keeps its place.
  std::unique_ptr<SQLiteStatement> counter = Prepare();
  Bind(*counter);
  std::int64_t n = 0;
  for (;;) {
    const SQLiteStep step = counter->Step();
    if (step == SQLiteStep::Done) return n;
    if (step != SQLiteStep::Row) throw std::runtime_error(StepFailure(step == SQLiteStep::Interrupted));
    ++n;
  }
}

}  // namespace zentavo

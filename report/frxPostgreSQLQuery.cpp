// PostgreSQL queries: one connection per data set, a read-only transaction
// holding one snapshot for the data set's run, and a NO SCROLL cursor fetched
// in batches, so a report over a million rows keeps one batch in memory.
#include "report/frxPostgreSQLQuery.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/Cp1254.h"
#include "platform/Text.h"
#include "report/frxConnectionSecrets.h"

namespace zentavo {

namespace {

// One cursor per connection, and one connection per data set.
constexpr const char* kDeclare = "DECLARE zentavo_rows NO SCROLL CURSOR FOR\n";
constexpr const char* kFetch = "FETCH FORWARD 1000 FROM zentavo_rows";  // kBatchRows
constexpr const char* kClose = "CLOSE zentavo_rows";

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Characters of an unquoted identifier: the server takes every byte above ASCII as a letter.
bool IsIdentStart(unsigned char c) { return IsAsciiLetter(c) || c == '_' || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || IsAsciiDigit(c) || c == '$'; }

// Where the literal, identifier or comment starting at `at` ends (one past it,
// or the end of the text when it never closes), or `at` when none starts there.
std::size_t SkipQuoted(std::string_view s, std::size_t at) {
  const std::size_t n = s.size();
  const char c = s[at];
  const char next = at + 1 < n ? s[at + 1] : '\0';
  if (c == '\'') {
    // E'...' takes backslash escapes; the E must stand alone, not end a word.
    const bool escapes = at > 0 && (s[at - 1] == 'E' || s[at - 1] == 'e') &&
                         (at < 2 || !IsIdentChar(static_cast<unsigned char>(s[at - 2])));
    std::size_t j = at + 1;
    while (j < n) {
      if (escapes && s[j] == '\\') {
        j += 2;
      } else if (s[j] == '\'') {
        if (j + 1 < n && s[j + 1] == '\'') {
          j += 2;
        } else {
          return j + 1;
        }
      } else {
        ++j;
      }
    }
    return n;
  }
  if (c == '"') {
    std::size_t j = at + 1;
    while (j < n) {
      if (s[j] != '"') {
        ++j;
      } else if (j + 1 < n && s[j + 1] == '"') {
        j += 2;
      } else {
        return j + 1;
      }
    }
    return n;
  }
  if (c == '-' && next == '-') {
    std::size_t j = s.find('\n', at);
    return j == std::string_view::npos ? n : j + 1;
  }
  if (c == '/' && next == '*') {
    int depth = 1;
    std::size_t j = at + 2;
    while (j < n && depth > 0) {
      if (s[j] == '/' && j + 1 < n && s[j + 1] == '*') {
        ++depth;
        j += 2;
      } else if (s[j] == '*' && j + 1 < n && s[j + 1] == '/') {
        --depth;
        j += 2;
      } else {
        ++j;
      }
    }
    return j;
  }
  if (c == '$' && (at == 0 || !IsIdentChar(static_cast<unsigned char>(s[at - 1])))) {
    std::size_t j = at + 1;
    if (j < n && IsAsciiDigit(static_cast<unsigned char>(s[j]))) {
      while (j < n && IsAsciiDigit(static_cast<unsigned char>(s[j]))) ++j;
      throw std::runtime_error("the query holds the positional parameter " + std::string(s.substr(at, j - at)) +
                               ": parameters are written :name");
    }
    while (j < n && IsIdentStart(static_cast<unsigned char>(s[j]))) ++j;
    while (j < n && (IsIdentStart(static_cast<unsigned char>(s[j])) || IsAsciiDigit(static_cast<unsigned char>(s[j])))) ++j;
    if (j >= n || s[j] != '$') return at;  // a lone $ (an operator's, say)
    const std::string_view tag = s.substr(at, j + 1 - at);
    const std::size_t close = s.find(tag, j + 1);
    return close == std::string_view::npos ? n : close + tag.size();
  }
  return at;
}

std::string OneLine(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// A number as the server writes it: NaN and the infinities by their names.
std::string NumberText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace

PostgreSQLStatement RewriteNamedParameters(std::string_view sql) {
  PostgreSQLStatement out;
  out.text.reserve(sql.size() + 8);
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t skipped = SkipQuoted(sql, i);
    if (skipped != i) {
      out.text.append(sql.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    const char c = sql[i];
    if (c != ':') {
      out.text += c;
      ++i;
      continue;
    }
    if (i + 1 < sql.size() && sql[i + 1] == ':') {
      out.text += "::";
      i += 2;
      continue;
    }
    const bool afterWord = i > 0 && IsIdentChar(static_cast<unsigned char>(sql[i - 1]));
    if (afterWord || i + 1 >= sql.size() || !IsIdentStart(static_cast<unsigned char>(sql[i + 1]))) {
      out.text += c;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < sql.size() && (IsIdentStart(static_cast<unsigned char>(sql[end])) ||
                                IsAsciiDigit(static_cast<unsigned char>(sql[end]))))
      ++end;
    const std::string name(sql.substr(i + 1, end - i - 1));
    std::size_t number = 0;
    while (number < out.names.size() && !SameTextAscii(out.names[number], name)) ++number;
    if (number == out.names.size()) out.names.push_back(name);
    out.text += '$';
    out.text += std::to_string(number + 1);
    i = end;
  }
  return out;
}

TfrxPostgreSQLQuery::TfrxPostgreSQLQuery(TfrxReport* ownerReport) : TfrxSQLDataSet(ownerReport) {}

TfrxPostgreSQLQuery::~TfrxPostgreSQLQuery() { Disconnect(); }

const ClassInfo& TfrxPostgreSQLQuery::StaticClassInfo() {
  using D = TfrxPostgreSQLQuery;
  static const ClassInfo info = ClassBuilder<D>("TfrxPostgreSQLQuery", &TfrxCustomDBDataSet::StaticClassInfo())
                                    .String("ConnectionString", &D::ConnectionString)
                                    .List("SQL", &D::SQL)
                                    .Build();
  return info;
}

std::string TfrxPostgreSQLQuery::ServerFailure(const std::string& what, const PostgreSQLResult* result) const {
  return ServerFailure(what, conn_ != nullptr ? conn_->ErrorText(result) : "out of memory");
}

std::string TfrxPostgreSQLQuery::ServerFailure(const std::string& what, const std::string& text) const {
  if (stopped_) return StoppedFailure();
  return Failure(what + DatabaseText(OneLine(HideSecrets(text, secrets_))));
}

void TfrxPostgreSQLQuery::Connect() {
  if (conn_ != nullptr && conn_->Usable() && openedString_ == ConnectionString) return;
  Disconnect();
  if (TrimBlanks(ConnectionString).empty())
    throw std::runtime_error(Failure("ConnectionString names no PostgreSQL database"));
  // The model's text is Windows-1254; libpq and the server read UTF-8.
  const std::string cs = cp1254::ToUtf8(ConnectionString);
  PostgreSQLConnecting connecting;
  try {
    secrets_ = ConnectionPasswords(cs);
    // A time limit or a cancel button ends the wait for the connection and
    // cancels a running statement on the server.
    connecting = ConnectPostgreSQL(cs, [this] { return StopRequested(); });
  } catch (const std::exception& e) {
    throw std::runtime_error(Failure(DatabaseText(e.what())));  // the module is missing
  }
  if (connecting.outcome != PostgreSQLConnect::Connected) {
    stopped_ = connecting.outcome == PostgreSQLConnect::Stopped;
    std::string message =
        connecting.outcome == PostgreSQLConnect::TimedOut
            ? Failure("cannot connect to the PostgreSQL server: timeout expired")
        : connecting.outcome == PostgreSQLConnect::NotUTF8
            ? Failure("the PostgreSQL server does not speak UTF-8 to us")
            : ServerFailure("cannot connect to the PostgreSQL server: ", connecting.error);
    secrets_.clear();
    throw std::runtime_error(message);
  }
  conn_ = std::move(connecting.connection);
  openedString_ = ConnectionString;
}

std::unique_ptr<PostgreSQLResult> TfrxPostgreSQLQuery::Execute(const std::string& sql,
                                                             const std::vector<const char*>& values) {
  PostgreSQLRun run = conn_->Run(sql, values);
  if (run.stopped) stopped_ = true;
  return std::move(run.result);
}

void TfrxPostgreSQLQuery::Disconnect() noexcept {
  Stop();
  if (conn_ != nullptr && conn_->Usable() && conn_->Transaction() != PostgreSQLTransaction::Idle)
    conn_->Discard("ROLLBACK");
  conn_.reset();
  openedString_.clear();
  secrets_.clear();
}

void TfrxPostgreSQLQuery::Command(const char* sql) {
  const std::unique_ptr<PostgreSQLResult> r = Execute(sql);
  if (r == nullptr || r->Status() != PostgreSQLStatus::CommandOk) throw std::runtime_error(ServerFailure("", r.get()));
}

void TfrxPostgreSQLQuery::Start(std::vector<Column>& columns) {
  PostgreSQLStatement statement;
  try {
    statement = RewriteNamedParameters(cp1254::ToUtf8(QueryText()));
  } catch (const std::exception& e) {
    throw std::runtime_error(Failure(e.what()));
  }
  // Values go as text of unknown type: the server gives each the type its place in the query asks for.
  std::vector<std::string> texts(statement.names.size());
  std::vector<const char*> values(statement.names.size(), nullptr);
  for (std::size_t k = 0; k < statement.names.size(); ++k) {
    const std::string name = cp1254::FromUtf8(statement.names[k]);
    const Variant v = ParameterValue(name);
    if (v.IsEmptyOrNull()) continue;
    if (v.IsBoolean()) {
      texts[k] = v.RawBool() ? "true" : "false";
    } else if (v.IsDate()) {
      try {
        texts[k] = IsoDateTimeText(v.RawDouble());
      } catch (const std::exception& e) {
        throw std::runtime_error(Failure("parameter :" + name + ": " + e.what()));
      }
    } else if (v.IsIntegral()) {
      texts[k] = std::to_string(v.ToInt64());
    } else if (v.IsNumeric()) {
      texts[k] = NumberText(v.ToDouble());
    } else {
      texts[k] = cp1254::ToUtf8(v.RawString());
      if (texts[k].find('\0') != std::string::npos)
        throw std::runtime_error(Failure("parameter :" + name + " holds a NUL character, which PostgreSQL text cannot"));
    }
    values[k] = texts[k].c_str();
  }

  stopped_ = false;
  Connect();
  if (conn_->Transaction() == PostgreSQLTransaction::InError) Command("ROLLBACK");
  if (conn_->Transaction() == PostgreSQLTransaction::Idle) {
    // One snapshot for the run of this data set: its connection's, taken
    // at its first statement. A detail query run again under each master
    // row sees the same data every time; the master reads on a connection
    // of its own, whose snapshot may be a moment older or newer.
    Command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    Command("SET LOCAL DateStyle = 'ISO, YMD'");
    Command("SET LOCAL extra_float_digits = 3");
  }
  // A table read whole comes in its stored order: a sequential scan starts
  // at its first block, not where another session's scan of the table has
  // got to. (A cursor's query never runs in parallel, which would mix the
  // order too.)
  if (ReadsWholeTable()) Command("SET LOCAL synchronize_seqscans = off");
  const std::string declare = kDeclare + statement.text + "\n";
  const std::unique_ptr<PostgreSQLResult> r = Execute(declare, values);
  if (r == nullptr || r->Status() != PostgreSQLStatus::CommandOk) throw std::runtime_error(ServerFailure("", r.get()));
  cursorOpen_ = true;
  FetchBatch();

  const int count = batch_->Columns();
  kinds_.clear();
  names_.clear();
  for (int i = 0; i < count; ++i) {
    Column column{DatabaseText(batch_->ColumnName(i)), TfrxFieldType::fftNumeric};
    const PostgreSQLType kind = batch_->ColumnType(i);
    if (kind == PostgreSQLType::Boolean) column.type = TfrxFieldType::fftBoolean;
    if (kind == PostgreSQLType::Text) column.type = TfrxFieldType::fftString;
    kinds_.push_back(kind);
    names_.push_back(column.name);
    columns.push_back(std::move(column));
  }
}

void TfrxPostgreSQLQuery::FetchBatch() {
  batch_.reset();
  batchRow_ = 0;
  std::unique_ptr<PostgreSQLResult> r = Execute(kFetch);
  // A dropped connection or a failing row ends the report: rows must not silently stop.
  if (r == nullptr || r->Status() != PostgreSQLStatus::TuplesOk)
    throw std::runtime_error(ServerFailure("reading rows: ", r.get()));
  batch_ = std::move(r);
}

bool TfrxPostgreSQLQuery::Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) {
  if (batch_ == nullptr) return false;
  if (batchRow_ >= batch_->Rows()) {
    // A short batch was the last one.
    if (batch_->Rows() < kBatchRows) return false;
    FetchBatch();
    if (batch_->Rows() == 0) return false;
  }
  const int r = batchRow_++;
  row.resize(kinds_.size());
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    const int c = static_cast<int>(i);
    TfrxFieldValue& value = row[i];
    if (batch_->IsNull(r, c)) {
      value = std::monostate{};
      continue;
    }
    const std::string_view text = batch_->Value(r, c);
    auto bad = [&](TfrxValueKind kind, std::string_view why = {}) {
      return std::runtime_error(NotOfKindFailure(rowNumber, text, names_[i], kind, why));
    };
    switch (kinds_[i]) {
      case PostgreSQLType::Integer: {
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size()) throw bad(TfrxValueKind::Integer);
        value = n;
        break;
      }
      case PostgreSQLType::Real:
      case PostgreSQLType::Numeric: {
        double d = 0;
        if (text == "NaN") {
          d = std::nan("");
        } else if (text == "Infinity" || text == "-Infinity") {
          d = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        } else {
          auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
          if (ec == std::errc::result_out_of_range) throw bad(TfrxValueKind::Float, "beyond the range of a double");
          if (ec != std::errc() || end != text.data() + text.size()) throw bad(TfrxValueKind::Float);
        }
        value = d;
        break;
      }
      case PostgreSQLType::Boolean:
        if (text != "t" && text != "f") throw bad(TfrxValueKind::Boolean);
        value = text == "t";
        break;
      case PostgreSQLType::Date:
      case PostgreSQLType::Timestamp:
      case PostgreSQLType::TimestampTz: {
        std::string_view local = text;
        // The session's own offset follows the time; the time itself is already the session's.
        if (kinds_[i] == PostgreSQLType::TimestampTz && local.size() > 19) {
          const std::size_t sign = local.find_last_of("+-");
          if (sign != std::string_view::npos && sign >= 19) local = local.substr(0, sign);
        }
        std::optional<double> date = ParseIsoDateTime(local);
        if (!date)
          throw bad(kinds_[i] == PostgreSQLType::Date ? TfrxValueKind::Date : TfrxValueKind::DateTime, "a day of the years 1 to 9999");
        value = TfrxDateTime{*date};
        break;
      }
      case PostgreSQLType::Text:
        value = cp1254::FromUtf8(text);
        break;
    }
  }
  return true;
}

void TfrxPostgreSQLQuery::Stop() noexcept {
  batch_.reset();
  batchRow_ = 0;
  if (cursorOpen_ && conn_ != nullptr && conn_->Usable()) {
    // A failed transaction lost its cursor already; a sound one keeps its snapshot for the next run.
    if (conn_->Transaction() == PostgreSQLTransaction::InTransaction)
      conn_->Discard(kClose);
    else
      conn_->Discard("ROLLBACK");
  }
  cursorOpen_ = false;
}

}  // namespace zentavo

// The PostgreSQL module: connections that a report's stop flag can end,
// awaited in steps of a tenth of a second, their statements cancelled on
// the server when the report is stopped.
#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/SQLModules.h"

namespace zentavo::pq {
namespace {

// Type numbers of the built-in types (pg_type.dat), fixed for every server.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kDate = 1082,
              kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

struct TypeRow {
  Oid type;
  PostgreSQLType kind;
};
constexpr TypeRow kTypes[] = {
    {kInt2, PostgreSQLType::Integer},     {kInt4, PostgreSQLType::Integer},  {kInt8, PostgreSQLType::Integer},
    {kOid, PostgreSQLType::Integer},      {kFloat4, PostgreSQLType::Real},   {kFloat8, PostgreSQLType::Real},
    {kNumeric, PostgreSQLType::Numeric},  {kBool, PostgreSQLType::Boolean},  {kDate, PostgreSQLType::Date},
    {kTimestamp, PostgreSQLType::Timestamp}, {kTimestampTz, PostgreSQLType::TimestampTz},
};

// How long a connection may take, and how often a wait looks at the stop flag.
constexpr int kConnectSeconds = 10;
constexpr int kWaitMilliseconds = 100;

bool Asked(const SQLStopFlag& stop) noexcept {
  try {
    return stop && stop();
  } catch (...) {
    return true;
  }
}

void IgnoreNotice(void*, const char*) {}

class Result final : public PostgreSQLResult {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() override { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  const PGresult* get() const { return result_; }
  PostgreSQLStatus Status() const override {
    switch (PQresultStatus(result_)) {
      case PGRES_COMMAND_OK: return PostgreSQLStatus::CommandOk;
      case PGRES_TUPLES_OK: return PostgreSQLStatus::TuplesOk;
      default: return PostgreSQLStatus::Failed;
    }
  }
  int Rows() const override { return PQntuples(result_); }
  int Columns() const override { return PQnfields(result_); }
  std::string ColumnName(int column) const override {
    const char* name = PQfname(result_, column);
    return name != nullptr ? name : "";
  }
  PostgreSQLType ColumnType(int column) const override {
    const Oid type = PQftype(result_, column);
    for (const TypeRow& row : kTypes)
      if (row.type == type) return row.kind;
    return PostgreSQLType::Text;  // text, varchar, bpchar, name and every other type
  }
  bool IsNull(int row, int column) const override { return PQgetisnull(result_, row, column) != 0; }
  std::string_view Value(int row, int column) const override {
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
  }

 private:
  PGresult* result_;
};

class Connection final : public PostgreSQLConnection {
 public:
  Connection(PGconn* conn, SQLStopFlag stop) : conn_(conn), stop_(std::move(stop)) {}
  ~Connection() override { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends the statement and waits for its result. While the server works,
  // the stop flag is looked at every tenth of a second; once it is up the
  // server is asked to cancel the statement (PQcancel, which libpq allows at
  // any time), so a time limit or a cancel button stops a long query instead
  // of waiting for it.
  PostgreSQLRun Run(const std::string& sql, const std::vector<const char*>& values) override {
    PostgreSQLRun run;
    if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                          0) == 0)
      return run;
    bool cancelled = false;
    while (PQisBusy(conn_) != 0) {
      pollfd socket{PQsocket(conn_), POLLIN, 0};
      const int ready = poll(&socket, 1, kWaitMilliseconds);
      if (ready < 0 && errno != EINTR) break;
      // A connection that failed has its error waiting in PQgetResult.
      if (ready > 0 && PQconsumeInput(conn_) == 0) break;
      if (!cancelled && Asked(stop_)) {
        cancelled = true;
        if (PGcancel* cancel = PQgetCancel(conn_)) {
          char error[256];
          PQcancel(cancel, error, sizeof error);
          PQfreeCancel(cancel);
        }
      }
    }
    PGresult* result = nullptr;
    while (PGresult* next = PQgetResult(conn_)) {
      // The first failure is the one to tell.
      const bool failed = result != nullptr && PQresultStatus(result) == PGRES_FATAL_ERROR;
      if (failed) {
        PQclear(next);
      } else {
        PQclear(result);
        result = next;
      }
    }
    run.stopped = cancelled && (result == nullptr || PQresultStatus(result) == PGRES_FATAL_ERROR);
    if (result != nullptr) run.result = std::make_unique<Result>(result);
    return run;
  }

  void Discard(const char* sql) noexcept override { PQclear(PQexec(conn_, sql)); }

  bool Usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

  PostgreSQLTransaction Transaction() const override {
    switch (PQtransactionStatus(conn_)) {
      case PQTRANS_IDLE: return PostgreSQLTransaction::Idle;
      case PQTRANS_ACTIVE: return PostgreSQLTransaction::Active;
      case PQTRANS_INTRANS: return PostgreSQLTransaction::InTransaction;
      case PQTRANS_INERROR: return PostgreSQLTransaction::InError;
      default: return PostgreSQLTransaction::Unknown;
    }
  }

  std::string ErrorText(const PostgreSQLResult* result) const override {
    const PGresult* r = result != nullptr ? static_cast<const Result*>(result)->get() : nullptr;
    const char* primary = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary != nullptr ? primary : PQerrorMessage(conn_);
    if (text.empty() && r != nullptr) text = std::string("unexpected result ") + PQresStatus(PQresultStatus(r));
    return text;
  }

 private:
  PGconn* conn_;
  SQLStopFlag stop_;
};

struct ConnectionCloser {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};

// libpq's own wait for a connection cannot be stopped: this one looks at the
// stop flag between waits of a tenth of a second, and gives the whole
// attempt the 10 seconds that connect_timeout would give each host.
PostgreSQLConnect WaitForConnection(PGconn* conn, const SQLStopFlag& stop) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    // Without a socket libpq has given up, and says why.
    if (state == PGRES_POLLING_FAILED || PQsocket(conn) < 0) return PostgreSQLConnect::Failed;
    pollfd socket{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int ready = poll(&socket, 1, kWaitMilliseconds);
    if (Asked(stop)) return PostgreSQLConnect::Stopped;
    if (ready == 0 && std::chrono::steady_clock::now() >= deadline) return PostgreSQLConnect::TimedOut;
    if (ready != 0) state = PQconnectPoll(conn);
  }
  return PostgreSQLConnect::Connected;
}

PostgreSQLConnecting Connect(const std::string& connection, SQLStopFlag stop) {
  PostgreSQLConnecting out;
  // The string is read as a whole connection string (expand_dbname); what
  // follows it wins over it, what precedes it is only a default.
  const char* keys[] = {"dbname", "client_encoding", nullptr};
  const char* values[] = {connection.c_str(), "UTF8", nullptr};
  std::unique_ptr<PGconn, ConnectionCloser> conn(PQconnectStartParams(keys, values, 1));
  if (conn == nullptr) {
    out.error = "out of memory";
    return out;
  }
  out.outcome = PQstatus(conn.get()) == CONNECTION_BAD ? PostgreSQLConnect::Failed : WaitForConnection(conn.get(), stop);
  if (out.outcome != PostgreSQLConnect::Connected) {
    out.error = PQerrorMessage(conn.get());
    return out;
  }
  PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
  const char* encoding = PQparameterStatus(conn.get(), "client_encoding");
  if (encoding == nullptr || std::strcmp(encoding, "UTF8") != 0) {
    out.outcome = PostgreSQLConnect::NotUTF8;
    return out;
  }
  out.connection = std::make_unique<Connection>(conn.get(), std::move(stop));
  conn.release();
  return out;
}

PostgreSQLConnectionWords Read(const std::string& connection) {
  PostgreSQLConnectionWords words;
  char* error = nullptr;
  if (PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error)) {
    words.readable = true;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o)
      if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr) words.password = o->val;
    PQconninfoFree(options);
  }
  if (error != nullptr) PQfreemem(error);
  return words;
}

}  // namespace
}  // namespace zentavo::pq

// The module's one exported entry.
extern "C" __attribute__((visibility("default"))) const zentavo::PostgreSQLEntries* zentavo_pq() {
  static const zentavo::PostgreSQLEntries entries{zentavo::pq::Connect, zentavo::pq::Read};
  return &entries;
}

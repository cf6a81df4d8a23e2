// The SQL databases a report reads: SQLite files and PostgreSQL servers,
// behind our own small interface. Their client libraries (libpq with some
// twenty libraries of its own) live in two modules, zentavo-sqlite.so and
// zentavo-pq.so, loaded the first time a run opens such a source, so a
// label, a CSV source or an SQLite one never loads libpq. Text crossing this
// interface is UTF-8. Loading a missing module throws "Cannot load FILE: WHY";
// nothing else here throws but std::bad_alloc.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo {

// Asked while a statement runs or a connection is awaited: true stops it.
using SQLStopFlag = std::function<bool()>;

// ---- SQLite

// How SQLite stores a value.
enum class SQLiteStorage { Null, Integer, Float, Text, Blob };

// One value of the current row. `bytes` holds Text (UTF-8) and Blob values
// and stays valid until the statement steps again.
struct SQLiteCell {
  SQLiteStorage storage = SQLiteStorage::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;
};

enum class SQLiteStep { Row, Done, Failed, Interrupted };

class SQLiteStatement {
 public:
  virtual ~SQLiteStatement() = default;
  // Parameters count from 1; a name is as written (":name"), none for "?".
  virtual int ParameterCount() const = 0;
  virtual std::optional<std::string> ParameterName(int index) const = 0;
  // False when SQLite refuses the value; the database's ErrorText says why.
  virtual bool BindNull(int index) = 0;
  virtual bool BindInteger(int index, std::int64_t value) = 0;
  virtual bool BindFloat(int index, double value) = 0;
  virtual bool BindText(int index, std::string_view text) = 0;

  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int column) const = 0;
  // The column's declared type as written in its table; empty for an
  // expression or a column declared without one.
  virtual std::string DeclaredType(int column) const = 0;

  // The next row. Failed: the database's ErrorText says why; Interrupted:
  // the stop flag ended the statement.
  virtual SQLiteStep Step() = 0;
  virtual SQLiteCell Cell(int column) = 0;
  // A value of the current row as SQLite writes it in text (numbers in its
  // own form); for a Blob its raw bytes.
  virtual std::string_view CellText(int column) = 0;
};

enum class SQLitePrepare { Ready, Failed, Interrupted, Empty, SeveralStatements, Writes };

struct SQLitePrepared {
  SQLitePrepare outcome = SQLitePrepare::Failed;
  std::unique_ptr<SQLiteStatement> statement;  // only when Ready
};

class SQLiteDatabase {
 public:
  virtual ~SQLiteDatabase() = default;
  // The one statement of `sql`, which must only read: anything after its
  // first statement but blanks and comments is SeveralStatements, a
  // statement that would write is Writes.
  virtual SQLitePrepared Prepare(std::string_view sql) = 0;
  // The message of the database's last failure.
  virtual std::string ErrorText() const = 0;
};

// The database file `path`, opened read-only and never created, as a report
// reads it: no other database can be attached, a double-quoted name is
// always a column, and `stop` is asked every thousand steps of a statement
// and while a writer holds the file (waited for up to 5 s otherwise).
// Null, with SQLite's reason in `error`, when it cannot be opened.
std::unique_ptr<SQLiteDatabase> OpenSQLiteReadOnly(const std::string& path, SQLStopFlag stop, std::string& error);

// ---- PostgreSQL

// What a result column's type asks of its text values; every type not
// listed is Text.
enum class PostgreSQLType { Integer, Real, Numeric, Boolean, Date, Timestamp, TimestampTz, Text };

enum class PostgreSQLStatus { CommandOk, TuplesOk, Failed };

class PostgreSQLResult {
 public:
  virtual ~PostgreSQLResult() = default;
  virtual PostgreSQLStatus Status() const = 0;
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  virtual std::string ColumnName(int column) const = 0;
  virtual PostgreSQLType ColumnType(int column) const = 0;
  virtual bool IsNull(int row, int column) const = 0;
  // The value in the server's text form; valid while the result lives.
  virtual std::string_view Value(int row, int column) const = 0;
};

enum class PostgreSQLTransaction { Idle, Active, InTransaction, InError, Unknown };

struct PostgreSQLRun {
  std::unique_ptr<PostgreSQLResult> result;  // none when the statement could not be sent
  bool stopped = false;  // the stop flag cancelled it, and it did not complete
};

class PostgreSQLConnection {
 public:
  virtual ~PostgreSQLConnection() = default;
  // One statement with parameters $1..$n as text of unknown type (a null
  // pointer is NULL). While the server works, `stop` is asked every tenth of
  // a second; once it says stop, the server is asked to cancel the statement.
  // Of several results the first failure is kept.
  virtual PostgreSQLRun Run(const std::string& sql, const std::vector<const char*>& values = {}) = 0;
  // A statement whose outcome does not matter (closing a cursor, rolling
  // back), waited for without the stop flag.
  virtual void Discard(const char* sql) noexcept = 0;
  virtual bool Usable() const = 0;  // connected, not broken
  virtual PostgreSQLTransaction Transaction() const = 0;
  // Why `result` failed: the server's primary message, else the
  // connection's last message, else the result's unexpected status.
  virtual std::string ErrorText(const PostgreSQLResult* result) const = 0;
};

enum class PostgreSQLConnect { Connected, Failed, TimedOut, Stopped, NotUTF8 };

struct PostgreSQLConnecting {
  PostgreSQLConnect outcome = PostgreSQLConnect::Failed;
  std::unique_ptr<PostgreSQLConnection> connection;  // only when Connected
  std::string error;                                  // libpq's message when Failed
};

// A connection by `connection`, a URI or key=value string read whole, whose
// client encoding is UTF-8 whatever the string says (NotUTF8 when the server
// will not), its notices ignored. The wait looks at `stop` every tenth of a
// second and lasts at most 10 seconds in all.
PostgreSQLConnecting ConnectPostgreSQL(const std::string& connection, SQLStopFlag stop);

// libpq's own reading of a connection string, as a message cleaner needs
// it: whether libpq reads it, and the password it finds there.
struct PostgreSQLConnectionWords {
  bool readable = false;
  std::optional<std::string> password;
};
PostgreSQLConnectionWords ReadPostgreSQLConnectionString(const std::string& connection);

}  // namespace zentavo

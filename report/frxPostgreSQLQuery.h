// A query on a PostgreSQL server, read through a server-side cursor in a
// read-only transaction, so that rows stream in batches.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SQLDatabase.h"
#include "report/frxSQLDataSet.h"

namespace zentavo {

// A query whose ":name" parameters are rewritten as $1..$n: the same name
// (ASCII case ignored) always gets the same number, and `names[k]` is the
// name of $k+1. String literals ('...', E'...'), quoted identifiers,
// dollar-quoted strings, comments (nested ones too) and the "::" cast are
// left as they are. A name starts with a letter or "_"; a colon right after
// a letter or digit is not a parameter, so array slices such as a[1:n] stay.
// Throws when the text holds positional parameters ($1) of its own.
struct PostgreSQLStatement {
  std::string text;
  std::vector<std::string> names;
};
PostgreSQLStatement RewriteNamedParameters(std::string_view sql);

class TfrxPostgreSQLQuery : public TfrxSQLDataSet {
 public:
  explicit TfrxPostgreSQLQuery(TfrxReport* ownerReport = nullptr);
  ~TfrxPostgreSQLQuery() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // A libpq connection URI or key=value string in the engine's text
  // (Windows-1254), as a template stores it; libpq gets its UTF-8 form. It
  // may hold a password: it is never shown, and the password is cut out of
  // every message.
  std::string ConnectionString;
  // Rows asked of the server at a time.
  static constexpr int kBatchRows = 1000;

 protected:
  void Start(std::vector<Column>& columns) override;
  bool Fetch(std::vector<TfrxFieldValue>& row, std::int64_t rowNumber) override;
  void Stop() noexcept override;
  void Disconnect() noexcept override;

 private:
  void Connect();
  std::unique_ptr<PostgreSQLResult> Execute(const std::string& sql, const std::vector<const char*>& values = {});
  void Command(const char* sql);
  void FetchBatch();
  // A message from the server or libpq, password cut out; or that the report stopped the wait.
  std::string ServerFailure(const std::string& what, const PostgreSQLResult* result) const;
  std::string ServerFailure(const std::string& what, const std::string& text) const;

  std::unique_ptr<PostgreSQLConnection> conn_;
  std::unique_ptr<PostgreSQLResult> batch_;
  int batchRow_ = 0;
  bool cursorOpen_ = false;
  bool stopped_ = false;   // the report's stop flag ended the last wait
  std::string openedString_;
  std::vector<std::string> secrets_;  // the password as written and as meant
  std::vector<PostgreSQLType> kinds_;
  std::vector<std::string> names_;
};

}  // namespace zentavo

// The database modules' functions, reached through their modules on first use.
#include "platform/SQLDatabase.h"

#include <mutex>

#include "platform/Modules.h"
#include "platform/SQLModules.h"

namespace zentavo {
namespace {

// Loaded once, by whichever report gets there first (reports may run side by
// side); a failure is not remembered, so each caller hears the reason.
template <class Entries>
const Entries& Load(const char* file, const char* entry) {
  static std::mutex mutex;
  static const Entries* entries = nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  if (entries == nullptr) entries = reinterpret_cast<const Entries* (*)()>(ModuleEntry(file, entry))();
  return *entries;
}

const SQLiteEntries& SQLite() { return Load<SQLiteEntries>(kSQLiteModule, kSQLiteEntry); }
const PostgreSQLEntries& PostgreSQL() { return Load<PostgreSQLEntries>(kPostgreSQLModule, kPostgreSQLEntry); }

}  // namespace

std::unique_ptr<SQLiteDatabase> OpenSQLiteReadOnly(const std::string& path, SQLStopFlag stop, std::string& error) {
  return std::unique_ptr<SQLiteDatabase>(SQLite().open(path, std::move(stop), error));
}

PostgreSQLConnecting ConnectPostgreSQL(const std::string& connection, SQLStopFlag stop) {
  return PostgreSQL().connect(connection, std::move(stop));
}

PostgreSQLConnectionWords ReadPostgreSQLConnectionString(const std::string& connection) {
  return PostgreSQL().read(connection);
}

}  // namespace zentavo

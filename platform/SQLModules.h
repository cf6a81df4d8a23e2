// What the two database modules hand the rest of the program: the functions
// behind SQLDatabase.h. Shared by the modules and the forwarders in the
// library, nothing else includes it.
#pragma once

#include <string>

#include "platform/SQLDatabase.h"

namespace zentavo {

struct SQLiteEntries {
  SQLiteDatabase* (*open)(const std::string& path, SQLStopFlag stop, std::string& error);
};
inline constexpr const char* kSQLiteModule = "zentavo-sqlite.so";
inline constexpr const char* kSQLiteEntry = "zentavo_sqlite";

struct PostgreSQLEntries {
  PostgreSQLConnecting (*connect)(const std::string& connection, SQLStopFlag stop);
  PostgreSQLConnectionWords (*read)(const std::string& connection);
};
inline constexpr const char* kPostgreSQLModule = "zentavo-pq.so";
inline constexpr const char* kPostgreSQLEntry = "zentavo_pq";

}  // namespace zentavo

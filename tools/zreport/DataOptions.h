// zreport's data options: --data ALIAS=SOURCE binds a template's source of
// that user name to a CSV file or a database (or adds one), --query ALIAS=SQL
// gives a database source its query, --param NAME=VALUE sets a report
// variable to literal text.
#pragma once

#include <string>
#include <vector>

#include "report/frxReport.h"

namespace zreport {

struct DataOptions {
  std::vector<std::string> data, queries, params;
  bool Empty() const { return data.empty() && queries.empty() && params.empty(); }
};

// The source a --data value names: the class, the property that takes the
// source and its value. "sqlite:FILE", "postgresql://…" (or "postgres://…")
// and "csv:FILE"; anything else is a CSV file. The alias and the value are
// the model's text (Windows-1254), converted from the command line's UTF-8
// once, here. A usage error never shows a password the option holds.
struct DataSourceSpec {
  std::string alias, className, property, value;
};
DataSourceSpec ParseDataOption(const std::string& option);

// Applies the options to a loaded template. A template's source of the
// alias's user name and of the same kind keeps its other properties; one of
// another kind is replaced under the same name. Usage errors throw
// UsageError, the rest std::runtime_error.
void ApplyDataOptions(zentavo::TfrxReport& report, const DataOptions& options);

class Arguments;
// The --data, --query and --param values given.
DataOptions TakeDataOptions(const Arguments& arguments);
// The usage lines of the three options, a literal so that each subcommand's
// usage text can take it in.
#define ZREPORT_DATA_OPTIONS_USAGE                                                  \
  "  --data ALIAS=SOURCE binds the template's data source of user name ALIAS\n"     \
  "  (or adds one) to SOURCE: a CSV file (FILE or csv:FILE), sqlite:FILE, or a\n"   \
  "  PostgreSQL connection URI (postgresql://...). A database source without\n"     \
  "  a query reads the table named ALIAS.\n"                                        \
  "  --query ALIAS=SQL gives that source its query; :name in it stands for the\n"   \
  "  report variable name, always passed as a parameter.\n"                         \
  "  --param NAME=VALUE sets the report variable NAME to the text VALUE, as\n"      \
  "  data: it is never evaluated.\n"

}  // namespace zreport

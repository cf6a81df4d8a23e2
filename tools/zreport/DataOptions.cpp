// Binding a template's data sources from the command line. The sources are
// reached through the class registry and their published properties, the
// way a template sets them, so this file knows them only by name.
#include "tools/zreport/DataOptions.h"

#include <cctype>
#include <memory>
#include <stdexcept>

#include "platform/Cp1254.h"
#include "report/frxClass.h"
#include "report/frxClassRegistry.h"
#include "report/frxConnectionSecrets.h"
#include "report/frxDataSet.h"
#include "tools/zreport/Arguments.h"

namespace zreport {

using namespace zentavo;

namespace {

// An option as an error message may show it: the password of any connection
// string in it cut out, as the PostgreSQL source cuts it out of its own
// messages, and control characters left to main's escaping.
std::string Shown(const std::string& option) { return HideConnectionPasswords(option); }

std::pair<std::string, std::string> SplitAssignment(const std::string& option, const char* what,
                                                    const char* form) {
  std::size_t eq = option.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == option.size())
    throw UsageError(std::string(what) + " needs " + form + ", got \"" + Shown(option) + "\"");
  return {option.substr(0, eq), option.substr(eq + 1)};
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The kinds of source a --data value names by its start; anything else is a CSV file.
struct SourceKind {
  const char* prefix;
  const char* className;
  const char* property;
  bool keepsPrefix;  // a URI is handed over whole
  const char* what;  // for messages
};
constexpr SourceKind kSourceKinds[] = {
    {"sqlite:", "TfrxSQLiteQuery", "DatabaseName", false, "an SQLite database"},
    {"postgresql://", "TfrxPostgreSQLQuery", "ConnectionString", true, "a PostgreSQL connection URI"},
    {"postgres://", "TfrxPostgreSQLQuery", "ConnectionString", true, "a PostgreSQL connection URI"},
    {"csv:", "TfrxCSVDataSet", "FileName", false, "a CSV file"},
};
constexpr SourceKind kPlainFile = {"", "TfrxCSVDataSet", "FileName", false, "a CSV file"};

const SourceKind* KindAtStart(const std::string& text) {
  for (const SourceKind& k : kSourceKinds)
    if (StartsWith(text, k.prefix)) return &k;
  return nullptr;
}

// Command-line text (UTF-8) as the model's text (Windows-1254), converted
// once here; text the code page cannot hold is refused, not turned into
// question marks that would name another file or another table.
std::string ModelText(const std::string& utf8, const std::string& what) {
  std::string text = cp1254::FromUtf8(utf8);
  if (cp1254::ToUtf8(text) != utf8)
    throw UsageError(what + " holds characters that the report's Windows-1254 text cannot hold");
  return text;
}

// A component name for a source made from an alias: letters, digits and
// underscores, not starting with a digit.
std::string NameFor(const std::string& alias) {
  std::string name;
  for (unsigned char c : alias) name += std::isalnum(c) != 0 ? static_cast<char>(c) : '_';
  if (std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "_");
  return name;
}

const PropInfo& Property(const TfrxDataSet& ds, const std::string& name) {
  const PropInfo* p = ds.GetClassInfo().Find(name);
  if (p == nullptr) throw std::runtime_error(ds.ClassName() + " has no property " + name);
  return *p;
}

std::unique_ptr<TfrxDataSet> Make(const std::string& className) {
  const RegisteredClass* rc = FindRegisteredClass(className);
  if (rc == nullptr || rc->create == nullptr)
    throw std::runtime_error("This zreport cannot read such a source: " + className + " is not built in");
  std::unique_ptr<TfrxComponent> object(rc->create(*rc->info));
  auto* ds = dynamic_cast<TfrxDataSet*>(object.get());
  if (ds == nullptr) throw std::runtime_error(className + " is not a data source");
  object.release();
  return std::unique_ptr<TfrxDataSet>(ds);
}

// What every database-backed source publishes (the user name, the range,
// the master and its fields...) goes over to a source of another kind that
// takes its place, so a template's master and detail survive the swap.
void CopyCommonProperties(TfrxDataSet& from, TfrxDataSet& to) {
  const ClassInfo& common = TfrxCustomDBDataSet::StaticClassInfo();
  if (!from.GetClassInfo().InheritsFrom(common) || !to.GetClassInfo().InheritsFrom(common)) return;
  for (const PropInfo& p : common.Props()) {
    if (p.ReadOnly()) continue;
    switch (p.kind) {
      case PropKind::Float:
      case PropKind::DateTime: p.setFloat(to, p.getFloat(from)); break;
      case PropKind::String:
      case PropKind::Event:
      case PropKind::Variant: p.setStr(to, p.getStr(from)); break;
      case PropKind::StringList: *p.getList(to) = *p.getList(from); break;
      case PropKind::Reference: p.setRef(to, p.getRef(from)); break;
      case PropKind::Object: break;
      default: p.setOrd(to, p.getOrd(from)); break;
    }
  }
}

void Bind(TfrxReport& report, const DataSourceSpec& spec) {
  TfrxDataSet* source = report.FindOwnDataSet(spec.alias);
  if (source == nullptr || !source->GetClassInfo().InheritsFrom(spec.className)) {
    std::unique_ptr<TfrxDataSet> made = Make(spec.className);
    if (source != nullptr) {
      CopyCommonProperties(*source, *made);
      report.RemoveOwnDataSet(source);
    } else {
      made->SetName(NameFor(spec.alias));
      made->SetUserName(spec.alias);
    }
    source = &report.AdoptDataSet(std::move(made));
  }
  // The model's text, as a template would hold it: the source turns a file
  // name or a connection string into UTF-8 where it reaches the system.
  Property(*source, spec.property).setStr(*source, spec.value);
}

void SetQuery(TfrxReport& report, const std::string& option) {
  auto [utf8Alias, sql] = SplitAssignment(option, "--query", "ALIAS=SQL");
  const std::string alias = ModelText(utf8Alias, "--query: the alias");
  TfrxDataSet* source = report.FindOwnDataSet(alias);
  if (source == nullptr)
    throw UsageError("--query " + utf8Alias + ": the template has no source " + utf8Alias + " and no --data gives one");
  const PropInfo* p = source->GetClassInfo().Find("SQL");
  if (p == nullptr || p->kind != PropKind::StringList)
    throw UsageError("--query " + utf8Alias + ": " + utf8Alias + " is a " + source->ClassName() + ", which takes no query");
  p->getList(*source)->SetText(ModelText(sql, "--query " + utf8Alias + ": the query"));
}

}  // namespace

DataOptions TakeDataOptions(const Arguments& arguments) {
  return {arguments.Values("data"), arguments.Values("query"), arguments.Values("param")};
}

DataSourceSpec ParseDataOption(const std::string& option) {
  // A source written without its alias: a URI's own "=" (?password=...)
  // must not pass for the one after the alias.
  if (const SourceKind* kind = KindAtStart(option))
    throw UsageError("--data needs ALIAS=SOURCE: " + std::string(kind->what) + " was given without ALIAS= before it (\"" +
                     Shown(option) + "\")");
  auto [utf8Alias, source] = SplitAssignment(option, "--data", "ALIAS=SOURCE");
  const SourceKind* kind = KindAtStart(source);
  if (kind == nullptr) {
    // libpq's key=value form would be taken for a file name, and its
    // password shown in the message about a missing file.
    if (IsKeyValueConnectionString(source))
      throw UsageError("--data " + utf8Alias + ": a PostgreSQL source is given as a postgresql:// URI, not as key=value words");
    kind = &kPlainFile;
  }
  if (!kind->keepsPrefix) source.erase(0, std::char_traits<char>::length(kind->prefix));
  if (source.empty()) throw UsageError("--data " + utf8Alias + ": " + kind->prefix + " needs " + kind->what);
  const std::string alias = ModelText(utf8Alias, "--data: the alias");
  return {alias, kind->className, kind->property, ModelText(source, "--data " + utf8Alias + ": the source")};
}

void ApplyDataOptions(TfrxReport& report, const DataOptions& options) {
  for (const std::string& d : options.data) Bind(report, ParseDataOption(d));
  for (const std::string& q : options.queries) SetQuery(report, q);
  for (const std::string& p : options.params) {
    // The whole text after the first "=" is the value, even an empty one.
    std::size_t eq = p.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--param needs NAME=VALUE, got \"" + p + "\"");
    std::string name = ModelText(p.substr(0, eq), "--param: the name");
    report.SetVariable(name, Variant::String(ModelText(p.substr(eq + 1), "--param " + p.substr(0, eq) + ": the value")));
    report.FindVariable(name)->Literal = true;
  }
}

}  // namespace zreport

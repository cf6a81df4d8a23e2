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
#include "report/frxDataSet.h"
#include "tools/zreport/Arguments.h"

namespace zreport {

using namespace zentavo;

namespace {

std::pair<std::string, std::string> SplitAssignment(const std::string& option, const char* what,
                                                    const char* form) {
  std::size_t eq = option.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == option.size())
    throw UsageError(std::string(what) + " needs " + form + ", got \"" + option + "\"");
  return {option.substr(0, eq), option.substr(eq + 1)};
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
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
  // A path is bytes as the file system has them; a connection string stays
  // as given too.
  Property(*source, spec.property).setStr(*source, spec.value);
}

void SetQuery(TfrxReport& report, const std::string& option) {
  auto [alias, sql] = SplitAssignment(option, "--query", "ALIAS=SQL");
  TfrxDataSet* source = report.FindOwnDataSet(alias);
  if (source == nullptr) throw UsageError("--query " + alias + ": the template has no source " + alias + " and no --data gives one");
  const PropInfo* p = source->GetClassInfo().Find("SQL");
  if (p == nullptr || p->kind != PropKind::StringList)
    throw UsageError("--query " + alias + ": " + alias + " is a " + source->ClassName() + ", which takes no query");
  p->getList(*source)->SetText(cp1254::FromUtf8(sql));
}

}  // namespace

DataOptions TakeDataOptions(const Arguments& arguments) {
  return {arguments.Values("data"), arguments.Values("query"), arguments.Values("param")};
}

DataSourceSpec ParseDataOption(const std::string& option) {
  auto [alias, source] = SplitAssignment(option, "--data", "ALIAS=SOURCE");
  if (StartsWith(source, "sqlite:")) {
    if (source.size() == 7) throw UsageError("--data " + alias + ": sqlite: needs a database file");
    return {alias, "TfrxSQLiteQuery", "DatabaseName", source.substr(7)};
  }
  if (StartsWith(source, "postgresql://") || StartsWith(source, "postgres://"))
    return {alias, "TfrxPostgreSQLQuery", "ConnectionString", source};
  if (StartsWith(source, "csv:")) source.erase(0, 4);
  if (source.empty()) throw UsageError("--data " + alias + ": csv: needs a file");
  return {alias, "TfrxCSVDataSet", "FileName", source};
}

void ApplyDataOptions(TfrxReport& report, const DataOptions& options) {
  for (const std::string& d : options.data) Bind(report, ParseDataOption(d));
  for (const std::string& q : options.queries) SetQuery(report, q);
  for (const std::string& p : options.params) {
    // The whole text after the first "=" is the value, even an empty one.
    std::size_t eq = p.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--param needs NAME=VALUE, got \"" + p + "\"");
    std::string name = cp1254::FromUtf8(p.substr(0, eq));
    report.SetVariable(name, Variant::String(cp1254::FromUtf8(p.substr(eq + 1))));
    report.FindVariable(name)->Literal = true;
  }
}

}  // namespace zreport

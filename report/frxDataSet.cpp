// Data sources and their registry.
#include "report/frxDataSet.h"
#include "platform/Cp1254.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "report/frxReport.h"
#include "report/frxRes.h"
#include "script/fs_iformat.h"

namespace zentavo {

// Name tables handed to the Enum entries of the class builders below.
constinit const EnumInfo kRangeBeginInfo{"TfrxRangeBegin", {"rbFirst", "rbCurrent"}};
constinit const EnumInfo kRangeEndInfo{"TfrxRangeEnd", {"reLast", "reCurrent", "reCount"}};
constinit const EnumInfo kFieldTypeInfo{"TfrxFieldType", {"fftNumeric", "fftString", "fftBoolean"}};

namespace {
// Function-local statics are built on first use, so a data set constructed during another file's
// static initialisation still finds them ready. One lock guards the registry and every
// owner-report change.
std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::vector<TfrxDataSet*>& Registry() {
  static std::vector<TfrxDataSet*> list;
  return list;
}
}  // namespace

// An empty value gives empty text and booleans give "True" or "False". Dates follow the format
// settings current at the call, so the same value can print differently later.
std::string FieldValueToText(const TfrxFieldValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FloatToText(d); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(TfrxDateTime d) const { return DateTimeToStr(d.days, CurrentFormatSettings()); }
  };
  return std::visit(Visitor{}, v);
}

// Any alternative not matched above, the empty value among them, becomes Null.
Variant FieldValueToVariant(const TfrxFieldValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return Variant::Integer(*i);
  if (auto* d = std::get_if<double>(&v)) return Variant::Double(*d);
  if (auto* b = std::get_if<bool>(&v)) return Variant::Boolean(*b);
  if (auto* s = std::get_if<std::string>(&v)) return Variant::String(*s);
  if (auto* d = std::get_if<TfrxDateTime>(&v)) return Variant::Date(d->days);
  return Variant::Null();
}

// Every data set enters the registry for its lifetime and leaves it in the destructor, so name
// lookups only see live objects.
TfrxDataSet::TfrxDataSet(TfrxReport* ownerReport) : TfrxReportComponent(nullptr), ownerReport_(ownerReport) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  Registry().push_back(this);
}

TfrxDataSet::~TfrxDataSet() {
  std::lock_guard<std::mutex> lock(RegistryLock());
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Taken under the registry lock because Master() and FindDataSetFor read OwnerReport() while
// holding it.
void TfrxDataSet::SetOwnerReport(TfrxReport* report) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  ownerReport_.Reset(report);
}

const ClassInfo& TfrxDataSet::StaticClassInfo() {
  using D = TfrxDataSet;
  static const ClassInfo info = ClassBuilder<D>("TfrxDataSet", &TfrxReportComponent::StaticClassInfo())
                                    .String("UserName", &D::UserName, &D::SetUserName)
                                    .Bool("Enabled", &D::Enabled, true)
                                    .Enum("RangeBegin", &D::RangeBegin, kRangeBeginInfo, TfrxRangeBegin::rbFirst)
                                    .Enum("RangeEnd", &D::RangeEnd, kRangeEndInfo, TfrxRangeEnd::reLast)
                                    .Int("RangeEndCount", &D::RangeEndCount, 0)
                                    .HostEvents({"OnCheckEOF", "OnFirst", "OnNext", "OnPrior"})
                                    .Build();
  return info;
}

// Blank names are refused because master and link lookups match data sets by name.
void TfrxDataSet::SetUserName(const std::string& name) {
  if (TrimBlanks(name).empty()) throw std::runtime_error(frxResources().Get("prInvProp"));
  userName_ = name;
}

std::string TfrxDataSet::DisplayText(const std::string&) { return {}; }
int TfrxDataSet::DisplayWidth(const std::string&) { return 10; }
// Base defaults: no text, numeric type, an empty value, and a width of 10.
TfrxFieldType TfrxDataSet::FieldType(const std::string&) { return TfrxFieldType::fftNumeric; }
TfrxFieldValue TfrxDataSet::Value(const std::string&) { return {}; }
void TfrxDataSet::Open() {
  if (OnOpen) OnOpen(*this);
}
void TfrxDataSet::Close() {
  if (OnClose) OnClose(*this);
}
void TfrxDataSet::First() {
  RecNo = 0;
  if (OnFirst) OnFirst(*this);
}
// Under reCount, OnNext is not fired once RecNo reaches RangeEndCount. With a count of 3, the step
// from 2 to 3 fires nothing.
void TfrxDataSet::Next() {
  ++RecNo;
  if (RangeEnd == TfrxRangeEnd::reCount && RecNo >= RangeEndCount) return;
  if (OnNext) OnNext(*this);
}
void TfrxDataSet::Prior() {
  --RecNo;
  if (OnPrior) OnPrior(*this);
}
// The base only knows the reCount limit; OnCheckEOF is handed that flag before it is returned.
bool TfrxDataSet::Eof() {
  bool eof = RangeEnd == TfrxRangeEnd::reCount && RecNo >= RangeEndCount;
  if (OnCheckEOF) OnCheckEOF(*this, eof);
  return eof;
}
int TfrxDataSet::FieldsCount() { return 0; }
bool TfrxDataSet::IsBlobField(const std::string&) { return false; }
// A count is known only for a range from the first row limited by a count; otherwise it is 0.
int TfrxDataSet::RecordCount() {
  if (RangeBegin == TfrxRangeBegin::rbFirst && RangeEnd == TfrxRangeEnd::reCount) return RangeEndCount;
  return 0;
}
void TfrxDataSet::AssignBlobTo(const std::string&, TfrxComponent&) {}
void TfrxDataSet::GetFieldList(TStrings& list) { list.Clear(); }

// Builds the full field list on every call and compares names case-insensitively in ASCII.
bool TfrxDataSet::HasField(const std::string& name) {
  TStrings list;
  GetFieldList(list);
  for (const auto& f : list.Lines)
    if (SameTextAscii(f, name)) return true;
  return false;
}

const ClassInfo& TfrxUserDataSet::StaticClassInfo() {
  using D = TfrxUserDataSet;
  static const ClassInfo info = ClassBuilder<D>("TfrxUserDataSet", &TfrxDataSet::StaticClassInfo())
                                    .List("Fields", &D::Fields)
                                    .HostEvents({"OnGetValue"})
                                    .Build();
  return info;
}

std::string TfrxUserDataSet::DisplayText(const std::string& field) { return FieldValueToText(Value(field)); }

TfrxFieldValue TfrxUserDataSet::Value(const std::string& field) {
  TfrxFieldValue v;
  if (OnGetValue) OnGetValue(field, v);
  return v;
}

const ClassInfo& TfrxCustomDBDataSet::StaticClassInfo() {
  using D = TfrxCustomDBDataSet;
  static const ClassInfo info = ClassBuilder<D>("TfrxCustomDBDataSet", &TfrxDataSet::StaticClassInfo())
                                    .Bool("CloseDataSource", &D::CloseDataSource, false)
                                    .List("FieldAliases", &D::FieldAliases)
                                    .Bool("OpenDataSource", &D::OpenDataSource, true)
                                    .Reference("Master", &D::Master, &D::SetMaster, "TfrxDataSet")
                                    .String("MasterFields", &D::MasterFields)
                                    .HostEvents({"OnClose", "OnOpen"})
                                    .Build();
  return info;
}

void TfrxCustomDBDataSet::NoSuchField(const std::string& field) const {
  throw std::runtime_error("Dataset \"" + UserName() + "\" has no field \"" + field + "\"");
}

namespace {

struct FieldPair {
  std::string detail, master;
};

// Splits on ";", trims each piece and skips empty ones. "a=b" pairs detail field a with master
// field b. Looping while start <= size reads the piece after the last ";". So "id; cust = custid;"
// gives {id,id} and {cust,custid}. A piece with an empty side such as "=x" throws, and so does
// text with no pairs at all.
std::vector<FieldPair> ParseMasterFields(const std::string& text, const std::string& owner) {
  std::vector<FieldPair> pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view whole(text);
    const std::string pair(TrimBlanks(whole.substr(start, end - start)));
    start = end + 1;
    if (pair.empty()) continue;
    // "id" alone pairs two fields of the same name.
    const std::string_view view(pair);
    const std::size_t eq = view.find('=');
    const std::string detail(eq == std::string_view::npos ? view : TrimBlanks(view.substr(0, eq)));
    const std::string master(eq == std::string_view::npos ? view : TrimBlanks(view.substr(eq + 1)));
    if (detail.empty() || master.empty())
      throw std::runtime_error("Dataset \"" + owner + "\": MasterFields \"" + pair + "\" is not detail=master");
    pairs.push_back({detail, master});
  }
  if (pairs.empty()) throw std::runtime_error("Dataset \"" + owner + "\" has a master but no MasterFields");
  return pairs;
}

}  // namespace

// Returns the bound pointer if there is one. Otherwise it searches the registry by the stored
// name, case-insensitive, among other data sets of the same owner report, and binds the first
// match. A miss searches again on the next call.
TfrxDataSet* TfrxCustomDBDataSet::Master() const {
  if (TfrxDataSet* m = master_.Get()) return m;
  if (masterName_.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryLock());
  for (TfrxDataSet* ds : Registry())
    if (ds != this && ds->OwnerReport() == OwnerReport() && SameTextAscii(ds->UserName(), masterName_)) {
      master_.Reset(ds);
      return ds;
    }
  return nullptr;
}

// The name is kept so a later lookup can find the master again by name.
void TfrxCustomDBDataSet::SetMaster(TfrxDataSet* master) {
  master_.Reset(master);
  masterName_ = master != nullptr ? master->UserName() : std::string();
}

// Pairs each detail field with the master's current value for that master field. A master set
// directly to this data set throws, because the lookup in Master() never returns it.
std::vector<TfrxCustomDBDataSet::MasterValue> TfrxCustomDBDataSet::MasterValues() {
  TfrxDataSet* master = Master();
  if (master == nullptr) return {};
  if (master == this) throw std::runtime_error("Dataset \"" + UserName() + "\" cannot be its own master");
  std::vector<MasterValue> values;
  for (const FieldPair& p : ParseMasterFields(MasterFields, UserName()))
    values.push_back({p.detail, master->Value(p.master)});
  return values;
}

// Uses the same parsing as MasterValues, so bad MasterFields text throws here too.
std::vector<std::string> TfrxCustomDBDataSet::MasterDetailFields() const {
  std::vector<std::string> fields;
  if (Master() == nullptr) return fields;
  for (const FieldPair& p : ParseMasterFields(MasterFields, UserName())) fields.push_back(p.detail);
  return fields;
}

int TfrxCustomDBDataSet::FieldsCount() {
  TStrings list;
  GetFieldList(list);
  return list.Count();
}

// Returns a copy made under the lock, so callers iterate without holding it.
std::vector<TfrxDataSet*> RegisteredDataSets() {
  std::lock_guard<std::mutex> lock(RegistryLock());
  return Registry();
}

// The name is stored so Name() still answers after the link loses its data set.
void TfrxDataSetLink::Set(TfrxDataSet* dataSet) {
  set_.Reset(dataSet);
  name_ = dataSet != nullptr ? dataSet->UserName() : std::string();
}

// Prefers the bound data set's current name, so a rename shows through the link.
std::string TfrxDataSetLink::Name() const {
  if (TfrxDataSet* ds = Get()) return ds->UserName();
  return name_;
}

// When no data set is found, the link keeps its current one but takes the new name.
void TfrxDataSetLink::SetName(const TfrxComponent* owner, const std::string& name) {
  Bind(name, FindDataSetFor(owner, Get(), name));
}

void TfrxDataSetLink::Bind(const std::string& name, TfrxDataSet* found) {
  name_ = name;
  set_.Reset(found);
}

// An empty name unbinds. Without a report, the current data set is kept. Data sets with no owner
// report match any report. The first registered name match wins, and a miss keeps the current one.
TfrxDataSet* FindDataSetFor(const TfrxComponent* object, TfrxDataSet* current, const std::string& name) {
  if (name.empty()) return nullptr;
  const TfrxReport* report = object != nullptr ? object->Report() : nullptr;
  if (report == nullptr) return current;
  std::lock_guard<std::mutex> lock(RegistryLock());
  for (TfrxDataSet* ds : Registry()) {
    if (ds->OwnerReport() != nullptr && ds->OwnerReport() != report) continue;
    if (SameTextAscii(ds->UserName(), name)) return ds;
  }
  return current;
}

}  // namespace zentavo

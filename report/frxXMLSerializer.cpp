// Template format: writing and reading object trees, attributes and PropData.
#include "report/frxXMLSerializer.h"

#include <stdexcept>

#include "platform/ScopeGuard.h"
#include "platform/Text.h"

#include "report/frxComponent.h"
#include "report/frxDataSet.h"
#include "report/frxReport.h"
#include "report/frxRes.h"
#include "report/frxViews.h"
#include "report/frxXML.h"

namespace zentavo {

namespace {

// Two upper-case digits per byte, high nibble first. For example, bytes 0A FF give "0AFF".
std::string ToHex(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Decodes pairs of hex digits up to the first pair that is not one.
std::string FromHex(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  // A trailing odd digit is ignored: "0AF" gives one byte 0A. A bad pair stops decoding, so "0Az1"
  // also gives just 0A.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- PropData

void PropDataWriter::WriteName(std::string_view name) {
  // The length is written as a single byte, so a name is cut to 255 bytes before it is written.
  name = name.substr(0, 255);
  bytes_ += static_cast<char>(name.size());
  bytes_ += name;
}

void PropDataWriter::WriteInteger(std::int64_t v) {
  auto put = [this](std::int64_t value, int n) {
    for (int i = 0; i < n; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // Picks the smallest little-endian width behind tag 2, 3 or 4. For example, 100 is written as 02
  // 64, and 200 is written as 03 C8 00. Anything outside 16 bits takes four bytes.
  if (v >= -128 && v <= 127) {
    bytes_ += '\x02';
    put(v, 1);
  } else if (v >= -32768 && v <= 32767) {
    bytes_ += '\x03';
    put(v, 2);
  } else {
    bytes_ += '\x04';
    put(v, 4);
  }
}

void PropDataWriter::WriteString(std::string_view s) {
  // A length of 255 still fits tag 6's one-byte length. Anything longer goes out as tag 12 with a
  // four-byte length.
  if (s.size() > 255) {
    WriteLongString(s);
    return;
  }
  bytes_ += '\x06';
  bytes_ += static_cast<char>(s.size());
  bytes_ += s;
}

namespace {
// A little-endian 32-bit length, the form UInt32 reads back.
void PutLength(std::string& out, std::size_t n) {
  auto v = static_cast<std::uint32_t>(n);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

void PropDataWriter::WriteLongString(std::string_view s) {
  bytes_ += '\x0C';
  PutLength(bytes_, s.size());
  bytes_ += s;
}

// Tag 10 with a four-byte length, checked by ReadBinary.
void PropDataWriter::WriteBinary(std::string_view b) {
  bytes_ += '\x0A';
  PutLength(bytes_, b.size());
  bytes_ += b;
}

// Every read goes through Byte or Bytes, so truncated or malformed data throws runtime_error
// instead of reading past the end.
unsigned char PropDataReader::Byte() {
  if (pos_ >= data_.size()) throw std::runtime_error("PropData ends early");
  return static_cast<unsigned char>(data_[pos_++]);
}

std::string_view PropDataReader::Bytes(std::size_t n) {
  // Compares n with the bytes left rather than adding it to pos_, so a huge length cannot
  // overflow. pos_ never exceeds the data's size.
  if (n > data_.size() - pos_) throw std::runtime_error("PropData length beyond its end");
  std::string_view v = data_.substr(pos_, n);
  pos_ += n;
  return v;
}

std::uint32_t PropDataReader::UInt32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
  return v;
}

std::string PropDataReader::ReadName() {
  std::size_t n = Byte();
  return std::string(Bytes(n));
}

// Each width is sign-extended. Tag 2 with FF gives -1, and tag 3 with C8 00 gives 200.
std::int64_t PropDataReader::ReadInteger() {
  switch (Byte()) {
    case 2: return static_cast<std::int8_t>(Byte());
    case 3: {
      std::uint16_t v = Byte();
      v = static_cast<std::uint16_t>(v | (Byte() << 8));
      return static_cast<std::int16_t>(v);
    }
    case 4: return static_cast<std::int32_t>(UInt32());
    default: throw std::runtime_error("PropData: integer expected");
  }
}

std::string PropDataReader::ReadString() {
  switch (Byte()) {
    // Tag 6 has a one-byte length and tag 12 a four-byte length, the same two forms WriteString
    // chooses between.
    case 6: return std::string(Bytes(Byte()));
    case 12: return std::string(Bytes(UInt32()));
    default: throw std::runtime_error("PropData: string expected");
  }
}

std::string PropDataReader::ReadBinary() {
  if (Byte() != 10) throw std::runtime_error("PropData: binary expected");
  return std::string(Bytes(UInt32()));
}

void PropDataReader::ReadListBegin() {
  if (Byte() != 1) throw std::runtime_error("PropData: list expected");
}

// A collection may also open with byte 14. A plain list accepts only byte 1.
void PropDataReader::ReadCollectionBegin() {
  unsigned char b = Byte();
  if (b != 1 && b != 14) throw std::runtime_error("PropData: list expected");
}

// Peeks without consuming the byte. A zero byte marks the end, and ReadListEnd then consumes it.
bool PropDataReader::AtListEnd() const {
  if (pos_ >= data_.size()) throw std::runtime_error("PropData ends early");
  return data_[pos_] == 0;
}

void PropDataReader::ReadListEnd() {
  if (Byte() != 0) throw std::runtime_error("PropData: list end expected");
}

// ---------------------------------------------------------------- writing

std::string ObjToXML(const TfrxPersistent& object, const std::string& prefix, bool saveDefaultValues) {
  // A verbatim object writes back the attribute text it kept, unchanged.
  if (auto* verbatim = dynamic_cast<const TfrxVerbatimObject*>(&object)) return verbatim->RawAttributes;
  std::string out;
  auto add = [&](const std::string& name, const std::string& value) { AppendAttribute(out, prefix + name, value); };
  for (const PropInfo& p : object.GetClassInfo().Props()) {
    // A stored predicate that answers false keeps the property out of the text.
    if (p.stored && !p.stored(object)) continue;
    switch (p.kind) {
      case PropKind::Integer:
      case PropKind::Color:
      case PropKind::Boolean:
      case PropKind::Enum:
      case PropKind::Set:
        // Ordinal kinds are skipped when they equal their declared default, unless defaults are
        // being saved.
        if (!saveDefaultValues && p.hasDefault && p.getOrd(object) == p.defaultValue) continue;
        add(p.name, GetPropText(object, p));
        break;
      case PropKind::Float:
      case PropKind::DateTime:
      // These kinds have no default check and are always written.
      case PropKind::Variant: add(p.name, StrToXML(GetPropText(object, p))); break;
      case PropKind::String:
      case PropKind::Event: {
        std::string v = p.getStr(object);
        // An empty string counts as the default and is dropped unless defaults are being saved.
        if (v.empty() && !saveDefaultValues) continue;
        add(p.name, StrToXML(v));
        break;
      }
      case PropKind::Reference: {
        TfrxComponent* c = p.getRef(object);
        // A null reference writes nothing. Otherwise the attribute holds the component's name,
        // which the reader resolves after the whole tree is in place.
        if (c == nullptr) continue;
        add(p.name, StrToXML(ComponentName(*c)));
        break;
      }
      case PropKind::StringList:
        // Written as "Prop.Text", which ApplyAttribute's dotted-path walk maps back to SetText on
        // the list.
        add(p.name + ".Text", StrToXML(p.getList(const_cast<TfrxPersistent&>(object))->StoredText()));
        break;
      case PropKind::Object: {
        TfrxPersistent* nested = p.getObject(const_cast<TfrxPersistent&>(object));
        // Nested objects are flattened into this element's attributes under a "Prop." prefix, such
        // as Font.Name, and recursion handles deeper levels.
        if (nested != nullptr) out += ObjToXML(*nested, prefix + p.name + ".", saveDefaultValues);
        break;
      }
    }
  }
  // Lines come last, under the name "Text", which ApplyAttribute routes back to the lines
  // accessor.
  if (const LinesAccess* lines = object.GetClassInfo().Lines()) add("Text", StrToXML(lines->utf8(object)));
  PropDataWriter w;
  object.WriteExtraProperties(w);
  // PropData is written only when WriteExtraProperties produced bytes, and it is stored as hex.
  if (!w.Bytes().empty()) add("PropData", ToHex(w.Bytes()));
  return out;
}

void WriteElement(const TfrxComponent& object, TfrxXMLItem& item, bool saveDefaultValues) {
  item.Name = object.ClassName();
  // The Name attribute comes first, ahead of whatever ObjToXML adds.
  item.Text = "Name=\"" + StrToXML(object.Name()) + "\"" + ObjToXML(object, "", saveDefaultValues);
}

void WriteChildElements(const TfrxComponent& parent, TfrxXMLItem& item, bool saveDefaultValues) {
  // A report's own sources come first, so that the objects naming them find
  // them as they are read.
  if (auto* report = dynamic_cast<const TfrxReport*>(&parent))
    for (const auto& ds : report->OwnDataSets()) WriteElement(*ds, *item.Add(), saveDefaultValues);
  // Depth first: each child's element is filled in before its own children are written beneath it.
  for (TfrxComponent* child : parent.Objects()) {
    TfrxXMLItem* sub = item.Add();
    WriteElement(*child, *sub, saveDefaultValues);
    WriteChildElements(*child, *sub, saveDefaultValues);
  }
}

void WriteComponent(TfrxComponent& root, TStream& stream, bool saveChildren, bool saveDefaultValues) {
  TfrxXMLDocument doc;
  doc.AutoIndent = true;
  doc.Root().Name = root.ClassName();
  // The root's text comes from ObjToXML alone, so no Name attribute is written for it here.
  doc.Root().Text = ObjToXML(root, "", saveDefaultValues);
  if (saveChildren) WriteChildElements(root, doc.Root(), saveDefaultValues);
  doc.SaveToStream(stream);
}

// Produces the one-line "Class attributes" form that ObjectFromText reads back through Create and
// Apply.
std::string ObjectToText(const TfrxComponent& object) {
  TfrxXMLItem item;
  WriteElement(object, item, false);
  return item.Name + " " + item.Text;
}

// ---------------------------------------------------------------- reading

namespace {

// The name arrives lower-cased from XMLToObj, so every comparison below uses lower case.
void ApplyAttribute(std::string name, std::string_view rawValue, TfrxPersistent& object, XMLReadContext* ctx) {
  const ClassInfo& info = object.GetClassInfo();
  if (name.size() == 1) {
    // The short names of the class's difference text ("l" for Left, "u" for
    // the lines); "x" carries the lines as single-byte text.
    const LinesAccess* lines = info.Lines();
    if (name == "x") {
      if (lines != nullptr) lines->setSingleByte(object, XMLToStr(rawValue));
      return;
    }
    if (const DiffAttribute* a = info.FindDiffAttribute(name)) {
      if (a->lines) {
        if (lines != nullptr) lines->setUtf8(object, XMLToStr(rawValue));
        return;
      }
      // The attribute's path is lower-cased so that the path walk and property lookups below see
      // it in the same case as ordinary names.
      name = LowerAscii(a->path);
    }
  }
  TfrxPersistent* target = &object;
  // Walks a dotted path one object property at a time. For "font.name", it finds "font", moves to
  // that object, and continues with "name". An unknown or non-object segment, or a null object,
  // drops the attribute silently.
  for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
    const PropInfo* p = target->GetClassInfo().Find(name.substr(0, dot));
    std::string rest = name.substr(dot + 1);
    if (p != nullptr && p->kind == PropKind::StringList && rest == "text") {
      p->getList(*target)->SetText(XMLToStr(rawValue));
      return;
    }
    if (p == nullptr || p->kind != PropKind::Object) return;
    target = p->getObject(*target);
    if (target == nullptr) return;
    name = rest;
  }
  if (name == "text") {
    if (const LinesAccess* lines = target->GetClassInfo().Lines()) {
      lines->setUtf8(*target, XMLToStr(rawValue));
      return;
    }
  }
  if (name == "propdata") {
    // The hex text is decoded, and records are read by name until ReadExtraProperty declines one.
    std::string bytes = FromHex(rawValue);
    PropDataReader reader(bytes);
    try {
      while (!reader.AtEnd()) {
        std::string record = reader.ReadName();
        if (!target->ReadExtraProperty(record, reader)) break;
      }
    } catch (const TfrxInvalidPicture& e) {
      // The picture kept its bytes; the author learns which object holds them.
      const auto* component = dynamic_cast<const TfrxComponent*>(&object);
      // Names the owner by component name, then by class name when the name is empty, and by class
      // for a non-component.
      const std::string owner = component == nullptr ? object.GetClassInfo().Name()
                                : component->Name().empty() ? component->ClassName()
                                                          : component->Name();
      throw std::runtime_error(owner + ": " + e.what());
    } catch (const std::exception&) {
      // The first record that cannot be read ends the data quietly.
    }
    return;
  }
  const PropInfo* p = target->GetClassInfo().Find(name);
  if (p == nullptr) return;
  if (p->kind == PropKind::Reference) {
    // References are queued for ResolveReferences, because their target may be read later. Without
    // a context, the attribute is dropped.
    if (ctx != nullptr) ctx->pending.push_back({target, p, XMLToStr(rawValue)});
    return;
  }
  // An object property itself is set only through its dotted sub-attributes.
  if (p->kind == PropKind::Object) return;
  SetPropText(*target, *p, XMLToStr(rawValue));
}

}  // namespace

// Parses text of the form name="value" name="value". The last character before the quote (the '=')
// is dropped from the name. For example, with `Left="8" Top="4"`, the first quote is at 5, the
// close is at 7, and removing close+2 = 9 characters leaves `Top="4"`. A failing attribute is
// recorded and the rest are still read.
void XMLToObj(std::string_view text, TfrxPersistent& object, XMLReadContext* ctx) {
  while (!text.empty()) {
    std::size_t quote = text.find('"');
    std::string_view before = text.substr(0, quote == std::string_view::npos ? text.size() : quote);
    // Text that starts with a quote, or has nothing before one, ends parsing.
    if (before.empty()) break;
    std::string name = LowerAscii(TrimBlanks(before.substr(0, before.size() - 1)));
    if (name.empty() || quote == std::string_view::npos) break;
    std::size_t close = text.find('"', quote + 1);
    std::string_view value =
        text.substr(quote + 1, close == std::string_view::npos ? std::string_view::npos : close - quote - 1);
    try {
      ApplyAttribute(name, value, object, ctx);
    } catch (const std::exception& e) {
      if (ctx != nullptr) ctx->errors.insert(e.what());
    }
    if (close == std::string_view::npos) break;
    text.remove_prefix(std::min(close + 2, text.size()));
  }
}

namespace {

// Removes the Name attribute (and one separating space) from a verbatim text.
std::string WithoutName(std::string_view attributes) {
  std::string text(attributes);
  // Matching " NAME=\"" in a copy with a leading space finds Name only at the start or after a
  // space, so UserName= is not matched. Offset k in the padded copy is where "Name" begins in
  // text. For example, `Name="M1" Left="8"` becomes ` Left="8"`.
  std::size_t k = (" " + UpperAscii(text)).find(" NAME=\"");
  if (k != std::string::npos) {
    std::size_t close = text.find('"', k + 6);
    std::size_t end = close == std::string::npos ? text.size() : close + 1;
    if (end < text.size() && text[end] == ' ') ++end;
    text.erase(k, end - k);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text[0] != ' ') text.insert(text.begin(), ' ');
  return text;
}

// The one reader of object trees: templates, complete and source pages of
// prepared reports, and prepared pages rebuilt from their descriptions.
class TreeReader {
 public:
  // Only a reference is kept, so the options must outlive the reader.
  explicit TreeReader(const TreeReadOptions& options) : options_(options) {}
  // A read that failed half way leaves no object marked as loading.
  ~TreeReader() {
    for (TfrxComponent* c : created_) c->IsLoadingFlag = false;
  }
  TreeReader(const TreeReader&) = delete;
  TreeReader& operator=(const TreeReader&) = delete;

  // A new object of the class a description ("TfrxMemoView Name=...") names;
  // none (and the problem recorded) when no such class can stand as an element.
  std::unique_ptr<TfrxComponent> Create(std::string_view description) {
    // The class name runs up to the first space, or takes the whole description when it has none.
    std::string_view className = description.substr(0, description.find(' '));
    const RegisteredClass* rc = FindRegisteredClass(className);
    if (rc == nullptr || rc->create == nullptr) {
      Problem(frxResources().Get("xrCantFindClass") + " " + std::string(className));
      return nullptr;
    }
    return std::unique_ptr<TfrxComponent>(rc->create(*rc->info));
  }

  // Applies a description's attribute text (a verbatim object keeps it).
  void Apply(std::string_view description, TfrxComponent& object) {
    // A description without a space has no attributes to apply.
    std::size_t space = description.find(' ');
    if (space == std::string_view::npos) return;
    std::string_view attributes = description.substr(space + 1);
    if (auto* v = dynamic_cast<TfrxVerbatimObject*>(&object)) {
      TfrxXMLItem item;
      item.Text = std::string(attributes);
      try {
        // A verbatim object still takes its name through SetName. A failure there becomes a
        // problem, which throws when reading is strict.
        v->SetName(item.Prop("Name"));
      } catch (const std::exception& e) {
        Problem(e.what());
      }
      v->RawAttributes = WithoutName(attributes);
      return;
    }
    XMLToObj(attributes, object, &ctx_);
  }

  void ReadChildren(const TfrxXMLItem& item, TfrxComponent& parent, int depth) {
    // A maxDepth of 0 means no limit. The root's children are read at depth 0.
    if (options_.maxDepth > 0 && depth > options_.maxDepth)
      throw std::runtime_error("Prepared report: objects nested too deeply");
    auto* report = dynamic_cast<TfrxReport*>(&parent);
    // A report's own sources are read before its pages wherever they stand,
    // so that bands and views naming them find them.
    if (report != nullptr) ReadOwnDataSets(item, *report);
    for (int i = 0; i < item.Count(); ++i) {
      const TfrxXMLItem& sub = *item.Items(i);
      // Data sets were already read by ReadOwnDataSets and are skipped here.
      if (report != nullptr && NamesDataSet(sub)) continue;
      std::string name;
      // A describe callback can build the description and supply a name, and that name is set
      // after Apply, overriding any Name attribute.
      std::string description = options_.describe ? options_.describe(sub, name) : sub.Name + " " + sub.Text;
      std::unique_ptr<TfrxComponent> obj = Create(description);
      if (obj == nullptr) continue;
      if (!parent.AcceptsChild(*obj)) {
        Problem("Couldn't place " + obj->ClassName() + " in " + parent.ClassName());
        continue;
      }
      // After release, the object is reached only through SetParent and created_, so created_ is
      // what lets Finish and the destructor reach it.
      obj->IsLoadingFlag = true;
      TfrxComponent* raw = obj.release();
      raw->SetParent(&parent);
      created_.push_back(raw);
      Apply(description, *raw);
      if (!name.empty()) raw->SetName(name);
      ReadChildren(sub, *raw, depth + 1);
    }
  }

  static bool NamesDataSet(const TfrxXMLItem& item) {
    const RegisteredClass* rc = FindRegisteredClass(item.Name);
    return rc != nullptr && rc->info->InheritsFrom(TfrxDataSet::StaticClassInfo());
  }

  void ReadOwnDataSets(const TfrxXMLItem& item, TfrxReport& report) {
    for (int i = 0; i < item.Count(); ++i) {
      const TfrxXMLItem& sub = *item.Items(i);
      if (!NamesDataSet(sub)) continue;
      std::string description = sub.Name + " " + sub.Text;
      std::unique_ptr<TfrxComponent> obj = Create(description);
      // An object that turns out not to be a data set is deleted by obj when the loop moves on.
      auto* ds = dynamic_cast<TfrxDataSet*>(obj.get());
      if (ds == nullptr) continue;
      obj.release();
      report.AdoptDataSet(std::unique_ptr<TfrxDataSet>(ds));
      ds->IsLoadingFlag = true;
      created_.push_back(ds);
      Apply(description, *ds);
      // A data set's child elements are never read, only reported as a problem.
      if (sub.Count() > 0) Problem("Couldn't place the children of " + ds->Name() + " in a data set");
    }
  }

  // References are resolved once the whole tree is in place; then every
  // object read is told that loading has finished.
  void Finish(TfrxComponent& root) {
    // Loaded runs in creation order, so each parent gets it before its children. Reports are
    // skipped.
    if (options_.resolveReferences) ResolveReferences(root);
    for (TfrxComponent* c : created_) {
      c->IsLoadingFlag = false;
      if (dynamic_cast<TfrxReport*>(c) == nullptr) c->Loaded();
    }
  }

  std::vector<std::string> Errors() const { return {ctx_.errors.begin(), ctx_.errors.end()}; }
  XMLReadContext& Context() { return ctx_; }

 private:
  // Templates are read leniently: the problem is recorded and the element
  // skipped. Prepared reports come from files of unknown origin and are read
  // all or nothing.
  void Problem(const std::string& message) {
    if (options_.strict) throw std::runtime_error(message);
    ctx_.errors.insert(message);
  }

  void ResolveReferences(TfrxComponent& root) {
    // Names are looked up first among all objects of the root's report (or of the root itself),
    // compared case-insensitively in ASCII. The fallback is registered data sets that belong to no
    // report or to this one, matched by Name or UserName. A name that matches nothing sets the
    // reference to null.
    TfrxComponent* scope = root.Report();
    if (scope == nullptr) scope = &root;
    for (const PendingReference& r : ctx_.pending) {
      TfrxComponent* found = nullptr;
      for (TfrxComponent* c : scope->AllObjects())
        if (SameTextAscii(c->Name(), r.name)) {
          found = c;
          break;
        }
      if (found == nullptr) {
        auto* report = dynamic_cast<TfrxReport*>(scope);
        for (TfrxDataSet* ds : RegisteredDataSets())
          if ((ds->OwnerReport() == nullptr || ds->OwnerReport() == report) &&
              (SameTextAscii(ds->Name(), r.name) || SameTextAscii(ds->UserName(), r.name))) {
            found = ds;
            break;
          }
      }
      try {
        r.prop->setRef(*r.target, found);
      } catch (const std::exception& e) {
        ctx_.errors.insert(e.what());
      }
    }
  }

  const TreeReadOptions& options_;
  XMLReadContext ctx_;
  std::vector<TfrxComponent*> created_;
};

}  // namespace

std::vector<std::string> ReadChildElements(const TfrxXMLItem& item, TfrxComponent& parent,
                                           const TreeReadOptions& options) {
  // ReadChildren and then Finish, so references resolve and Loaded runs only after the whole
  // subtree exists.
  TreeReader reader(options);
  reader.ReadChildren(item, parent, 0);
  reader.Finish(parent);
  return reader.Errors();
}

void ReadElement(const TfrxXMLItem& item, TfrxComponent& object) {
  TreeReadOptions options;
  TreeReader reader(options);
  // The loading flag is restored when the scope ends. Finish is not called, so queued references
  // are not resolved here.
  ScopedValue loading(object.IsLoadingFlag, true);
  reader.Apply(item.Name + " " + item.Text, object);
}

std::vector<std::string> ReadComponent(TfrxComponent& root, TStream& stream) {
  TfrxXMLDocument doc;
  doc.LoadFromStream(stream);
  const TfrxXMLItem& top = doc.Root();
  // The root's class must be registered, but the root object is not recreated.
  if (FindRegisteredClass(top.Name) == nullptr) return {frxResources().Get("xrCantFindClass") + " " + top.Name};
  TreeReadOptions options;
  TreeReader reader(options);
  ScopedValue loading(root.IsLoadingFlag, true);
  // The root's attributes go to the object itself whatever class the element
  // names.
  reader.Apply(top.Name + " " + top.Text, root);
  reader.ReadChildren(top, root, 0);
  reader.Finish(root);
  return reader.Errors();
}

TfrxComponent* ObjectFromText(std::string_view text) {
  TreeReadOptions options;
  // References stay unresolved. The caller owns the returned object, and null means Create found
  // no class.
  options.resolveReferences = false;
  TreeReader reader(options);
  std::unique_ptr<TfrxComponent> obj = reader.Create(text);
  if (obj == nullptr) return nullptr;
  {
    // The loading flag is set only while the attributes are applied, and Loaded is not called.
    ScopedValue loading(obj->IsLoadingFlag, true);
    reader.Apply(text, *obj);
  }
  return obj.release();
}

}  // namespace zentavo

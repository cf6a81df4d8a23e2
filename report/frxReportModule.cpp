// The report module: what report scripts see of the report model.
#include "report/frxReportModule.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/Cp1254.h"
#include "platform/OutputFile.h"
#include "platform/Streams.h"
#include "platform/Text.h"
#include "report/frxClass.h"
#include "report/frxCustomEngine.h"
#include "report/frxReportScript.h"
#include "report/frxScriptBinding.h"
#include "script/fs_iclasses.h"
#include "script/fs_ierror.h"
#include "script/fs_iformat.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_imessages.h"

namespace zentavo {

namespace {

// ---- the callbacks' view of their arguments

template <class Self, class F>
TfsMemberCallback BoundMember(F body) {
  // Adapts a body written against the model type Self to the script's member callback. InstanceOf
  // resolves the script's instance value through the call's object table to a Self reference, and
  // the class info and member name the interpreter passes are ignored.
  return [body](const Variant& instance, const HostClassInfo*, const std::string&, TfsMethodCall& call) -> Variant {
    return body(InstanceOf<Self>(call.Objects(), instance), call);
  };
}

// The same adapter for property getters. These receive the object table directly rather than a
// method call, so the body gets the table in order to register any object it hands back.
template <class Self, class G>
TfsPropertyGetter ReadProperty(G body) {
  return [body](const Variant& instance, const HostClassInfo*, const std::string&, ObjectTable& objects) -> Variant {
    return body(InstanceOf<Self>(objects, instance), objects);
  };
}

// Setter adapter: the body receives the resolved instance, the assigned script value and the
// object table. It returns nothing because a property assignment has no result.
template <class Self, class S>
TfsPropertySetter WriteProperty(S body) {
  return [body](const Variant& instance, const HostClassInfo*, const Variant& value, const std::string&,
                ObjectTable& objects) { body(InstanceOf<Self>(objects, instance), value, objects); };
}

// Parameter i as the script's single-byte text. VarToStr converts whatever variant the script
// passed, so a number argument arrives as its text form.
std::string TextArg(const TfsMethodCall& call, int i) { return VarToStr(call.Param(i)); }
// Script texts are Windows-1254; file names on this machine are UTF-8.
std::string FileNameArg(const TfsMethodCall& call, int i) { return cp1254::ToUtf8(TextArg(call, i)); }

// ObjectOf is given kScriptStreamClass, so the parameter is looked up as a stream before the
// static_cast turns it into a TStream reference. The stream is only borrowed for the call.
TStream& StreamArg(const TfsMethodCall& call, int i) {
  return *static_cast<TStream*>(ObjectOf(call.Objects(), call.Param(i), kScriptStreamClass));
}

// The result every procedure-style callback here returns, since the callback signature always
// yields a Variant.
Variant NoResult() { return Variant::Int(0); }

// Adding, moving or removing objects while the engine walks them would pull
// the tree out from under it.
void CheckTreeMayChange(TfrxComponent& c) {
  // A component not attached to any report has no engine to disturb, so a null report lets the
  // change through.
  TfrxReport* report = c.Report();
  if (report != nullptr && report->Engine().Busy())
    throw ScriptError("The objects of a report cannot be added, moved or removed while it is being prepared");
}

// Returns the engine it was given so callers can chain the guarded call, as in
// RunningEngine(self).NewPage().
TfrxCustomEngine& RunningEngine(TfrxCustomEngine& e) {
  if (!e.Busy()) throw ScriptError("The engine is not running: bands and pages are made while the report is prepared");
  return e;
}

// Reads in binary mode so line ends and multi-byte sequences reach FileText unchanged. The path is
// UTF-8 here and is turned back into Windows-1254 only for the message the script sees.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError("Cannot open file \"" + cp1254::FromUtf8(path) + "\"");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A text file as lines: UTF-8 (with or without its mark) when it decodes as
// such, otherwise Windows-1254.
std::u16string FileText(const std::string& bytes) {
  // A leading EF BB BF mark settles the encoding at once and is dropped. Otherwise every sequence
  // must decode as UTF-8. For the bytes C3 A7 the loop consumes one two-byte character and the
  // file is taken as UTF-8, while a lone E7 fails to decode and the whole file is read as
  // Windows-1254 and converted. Empty input skips the loop and yields no text.
  std::string_view b(bytes);
  if (b.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(b.substr(3));
  std::string_view rest = b;
  bool utf8 = true;
  while (!rest.empty() && utf8) {
    auto c = cp1254::DecodeUtf8(rest);
    if (!c) utf8 = false;
    else rest.remove_prefix(c->length);
  }
  return utf8 ? Utf8ToUtf16(b) : Utf8ToUtf16(cp1254::ToUtf8(b));
}

// Commit is the last step, so it runs only once Write has returned for the whole text. A throw
// from Write leaves the commit undone.
void WriteWholeFile(const std::string& path, std::string_view bytes) {
  OutputFile out = OutputFile::Replace(path);
  out.Write(bytes);
  out.Commit();
}

// ---- text lists: the memo's lines (TWideStrings) and the report's single-byte lists (TStrings)

struct WideLines {
  // Resolves a script value to a TWideStrings, checking it against kScriptWideStringsClass before
  // the cast.
  static TWideStrings& Of(const ObjectTable& o, const Variant& v) {
    return *static_cast<TWideStrings*>(ObjectOf(o, v, kScriptWideStringsClass));
  }
  static int Count(TWideStrings& l) { return l.Count(); }
  // Lines are UTF-16 inside the list and Windows-1254 in the script, so each read and write passes
  // through UTF-8. The script members check indexes with CheckedIndex before reaching these
  // functions.
  static std::string At(TWideStrings& l, int i) { return cp1254::FromUtf8(Utf16ToUtf8(l.Lines.at(i))); }
  static void Set(TWideStrings& l, int i, const std::string& s) { l.Lines.at(i) = Utf8ToUtf16(cp1254::ToUtf8(s)); }
  static void Insert(TWideStrings& l, int i, const std::string& s) {
    l.Lines.insert(l.Lines.begin() + i, Utf8ToUtf16(cp1254::ToUtf8(s)));
  }
  static void Erase(TWideStrings& l, int i) { l.Lines.erase(l.Lines.begin() + i); }
  static void Clear(TWideStrings& l) { l.Clear(); }
  // A non-empty list's text ends with one CR LF after the joined lines; an empty list gets nothing
  // appended.
  static std::string GetText(TWideStrings& l) { return l.SingleByteText() + (l.Count() > 0 ? "\r\n" : ""); }
  static void SetText(TWideStrings& l, const std::string& s) { l.SetSingleByteText(s); }
  // Load accepts UTF-8 with or without a mark, or Windows-1254, through FileText. Save always
  // writes UTF-8 without a mark, each line followed by CR LF, so an empty list writes no bytes.
  static void Load(TWideStrings& l, const std::string& bytes) { l.SetText(FileText(bytes)); }
  static std::string Save(TWideStrings& l) {
    std::string out;
    for (const std::u16string& line : l.Lines) out += Utf16ToUtf8(line) + "\r\n";
    return out;
  }
};

// The same operations for the report's single-byte TStrings, whose lines already hold Windows-1254
// text and need no conversion for the script.
struct ByteLines {
  static TStrings& Of(const ObjectTable& o, const Variant& v) {
    return *static_cast<TStrings*>(ObjectOf(o, v, kScriptStringsClass));
  }
  static int Count(TStrings& l) { return l.Count(); }
  static std::string At(TStrings& l, int i) { return l.Lines.at(i); }
  static void Set(TStrings& l, int i, const std::string& s) { l.Lines.at(i) = s; }
  static void Insert(TStrings& l, int i, const std::string& s) { l.Lines.insert(l.Lines.begin() + i, s); }
  static void Erase(TStrings& l, int i) { l.Lines.erase(l.Lines.begin() + i); }
  static void Clear(TStrings& l) { l.Clear(); }
  static std::string GetText(TStrings& l) { return l.Text() + (l.Count() > 0 ? "\r\n" : ""); }
  static void SetText(TStrings& l, const std::string& s) { l.SetText(s); }
  // Goes through FileText and back down to Windows-1254, so both list kinds accept the same file
  // encodings. Save converts each line up to UTF-8 and ends it with CR LF.
  static void Load(TStrings& l, const std::string& bytes) {
    l.SetText(cp1254::FromUtf8(Utf16ToUtf8(FileText(bytes))));
  }
  static std::string Save(TStrings& l) {
    std::string out;
    for (const std::string& line : l.Lines) out += cp1254::ToUtf8(line) + "\r\n";
    return out;
  }
};

// Index i of a list, or "List index out of bounds (i)".
template <class L, class List>
int CheckedIndex(List& l, const Variant& index, bool insert = false) {
  // Converts through a 64-bit value so a huge index throws rather than wrapping in the int cast.
  // With three lines, indexes 0 to 2 pass for reading, deleting and setting, and index 3 passes
  // only for insert, which appends at the end. Index -1 or 4 throws with the index in the message.
  std::int64_t i = index.ToInt64();
  if (i < 0 || i > L::Count(l) || (!insert && i == L::Count(l)))
    throw ScriptError("List index out of bounds (" + std::to_string(i) + ")");
  return static_cast<int>(i);
}

// Adds the TStrings-style members to a script class. L is WideLines or ByteLines, and its static
// functions are the only way the members touch the list, so both kinds behave the same to scripts.
template <class L>
void AddListMembers(TfsClassVariable* c) {
  // Every member first resolves its instance through L::Of, which checks the script value's class
  // before casting.
  auto self = [](TfsMethodCall& call, const Variant& instance) -> auto& { return L::Of(call.Objects(), instance); };
  using Call = TfsMethodCall;
  // Wraps a body taking the resolved list and the call into the interpreter's member callback, and
  // registers it under the given Pascal declaration.
  auto method = [c, self](const char* decl, auto body) {
    c->AddMethod(decl, [self, body](const Variant& instance, const HostClassInfo*, const std::string&, Call& call) {
      return body(self(call, instance), call);
    });
  };
  // Appends by inserting at Count, then reports the new line's index: with two lines, Add puts the
  // text at index 2 and returns 2.
  method("function Add(const S: string): Integer", [](auto& l, Call& call) {
    L::Insert(l, L::Count(l), TextArg(call, 0));
    return Variant::Int(L::Count(l) - 1);
  });
  // The lists of the report keep no objects beside their lines.
  method("function AddObject(const S: string; AObject: TObject): Integer", [](auto& l, Call& call) {
    L::Insert(l, L::Count(l), TextArg(call, 0));
    return Variant::Int(L::Count(l) - 1);
  });
  method("procedure Clear", [](auto& l, Call&) {
    L::Clear(l);
    return NoResult();
  });
  method("procedure Delete(Index: Integer)", [](auto& l, Call& call) {
    L::Erase(l, CheckedIndex<L>(l, call.Param(0)));
    return NoResult();
  });
  // A case-insensitive comparison under Windows-1254 rules. The first matching line wins, and -1
  // means no line matched, including on an empty list.
  method("function IndexOf(const S: string): Integer", [](auto& l, Call& call) {
    std::string s = TextArg(call, 0);
    for (int i = 0; i < L::Count(l); ++i)
      if (cp1254::SameText(L::At(l, i), s)) return Variant::Int(i);
    return Variant::Int(-1);
  });
  method("procedure Insert(Index: Integer; const S: string)", [](auto& l, Call& call) {
    L::Insert(l, CheckedIndex<L>(l, call.Param(0), true), TextArg(call, 1));
    return NoResult();
  });
  method("procedure LoadFromFile(const FileName: string)", [](auto& l, Call& call) {
    L::Load(l, ReadWholeFile(FileNameArg(call, 0)));
    return NoResult();
  });
  method("procedure LoadFromStream(Stream: TStream)", [](auto& l, Call& call) {
    TStream& s = StreamArg(call, 0);
    // Reads from the stream's current position to its end, not from its start. The buffer is
    // shrunk to the byte count Read reports in case fewer bytes arrive.
    std::string bytes(s.Size() - s.Position(), '\0');
    bytes.resize(s.Read(bytes.data(), bytes.size()));
    L::Load(l, bytes);
    return NoResult();
  });
  method("procedure SaveToFile(const FileName: string)", [](auto& l, Call& call) {
    WriteWholeFile(FileNameArg(call, 0), L::Save(l));
    return NoResult();
  });
  method("procedure SaveToStream(Stream: TStream)", [](auto& l, Call& call) {
    StreamArg(call, 0).WriteString(L::Save(l));
    return NoResult();
  });
  // Count is only readable: no setter is passed.
  c->AddProperty("Count", "Integer", [](const Variant& instance, const HostClassInfo*, const std::string&,
                                        ObjectTable& objects) { return Variant::Int(L::Count(L::Of(objects, instance))); });
  c->AddProperty(
      "Text", "String",
      [](const Variant& instance, const HostClassInfo*, const std::string&, ObjectTable& objects) {
        return Variant::String(L::GetText(L::Of(objects, instance)));
      },
      [](const Variant& instance, const HostClassInfo*, const Variant& value, const std::string&,
         ObjectTable& objects) { L::SetText(L::Of(objects, instance), VarToStr(value)); });
  // The lists keep no objects, so once the index is checked this read answers 0. An out-of-range
  // index still throws like the other members.
  c->AddIndexProperty(
      "Objects", "Integer", "TObject",
      [self](const Variant& instance, const HostClassInfo*, const std::string& name, Call& call) {
        CheckedIndex<L>(self(call, instance), call.Param(0));
        (void)name;
        return Variant::Int(0);
      },
      false);
  c->AddDefaultProperty(
      "Strings", "Integer", "string",
      [self](const Variant& instance, const HostClassInfo*, const std::string& name, Call& call) {
        auto& l = self(call, instance);
        int i = CheckedIndex<L>(l, call.Param(0));
        // One callback serves both directions of the default property. The interpreter names the
        // call STRINGS.SET for an assignment, whose value arrives as the second parameter after
        // the index.
        if (name == "STRINGS.SET") {
          L::Set(l, i, VarToStr(call.Param(1)));
          return Variant::Null();
        }
        return Variant::String(L::At(l, i));
      },
      false);
}

// ---- the module's tables

void AddConstants(TfsLibraryTarget& t) {
  // One named Extended constant; the loop below registers each under its name.
  struct Const {
    const char* name;
    double value;
  };
  // fr01cm and fr01in are a tenth of fr1cm and fr1in, and fr1CharX equals fr01in.
  for (const Const& c : {Const{"fr01cm", 3.77953}, Const{"fr1cm", 37.7953}, Const{"fr01in", 9.6},
                         Const{"fr1in", 96}, Const{"fr1CharX", 9.6}, Const{"fr1CharY", 17}})
    t.AddConst(c.name, "Extended", Variant::Double(c.value));
  t.AddConst("clTransparent", "Integer", Variant::Int(0x1FFFFFFF));
  t.AddConst("crHand", "Integer", Variant::Int(150));
  t.AddConst("crZoom", "Integer", Variant::Int(151));
  t.AddConst("crFormat", "Integer", Variant::Int(152));
}

// The model's classes behind the script's: those registered by name, the
// bases no template names as an element, and the nested font and picture.
std::vector<const ClassInfo*> ScriptedModelClasses() {
  // Starts from every registered class and appends the fixed list after them. The vector is
  // rebuilt on each call.
  std::vector<const ClassInfo*> classes;
  for (const RegisteredClass& rc : ModelClasses()) classes.push_back(rc.info);
  for (const ClassInfo* info : {
           &TfrxComponent::StaticClassInfo(),     &TfrxReportComponent::StaticClassInfo(),
           &TfrxView::StaticClassInfo(),          &TfrxStretcheable::StaticClassInfo(),
           &TfrxBand::StaticClassInfo(),          &TfrxDataBand::StaticClassInfo(),
           &TfrxPage::StaticClassInfo(),          &TfrxDataSet::StaticClassInfo(),
           &TfrxUserDataSet::StaticClassInfo(),   &TfrxCustomDBDataSet::StaticClassInfo(),
           &TfrxFormat::StaticClassInfo(),        &TfrxVariable::StaticClassInfo(),
           &TfrxEngineOptions::StaticClassInfo(), &TfrxPrintOptions::StaticClassInfo(),
           &TfrxPreviewOptions::StaticClassInfo(), &TfrxReportOptions::StaticClassInfo(),
           &TfrxCustomEngine::StaticClassInfo(),  &TfrxCustomOutline::StaticClassInfo(),
           &TfrxFont::StaticClassInfo(),          &TfrxPicture::StaticClassInfo(),
       })
    classes.push_back(info);
  return classes;
}

// The model's enumeration of that type name: one its classes publish, or
// the data sets' field types (the type of an indexed property).
const EnumInfo* ModelEnumeration(std::string_view typeName) {
  // The model's classes are all there before any script binds, and stay.
  static const std::vector<const EnumInfo*> all = [] {
    // The field-type and range enumerations are seeded by hand ahead of those collected from class
    // properties, and each EnumInfo is kept once by pointer. As a function-local static, the list
    // is built on the first call only, and that initialisation is thread-safe in C++.
    std::vector<const EnumInfo*> found{&kFieldTypeInfo, &kRangeBeginInfo, &kRangeEndInfo};
    for (const ClassInfo* cls : ScriptedModelClasses())
      for (const PropInfo& p : cls->Props())
        if (p.enumInfo != nullptr && std::find(found.begin(), found.end(), p.enumInfo) == found.end())
          found.push_back(p.enumInfo);
    return found;
  }();
  // Names compare ASCII case-insensitively and the first enumeration with the name is returned. An
  // unknown type gives null, which AddEnumerations treats as using the table's own names.
  for (const EnumInfo* e : all)
    if (SameTextAscii(e->typeName, typeName)) return e;
  return nullptr;
}

// For the names a, b and c this gives "a,b,c": a comma goes before every name but the first, with
// no blanks.
std::string JoinedNames(const EnumInfo& e) {
  std::string names;
  for (const char* n : e.names) names += std::string(names.empty() ? "" : ",") + n;
  return names;
}

// The enumerations and sets of the report's script. Where the model has the
// type, its names and values are the ones scripts get (so a name stores the
// value the model reads back); a name only the script list has follows them,
// or stands for the model's name it replaces.
void AddEnumerations(TfsLibraryTarget& t) {
  // One row of the script's enumeration table: the type name, its names as a comma-separated list,
  // and whether it is a set of those names rather than a plain enumeration.
  struct Enumeration {
    const char* type;
    const char* names;
    bool set;
  };
  static constexpr Enumeration kTable[] = {
      {"TfrxStretchMode", "smDontStretch, smActualHeight, smMaxHeight", false},
      {"TfrxShiftMode", "smDontShift, smAlways, smWhenOverlapped", false},
      {"TfrxDuplexMode", "dmNone, dmVertical, dmHorizontal, dmSimplex", false},
      {"TfrxAlign", "baNone, baLeft, baRight, baCenter, baWidth, baBottom", false},
      {"TfrxFrameStyle", "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble", false},
      {"TfrxHAlign", "haLeft, haRight, haCenter, haBlock", false},
      {"TfrxVAlign", "vaTop, vaBottom, vaCenter", false},
      {"TfrxShapeKind", "skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiagonal1, skDiagonal2", false},
      {"TfrxZoomMode", "zmDefault, zmWholePage, zmPageWidth, zmManyPages", false},
      {"TfrxPrintPages", "ppAll, ppOdd, ppEven", false},
      {"TfrxRangeBegin", "rbFirst, rbCurrent", false},
      {"TfrxRangeEnd", "reLast, reCurrent, reCount", false},
      {"TfrxFieldType", "fftNumeric, fftString, fftBoolean", false},
      {"TfrxFormatKind", "fkText, fkNumeric, fkDateTime, fkBoolean", false},
      {"TfrxFrameTypes", "ftLeft, ftRight, ftTop, ftBottom", true},
      {"TfrxRestrictions", "rfDontModify, rfDontSize, rfDontMove, rfDontDelete", true},
      {"TfrxPreviewButtons",
       "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbTree, pbPageSetup, pbRefresh, pbTools, pbEdit, "
       "pbNavigator, pbExportQuick",
       true},
      {"TfrxDMPFontStyles",
       "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, fsx15cpi",
       true},
  };
  // Maps a script-only name to the model name whose ordinal it takes.
  struct Alias {
    const char* type;
    const char* name;
    const char* modelName;
  };
  // The preview's tree button is the model's outline button.
  static constexpr Alias kAliases[] = {{"TfrxPreviewButtons", "pbTree", "pbOutline"}};

  // With no model enumeration, the table's names are registered as they stand and get their
  // ordinals from AddEnum or AddEnumSet.
  for (const Enumeration& e : kTable) {
    const EnumInfo* model = ModelEnumeration(e.type);
    if (model == nullptr) {
      if (e.set) t.AddEnumSet(e.type, e.names);
      else t.AddEnum(e.type, e.names);
      continue;
    }
    // Otherwise the type is registered with the model's names in the model's order, so each name
    // keeps the ordinal the model stores.
    if (e.set) t.AddEnumSet(e.type, JoinedNames(*model));
    else t.AddEnum(e.type, JoinedNames(*model));
    // Script-only names are numbered after the model's: if the model has three names and the table
    // adds one it lacks, that name gets ordinal 3.
    std::int64_t next = static_cast<std::int64_t>(model->names.size());
    std::string_view rest = e.names;
    while (!rest.empty()) {
      std::size_t comma = rest.find(',');
      std::string name(TrimBlanks(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      // Blank entries and names the model already has are skipped, since the model's registration
      // covers them.
      if (name.empty() || model->Find(name) >= 0) continue;
      std::int64_t ordinal = -1;
      // An alias takes the model name's ordinal. If that model name is missing, Find gives a
      // negative value and the name falls through to the next free ordinal.
      for (const Alias& a : kAliases)
        if (SameTextAscii(a.type, e.type) && SameTextAscii(a.name, name)) ordinal = model->Find(a.modelName);
      if (ordinal < 0) ordinal = next++;
      // Set members are stored as bits, so ordinal 3 becomes the constant 8; plain enumerations
      // store the ordinal itself.
      t.AddConst(name, e.type, Variant::Integer(e.set ? std::int64_t{1} << ordinal : ordinal));
    }
  }
}

// A class the model has no class of its own for: known by name only.
TfsClassVariable* AddNamedClass(TfsLibraryTarget& t, const HostClassInfo& cls, const char* ancestor) {
  // The caller adds members only when this returns a class.
  return t.AddClass(&cls, ancestor);
}

// Returns the same HostClassInfo for every call with the same name. The TfrxVariables class
// registered from the table, the object the Variables property registers and the lookup in the
// Variables default property therefore all use one class.
const HostClassInfo& ClassWithoutModel(const char* name) {
  // Classes of the table that stand for no class of the model; they live as
  // long as the program, like the model's own.
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<HostClassInfo>> classes;
  std::lock_guard guard(lock);
  // The mutex covers both the lookup and the first creation. operator[] makes an empty slot for a
  // new name, which is filled once and reused afterwards, and the unique_ptr keeps each class at a
  // fixed address.
  auto& slot = classes[name];
  if (!slot) slot = std::make_unique<HostClassInfo>(HostClassInfo{name, nullptr});
  return *slot;
}

// The members that change the object tree (Clear, LoadFromStream and assigning Parent) first
// refuse while the report's engine is busy. Reads and SaveToStream skip that check.
void AddComponentMembers(TfsClassVariable* c) {
  using C = TfrxComponent;
  c->AddMethod("procedure Clear", BoundMember<C>([](C& self, TfsMethodCall&) {
                 CheckTreeMayChange(self);
                 self.Clear();
                 return NoResult();
               }));
  c->AddMethod("function FindObject(s: String): TfrxComponent", BoundMember<C>([](C& self, TfsMethodCall& call) {
                 return ObjectValue(call.Objects(), self.FindObject(TextArg(call, 0)));
               }));
  c->AddMethod("procedure LoadFromStream(Stream: TStream)", BoundMember<C>([](C& self, TfsMethodCall& call) {
                 CheckTreeMayChange(self);
                 self.LoadFromStream(StreamArg(call, 0));
                 return NoResult();
               }));
  c->AddMethod("procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)",
               BoundMember<C>([](C& self, TfsMethodCall& call) {
                 self.SaveToStream(StreamArg(call, 0), call.Param(1).ToBool());
                 return NoResult();
               }));
  c->AddMethod("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)",
               BoundMember<C>([](C& self, TfsMethodCall& call) {
                 self.SetBounds(call.Param(0).ToDouble(), call.Param(1).ToDouble(), call.Param(2).ToDouble(),
                                call.Param(3).ToDouble());
                 return NoResult();
               }));
  // Lists of objects are the classes module's TList, which this library does not have yet.
  auto noList = ReadProperty<C>([](C&, ObjectTable&) { return Variant::Int(0); });
  c->AddProperty("Objects", "TList", noList);
  c->AddProperty("AllObjects", "TList", noList);
  // The setter resolves the assigned value with ComponentOrNull and hands the result to SetParent,
  // after the same busy-engine check.
  c->AddProperty(
      "Parent", "TfrxComponent", ReadProperty<C>([](C& self, ObjectTable& o) { return ObjectValue(o, self.Parent()); }),
      WriteProperty<C>([](C& self, const Variant& value, ObjectTable& o) {
        CheckTreeMayChange(self);
        self.SetParent(ComponentOrNull(o, value));
      }));
  c->AddProperty("Page", "TfrxPage",
                 ReadProperty<C>([](C& self, ObjectTable& o) { return ObjectValue(o, static_cast<TfrxComponent*>(self.Page())); }));
  c->AddProperty("AbsLeft", "Extended", ReadProperty<C>([](C& self, ObjectTable&) { return Variant::Double(self.AbsLeft()); }));
  c->AddProperty("AbsTop", "Extended", ReadProperty<C>([](C& self, ObjectTable&) { return Variant::Double(self.AbsTop()); }));
}

// What every view has for scripts, also where the model publishes it only
// with its printable classes (TfrxView(Sender).TagStr).
void AddViewMembers(TfsClassVariable* c) {
  using V = TfrxView;
  // Binds one String property to a std::string member of TfrxView through a pointer to member, so
  // TagStr and URL share one getter and setter shape.
  auto text = [c](const char* name, std::string V::*field) {
    c->AddProperty(name, "String",
                   ReadProperty<V>([field](V& self, ObjectTable&) { return Variant::String(self.*field); }),
                   WriteProperty<V>([field](V& self, const Variant& value, ObjectTable&) { self.*field = VarToStr(value); }));
  };
  text("TagStr", &V::TagStr);
  text("URL", &V::URL);
  c->AddProperty("Color", "Integer", ReadProperty<V>([](V& self, ObjectTable&) { return Variant::Integer(self.Color); }),
                 WriteProperty<V>([](V& self, const Variant& value, ObjectTable&) {
                   self.Color = value.ToInt32();
                 }));
  c->AddProperty("Cursor", "Integer", ReadProperty<V>([](V& self, ObjectTable&) { return Variant::Int(self.Cursor); }),
                 WriteProperty<V>([](V& self, const Variant& value, ObjectTable&) { self.Cursor = value.ToInt32(); }));
  // The nested Frame is registered with the view's LifeToken rather than as an object of its own.
  // It has no setter: scripts change its members, not the frame itself.
  c->AddProperty("Frame", "TfrxFrame", ReadProperty<V>([](V& self, ObjectTable& o) {
                   return ObjectValue(o, &self.Frame, self.LifeToken());
                 }));
}

void AddMemoMembers(TfsClassVariable* c) {
  using M = TfrxCustomMemoView;
  c->AddMethod("function CalcWidth: Extended",
               BoundMember<M>([](M& self, TfsMethodCall&) { return Variant::Double(self.CalcWidth()); }));
  // The model keeps memo text as UTF-8 and scripts use Windows-1254, so both directions convert.
  c->AddProperty(
      "Text", "String", ReadProperty<M>([](M& self, ObjectTable&) { return Variant::String(cp1254::FromUtf8(self.Text())); }),
      WriteProperty<M>([](M& self, const Variant& value, ObjectTable&) { self.SetText(cp1254::ToUtf8(VarToStr(value))); }));
  // Hands out the memo's own line list, so Lines.Add or Lines.Text edits the memo directly through
  // the WideLines members.
  c->AddProperty("Lines", kScriptWideStringsClass.name, ReadProperty<M>([](M& self, ObjectTable& o) {
                   return ListValue(o, &self.Memo, self.LifeToken());
                 }));
  // Value is read-only and returned as the model holds it.
  c->AddProperty("Value", "Variant", ReadProperty<M>([](M& self, ObjectTable&) { return self.Value; }));
}

void AddDataSetMembers(TfsClassVariable* c) {
  using D = TfrxDataSet;
  // Registers a parameterless procedure that calls one TfrxDataSet member function through a
  // pointer to member.
  auto action = [c](const char* decl, void (D::*op)()) {
    c->AddMethod(decl, BoundMember<D>([op](D& self, TfsMethodCall&) {
                   (self.*op)();
                   return NoResult();
                 }));
  };
  action("procedure Open", &D::Open);
  action("procedure Close", &D::Close);
  action("procedure First", &D::First);
  action("procedure Next", &D::Next);
  action("procedure Prior", &D::Prior);
  c->AddMethod("function Eof: Boolean", BoundMember<D>([](D& self, TfsMethodCall&) { return Variant::Boolean(self.Eof()); }));
  c->AddMethod("function FieldsCount: Integer",
               BoundMember<D>([](D& self, TfsMethodCall&) { return Variant::Int(self.FieldsCount()); }));
  c->AddMethod("function HasField(const fName: String): Boolean", BoundMember<D>([](D& self, TfsMethodCall& call) {
                 return Variant::Boolean(self.HasField(TextArg(call, 0)));
               }));
  c->AddMethod("function IsBlobField(const fName: String): Boolean", BoundMember<D>([](D& self, TfsMethodCall& call) {
                 return Variant::Boolean(self.IsBlobField(TextArg(call, 0)));
               }));
  c->AddMethod("function RecordCount: Integer",
               BoundMember<D>([](D& self, TfsMethodCall&) { return Variant::Int(self.RecordCount()); }));
  c->AddMethod("procedure GetFieldList(List: TStrings)", BoundMember<D>([](D& self, TfsMethodCall& call) {
                 self.GetFieldList(ByteLines::Of(call.Objects(), call.Param(0)));
                 return NoResult();
               }));
  c->AddProperty("RecNo", "Integer", ReadProperty<D>([](D& self, ObjectTable&) { return Variant::Int(self.RecNo); }));
  // Indexed properties keyed by field name. The index arrives as parameter 0 and is read as text
  // before the given read function runs, and each property has a getter only.
  auto indexed = [c](const char* name, const char* type, auto read) {
    c->AddIndexProperty(name, "String", type,
                        BoundMember<D>([read](D& self, TfsMethodCall& call) { return read(self, TextArg(call, 0)); }), true);
  };
  indexed("DisplayText", "String",
          [](D& self, const std::string& f) { return Variant::String(self.DisplayText(f)); });
  indexed("DisplayWidth", "Integer", [](D& self, const std::string& f) { return Variant::Int(self.DisplayWidth(f)); });
  // The field type goes out as its integer value, which scripts compare with the TfrxFieldType
  // constants.
  indexed("FieldType", "TfrxFieldType",
          [](D& self, const std::string& f) { return Variant::Int(static_cast<int>(self.FieldType(f))); });
  indexed("Value", "Variant", [](D& self, const std::string& f) { return FieldValueToVariant(self.Value(f)); });
}

void AddReportMembers(TfsClassVariable* c) {
  using R = TfrxReport;
  c->AddMethod("function Calc(const Expr: String): Variant",
               BoundMember<R>([](R& self, TfsMethodCall& call) { return self.Calc(TextArg(call, 0)); }));
  c->AddMethod("function GetDataset(const Alias: String): TfrxDataset", BoundMember<R>([](R& self, TfsMethodCall& call) {
                 return ObjectValue(call.Objects(), self.GetDataset(TextArg(call, 0)));
               }));
  // Loading changes the report's objects, so it is refused while the engine prepares. The model's
  // Boolean result is passed back to the script.
  c->AddMethod("function LoadFromFile(const FileName: String): Boolean", BoundMember<R>([](R& self, TfsMethodCall& call) {
                 CheckTreeMayChange(self);
                 return Variant::Boolean(self.LoadFromFile(FileNameArg(call, 0)));
               }));
  c->AddMethod("procedure SaveToFile(const FileName: String)", BoundMember<R>([](R& self, TfsMethodCall& call) {
                 self.SaveToFile(FileNameArg(call, 0));
                 return NoResult();
               }));
  // There is no preview window yet; a report that asks for one while it is
  // being prepared would only prepare itself again.
  c->AddMethod("procedure ShowReport", BoundMember<R>([](R& self, TfsMethodCall&) {
                 // Outside preparation this does nothing; during it, it throws.
                 if (self.Engine().Busy()) throw ScriptError("ShowReport cannot run while the report is being prepared");
                 return NoResult();
               }));
  c->AddProperty("Terminated", "Boolean",
                 ReadProperty<R>([](R& self, ObjectTable&) { return Variant::Boolean(self.Terminated.load()); }),
                 WriteProperty<R>([](R& self, const Variant& value, ObjectTable&) {
                   // Only a value equal to True stops the script. Assigning False clears the flag
                   // without calling anything else. The flag is stored before Terminate runs.
                   bool stop = VarEquals(value, Variant::Boolean(true));
                   self.Terminated = stop;
                   if (stop) self.Script().Terminate();
                 }));
  c->AddProperty("Variables", "TfrxVariables", ReadProperty<R>([](R& self, ObjectTable& o) {
                   // The variables list has no model class, so it is registered with the shared
                   // TfrxVariables class info and the report's LifeToken.
                   return Variant::Object(o.Register(&self.Variables, &ClassWithoutModel("TfrxVariables"), self.LifeToken()));
                 }));
}

void AddVariablesMembers(TfsClassVariable* c) {
  c->AddDefaultProperty(
      "Variables", "String", "Variant",
      [](const Variant& instance, const HostClassInfo*, const std::string& name, TfsMethodCall& call) -> Variant {
        // The instance must be an object registered under the shared TfrxVariables class info, as
        // the report's Variables property does, or ObjectOf rejects it.
        auto& list = *static_cast<std::vector<TfrxVariable>*>(
            ObjectOf(call.Objects(), instance, ClassWithoutModel("TfrxVariables")));
        std::string key = TextArg(call, 0);
        TfrxVariable* found = nullptr;
        // Names match case-insensitively and the loop does not stop early, so if two variables
        // match, the later one is used.
        for (TfrxVariable& v : list)
          if (cp1254::SameText(v.Name, key)) found = &v;
        // Assigning to an unknown name appends a new variable with that name before storing.
        // Reading an unknown name returns Null without adding one.
        if (name == "VARIABLES.SET") {
          if (found == nullptr) {
            list.push_back(TfrxVariable{});
            found = &list.back();
            found->Name = key;
          }
          found->Store(call.Param(1));
          return Variant::Null();
        }
        return found != nullptr ? found->Value : Variant::Null();
      },
      false);
}

void AddEngineMembers(TfsClassVariable* c) {
  using E = TfrxCustomEngine;
  // The page-making calls go through RunningEngine and throw when no report is being prepared.
  // FreeSpace and GetAnchorPage are read without that check.
  c->AddMethod("procedure AddAnchor(const Text: String)", BoundMember<E>([](E& self, TfsMethodCall& call) {
                 RunningEngine(self).AddAnchor(TextArg(call, 0));
                 return NoResult();
               }));
  c->AddMethod("procedure NewPage", BoundMember<E>([](E& self, TfsMethodCall&) {
                 RunningEngine(self).NewPage();
                 return NoResult();
               }));
  c->AddMethod("procedure NewColumn", BoundMember<E>([](E& self, TfsMethodCall&) {
                 RunningEngine(self).NewColumn();
                 return NoResult();
               }));
  c->AddMethod("procedure ShowBand(Band: TfrxBand)", BoundMember<E>([](E& self, TfsMethodCall& call) {
                 // A nil argument is passed on as a null band instead of being looked up in the
                 // object table.
                 TfrxBand* band =
                     IsNilValue(call.Param(0)) ? nullptr : &InstanceOf<TfrxBand>(call.Objects(), call.Param(0));
                 RunningEngine(self).ShowBand(band);
                 return NoResult();
               }));
  // Written without BoundMember because it also needs the call's context. When the caller is a
  // TfsScript, that script is terminated after the engine is told to stop; any other context only
  // stops the engine.
  c->AddMethod("procedure StopReport", [](const Variant& instance, const HostClassInfo*, const std::string&,
                                          TfsMethodCall& call) {
    InstanceOf<E>(call.Objects(), instance).StopReport();
    if (auto* script = dynamic_cast<TfsScript*>(&call.Context())) script->Terminate();
    return NoResult();
  });
  c->AddMethod("function FreeSpace: Extended",
               BoundMember<E>([](E& self, TfsMethodCall&) { return Variant::Double(self.FreeSpace()); }));
  c->AddMethod("function GetAnchorPage(const Text: String): Integer", BoundMember<E>([](E& self, TfsMethodCall& call) {
                 return Variant::Int(self.GetAnchorPage(TextArg(call, 0)));
               }));
}

void AddOutlineMembers(TfsClassVariable* c) {
  using O = TfrxCustomOutline;
  // Each outline member forwards to the model with its text argument unchanged.
  c->AddMethod("procedure AddItem(const Text: String)", BoundMember<O>([](O& self, TfsMethodCall& call) {
                 self.AddItem(TextArg(call, 0));
                 return NoResult();
               }));
  c->AddMethod("procedure LevelRoot", BoundMember<O>([](O& self, TfsMethodCall&) {
                 self.LevelRoot();
                 return NoResult();
               }));
  c->AddMethod("procedure LevelUp", BoundMember<O>([](O& self, TfsMethodCall&) {
                 self.LevelUp();
                 return NoResult();
               }));
}

void AddFunctions(TfsLibraryTarget& t) {
  // One callback serves three functions: which 0 returns the day, 1 the month, and anything else
  // the year of the date DecodeDate splits.
  auto datePart = [](int which) {
    return [which](const Variant&, const HostClassInfo*, const std::string&, TfsMethodCall& call) {
      int y = 0, m = 0, d = 0;
      DecodeDate(call.Param(0).ToDouble(), y, m, d);
      return Variant::Int(which == 0 ? d : which == 1 ? m : y);
    };
  };
  t.AddMethod("function DayOf(Date: TDateTime): Integer", datePart(0), "ctDate", "");
  t.AddMethod("function MonthOf(Date: TDateTime): Integer", datePart(1), "ctDate", "");
  t.AddMethod("function YearOf(Date: TDateTime): Integer", datePart(2), "ctDate", "");
  // Descriptions only: the report's preparation adds the working versions.
  TfsMemberCallback zero = [](const Variant&, const HostClassInfo*, const std::string&, TfsMethodCall&) {
    return Variant::Int(0);
  };
  t.AddMethod("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", zero, "ctOther", "");
  // SUM, AVG, MIN and MAX share one declaration, with Band and Flags optional and defaulting to 0.
  for (const char* name : {"SUM", "AVG", "MIN", "MAX"})
    t.AddMethod(std::string("function ") + name + "(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                zero, "ctAggregate", "");
  // COUNT takes no Expr, only the optional Band and Flags.
  t.AddMethod("function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", zero, "ctAggregate", "");
}

// The model's class of a table entry, or null for classes it does not have.
const ClassInfo* ModelClass(std::string_view name) {
  // Registered classes are looked up first, then the fixed list by exact, case-sensitive name.
  if (const RegisteredClass* rc = FindRegisteredClass(name)) return rc->info;
  for (const ClassInfo* info : ScriptedModelClasses())
    if (info->Name() == name) return info;
  return nullptr;
}

void AddClassTable(TfsLibraryTarget& t) {
  struct Entry {
    const char* name;
    const char* ancestor;
    void (*members)(TfsClassVariable*);
  };
  // Entries with no members of their own here use this empty function.
  auto none = [](TfsClassVariable*) {};
  // Each entry's ancestor is either outside the table or an earlier entry in it.
  const Entry table[] = {
      {"TWideStrings", "TPersistent", [](TfsClassVariable* c) { AddListMembers<WideLines>(c); }},
      {"TfrxDataSet", "TComponent", AddDataSetMembers},
      {"TfrxUserDataSet", "TfrxDataSet", none},
      {"TfrxCustomDBDataSet", "TfrxDataSet", none},
      {"TfrxCSVDataSet", "TfrxCustomDBDataSet", none},
      {"TfrxSQLiteQuery", "TfrxCustomDBDataSet", none},
      {"TfrxPostgreSQLQuery", "TfrxCustomDBDataSet", none},
      {"TfrxComponent", "TComponent", AddComponentMembers},
      {"TfrxReportComponent", "TfrxComponent", none},
      {"TfrxDialogComponent", "TfrxReportComponent", none},
      // Dialog controls have no window on this platform: SetFocus has nothing to focus.
      {"TfrxDialogControl", "TfrxReportComponent",
       [](TfsClassVariable* c) { c->AddMethod("procedure SetFocus", nullptr); }},
      {"TfrxFrame", "TPersistent", none},
      {"TfrxHighlight", "TPersistent", none},
      {"TfrxFormat", "TPersistent", none},
      {"TfrxView", "TfrxReportComponent", AddViewMembers},
      {"TfrxShapeView", "TfrxView", none},
      {"TfrxDMPCommand", "TfrxView", none},
      {"TfrxSubreport", "TfrxView", none},
      {"TfrxStretcheable", "TfrxView",
       [](TfsClassVariable* c) {
         c->AddMethod("function CalcHeight: Extended", BoundMember<TfrxStretcheable>([](TfrxStretcheable& self, TfsMethodCall&) {
                        return Variant::Double(self.CalcHeight());
                      }));
       }},
      {"TfrxCustomMemoView", "TfrxStretcheable", AddMemoMembers},
      {"TfrxMemoView", "TfrxCustomMemoView", none},
      {"TfrxSysMemoView", "TfrxCustomMemoView", none},
      {"TfrxDMPMemoView", "TfrxCustomMemoView", none},
      {"TfrxCustomLineView", "TfrxStretcheable", none},
      {"TfrxLineView", "TfrxCustomLineView", none},
      {"TfrxDMPLineView", "TfrxCustomLineView", none},
      {"TfrxPictureView", "TfrxView",
       [](TfsClassVariable* c) {
         c->AddMethod("procedure LoadFromFile(filename: String)",
                      BoundMember<TfrxPictureView>([](TfrxPictureView& self, TfsMethodCall& call) {
                        std::string path = FileNameArg(call, 0);
                        TMemoryStream bytes;
                        bytes.WriteString(ReadWholeFile(path));
                        // Rewinds after writing, so the picture is decoded from the first byte.
                        // PictureChanged is set only when the load reports 0.
                        bytes.Seek(0);
                        if (self.LoadPictureFromStream(bytes) != 0)
                          throw ScriptError(self.Name() + ": Invalid picture data: " + cp1254::FromUtf8(path));
                        self.PictureChanged = true;
                        return NoResult();
                      }));
       }},
      // Bands are not split across pages yet: none ever overflows.
      {"TfrxBand", "TfrxReportComponent",
       [](TfsClassVariable* c) {
         // Read-only and always False.
         c->AddProperty("Overflow", "Boolean", ReadProperty<TfrxBand>([](TfrxBand&, ObjectTable&) { return Variant::Boolean(false); }));
       }},
      {"TfrxDataBand", "TfrxBand", none},
      {"TfrxHeader", "TfrxBand", none},
      {"TfrxFooter", "TfrxBand", none},
      {"TfrxPageHeader", "TfrxBand", none},
      {"TfrxPageFooter", "TfrxBand", none},
      {"TfrxColumnHeader", "TfrxBand", none},
      {"TfrxColumnFooter", "TfrxBand", none},
      {"TfrxGroupHeader", "TfrxBand", none},
      {"TfrxGroupFooter", "TfrxBand", none},
      {"TfrxReportTitle", "TfrxBand", none},
      {"TfrxReportSummary", "TfrxBand", none},
      {"TfrxChild", "TfrxBand", none},
      {"TfrxOverlay", "TfrxBand", none},
      {"TfrxMasterData", "TfrxDataBand", none},
      {"TfrxDetailData", "TfrxDataBand", none},
      {"TfrxSubdetailData", "TfrxDataBand", none},
      {"TfrxDataBand4", "TfrxDataBand", none},
      {"TfrxDataBand5", "TfrxDataBand", none},
      {"TfrxDataBand6", "TfrxDataBand", none},
      {"TfrxPage", "TfrxComponent", none},
      {"TfrxReportPage", "TfrxPage", none},
      {"TfrxDMPPage", "TfrxReportPage", none},
      // Dialog pages are not shown on this platform: nothing is chosen.
      {"TfrxDialogPage", "TfrxPage",
       [](TfsClassVariable* c) {
         c->AddMethod("function ShowModal: Integer", nullptr);
         c->AddProperty("ModalResult", "Integer",
                        [](const Variant&, const HostClassInfo*, const std::string&, ObjectTable&) { return Variant::Int(0); });
       }},
      {"TfrxEngineOptions", "TPersistent", none},
      {"TfrxPrintOptions", "TPersistent", none},
      {"TfrxPreviewOptions", "TPersistent", none},
      {"TfrxReportOptions", "TPersistent", none},
      {"TfrxVariable", "TCollectionItem", none},
      {"TfrxVariables", "TCollection", AddVariablesMembers},
      {"TfrxReport", "TfrxComponent", AddReportMembers},
      {"TfrxCustomEngine", "TPersistent", AddEngineMembers},
      {"TfrxEngine", "TfrxCustomEngine", none},
      {"TfrxCustomOutline", "TPersistent", AddOutlineMembers},
      {"TfrxOutline", "TfrxCustomOutline", none},
  };
  // A name the model has a class for is registered from its class info; any other is known by name
  // through ClassWithoutModel.
  for (const Entry& e : table) {
    const ClassInfo* info = ModelClass(e.name);
    TfsClassVariable* c = info != nullptr ? AddReportClass(t, *info, e.ancestor)
                                          : AddNamedClass(t, ClassWithoutModel(e.name), e.ancestor);
    // When registration yields no class, the entry's members are skipped.
    if (c != nullptr) e.members(c);
  }
}

// Every other class of the model (nested objects such as TFont among them)
// with its published properties, so that no property of a report object
// leads to a class the script does not know. A module earlier in the list
// that registers one of them keeps its own; the classes other layers add
// come with those layers' modules.
void AddRemainingClasses(TfsLibraryTarget& t) {
  // The registered classes, plus the nested TfrxFont and TfrxPicture, without the fixed bases
  // ScriptedModelClasses adds.
  std::vector<const ClassInfo*> classes;
  for (const RegisteredClass& rc : ModelClasses()) classes.push_back(rc.info);
  classes.push_back(&TfrxFont::StaticClassInfo());
  classes.push_back(&TfrxPicture::StaticClassInfo());
  for (const ClassInfo* info : classes) {
    // A class with no parent in the model is given TPersistent as its ancestor.
    const char* ancestor = info->Parent() != nullptr ? info->Parent()->Name().c_str() : "TPersistent";
    AddReportClass(t, *info, ancestor);
  }
  // The single-byte lists of the report (ScriptText, ColumnPositions ...).
  if (TfsClassVariable* c = t.AddClass(&kScriptStringsClass, "TPersistent")) AddListMembers<ByteLines>(c);
}

}  // namespace

// The class table is added before AddRemainingClasses, so its classes are registered first with
// their table ancestors and members. The remaining pass then covers the other registered classes,
// TfrxFont and TfrxPicture, and the single-byte list class.
void RegisterReportModule(TfsLibraryTarget& target) {
  AddConstants(target);
  AddEnumerations(target);
  AddClassTable(target);
  AddFunctions(target);
  AddRemainingClasses(target);
}

void InstallReportModule() {
  // call_once makes repeated installs register the module only once, even from several threads.
  // The report message texts are switched on before the module is added.
  static std::once_flag once;
  std::call_once(once, [] {
    // Scripts of reports speak with the report engine's texts.
    UseReportMessageTexts();
    AddLibraryModule({"report", 5, RegisterReportModule});
  });
}

}  // namespace zentavo

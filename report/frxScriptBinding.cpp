// Report classes and objects in scripts, through the property registry.
#include "report/frxScriptBinding.h"

#include <mutex>
#include <string>

#include "report/frxComponent.h"
#include "report/frxProps.h"
#include "report/frxTypes.h"
#include "script/fs_ierror.h"

namespace zentavo {

namespace {

// The roots above the registry's own classes: report objects are components,
// everything else (fonts, frames, option records) a persistent object.
const HostClassInfo kObjectClass{"TObject", nullptr};
// Each report class's script class hangs below these roots. ScriptClassOf puts a parentless class
// named TfrxComponent under TComponent and any other parentless class under TPersistent. The
// string list classes sit under TPersistent, and TStream sits directly under TObject.
const HostClassInfo kPersistentClass{"TPersistent", &kObjectClass};
const HostClassInfo kComponentClass{"TComponent", &kPersistentClass};

// Gives a nested value its owner's life. A component carries its own life token. Any other object
// takes the life the table already records for the instance's raw object, so a list or sub-object
// reached from a script is registered with that life rather than one of its own.
std::weak_ptr<const void> LifeOfInstance(const ObjectTable& objects, const Variant& instance, TfrxPersistent& o) {
  if (auto* c = dynamic_cast<TfrxComponent*>(&o)) return c->LifeToken();
  return objects.LifeOf(instance.RawObject());
}

// A set assigned from a script arrives as the set constructor's array of
// element values (powers of two) or as a bit mask already.
std::int64_t SetMask(const Variant& value) {
  // A value that is not an array is taken as the finished mask.
  if (!value.IsArray()) return value.ToInt64();
  std::int64_t mask = 0;
  const VariantArray& a = value.RawArray();
  // Walks the first dimension from its low to its high bound and ORs the elements together,
  // skipping empty or null ones. For example, [1, 4] gives 5, and [4, 4] gives 4, so duplicates do
  // no harm.
  for (std::int32_t i = a.low[0]; i <= a.high[0]; ++i) {
    const Variant& e = ArrayElement(value, 1, &i);
    if (!e.IsEmptyOrNull()) mask |= e.ToInt64();
  }
  return mask;
}

// An enumeration holds one of its values: an ordinal no name stands for
// would be stored and then read by code that expects none (a memo with
// HAlign 77 draws nothing). The template reader's words.
std::int64_t EnumOrdinal(const PropInfo& p, std::int64_t value) {
  // Checks only when the property has enumInfo. With three names, 0 to 2 pass and 3 or -1 throws.
  // A property without enumInfo accepts any value.
  if (p.enumInfo != nullptr && (value < 0 || value >= static_cast<std::int64_t>(p.enumInfo->names.size())))
    throw ScriptError("Invalid property value " + std::to_string(value) + " for " + p.name);
  return value;
}

// The type name a script sees for a property. An enum or set without enumInfo is reported as
// Integer, so its name never refers to an unregistered type.
std::string ScriptTypeName(const PropInfo& p) {
  switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Color: return "Integer";
    case PropKind::Boolean: return "Boolean";
    case PropKind::Enum:
    case PropKind::Set: return p.enumInfo != nullptr ? p.typeName : "Integer";
    case PropKind::Float:
    case PropKind::DateTime: return "Extended";
    case PropKind::String:
    case PropKind::Event: return "String";
    case PropKind::Variant: return "Variant";
    case PropKind::StringList: return kScriptStringsClass.name;
    case PropKind::Object:
    case PropKind::Reference: return p.typeName;
  }
  // Reached only for a kind value outside the listed enumerators.
  return "Variant";
}

// Resolves the instance through the table on every call, so the getter holds nothing but the
// PropInfo pointer. A reference goes through the component overload of ObjectValue, which uses the
// referenced component's own token rather than the owner's.
TfsPropertyGetter Getter(const PropInfo* p) {
  return [p](const Variant& instance, const HostClassInfo*, const std::string&, ObjectTable& objects) -> Variant {
    TfrxPersistent& o = *static_cast<TfrxPersistent*>(objects.Resolve(instance));
    switch (p->kind) {
      case PropKind::Integer:
      case PropKind::Color:
      case PropKind::Enum:
      // Sets return their bit mask as a plain integer.
      case PropKind::Set: return Variant::Integer(p->getOrd(o));
      case PropKind::Boolean: return Variant::Boolean(p->getOrd(o) != 0);
      case PropKind::Float:
      case PropKind::DateTime: return Variant::Double(p->getFloat(o));
      case PropKind::String:
      case PropKind::Event:
      case PropKind::Variant: return Variant::String(p->getStr(o));
      case PropKind::StringList: return ListValue(objects, p->getList(o), LifeOfInstance(objects, instance, o));
      case PropKind::Object: return ObjectValue(objects, p->getObject(o), LifeOfInstance(objects, instance, o));
      case PropKind::Reference: return ObjectValue(objects, p->getRef(o));
    }
    // Reached only for a kind value outside the listed enumerators.
    return Variant::Null();
  };
}

// A null setter leaves the property read-only to the script. This is the case for lists and nested
// objects, and for any property ReadOnly reports.
TfsPropertySetter Setter(const PropInfo* p) {
  switch (p->kind) {
    case PropKind::StringList:
    case PropKind::Object: return nullptr;  // nested objects are changed through their own properties
    default: break;
  }
  if (p->ReadOnly()) return nullptr;
  return [p](const Variant& instance, const HostClassInfo*, const Variant& value, const std::string&,
             ObjectTable& objects) {
    TfrxPersistent& o = *static_cast<TfrxPersistent*>(objects.Resolve(instance));
    switch (p->kind) {
      case PropKind::Integer:
      case PropKind::Color:
      // Integer and Color also pass through EnumOrdinal, which checks only properties that have
      // enumInfo.
      case PropKind::Enum: p->setOrd(o, EnumOrdinal(*p, value.ToInt64())); return;
      case PropKind::Set: p->setOrd(o, SetMask(value)); return;
      // Only True itself stores true: 1 is not True.
      case PropKind::Boolean: p->setOrd(o, VarEquals(value, Variant::Boolean(true)) ? 1 : 0); return;
      case PropKind::Float:
      case PropKind::DateTime: p->setFloat(o, value.ToDouble()); return;
      case PropKind::String:
      case PropKind::Event:
      // Variant properties are stored in their string form, matching the getter, which returns
      // them as strings.
      case PropKind::Variant: p->setStr(o, VarToStr(value)); return;
      // An empty, null or integer 0 value clears the reference. Any other value must resolve to a
      // component.
      case PropKind::Reference: p->setRef(o, ComponentOrNull(objects, value)); return;
      default: return;
    }
  };
}

// Joins names with commas and no spaces: {"a", "b"} gives "a,b", and no names give an empty
// string.
std::string JoinNames(const EnumInfo& e) {
  std::string names;
  for (const char* n : e.names) {
    if (!names.empty()) names += ',';
    names += n;
  }
  return names;
}

}  // namespace

const HostClassInfo kScriptStringsClass{"TStrings", &kPersistentClass};
const HostClassInfo kScriptWideStringsClass{"TWideStrings", &kPersistentClass};
const HostClassInfo kScriptStreamClass{"TStream", &kObjectClass};

// Builds each class's script class once, guarded by call_once on the class's runtime record. The
// recursion builds the parent first, so the whole ancestor chain exists before the child's entry
// is filled in.
const HostClassInfo& ScriptClassOf(const ClassInfo& cls) {
  ClassRuntime& runtime = cls.Runtime();
  std::call_once(runtime.scriptResolved, [&] {
    const HostClassInfo* parent = nullptr;
    if (cls.Parent() != nullptr)
      parent = &ScriptClassOf(*cls.Parent());
    else
      parent = cls.Name() == "TfrxComponent" ? &kComponentClass : &kPersistentClass;
    runtime.scriptClass = HostClassInfo{cls.Name().c_str(), parent};
  });
  return runtime.scriptClass;
}

// Integer 0 counts as nil because ObjectValue and ListValue return Int(0) for a null pointer.
bool IsNilValue(const Variant& value) {
  return value.IsEmptyOrNull() || (value.IsIntegral() && value.ToInt64() == 0);
}

// A null object comes back as Int(0), which IsNilValue and ComponentOrNull read back as nil.
Variant ObjectValue(ObjectTable& objects, TfrxPersistent* object, std::weak_ptr<const void> life) {
  if (object == nullptr) return Variant::Int(0);
  return Variant::Object(
      objects.Register(static_cast<void*>(object), &ScriptClassOf(object->GetClassInfo()), std::move(life)));
}

Variant ObjectValue(ObjectTable& objects, TfrxComponent* component) {
  if (component == nullptr) return Variant::Int(0);
  return ObjectValue(objects, static_cast<TfrxPersistent*>(component), component->LifeToken());
}

Variant ListValue(ObjectTable& objects, TStrings* list, std::weak_ptr<const void> life) {
  if (list == nullptr) return Variant::Int(0);
  return Variant::Object(objects.Register(static_cast<void*>(list), &kScriptStringsClass, std::move(life)));
}

Variant ListValue(ObjectTable& objects, TWideStrings* list, std::weak_ptr<const void> life) {
  if (list == nullptr) return Variant::Int(0);
  return Variant::Object(objects.Register(static_cast<void*>(list), &kScriptWideStringsClass, std::move(life)));
}

// ObjectOf is asked for the script class of cls, and its result is cast straight to
// TfrxPersistent.
TfrxPersistent& PersistentOf(const ObjectTable& objects, const Variant& value, const ClassInfo& cls) {
  return *static_cast<TfrxPersistent*>(ObjectOf(objects, value, ScriptClassOf(cls)));
}

// Nil values give null before any lookup, so 0 never reaches ObjectOf.
TfrxComponent* ComponentOrNull(const ObjectTable& objects, const Variant& value) {
  if (IsNilValue(value)) return nullptr;
  return &static_cast<TfrxComponent&>(PersistentOf(objects, value, TfrxComponent::StaticClassInfo()));
}

// Returns null when the class is already known or AddClass fails. The enum and set types its
// properties name are registered first, each once thanks to IsKnown, so the type names from
// ScriptTypeName refer to known types when the properties are added.
TfsClassVariable* AddReportClass(TfsLibraryTarget& target, const ClassInfo& cls, std::string_view ancestor) {
  if (target.IsKnown(cls.Name())) return nullptr;
  for (const PropInfo& p : cls.Props()) {
    if (p.enumInfo == nullptr || target.IsKnown(p.enumInfo->typeName)) continue;
    if (p.kind == PropKind::Set)
      target.AddEnumSet(p.enumInfo->typeName, JoinNames(*p.enumInfo));
    else
      target.AddEnum(p.enumInfo->typeName, JoinNames(*p.enumInfo));
  }
  TfsClassVariable* c = target.AddClass(&ScriptClassOf(cls), ancestor);
  if (c == nullptr) return nullptr;
  for (const PropInfo& p : cls.Props()) c->AddProperty(p.name, ScriptTypeName(p), Getter(&p), Setter(&p));
  return c;
}

}  // namespace zentavo

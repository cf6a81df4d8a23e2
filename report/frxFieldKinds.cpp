// Kinds of field values: their names and the message for a refused value.
#include "report/frxFieldKinds.h"

#include "platform/Text.h"

namespace zentavo {

namespace {

// One row per kind; the table's order is also the order in which ValueKindNames lists them.
struct KindName {
  TfrxValueKind kind;
  const char* name;
  const char* article;  // as a message says what a value is not
};
constexpr KindName kKinds[] = {
    {TfrxValueKind::Text, "Text", "a"},         {TfrxValueKind::Integer, "Integer", "an"},
    {TfrxValueKind::Float, "Float", "a"},       {TfrxValueKind::Date, "Date", "a"},
    {TfrxValueKind::DateTime, "DateTime", "a"}, {TfrxValueKind::Boolean, "Boolean", "a"},
};

// Linear search; a kind missing from the table falls back to the first row, Text.
const KindName& Row(TfrxValueKind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

// Counted in bytes: a 41-byte value keeps its first 40 and gains "...".
constexpr std::size_t kMaxQuotedValue = 40;

}  // namespace

const char* ValueKindName(TfrxValueKind kind) { return Row(kind).name; }

std::optional<TfrxValueKind> ValueKindNamed(std::string_view name) {
  for (const KindName& k : kKinds)
    if (SameTextAscii(name, k.name)) return k.kind;
  return std::nullopt;
}

std::string ValueKindNames() {
  std::string names;
  constexpr std::size_t count = sizeof kKinds / sizeof kKinds[0];
  for (std::size_t i = 0; i < count; ++i) {
    // With six names, index 5 takes " or " and 1 to 4 take ", ", giving "Text, Integer, Float,
    // Date, DateTime or Boolean".
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += kKinds[i].name;
  }
  return names;
}

std::string QuotedFieldValue(std::string_view text) {
  if (text.size() <= kMaxQuotedValue) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kMaxQuotedValue)) + "...\"";
}

// For example, ("abc", "Qty", Integer) gives "abc" in double quotes, then " in field Qty is not an
// Integer"; an empty why adds nothing.
std::string NotOfKind(std::string_view value, std::string_view field, TfrxValueKind kind, std::string_view why) {
  const KindName& k = Row(kind);
  std::string text = QuotedFieldValue(value) + " in field " + std::string(field) + " is not " + k.article + " " + k.name;
  if (!why.empty()) text += " (" + std::string(why) + ")";
  return text;
}

}  // namespace zentavo

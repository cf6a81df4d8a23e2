// The kinds of value a typed field of a data source holds, by the names
// report authors give them (a CSV file's FieldTypes lines; the SQL sources
// map declared column types onto them), and the one message every source
// gives for a value its field's kind refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentavo {

enum class TfrxValueKind { Text, Integer, Float, Date, DateTime, Boolean };

// "Integer".
const char* ValueKindName(TfrxValueKind kind);
// The kind of that name (ASCII case ignored), or nothing.
std::optional<TfrxValueKind> ValueKindNamed(std::string_view name);
// Every name, as a message lists them: "Text, Integer, ... or Boolean".
std::string ValueKindNames();

// A value (engine text) in double quotes for a message, cut short with
// "..." when long, so that a runaway field does not flood the message.
std::string QuotedFieldValue(std::string_view text);
// "VALUE" in field NAME is not a KIND, with " (WHY)" when a reason is given.
std::string NotOfKind(std::string_view value, std::string_view field, TfrxValueKind kind, std::string_view why = {});

}  // namespace zentavo

// Fuzz target: the CSV data source on untrusted file contents. The first
// byte picks the encoding (bit 0) and the separator (bits 1-2: comma,
// semicolon, "#9", the Windows-1254 section sign); the rest is the file.
// The header read untyped names the fields, which are then typed in turn
// (Text, Integer, Float, Date, DateTime, Boolean) and the file read again;
// every row and field is visited. Every failure must be an error with a
// message, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "report/frxCSVDataSet.h"

namespace {

constexpr const char* kSeparators[] = {",", ";", "#9", "\xA7"};
constexpr const char* kTypes[] = {"Text", "Integer", "Float", "Date", "DateTime", "Boolean"};

void Visit(zentavo::TfrxCSVDataSet& ds) {
  zentavo::TStrings names;
  ds.GetFieldList(names);
  (void)ds.RecordCount();
  for (ds.First(); !ds.Eof(); ds.Next())
    for (const std::string& name : names.Lines) {
      (void)ds.Value(name);
      (void)ds.DisplayText(name);
      (void)ds.FieldType(name);
    }
  // At the end the last row stays readable.
  for (const std::string& name : names.Lines) (void)ds.Value(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view contents(reinterpret_cast<const char*>(data) + 1, size - 1);
  zentavo::TfrxCSVDataSet ds;
  ds.FileName = "fuzz.csv";
  ds.Encoding = (data[0] & 1) != 0 ? zentavo::TfrxCSVEncoding::ceWindows1254 : zentavo::TfrxCSVEncoding::ceUTF8;
  ds.Separator = kSeparators[(data[0] >> 1) & 3];
  try {
    ds.ReadFromMemory(contents);
    Visit(ds);
  } catch (const std::exception&) {
    return 0;
  }
  zentavo::TStrings names;
  ds.GetFieldList(names);
  for (std::size_t i = 0; i < names.Lines.size(); ++i)
    ds.FieldTypes.Add(names.Lines[i] + "=" + kTypes[(i + (data[0] >> 3)) % 6]);
  try {
    ds.ReadFromMemory(contents);
    Visit(ds);
  } catch (const std::exception&) {
  }
  return 0;
}

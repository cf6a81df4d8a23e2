// A data source read from a CSV file (RFC 4180): the header names the
// fields, typed fields are converted as the file is read, so a bad value
// fails before any row is printed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "report/frxDataSet.h"

namespace zentavo {

enum class TfrxCSVEncoding { ceUTF8, ceWindows1254 };
extern const EnumInfo kCSVEncodingInfo;

class TfrxCSVDataSet : public TfrxCustomDBDataSet {
 public:
  explicit TfrxCSVDataSet(TfrxReport* ownerReport = nullptr);
  ~TfrxCSVDataSet() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // The engine's text (Windows-1254), as a template stores every name; the
  // file is opened by its UTF-8 form, and messages show the name as stored.
  std::string FileName;
  // One character; "#9" or a tab is a tab; empty is the default ",".
  std::string Separator = ",";
  TfrxCSVEncoding Encoding = TfrxCSVEncoding::ceUTF8;
  // "Name=Type" lines, Type one of Text, Integer, Float, Date, DateTime,
  // Boolean (case ignored); fields not listed are Text.
  TStrings FieldTypes;

  // Reads the file again (every run sees the file as it is now).
  void Initialize() override;
  // Lets the rows go; the next use reads the file again.
  void Finalize() override;
  // Reads rows from bytes already in memory, as if they were the file's;
  // FileName still names the source in messages.
  void ReadFromMemory(std::string_view contents);

  // Everything below reads the file first when it has not been read.
  void First() override;
  bool Eof() override;
  // At the end the last row's values stay, as a database cursor's do.
  TfrxFieldValue Value(const std::string& field) override;
  std::string DisplayText(const std::string& field) override;
  TfrxFieldType FieldType(const std::string& field) override;
  int RecordCount() override;
  void GetFieldList(TStrings& list) override;

 private:
  struct Table;
  Table& Rows();
  void Read(std::string_view contents);
  // With a master: the rows that match its current row.
  void SelectForMaster();
  // The row of the file the cursor stands on; the count of rows taking part.
  std::size_t RowAt(int recNo);
  std::size_t RowsTakingPart();
  std::unique_ptr<Table> table_;
};

}  // namespace zentavo

// The CSV data source: files read into rows, malformed files refused with
// their line, typed fields, the cursor, and the properties in templates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Cp1254.h"
#include "report/frxCSVDataSet.h"
#include "report/frxClass.h"
#include "report/frxReportScript.h"

namespace zentavo {
namespace {

using Row = std::vector<TfrxFieldValue>;
using Rows = std::vector<Row>;

constexpr auto kUtf8 = TfrxCSVEncoding::ceUTF8;
constexpr auto k1254 = TfrxCSVEncoding::ceWindows1254;
const TfrxFieldValue kNull{};

// The literal is turned into std::string first, so that it selects the text alternative rather
// than the bool one that a bare pointer can convert to.
TfrxFieldValue S(const char* text) { return std::string(text); }
// The parameter is std::int64_t, so that a plain int literal lands in the integer alternative and
// not in the double one.
TfrxFieldValue I(std::int64_t v) { return v; }
TfrxFieldValue F(double v) { return v; }
TfrxFieldValue D(double days) { return TfrxDateTime{days}; }
TfrxFieldValue B(bool v) { return v; }

// How a value shows in a failure: its kind and text.
std::string Show(const TfrxFieldValue& v) {
  // Each name is picked by the value's variant index, so this list has to follow the order of
  // TfrxFieldValue's alternatives; the default-constructed kNull is index 0.
  static const char* const kKinds[] = {"null", "int", "float", "bool", "text", "date"};
  // Shows the kind together with the engine's own text, so that an integer 30 and a text "30"
  // print differently when rows are compared.
  return std::string(kKinds[v.index()]) + "(" + FieldValueToText(v) + ")";
}
// Prints one row per line with its values separated by blanks, so that a failed comparison of row
// tables shows both tables side by side.
std::string Show(const Rows& rows) {
  std::string out;
  for (const Row& row : rows) {
    for (const TfrxFieldValue& v : row) out += Show(v) + " ";
    out += "\n";
  }
  return out;
}

// Cases give these members by aggregate initialisation in declaration order, so {k1254} changes
// only the encoding, and {kUtf8, ";"} changes the encoding and the separator.
struct Options {
  TfrxCSVEncoding encoding = kUtf8;
  const char* separator = ",";
  std::vector<std::string> fieldTypes = {};
};

class CSVDataSetTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id are part of the folder name, so that different tests and
    // concurrent runs each get their own directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("zentavo-csv-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    // This clears anything left in the folder by an earlier run that ended before TearDown.
    std::filesystem::remove_all(dir_);
    // "sub" has to exist, because Write returns paths that go through sub/.. and the file system
    // resolves them only if it does.
    std::filesystem::create_directories(dir_ / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Written as rows.csv; named through sub/.. so that a message can show the
  // name as given rather than a resolved path.
  std::string Write(const std::string& bytes, const std::string& file = "rows.csv") {
    // Binary mode writes CR and LF bytes unchanged. The default truncation lets a later Write
    // replace a file's contents, which the rereading test relies on.
    std::ofstream(dir_ / file, std::ios::binary) << bytes;
    // The result is never normalised, so the expected error messages are built from this exact
    // string.
    return (dir_ / "sub" / ".." / file).string();
  }
  void Configure(TfrxCSVDataSet& ds, const std::string& path, const Options& o) {
    // This name shows up in the expected messages, such as the one for an unknown field.
    ds.SetName("Hasta");
    ds.FileName = path;
    ds.Encoding = o.encoding;
    ds.Separator = o.separator;
    ds.FieldTypes.Lines = o.fieldTypes;
  }
  // Values are fetched by header name in header order, so each row lines up with the expected Row
  // entries.
  static Rows ReadAll(TfrxCSVDataSet& ds) {
    TStrings names;
    ds.GetFieldList(names);
    Rows rows;
    // First starts every pass from the top, which also triggers the read on first use when
    // Initialize has not been called.
    for (ds.First(); !ds.Eof(); ds.Next()) {
      Row row;
      for (const std::string& n : names.Lines) row.push_back(ds.Value(n));
      rows.push_back(row);
    }
    return rows;
  }
  // The message the file's reading fails with, or "" when it succeeds.
  std::string ErrorOf(TfrxCSVDataSet& ds) {
    // The catch is on std::exception, so open failures and format failures are both turned into
    // their message text.
    try {
      ds.Initialize();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  std::filesystem::path dir_;
};

TEST_F(CSVDataSetTest, WellFormedFilesGiveTheirRows) {
  struct Case {
    const char* why;
    std::string bytes;
    Options options;
    std::vector<std::string> header;
    Rows rows;
  };
  const Case cases[] = {
      {"LF line ends and a final break", "Ad,Yas\nAli,30\nVeli,41\n", {}, {"Ad", "Yas"},
       {{S("Ali"), S("30")}, {S("Veli"), S("41")}}},
      {"the final line break is optional", "A,B\n1,2", {}, {"A", "B"}, {{S("1"), S("2")}}},
      {"CRLF line ends", "A,B\r\n1,2\r\n3,4\r\n", {}, {"A", "B"}, {{S("1"), S("2")}, {S("3"), S("4")}}},
      {"quoted: separator, doubled quote, line breaks and a lone CR are data",
       "A,B\n\"x,y\",\"say \"\"hi\"\"\"\n\"one\ntwo\",\"a\rb\r\nc\"\n", {}, {"A", "B"},
       {{S("x,y"), S("say \"hi\"")}, {S("one\ntwo"), S("a\rb\r\nc")}}},
      {"unquoted empty is NULL, \"\" is empty text", "A,B,C\n,\"\",x\n", {}, {"A", "B", "C"},
       {{kNull, S(""), S("x")}}},
      {"a separator at the line's end gives a last NULL field", "A,B\n1,\n", {}, {"A", "B"}, {{S("1"), kNull}}},
      {"the byte-order mark is not part of the first name", "\xEF\xBB\xBF" "Ad\nAli\n", {}, {"Ad"}, {{S("Ali")}}},
      {"UTF-8 Turkish letters become Windows-1254 bytes",
       "Soyad\xC4\xB1\n\xC5\x9E\xC3\xBCkr\xC3\xBC I\xC5\x9F\xC4\xB1k \xC4\xB0\xC4\x9F\xC3\xA7\xC3\xB6\n", {},
       {"Soyad\xFD"}, {{S("\xDE\xFCkr\xFC I\xFE\xFDk \xDD\xF0\xE7\xF6")}}},
      {"the same text in a Windows-1254 file gives the same bytes",
       "Soyad\xFD\n\xDE\xFCkr\xFC I\xFE\xFDk \xDD\xF0\xE7\xF6\n", {k1254}, {"Soyad\xFD"},
       {{S("\xDE\xFCkr\xFC I\xFE\xFDk \xDD\xF0\xE7\xF6")}}},
      {"characters Windows-1254 lacks become one ? each", "A\n\xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE2\x82\xAC\n", {},
       {"A"}, {{S("? ??\x80")}}},
      {"#9 is a tab", "A\tB\n1,5\t2\n", {kUtf8, "#9"}, {"A", "B"}, {{S("1,5"), S("2")}}},
      {"a real tab character is a tab", "A\tB\n1,5\t2\n", {kUtf8, "\t"}, {"A", "B"}, {{S("1,5"), S("2")}}},
      {"semicolon separator, quoted where it is data", "A;B\n\"1;2\";3,4\n", {kUtf8, ";"}, {"A", "B"},
       {{S("1;2"), S("3,4")}}},
      {"a Windows-1254 separator takes its UTF-8 form in a UTF-8 file", "A\xC2\xA7" "B\n1\xC2\xA7\xC3\xBC\n",
       {kUtf8, "\xA7"}, {"A", "B"}, {{S("1"), S("\xFC")}}},
      {"... and stays one byte in a Windows-1254 file", "A\xA7" "B\n1\xA7\xFC\n", {k1254, "\xA7"}, {"A", "B"},
       {{S("1"), S("\xFC")}}},
      {"an empty Separator is the default comma", "A,B\n1,2\n", {kUtf8, ""}, {"A", "B"}, {{S("1"), S("2")}}},
      {"one empty line at the end is ignored", "A,B\n1,2\n\n", {}, {"A", "B"}, {{S("1"), S("2")}}},
      {"... and a CRLF one too", "A,B\r\n1,2\r\n\r\n", {}, {"A", "B"}, {{S("1"), S("2")}}},
      {"elsewhere an empty line is a record of one NULL field", "A\n1\n\n2\n", {}, {"A"},
       {{S("1")}, {kNull}, {S("2")}}},
      {"only the last of two empty lines is ignored", "A\n1\n\n\n", {}, {"A"}, {{S("1")}, {kNull}}},
      {"a header alone gives no rows", "A,B\n", {}, {"A", "B"}, {}},
      {"... also without its line break", "A,B", {}, {"A", "B"}, {}},
      {"names and values keep their blanks; a quoted name may hold the separator",
       "\"A,1\", B\n x ,y\n", {}, {"A,1", " B"}, {{S(" x "), S("y")}}},
      {"a quoted field spanning lines, then more records", "A,B\n\"1\n2\n3\",x\n4,y\n", {}, {"A", "B"},
       {{S("1\n2\n3"), S("x")}, {S("4"), S("y")}}},
  };
  // Each case gets a fresh data set and file, so no rows or settings carry over from the case
  // before it.
  for (const Case& c : cases) {
    // A failure then names the case's description alongside the mismatch.
    SCOPED_TRACE(c.why);
    TfrxCSVDataSet ds;
    Configure(ds, Write(c.bytes), c.options);
    // ASSERT leaves the whole test when a read fails, since the header and row checks after it
    // would only report empty data.
    ASSERT_EQ(ErrorOf(ds), "");
    TStrings names;
    ds.GetFieldList(names);
    EXPECT_EQ(names.Lines, c.header);
    EXPECT_EQ(ds.FieldsCount(), static_cast<int>(c.header.size()));
    // RecordCount has to match the expected rows, which shows that the trailing empty line cases
    // are dropped from the count as well as from the cursor.
    EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.rows.size()));
    const Rows rows = ReadAll(ds);
    // The kinds are printed as well as the texts, because a NULL and an empty text look the same
    // in plain text.
    EXPECT_EQ(rows, c.rows) << "read:\n" << Show(rows) << "expected:\n" << Show(c.rows);
  }
}

TEST_F(CSVDataSetTest, MalformedFilesNameTheLineWhereTheBadRecordStarts) {
  struct Case {
    const char* why;
    std::string bytes;
    Options options;
    std::string message;  // after the file name
  };
  // Suffixes that start with ", line N:" are faults found in the bytes, and N is where the record
  // begins. Suffixes that start with ":" are setting faults, which carry no line.
  const Case cases[] = {
      {"more fields than the header", "A,B\n1,2,3\n", {}, ", line 2: 3 fields where the header has 2"},
      {"fewer fields", "A,B\n1,2\n3\n", {}, ", line 3: 1 field where the header has 2"},
      {"a quoted field spanning lines moves the next record's line", "A,B\n\"x\ny\",1\n2\n", {},
       ", line 4: 1 field where the header has 2"},
      {"an empty line in the middle is a record of one field", "A,B\n1,2\n\n3,4\n", {},
       ", line 3: 1 field where the header has 2"},
      {"of two empty lines at the end the first is a record", "A,B\n1,2\n\n\n", {},
       ", line 3: 1 field where the header has 2"},
      {"a quote inside an unquoted field", "A\nab\"c\n", {}, ", line 2: a quote inside an unquoted field"},
      {"text after a closing quote", "A,B\n\"x\"y,1\n", {}, ", line 2: text after the closing quote of a field"},
      {"the file ends inside quotes: the line where the record starts", "A,B\n1,2\n3,\"open\n4,5\n", {},
       ", line 3: the file ends inside a quoted field"},
      {"a lone CR outside quotes ends no record", "A,B\r1,2\r", {},
       ", line 1: a carriage return outside quotes that does not end a line"},
      {"an empty name in the header", "A,,C\n", {}, ", line 1: field 2 of the header has no name"},
      {"a quoted empty name is no name either", "\"\",B\n", {}, ", line 1: field 1 of the header has no name"},
      {"names that differ only in ASCII case are one name", "Ad,aD\n", {},
       ", line 1: the field name \"aD\" appears twice in the header"},
      {"an empty file has no header", "", {}, ", line 1: no header (the file is empty)"},
      {"a byte-order mark alone is empty too", "\xEF\xBB\xBF", {}, ", line 1: no header (the file is empty)"},
      {"a stray byte in a UTF-8 file", "A\nok\n\xFF" "bad\n", {}, ", line 3: bytes that are not UTF-8"},
      {"an overlong sequence", "A\n\xC0\xAF\n", {}, ", line 2: bytes that are not UTF-8"},
      {"a sequence cut off at the end of the file", "A\nx\xC3", {}, ", line 2: bytes that are not UTF-8"},
      {"the line of the bad byte inside a field spanning lines", "A\n\"x\ny\xC3(\"\n", {},
       ", line 3: bytes that are not UTF-8"},
      {"a separator of two characters", "A\n", {kUtf8, ";;"}, ": the separator \";;\" is not one character"},
      {"the quote cannot separate", "A\n", {kUtf8, "\""}, ": a quote or a line break cannot be the separator"},
      {"a line break cannot separate", "A\n", {kUtf8, "\n"}, ": a quote or a line break cannot be the separator"},
      {"an unknown type", "A\n1\n", {kUtf8, ",", {"A=Number"}},
       ": FieldTypes line \"A=Number\" has an unknown type (Text, Integer, Float, Date, DateTime or Boolean)"},
      {"a type line without its type", "A\n1\n", {kUtf8, ",", {"A"}}, ": FieldTypes line \"A\" is not Name=Type"},
      {"a type line for a field the header lacks", "A\n1\n", {kUtf8, ",", {"B=Integer"}},
       ": FieldTypes line \"B=Integer\" names no field of the header"},
      {"a field typed twice", "A\n1\n", {kUtf8, ",", {"A=Integer", "a=Text"}},
       ": FieldTypes lists the field A twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TfrxCSVDataSet ds;
    // The path is kept because each expected message starts with the name exactly as it was given.
    const std::string path = Write(c.bytes);
    Configure(ds, path, c.options);
    EXPECT_EQ(ErrorOf(ds), path + c.message);
    // RecordCount throws here rather than returning 0, which shows that a failed Initialize keeps
    // no partial rows.
    EXPECT_THROW(ds.RecordCount(), std::runtime_error) << "no rows are left behind by a failed read";
  }
}

TEST_F(CSVDataSetTest, TheSameBytesAreFineInAWindows1254File) {
  TfrxCSVDataSet ds;
  // These are the same bytes that the malformed cases refuse as UTF-8. In a Windows-1254 file
  // every byte is one character, so they come back unchanged.
  Configure(ds, Write("A\n\xFF\xC0\xAF\n"), {k1254});
  ASSERT_EQ(ErrorOf(ds), "");
  EXPECT_EQ(ReadAll(ds), (Rows{{S("\xFF\xC0\xAF")}}));
}

TEST_F(CSVDataSetTest, TheFileNameIsTheEnginesTextOpenedByItsUtf8Name) {
  // şü.csv as the file system names it (UTF-8) and as a template stores it (Windows-1254).
  Write("Ad\n\xC3\x87" "a\xC4\x9Fr\xC4\xB1\n", "\xC5\x9F\xC3\xBC.csv");
  TfrxCSVDataSet ds;
  // The data set is then given the Windows-1254 form of that name. A successful read shows that
  // FileName is converted to UTF-8 before the file is opened.
  Configure(ds, (dir_ / "\xFE\xFC.csv").string(), {});
  ASSERT_EQ(ErrorOf(ds), "");
  EXPECT_EQ(ReadAll(ds), (Rows{{S("\xC7" "a\xF0r\xFD")}}));
  TfrxCSVDataSet missing;
  // The file does not exist, so the message has to carry the name as it was given, not the
  // converted form that was opened.
  Configure(missing, (dir_ / "yok \xE7.csv").string(), {});
  EXPECT_EQ(ErrorOf(missing), "Cannot open the CSV file " + (dir_ / "yok \xE7.csv").string() + ": No such file or directory")
      << "the message shows the name in the engine's text, as every part of it is";
  TfrxCSVDataSet twice;
  // FileName here holds the UTF-8 bytes themselves. Each byte is taken as a Windows-1254 letter
  // and converted again, so the name that gets opened matches no file.
  Configure(twice, (dir_ / "\xC5\x9F\xC3\xBC.csv").string(), {});
  EXPECT_NE(ErrorOf(twice), "") << "UTF-8 bytes in the model are Windows-1254 letters, two for each, another name";
}

TEST_F(CSVDataSetTest, FilesThatCannotBeReadSaySo) {
  const std::filesystem::path fifo = dir_ / "pipe.csv";
  // mkfifo makes a named pipe. Opening one for reading blocks until a writer appears, so the
  // expected "not a regular file" shows that the type is checked without waiting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = Write("A\n1\n", "locked.csv");
  ::chmod(locked.c_str(), 0);
  struct Case {
    const char* why;
    std::string name;
    std::string message;
  };
  // This is a vector rather than an array, so that the permission case can be added only when it
  // applies.
  std::vector<Case> cases = {
      {"a missing file", (dir_ / "none.csv").string(),
       "Cannot open the CSV file " + (dir_ / "none.csv").string() + ": No such file or directory"},
      {"a folder", dir_.string(), "Cannot open the CSV file " + dir_.string() + ": Is a directory"},
      {"a FIFO is refused, never waited on", fifo.string(),
       "Cannot open the CSV file " + fifo.string() + ": not a regular file"},
  };
  // Root reads every file whatever its mode.
  if (::geteuid() != 0)
    cases.push_back(
        {"a file without read permission", locked, "Cannot open the CSV file " + locked + ": Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TfrxCSVDataSet ds;
    Configure(ds, c.name, {});
    EXPECT_EQ(ErrorOf(ds), c.message);
  }
  TfrxCSVDataSet unnamed;
  // No FileName is set, so the read fails before any file is touched and names the data set
  // instead.
  unnamed.SetName("Hasta");
  EXPECT_EQ(ErrorOf(unnamed), "The CSV data set Hasta has no FileName");
}

TEST_F(CSVDataSetTest, TypedFieldsAreConvertedWhenTheFileIsRead) {
  // Serial numbers from Python: (datetime(y, m, d) - datetime(1899, 12, 30)).days,
  // the time as seconds / 86400.
  struct Case {
    const char* type;
    const char* text;  // the field as it stands in the file
    TfrxFieldValue value;
    bool valid;
    const char* why;
    TfrxCSVEncoding encoding = kUtf8;
  };
  // Worked times: 13:45:30 is 46800+2700+30 = 49530 seconds, 23:59:59 is 86399, and 7:05 is
  // 25200+300 = 25500. For day -1 at 06:00, the fraction 0.25 moves away from zero, giving -1.25.
  const Case cases[] = {
      {"Integer", "42", I(42), true, "digits"},
      {"Integer", "-7", I(-7), true, "minus sign"},
      {"Integer", "+7", I(7), true, "plus sign"},
      {"Integer", "007", I(7), true, "leading zeros"},
      {"Integer", "9223372036854775807", I(INT64_MAX), true, "largest 64-bit value"},
      {"Integer", "-9223372036854775808", I(INT64_MIN), true, "smallest 64-bit value"},
      {"Integer", "\"12\"", I(12), true, "quoting does not change a value"},
      {"Integer", "", kNull, true, "unquoted empty is NULL"},
      {"Integer", "\"\"", kNull, true, "a typed field has no empty value: NULL too"},
      {"Integer", "9223372036854775808", kNull, false, "beyond 64 bits"},
      {"Integer", "12a", kNull, false, "a letter"},
      {"Integer", "1.0", kNull, false, "a decimal separator"},
      {"Integer", " 1", kNull, false, "a blank"},
      {"Integer", "-", kNull, false, "a sign alone"},
      {"Integer", "0x1F", kNull, false, "hexadecimal"},
      {"Float", "1.5", F(1.5), true, "full stop"},
      {"Float", "\"1,5\"", F(1.5), true, "comma"},
      {"Float", "-2.5e3", F(-2500), true, "exponent"},
      {"Float", "1E-2", F(0.01), true, "capital E, negative exponent"},
      {"Float", ".5", F(0.5), true, "no digits before the separator"},
      {"Float", "5.", F(5), true, "no digits after it"},
      {"Float", "12", F(12), true, "a whole number is a float here"},
      {"Float", "1.2.3", kNull, false, "two separators"},
      {"Float", "\"1,234.5\"", kNull, false, "a thousands separator"},
      {"Float", "e5", kNull, false, "no mantissa"},
      {"Float", "1e", kNull, false, "no exponent digits"},
      {"Float", "1e400", kNull, false, "beyond a double"},
      {"Float", "inf", kNull, false, "no words"},
      {"Float", "nan", kNull, false, "no words"},
      {"Date", "2024-02-29", D(45351), true, "ISO, a leap day"},
      {"Date", "29.02.2024", D(45351), true, "Turkish order"},
      {"Date", "1.3.1900", D(61), true, "one-digit day and month"},
      {"Date", "1899-12-30", D(0), true, "day zero"},
      {"Date", "1899-12-29", D(-1), true, "before day zero"},
      {"Date", "0001-01-01", D(-693593), true, "first day"},
      {"Date", "9999-12-31", D(2958465), true, "last day"},
      {"Date", "1970-01-01", D(25569), true, "an ordinary date"},
      {"Date", "2023-02-29", kNull, false, "no leap day that year"},
      {"Date", "2024-13-01", kNull, false, "month 13"},
      {"Date", "2024-1-05", kNull, false, "ISO wants two-digit months"},
      {"Date", "24.02.29", kNull, false, "a two-digit year"},
      {"Date", "2024-02-29 10:00", kNull, false, "a time in a date field"},
      {"DateTime", "2024-02-29 13:45:30", D(45351 + 49530 / 86400.0), true, "blank and seconds"},
      {"DateTime", "2024-02-29T13:45:30", D(45351 + 49530 / 86400.0), true, "T"},
      {"DateTime", "31.12.2023 23:59:59", D(45291 + 86399 / 86400.0), true, "Turkish order"},
      {"DateTime", "2024-01-05 7:05", D(45296 + 25500 / 86400.0), true, "no seconds, one-digit hour"},
      {"DateTime", "1899-12-29 06:00", D(-1.25), true, "before day zero the time still counts up"},
      {"DateTime", "2024-01-05", kNull, false, "no time"},
      {"DateTime", "2024-01-05 24:00", kNull, false, "hour 24"},
      {"DateTime", "2024-01-05 12:60", kNull, false, "minute 60"},
      {"DateTime", "2024-01-05 12:30:45.5", kNull, false, "fractions of seconds"},
      {"DateTime", "2024-01-05 12:30+03", kNull, false, "a time zone"},
      {"Boolean", "True", B(true), true, "True"},
      {"Boolean", "false", B(false), true, "case ignored"},
      {"Boolean", "1", B(true), true, "1"},
      {"Boolean", "0", B(false), true, "0"},
      {"Boolean", "Evet", B(true), true, "Turkish yes"},
      {"Boolean", "EVET", B(true), true, "upper case"},
      {"Boolean", "Hay\xC4\xB1r", B(false), true, "Turkish no in UTF-8"},
      {"Boolean", "Hay\xFDr", B(false), true, "Turkish no in Windows-1254", k1254},
      {"Boolean", "HAYIR", B(false), true, "its upper case"},
      {"Boolean", "yes", kNull, false, "English yes is not taken"},
      {"Boolean", "2", kNull, false, "another digit"},
      {"Text", "\"\"", S(""), true, "a Text field keeps empty text"},
      {"text", "12a", S("12a"), true, "type names ignore case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text + ": " + c.why);
    TfrxCSVDataSet ds;
    const std::string path = Write(std::string("Ad,Alan\nAli,") + c.text + "\n");
    // The FieldTypes line names "alan" in lower case while the header says "Alan", so every case
    // also checks that type lines match names regardless of case.
    Configure(ds, path, {c.encoding, ",", {"Ad=Text", std::string("alan=") + c.type}});
    const std::string error = ErrorOf(ds);
    if (!c.valid) {
      // Only Integer starts with 'I', so it alone takes "an".
      const std::string article = c.type[0] == 'I' ? "an " : "a ";
      std::string value = c.text;
      // The message shows the field after unquoting. For example, "\"1,234.5\"" becomes 1,234.5
      // and the outer quotes are dropped.
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      EXPECT_EQ(error, path + ", line 2: \"" + value + "\" in field Alan is not " + article + c.type);
      continue;
    }
    ASSERT_EQ(error, "");
    ds.First();
    const TfrxFieldValue v = ds.Value("Alan");
    // Comparing the variant index first checks the type that was read, so a float 12 and an
    // integer 12 are told apart.
    EXPECT_EQ(v.index(), c.value.index()) << Show(v);
    // Dates and floats are compared within a few units in the last place, because the parsed value
    // and the sum 45351 + 49530/86400.0 can differ in their final bits.
    if (auto* d = std::get_if<TfrxDateTime>(&v))
      EXPECT_DOUBLE_EQ(d->days, std::get<TfrxDateTime>(c.value).days);
    else if (auto* f = std::get_if<double>(&v))
      EXPECT_DOUBLE_EQ(*f, std::get<double>(c.value));
    else
      EXPECT_EQ(v, c.value) << Show(v);
  }
}

TEST_F(CSVDataSetTest, AFieldTypeSaysHowTheEngineTreatsTheField) {
  TfrxCSVDataSet ds;
  // The file has only a header, so FieldType answers from the types alone, with no rows read.
  Configure(ds, Write("T,I,F,D,DT,B,U\n"),
            {kUtf8, ",", {"T=Text", "I=Integer", "F=Float", "D=Date", "DT=DateTime", "B=Boolean"}});
  // Integer, Float, Date and DateTime all map to fftNumeric. The untyped U falls back to
  // fftString, and "b" checks that the lookup ignores case.
  const std::pair<const char*, TfrxFieldType> expected[] = {
      {"T", TfrxFieldType::fftString},   {"I", TfrxFieldType::fftNumeric}, {"F", TfrxFieldType::fftNumeric},
      {"D", TfrxFieldType::fftNumeric},  {"DT", TfrxFieldType::fftNumeric}, {"b", TfrxFieldType::fftBoolean},
      {"U", TfrxFieldType::fftString},
  };
  for (const auto& [field, type] : expected) EXPECT_EQ(ds.FieldType(field), type) << field;
  // A name outside the header throws rather than returning a default type.
  EXPECT_THROW(ds.FieldType("X"), std::runtime_error);
}

TEST_F(CSVDataSetTest, TheCursorMovesAsTheEngineExpects) {
  TfrxCSVDataSet ds;
  // The last row's Yas is empty and typed Integer, so it reads as NULL.
  Configure(ds, Write("Ad,Yas\nAli,30\nVeli,41\nAy\xC5\x9F" "e,\n"), {kUtf8, ",", {"Yas=Integer"}});
  // Read on first use, without Initialize.
  ds.First();
  // RecNo counts from zero, so the first row is 0.
  EXPECT_EQ(ds.RecNo, 0);
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.Value("ad"), S("Ali")) << "field names ignore ASCII case";
  EXPECT_EQ(ds.DisplayText("Yas"), "30");
  // Two steps from the first row reach the third and last one.
  ds.Next();
  ds.Next();
  EXPECT_EQ(ds.Value("Ad"), S("Ay\xFE" "e"));
  EXPECT_EQ(ds.Value("Yas"), kNull);
  // A NULL shows as empty text.
  EXPECT_EQ(ds.DisplayText("Yas"), "");
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.Value("Ad"), S("Ay\xFE" "e")) << "at the end the last row's values stay";
  // The first Prior comes back from the end to the last row, and the second reaches the row before
  // it.
  ds.Prior();
  ds.Prior();
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.Value("Ad"), S("Veli"));
  // Yas is typed Integer, so the value comes back as an integer, not as the text "41".
  EXPECT_EQ(ds.Value("Yas"), I(41));
  try {
    ds.Value("Boy");
    ADD_FAILURE() << "an unknown field";
  } catch (const std::runtime_error& e) {
    // The message names the data set as set in Configure, quoting both names.
    EXPECT_STREQ(e.what(), "Dataset \"Hasta\" has no field \"Boy\"");
  }

  // The base's counted range still ends the rows early.
  ds.RangeEnd = TfrxRangeEnd::reCount;
  ds.RangeEndCount = 2;
  std::vector<bool> eofs;
  // The loop runs four times, and the last Next after the end leaves Eof set, giving false, false,
  // true, true.
  for (ds.First(); eofs.size() < 4; ds.Next()) eofs.push_back(ds.Eof());
  EXPECT_EQ(eofs, (std::vector<bool>{false, false, true, true}));
  // The count still reports every row in the file; the range limits only the cursor.
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(CSVDataSetTest, AFileWithoutRowsIsAtItsEndAtOnce) {
  TfrxCSVDataSet ds;
  Configure(ds, Write("Ad,Yas\n"), {});
  ds.First();
  EXPECT_TRUE(ds.Eof());
  // With no rows, a known field gives NULL instead of throwing.
  EXPECT_EQ(ds.Value("Ad"), kNull);
  EXPECT_THROW(ds.Value("Boy"), std::runtime_error) << "a field the header lacks is still an error";
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(CSVDataSetTest, EachRunReadsTheFileAsItIsNow) {
  TfrxCSVDataSet ds;
  const std::string path = Write("A\n1\n");
  Configure(ds, path, {});
  // Initialize reads the file once per run, and First reuses those rows until the next Initialize
  // or Finalize.
  ds.Initialize();
  EXPECT_EQ(ReadAll(ds), (Rows{{S("1")}}));
  // The file on disk changes while the first run's rows are still held.
  Write("A\n2\n3\n");
  EXPECT_EQ(ReadAll(ds), (Rows{{S("1")}})) << "within a run the rows stay";
  ds.Initialize();
  EXPECT_EQ(ReadAll(ds), (Rows{{S("2")}, {S("3")}})) << "the next run reads again";
  // Finalize drops the rows, so the next First reads the file again on first use.
  ds.Finalize();
  Write("A\n4\n");
  EXPECT_EQ(ReadAll(ds), (Rows{{S("4")}})) << "after Finalize First reads again";
  // The quote never closes, so reading this content fails.
  Write("A\n\"5\n");
  EXPECT_THROW(ds.Initialize(), std::runtime_error);
  // First does not fall back on the rows of the last good read.
  EXPECT_THROW(ds.First(), std::runtime_error) << "the old rows are gone with the failed read";
}

TEST_F(CSVDataSetTest, ManyRowsAreRead) {
  std::string bytes = "Id,Ad,Soyad,Yas,Boy,Tarih,Saat,Evli\n";
  constexpr int kRows = 100000;
  for (int i = 0; i < kRows; ++i)
    bytes += std::to_string(i) + ",Ad" + std::to_string(i) + ",\"Soy, " + std::to_string(i % 97) + "\"," +
             std::to_string(i % 90) + ",1.75,2024-02-29,2024-02-29 13:45:30," + (i % 2 ? "Evet" : "0") + "\n";
  TfrxCSVDataSet ds;
  Configure(ds, Write(bytes),
            {kUtf8, ",", {"Id=Integer", "Yas=Integer", "Boy=Float", "Tarih=Date", "Saat=DateTime", "Evli=Boolean"}});
  ds.Initialize();
  ASSERT_EQ(ds.RecordCount(), kRows);
  // The empty loop only moves the cursor, stopping on the row whose Id is 99990.
  for (ds.First(); ds.RecNo < 99990; ds.Next()) {
  }
  EXPECT_EQ(ds.Value("Id"), I(99990));
  EXPECT_EQ(ds.Value("Soyad"), S("Soy, 80"));  // 99990 % 97
  // 99990 is even, so its Evli is "0", which reads as false. The next row's index is odd, giving
  // "Evet", which reads as true.
  EXPECT_EQ(ds.Value("Evli"), B(false));
  ds.Next();
  EXPECT_EQ(ds.Value("Evli"), B(true));
}

TEST_F(CSVDataSetTest, ThePropertiesAreSavedAfterTheBasesAndLoadBack) {
  TfrxCSVDataSet ds;
  ds.SetUserName("Hastalar");
  ds.FileName = "veri/hasta listesi \xFE.csv";
  ds.Separator = "\t";
  ds.Encoding = k1254;
  ds.FieldTypes.Lines = {"Yas=Integer", "Tarih=Date"};
  TMemoryStream out;
  ds.SaveToStream(out);
  const std::string xml = out.Data();
  // Each marker's offset in the saved text goes here, in the order the markers are listed.
  std::vector<std::size_t> at;
  for (const char* name : {"UserName=", "FieldAliases.Text=", "FileName=", "Separator=", "Encoding=\"ceWindows1254\"",
                           "FieldTypes.Text="}) {
    at.push_back(xml.find(name));
    EXPECT_NE(at.back(), std::string::npos) << name << " in " << xml;
  }
  // Sorted offsets mean the base class's UserName and FieldAliases come before the CSV properties,
  // and the CSV properties appear in declaration order.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << xml;

  const RegisteredClass* rc = FindRegisteredClass("TfrxCSVDataSet");
  ASSERT_NE(rc, nullptr) << "templates can name the class";
  // The registry's factory builds the object from its class info, as template loading does, and
  // unique_ptr owns the result.
  std::unique_ptr<TfrxComponent> created(rc->create(*rc->info));
  auto* loaded = dynamic_cast<TfrxCSVDataSet*>(created.get());
  ASSERT_NE(loaded, nullptr);
  // The stream is built from the saved text, so the load reads exactly what SaveToStream wrote.
  TMemoryStream in(xml);
  loaded->LoadFromStream(in);
  EXPECT_EQ(loaded->UserName(), "Hastalar");
  EXPECT_EQ(loaded->FileName, ds.FileName);
  EXPECT_EQ(loaded->Separator, "\t");
  EXPECT_EQ(loaded->Encoding, k1254);
  EXPECT_EQ(loaded->FieldTypes.Lines, ds.FieldTypes.Lines);

  TfrxCSVDataSet plain;
  TMemoryStream defaults;
  plain.SaveToStream(defaults);
  // A default-constructed data set leaves Encoding out, yet still writes Separator with its comma.
  EXPECT_EQ(defaults.Data().find("Encoding="), std::string::npos) << "the default encoding is not written";
  EXPECT_NE(defaults.Data().find("Separator=\",\""), std::string::npos);
}

TEST_F(CSVDataSetTest, ExpressionsAndScriptsReachTheDataSet) {
  TfrxReport report;
  // The report is passed as owner, and AddDataSet makes the name "Hasta" visible to expressions.
  TfrxCSVDataSet ds(&report);
  ds.SetName("Hasta");
  ds.FileName = Write("Ad,Yas\nAli,30\n");
  ds.FieldTypes.Add("Yas=Integer");
  report.AddDataSet(&ds);
  ds.Initialize();
  ds.First();
  EXPECT_EQ(VarToStr(report.Calc("Hasta.\"Ad\"")), "Ali");
  // The field is asked for as "yas" in lower case, and its Integer type makes the result integral
  // rather than text.
  const Variant age = report.Calc("Hasta.\"yas\"");
  EXPECT_TRUE(age.IsIntegral()) << VarToStr(age);
  EXPECT_EQ(VarToStr(age), "30");
  // The class and its enumeration are known to scripts, with the published properties.
  EXPECT_EQ(VarToStr(report.Calc("TfrxCSVDataSet(Report.GetDataset('hasta')).Encoding = ceUTF8")), "True");
  EXPECT_EQ(VarToStr(report.Calc("TfrxCSVDataSet(Report.GetDataset('hasta')).FieldTypes.Count")), "1");
  report.ScriptText.SetText("begin TfrxCSVDataSet(Report.GetDataset('hasta')).Encoding := ceWindows1254 end.");
  // Prepare compiles the script. On failure, the count of errors is printed.
  ASSERT_TRUE(report.Script().Prepare()) << report.Errors().size();
  report.Script().RunMain();
  // The script's assignment reaches the same C++ object that the test holds.
  EXPECT_EQ(ds.Encoding, k1254);
}

}  // namespace
}  // namespace zentavo

namespace zentavo {
namespace {

// Master and detail: for each master row the detail takes part with the
// rows whose key equals the master's current values; a master value of
// another type (a text id against an integer field) finds them by the text
// the report shows; a NULL key and a master without rows give none.
TEST_F(CSVDataSetTest, ADetailTakesTheRowsOfItsMastersCurrentRow) {
  TfrxCSVDataSet masters, details;
  // The masters are untyped, so their ids are text. The last master's id is empty and so NULL.
  Configure(masters, Write("id,ad\n1,Ayşe\n2,Bülent\n3,Cem\n,Boş\n", "m.csv"), {});
  // hasta is typed Integer, so the master's text id has to match through its shown text. The row X
  // has a NULL key and matches no master.
  Configure(details, Write("no,hasta,tutar\nA1,1,10\nC1,3,5\nA2,1,20\nX,,1\n", "d.csv"),
            {kUtf8, ",", {"hasta=Integer"}});
  details.SetMaster(&masters);
  // The form is detail field = master field.
  details.MasterFields = "hasta=id";
  std::vector<std::string> printed;
  for (masters.First(); !masters.Eof(); masters.Next()) {
    std::string line = FieldValueToText(masters.Value("ad")) + ":";
    // Each First on the detail picks rows again for the master's current row.
    for (details.First(); !details.Eof(); details.Next()) line += " " + FieldValueToText(details.Value("no"));
    // RecordCount counts only the matching rows: 2 for id 1 and 0 for id 2.
    line += " (" + std::to_string(details.RecordCount()) + ")";
    // The values are Windows-1254 text, while the expected lines are UTF-8 literals in the source.
    printed.push_back(cp1254::ToUtf8(line));
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"Ayşe: A1 A2 (2)", "Bülent: (0)", "Cem: C1 (1)", "Boş: (0)"}));

  // At the end of a master's rows the last one's values stay; without rows, none.
  masters.First();
  details.First();
  // For the first master the details are A1 and A2, so two Next calls reach the end.
  details.Next();
  details.Next();
  EXPECT_TRUE(details.Eof());
  EXPECT_EQ(details.Value("no"), S("A2"));
  masters.Next();
  details.First();
  // The second master has no detail rows, so the value is NULL rather than one left from the
  // earlier master.
  EXPECT_EQ(details.Value("no"), kNull);
}

TEST_F(CSVDataSetTest, MasterFieldsThatCannotBeUsedSaySo) {
  struct Case {
    const char* masterFields;
    const char* message;
  } const cases[] = {
      {"", "Dataset \"Detay\" has a master but no MasterFields"},
      {"hasta=", "Dataset \"Detay\": MasterFields \"hasta=\" is not detail=master"},
      {"yok=id", "Dataset \"Detay\" has no field \"yok\""},
      {"hasta=yok", "Dataset \"Ana\" has no field \"yok\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masterFields);
    TfrxCSVDataSet masters, details;
    Configure(masters, Write("id\n1\n", "m.csv"), {});
    // The name set after Configure replaces "Hasta", so the expected messages can name each side.
    masters.SetName("Ana");
    Configure(details, Write("hasta\n1\n", "d.csv"), {});
    details.SetName("Detay");
    details.SetMaster(&masters);
    details.MasterFields = c.masterFields;
    // The master is placed on its first row before the detail positions, so that the detail's
    // First has to apply MasterFields and raise the message.
    masters.First();
    try {
      details.First();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zentavo

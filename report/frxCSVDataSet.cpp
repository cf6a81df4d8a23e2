// The CSV data source: reading the file (RFC 4180, UTF-8 or Windows-1254),
// converting typed fields, and serving the rows as a database cursor does.
#include "report/frxCSVDataSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/Cp1254.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "report/frxFieldKinds.h"
#include "script/fs_iformat.h"

namespace zentavo {

// Loads a CSV file whole into memory and turns it into a typed table that is then walked like a
// database cursor. ReadWholeFile supplies the bytes, RecordScanner splits them into records, the
// header names the columns and FieldTypes gives some columns a kind. Read converts every field
// into a Cell with a NULL flag and keeps all text in one Windows-1254 buffer. Rows() builds the
// table on first use. SelectForMaster narrows the rows to a master's key, and RowAt maps RecNo
// into that selection.
constinit const EnumInfo kCSVEncodingInfo{"TfrxCSVEncoding", {"ceUTF8", "ceWindows1254"}};

namespace {

using Kind = TfrxValueKind;

// Offsets into one text buffer keep a row of text fields free of heap
// nodes; the buffer is never longer than the file, which is bounded below.
union Cell {
  // Integer and Boolean (0 or 1) use `integer`, Float, Date and DateTime use `real`, and Text uses
  // `text`; the column's kind decides which member is read.
  std::int64_t integer;
  double real;
  struct {
    std::uint32_t offset;
    std::uint32_t length;
  } text;
};

// Capping the bytes at the 32-bit maximum lets every text offset and length fit Cell's uint32
// fields; capping rows at int's maximum keeps RecordCount's cast and the uint32 row indexes of
// byKey in range.
constexpr std::size_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxRows = static_cast<std::size_t>(std::numeric_limits<int>::max());
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// A bad value is quoted in its message; a whole runaway field is not.
std::string Quoted(std::string_view value) { return QuotedFieldValue(value); }

// The name is held in Windows-1254 and converted to UTF-8 to form the path; every failure is
// reported as "Cannot open the CSV file <name>: <reason>".
std::string ReadWholeFile(const std::string& name) {
  auto cannot = [&name](const std::string& reason) -> std::string {
    return "Cannot open the CSV file " + name + ": " + reason;
  };
  const std::string path = cp1254::ToUtf8(name);
  // Non-blocking, so that a FIFO named by mistake is refused, never waited on.
  FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) Fail(cannot(std::strerror(errno)));
  struct stat st{};
  if (fstat(file.get(), &st) != 0) Fail(cannot(std::strerror(errno)));
  // A directory gets the EISDIR text; FIFOs, devices and sockets get "not a regular file".
  if (S_ISDIR(st.st_mode)) Fail(cannot(std::strerror(EISDIR)));
  if (!S_ISREG(st.st_mode)) Fail(cannot("not a regular file"));
  std::string bytes;
  // The reservation is only a hint capped at the limit; the loop reads until end of file whatever
  // size fstat reported.
  if (st.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), kMaxFileBytes));
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(cannot(std::strerror(errno)));
    }
    if (n == 0) break;
    // The cap is checked before appending, so the buffer never grows past kMaxFileBytes.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) Fail(cannot(std::strerror(EFBIG)));
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

// ---- values

bool Digits(std::string_view s, std::size_t& pos, std::size_t minCount, std::size_t maxCount, int& value) {
  // Reads at most maxCount digits and moves pos past them even when too few were found. For
  // example, "2024-01" with 4,4 gives 2024 and pos 4; callers allow at most four digits, so value
  // cannot overflow.
  std::size_t n = 0;
  value = 0;
  while (pos + n < s.size() && n < maxCount && s[pos + n] >= '0' && s[pos + n] <= '9')
    value = value * 10 + (s[pos + n++] - '0');
  pos += n;
  return n >= minCount;
}

// Only an optional sign followed by digits is taken, so blanks, "", "-" and "1.0" give no value; a
// number beyond int64 makes from_chars fail and also gives none.
std::optional<std::int64_t> ParseInteger(std::string_view s) {
  std::string_view digits = s;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // from_chars takes "-" but not "+".
  if (s[0] == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Rewrites the text into the form from_chars reads: '+' dropped, a comma becomes '.', exponent
// copied. For example, "-3,5e+2" becomes "-3.5e+2", which is -350.
std::optional<double> ParseFloat(std::string_view s) {
  std::size_t pos = 0;
  std::string normal;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    if (s[pos] == '-') normal += '-';
    ++pos;
  }
  auto digits = [&] {
    std::size_t n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      normal += s[pos++];
      ++n;
    }
    return n;
  };
  std::size_t mantissa = digits();
  if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
    normal += '.';
    ++pos;
    mantissa += digits();
  }
  // With no mantissa digits, "", "-", "." and "e5" are refused.
  if (mantissa == 0) return std::nullopt;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    normal += 'e';
    ++pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) normal += s[pos++];
    // An exponent mark must be followed by at least one digit, so "1e" and "1e+" are refused.
    if (digits() == 0) return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  double v = 0;
  // Beyond the range of a double either way is no value we could print.
  auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
  if (ec != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  return v;
}

// "yyyy-mm-dd" or "dd.mm.yyyy" (day and month of one or two digits there).
bool ScanDate(std::string_view s, std::size_t& pos, double& days) {
  // Four digits followed by '-' commit to "yyyy-mm-dd"; anything else rewinds and tries
  // "dd.mm.yyyy", so "5.3.2024" is 5 March. pos is left after the date for ParseDateTime, and the
  // calendar check is left to TryEncodeDate.
  int year = 0, month = 0, day = 0;
  std::size_t start = pos;
  if (Digits(s, pos, 4, 4, year) && pos < s.size() && s[pos] == '-') {
    ++pos;
    if (!Digits(s, pos, 2, 2, month) || pos >= s.size() || s[pos++] != '-' || !Digits(s, pos, 2, 2, day))
      return false;
  } else {
    // Digits moved pos during the failed ISO attempt, so it is reset.
    pos = start;
    if (!Digits(s, pos, 1, 2, day) || pos >= s.size() || s[pos++] != '.' || !Digits(s, pos, 1, 2, month) ||
        pos >= s.size() || s[pos++] != '.' || !Digits(s, pos, 4, 4, year))
      return false;
  }
  return TryEncodeDate(year, month, day, days);
}

std::optional<double> ParseDate(std::string_view s) {
  std::size_t pos = 0;
  double days = 0;
  if (!ScanDate(s, pos, days) || pos != s.size()) return std::nullopt;
  return days;
}

// A date, then ' ' or 'T', then an hour of one or two digits, ':' and two minute digits, with
// seconds optional. For example, "2024-01-31T9:05" is 9:05:00 on that day.
std::optional<double> ParseDateTime(std::string_view s) {
  std::size_t pos = 0;
  double days = 0, time = 0;
  if (!ScanDate(s, pos, days) || pos >= s.size() || (s[pos] != ' ' && s[pos] != 'T')) return std::nullopt;
  ++pos;
  int hour = 0, minute = 0, second = 0;
  if (!Digits(s, pos, 1, 2, hour) || pos >= s.size() || s[pos++] != ':' || !Digits(s, pos, 2, 2, minute))
    return std::nullopt;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Digits(s, pos, 2, 2, second)) return std::nullopt;
  }
  if (pos != s.size() || !TryEncodeTime(hour, minute, second, 0, time)) return std::nullopt;
  // Before 30.12.1899 the day counts down and the time still counts up.
  return days < 0 ? days - time : days + time;
}

// The longest word is five bytes ("FALSE", "HAYIR", and "Hayır" in Windows-1254), so anything
// longer is refused before upper-casing.
std::optional<bool> ParseBoolean(std::string_view s) {
  struct Word {
    const char* upper;  // Windows-1254, upper-cased by the code page
    bool value;
  };
  // "Hayır" upper-cases to "HAYIR", so "hayir" typed without the Turkish
  // letter is taken too.
  static constexpr Word kWords[] = {{"TRUE", true}, {"FALSE", false}, {"1", true},
                                    {"0", false},   {"EVET", true},   {"HAYIR", false}};
  if (s.size() > 5) return std::nullopt;
  const std::string upper = cp1254::UpperCase(s);
  for (const Word& w : kWords)
    if (upper == w.upper) return w.value;
  return std::nullopt;
}

// The value is cast into the cell member, so for Boolean true and false become 1 and 0.
template <class T, class U>
bool Store(const std::optional<T>& value, U& slot) {
  if (!value) return false;
  slot = static_cast<U>(*value);
  return true;
}

// A typed field's text into its cell; false when it is no such value.
bool Convert(Kind kind, std::string_view text, Cell& cell) {
  // Text has no conversion here; Read stores text fields itself and calls this only for typed
  // columns.
  switch (kind) {
    case Kind::Integer: return Store(ParseInteger(text), cell.integer);
    case Kind::Float: return Store(ParseFloat(text), cell.real);
    case Kind::Date: return Store(ParseDate(text), cell.real);
    case Kind::DateTime: return Store(ParseDateTime(text), cell.real);
    case Kind::Boolean: return Store(ParseBoolean(text), cell.integer);
    case Kind::Text: break;
  }
  return false;
}

// ---- records

// One field as it stands in the file: its bytes (without the enclosing
// quotes) and whether doubled quotes inside need undoing.
struct RawField {
  // Offsets into the scanned data; for a quoted field they exclude both enclosing quotes.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool quoted = false;
  bool doubledQuotes = false;
};

// Splits the file into records. Line numbers count physical lines from 1;
// an error names the line where its record starts.
class RecordScanner {
 public:
  // Only views and a reference are kept, so the data, separator and file name must outlive the
  // scanner.
  RecordScanner(std::string_view data, std::string_view separator, const std::string& fileName)
      : data_(data), separator_(separator), fileName_(fileName) {}

  bool AtEnd() const { return pos_ >= data_.size(); }
  std::string_view Bytes(const RawField& f) const { return data_.substr(f.begin, f.end - f.begin); }
  [[noreturn]] void Error(const std::string& what) const {
    Fail(fileName_ + ", line " + std::to_string(recordLine_) + ": " + what);
  }

  struct Record {
    std::size_t count = 0;   // fields in the record
    bool emptyLine = false;  // an entirely empty line ended by a line break
  };
  // Reads the record at the current position. Fields past the first `keep`
  // are only counted: a runaway line of separators costs no memory.
  Record Next(std::vector<RawField>& fields, std::size_t keep = std::numeric_limits<std::size_t>::max()) {
    fields.clear();
    // The record's first line is remembered before scanning, so an error inside a multi-line
    // quoted field names the line where the record began.
    recordLine_ = line_;
    Record r;
    for (;;) {
      RawField f;
      // Only a quote as the field's first byte starts a quoted field; a quote anywhere else is an
      // error in Unquoted.
      if (pos_ < data_.size() && data_[pos_] == '"')
        Quoted(f);
      else
        Unquoted(f);
      if (r.count++ < keep) fields.push_back(f);
      // Reaching the end of the data ends the record, so the last record needs no line break.
      if (pos_ >= data_.size()) return r;
      if (AtSeparator()) {
        pos_ += separator_.size();
        continue;
      }
      // Only a line break can stand here: the field scanners stop at nothing else.
      pos_ += data_[pos_] == '\r' ? 2 : 1;
      ++line_;
      // One unquoted empty field makes an empty line; a line holding only "" is a record with one
      // empty text field.
      r.emptyLine = r.count == 1 && !f.quoted && f.begin == f.end;
      return r;
    }
  }

 private:
  // Called only with pos_ inside the data; the separator may be several bytes in UTF-8 mode.
  bool AtSeparator() const { return data_.compare(pos_, separator_.size(), separator_) == 0; }
  // Accepts "\n" or "\r\n"; a lone carriage return throws instead of returning false.
  bool AtLineBreak() const {
    if (data_[pos_] == '\n') return true;
    if (data_[pos_] != '\r') return false;
    if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') return true;
    Error("a carriage return outside quotes that does not end a line");
  }

  // Stops at a separator, a line break or the end of data, so an unquoted field can never span
  // lines.
  void Unquoted(RawField& f) {
    f.begin = pos_;
    while (pos_ < data_.size() && !AtSeparator() && !AtLineBreak()) {
      if (data_[pos_] == '"') Error("a quote inside an unquoted field");
      ++pos_;
    }
    f.end = pos_;
  }

  // Each quote found is either the first of a doubled pair, which is skipped, or the closing
  // quote. Newlines inside are counted so that later errors name the right physical line.
  void Quoted(RawField& f) {
    f.quoted = true;
    f.begin = ++pos_;
    for (;;) {
      const std::size_t quote = data_.find('"', pos_);
      if (quote == std::string_view::npos) Error("the file ends inside a quoted field");
      // Counting stops at the quote, and pos_ then jumps past it, so no newline is counted twice.
      line_ += static_cast<std::size_t>(std::count(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                   data_.begin() + static_cast<std::ptrdiff_t>(quote), '\n'));
      if (quote + 1 < data_.size() && data_[quote + 1] == '"') {
        f.doubledQuotes = true;
        pos_ = quote + 2;
        continue;
      }
      f.end = quote;
      pos_ = quote + 1;
      break;
    }
    // After the closing quote only a separator, a line break or the end of data may follow; "ab"c
    // is an error.
    if (pos_ < data_.size() && !AtSeparator() && !AtLineBreak()) Error("text after the closing quote of a field");
  }

  std::string_view data_;
  std::string_view separator_;
  const std::string& fileName_;
  std::size_t pos_ = 0;
  // line_ is the physical line of pos_; recordLine_ is the line where the current record started.
  std::size_t line_ = 1;
  std::size_t recordLine_ = 1;
};

// The first line with bytes that are not UTF-8, or 0.
std::size_t FirstBadUtf8Line(std::string_view data) {
  // ASCII bytes are stepped over one at a time while newlines are counted; other bytes must decode
  // as UTF-8. A line number of 1 or more means failure, and 0 lets the caller's `if` read success
  // as false.
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < data.size()) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (b < 0x80) {
      line += b == '\n';
      ++i;
      continue;
    }
    auto ch = cp1254::DecodeUtf8(data.substr(i));
    if (!ch) return line;
    i += ch->length;
  }
  return 0;
}

// An empty property means comma and "#9" means tab; otherwise it must be exactly one byte other
// than a quote, CR or LF, so ";" is taken and "ab" fails.
std::string SeparatorOf(const std::string& property, const std::string& fileName) {
  if (property.empty()) return ",";
  if (property == "#9") return "\t";
  if (property.size() != 1) Fail(fileName + ": the separator " + Quoted(property) + " is not one character");
  if (property == "\"" || property == "\r" || property == "\n")
    Fail(fileName + ": a quote or a line break cannot be the separator");
  return property;
}

// The whole line is kept so that messages can quote it.
struct TypeLine {
  std::string name;
  Kind kind;
  std::string line;
};

// Blank lines are skipped and each other line is split at its first '='. The type is trimmed, but
// the name is kept as written: " Amount = Float " gives name " Amount ", and Read tries the
// trimmed form when the exact one fails.
std::vector<TypeLine> ParseFieldTypes(const TStrings& lines, const std::string& fileName) {
  std::vector<TypeLine> result;
  for (const std::string& line : lines.Lines) {
    if (TrimBlanks(line).empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) Fail(fileName + ": FieldTypes line " + Quoted(line) + " is not Name=Type");
    const std::string_view type = TrimBlanks(std::string_view(line).substr(eq + 1));
    const std::optional<Kind> found = ValueKindNamed(type);
    if (!found) Fail(fileName + ": FieldTypes line " + Quoted(line) + " has an unknown type (" + ValueKindNames() + ")");
    result.push_back({line.substr(0, eq), *found, line});
  }
  return result;
}

}  // namespace

// ---- the rows

struct TfrxCSVDataSet::Table {
  std::vector<std::string> names;
  std::vector<Kind> kinds;
  // Names are matched ignoring ASCII case, so the header check treats "Name" and "NAME" as the
  // same field.
  std::unordered_map<std::string, std::size_t, AsciiCaseHash, AsciiCaseEqual> columns;
  std::string text;
  // Row-major: row r, column c is at r * names.size() + c, and `nulls` uses the same index.
  std::vector<Cell> cells;  // row after row
  std::vector<bool> nulls;  // beside each cell
  std::size_t rows = 0;
  // Master and detail: the rows by the text of their key fields, made on
  // the first master row, so each master row costs one look-up.
  std::vector<std::size_t> keyColumns;
  // Each key text maps to its rows in file order; this is built once per table.
  std::unordered_map<std::string, std::vector<std::uint32_t>> byKey;
  bool indexed = false;
  const std::vector<std::uint32_t>* selection = nullptr;  // null: every row
  // The selection for a master whose key is NULL or matches no row.
  const std::vector<std::uint32_t> none{};

  // names.size() is the not-found value that every caller tests for.
  std::size_t Column(std::string_view name) const {
    auto it = columns.find(name);
    return it == columns.end() ? names.size() : it->second;
  }
  TfrxFieldValue ValueAt(std::size_t row, std::size_t column) const {
    const std::size_t at = row * names.size() + column;
    if (nulls[at]) return {};
    const Cell& cell = cells[at];
    switch (kinds[column]) {
      case Kind::Text: return std::string(text, cell.text.offset, cell.text.length);
      case Kind::Integer: return cell.integer;
      case Kind::Float: return cell.real;
      case Kind::Date:
      case Kind::DateTime: return TfrxDateTime{cell.real};
      case Kind::Boolean: return cell.integer != 0;
    }
    return {};
  }
};

namespace {

// Keys compare as the report shows the values, so a master of another kind
// of source (an integer from a database, a typed CSV field) finds its rows.
// A NULL matches nothing.
void AppendKeyPart(std::string& key, const TfrxFieldValue& value) {
  // The 0x1F separator keeps keys of several fields apart, so ("a","bc") and ("ab","c") give
  // different keys.
  key += FieldValueToText(value);
  key += '\x1F';
}

}  // namespace

TfrxCSVDataSet::TfrxCSVDataSet(TfrxReport* ownerReport) : TfrxCustomDBDataSet(ownerReport) {}
TfrxCSVDataSet::~TfrxCSVDataSet() = default;

// Encoding defaults to UTF-8; the other three properties are plain strings and a list.
const ClassInfo& TfrxCSVDataSet::StaticClassInfo() {
  using D = TfrxCSVDataSet;
  static const ClassInfo info = ClassBuilder<D>("TfrxCSVDataSet", &TfrxCustomDBDataSet::StaticClassInfo())
                                    .String("FileName", &D::FileName)
                                    .String("Separator", &D::Separator)
                                    .Enum("Encoding", &D::Encoding, kCSVEncodingInfo, TfrxCSVEncoding::ceUTF8)
                                    .List("FieldTypes", &D::FieldTypes)
                                    .Build();
  return info;
}

void TfrxCSVDataSet::Initialize() {
  // The old table is dropped first, so a failed load leaves none and the next Rows() tries again.
  table_.reset();
  if (FileName.empty())
    Fail(UserName().empty() ? std::string("The CSV data set has no FileName")
                            : "The CSV data set " + UserName() + " has no FileName");
  // The properties are checked before the file is touched.
  SeparatorOf(Separator, FileName);
  ParseFieldTypes(FieldTypes, FileName);
  Read(ReadWholeFile(FileName));
}

// Frees the rows; the next access through Rows() reads the file again.
void TfrxCSVDataSet::Finalize() { table_.reset(); }

// Parses the given contents with the same properties; FileName still appears in the messages.
void TfrxCSVDataSet::ReadFromMemory(std::string_view contents) {
  table_.reset();
  Read(contents);
}

// Every cursor method goes through here, so the first use of any of them loads the file.
TfrxCSVDataSet::Table& TfrxCSVDataSet::Rows() {
  if (table_ == nullptr) Initialize();
  return *table_;
}

void TfrxCSVDataSet::Read(std::string_view data) {
  const bool utf8 = Encoding == TfrxCSVEncoding::ceUTF8;
  std::string separator = SeparatorOf(Separator, FileName);
  const std::vector<TypeLine> typeLines = ParseFieldTypes(FieldTypes, FileName);
  // The same cap as for files applies to text held in memory, so offsets still fit 32 bits.
  if (data.size() > kMaxFileBytes)
    throw std::runtime_error("Cannot open the CSV file " + FileName + ": " + std::strerror(EFBIG));
  if (utf8) {
    // The byte-order mark is removed only in UTF-8 mode, before the check, so a file holding only
    // a BOM counts as empty.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
    if (std::size_t line = FirstBadUtf8Line(data))
      Fail(FileName + ", line " + std::to_string(line) + ": bytes that are not UTF-8");
    // The engine's separator is a Windows-1254 character; the file holds its UTF-8 form.
    std::string encoded;
    // A separator outside ASCII becomes two UTF-8 bytes, which is why the scanner compares a
    // string rather than one character.
    cp1254::AppendUtf8(encoded, cp1254::ToUnicode(static_cast<unsigned char>(separator[0])));
    separator = encoded;
  }
  if (data.empty()) Fail(FileName + ", line 1: no header (the file is empty)");

  auto table = std::make_unique<Table>();
  RecordScanner scanner(data, separator, FileName);
  std::vector<RawField> fields;
  std::string unquoted, converted;
  // The field's text in Windows-1254: doubled quotes undone, UTF-8 converted.
  auto textOf = [&](const RawField& f) -> std::string_view {
    std::string_view bytes = scanner.Bytes(f);
    if (f.doubledQuotes) {
      unquoted.clear();
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        unquoted += bytes[i];
        if (bytes[i] == '"') ++i;  // the scanner saw to it that its twin follows
      }
      bytes = unquoted;
    }
    // Pure ASCII reads the same in both encodings and needs no conversion.
    if (!utf8 || std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return bytes;
    converted = cp1254::FromUtf8(bytes);
    return converted;
  };

  // The header keeps all its fields; its width then fixes the field count of every record.
  scanner.Next(fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string name(textOf(fields[i]));
    if (name.empty()) scanner.Error("field " + std::to_string(i + 1) + " of the header has no name");
    if (!table->columns.emplace(name, i).second)
      scanner.Error("the field name " + Quoted(name) + " appears twice in the header");
    table->names.push_back(std::move(name));
  }
  const std::size_t width = table->names.size();
  table->kinds.assign(width, Kind::Text);
  std::vector<bool> typed(width, false);
  for (const TypeLine& t : typeLines) {
    // The exact name is tried first, then the name without surrounding blanks.
    std::size_t column = table->Column(t.name);
    if (column == width) column = table->Column(TrimBlanks(t.name));
    if (column == width) Fail(FileName + ": FieldTypes line " + Quoted(t.line) + " names no field of the header");
    if (typed[column]) Fail(FileName + ": FieldTypes lists the field " + table->names[column] + " twice");
    typed[column] = true;
    table->kinds[column] = t.kind;
  }

  // Text cells never hold more bytes than the file, so the buffer does not reallocate while rows
  // are read.
  table->text.reserve(data.size());
  while (!scanner.AtEnd()) {
    const RecordScanner::Record record = scanner.Next(fields, width);
    // A blank line just before the end of data is dropped. A blank line elsewhere is a one-field
    // record, which is an error unless the header has one field.
    if (record.emptyLine && scanner.AtEnd()) break;
    // For example: "1 field where the header has 3".
    if (record.count != width)
      scanner.Error(std::to_string(record.count) + (record.count == 1 ? " field" : " fields") +
                    " where the header has " + std::to_string(width));
    if (table->rows == kMaxRows) scanner.Error("more than " + std::to_string(kMaxRows) + " records");
    for (std::size_t c = 0; c < width; ++c) {
      const RawField& f = fields[c];
      const Kind kind = table->kinds[c];
      Cell cell{};
      // An unquoted empty field is NULL and "" is empty text; a typed field
      // has no empty value, so both are NULL there.
      const bool null = f.begin == f.end && (!f.quoted || kind != Kind::Text);
      if (!null) {
        const std::string_view text = textOf(f);
        if (kind == Kind::Text) {
          // The casts cannot truncate, because the text buffer is no longer than data, which is at
          // most kMaxFileBytes.
          cell.text.offset = static_cast<std::uint32_t>(table->text.size());
          cell.text.length = static_cast<std::uint32_t>(text.size());
          table->text += text;
        } else if (!Convert(kind, text, cell)) {
          // The message carries the text, the field name and the kind, and names the record's
          // first line.
          scanner.Error(NotOfKind(text, table->names[c], kind));
        }
      }
      table->cells.push_back(cell);
      table->nulls.push_back(null);
    }
    ++table->rows;
  }
  table->text.shrink_to_fit();
  table->cells.shrink_to_fit();
  // The table becomes visible only after the whole file was read; any error before leaves table_
  // null.
  table_ = std::move(table);
}

// ---- the cursor

void TfrxCSVDataSet::First() {
  // The table is loaded and the rows chosen for the current master before the base cursor moves to
  // the first row.
  Rows();
  SelectForMaster();
  TfrxCustomDBDataSet::First();
}

// With no master values every row takes part. The index uses the detail fields of the first call
// that has master values; later calls only look up.
void TfrxCSVDataSet::SelectForMaster() {
  Table& t = Rows();
  std::vector<MasterValue> values = MasterValues();
  if (values.empty()) {
    t.selection = nullptr;
    return;
  }
  if (!t.indexed) {
    t.keyColumns.clear();
    for (const MasterValue& v : values) {
      std::size_t column = t.Column(v.detailField);
      if (column == t.names.size()) NoSuchField(v.detailField);
      t.keyColumns.push_back(column);
    }
    std::string key;
    for (std::size_t row = 0; row < t.rows; ++row) {
      key.clear();
      bool null = false;
      for (std::size_t column : t.keyColumns) {
        // A row whose key has a NULL part is left out of the index, so it matches no master.
        null = null || t.nulls[row * t.names.size() + column];
        AppendKeyPart(key, t.ValueAt(row, column));
      }
      if (!null) t.byKey[key].push_back(static_cast<std::uint32_t>(row));
    }
    t.indexed = true;
  }
  std::string key;
  for (const MasterValue& v : values) {
    // A NULL master value selects no rows.
    if (std::holds_alternative<std::monostate>(v.value)) {
      t.selection = &t.none;
      return;
    }
    AppendKeyPart(key, v.value);
  }
  // Keys compare by displayed text, so an integer 7 from the master finds a CSV text "7".
  auto it = t.byKey.find(key);
  t.selection = it == t.byKey.end() ? &t.none : &it->second;
}

std::size_t TfrxCSVDataSet::RowsTakingPart() {
  const Table& t = Rows();
  return t.selection != nullptr ? t.selection->size() : t.rows;
}

// Clamps recNo to the range 0 to n-1 of the selected rows; n must not be zero, which Value checks
// before calling.
std::size_t TfrxCSVDataSet::RowAt(int recNo) {
  const Table& t = Rows();
  const std::size_t n = RowsTakingPart();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(recNo, 0)), n - 1);
  return t.selection != nullptr ? (*t.selection)[at] : at;
}

// The row count is taken first, which loads the table, and then RecNo past the selected rows is
// end of data too.
bool TfrxCSVDataSet::Eof() {
  const std::size_t rows = RowsTakingPart();
  if (TfrxCustomDBDataSet::Eof()) return true;
  return RecNo >= 0 && static_cast<std::size_t>(RecNo) >= rows;
}

// An unknown field throws even when no rows are selected; with no rows a known field yields NULL.
TfrxFieldValue TfrxCSVDataSet::Value(const std::string& field) {
  const Table& t = Rows();
  const std::size_t column = t.Column(field);
  if (column == t.names.size()) NoSuchField(field);
  if (RowsTakingPart() == 0) return {};
  return t.ValueAt(RowAt(RecNo), column);
}

std::string TfrxCSVDataSet::DisplayText(const std::string& field) { return FieldValueToText(Value(field)); }

// Integer, Float, Date and DateTime are all reported as numeric.
TfrxFieldType TfrxCSVDataSet::FieldType(const std::string& field) {
  const Table& t = Rows();
  const std::size_t column = t.Column(field);
  if (column == t.names.size()) NoSuchField(field);
  switch (t.kinds[column]) {
    case Kind::Text: return TfrxFieldType::fftString;
    case Kind::Boolean: return TfrxFieldType::fftBoolean;
    default: return TfrxFieldType::fftNumeric;
  }
}

// The count is of the selected rows; kMaxRows keeps the cast within int.
int TfrxCSVDataSet::RecordCount() { return static_cast<int>(RowsTakingPart()); }

// The header names, in file order.
void TfrxCSVDataSet::GetFieldList(TStrings& list) { list.Lines = Rows().names; }

}  // namespace zentavo

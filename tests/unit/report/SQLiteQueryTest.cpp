// SQLite queries as data sets: values by storage class and declared type,
// ISO dates, parameters bound from report variables (hostile ones too), the
// whole table by its name, the errors, and the cursor's one step back.
// Databases are made by each test in its own temporary directory through the
// SQLite C API; expected dates are SQLite's own julianday() differences from
// 1899-12-30.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "report/frxReport.h"
#include "report/frxSQLiteQuery.h"
#include "report/frxXMLSerializer.h"

namespace zentavo {
void PrintTo(const TfrxDateTime& d, std::ostream* os) { *os << "date " << d.days; }
}  // namespace zentavo

namespace zentavo::testing {
namespace {

using V = TfrxFieldValue;

// Windows-1254 bytes of the Turkish letters the rows use.
#define TR_Cc "\xC7"   // Ç
#define TR_Gs "\xF0"   // ğ
#define TR_is "\xFD"   // ı
#define TR_Ic "\xDD"   // İ
#define TR_Oc "\xD6"   // Ö
#define TR_os "\xF6"   // ö
#define TR_ss "\xFE"   // ş
#define TR_us "\xFC"   // ü
#define TR_cs "\xE7"   // ç

class SQLiteQueryTest : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/zentavo-sqlite.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/lab.db";
    Exec(path_,
         "CREATE TABLE hasta(id INTEGER PRIMARY KEY, ad TEXT, boy REAL, dogum DATE, kayit DATETIME, aktif BOOLEAN,"
         " foto BLOB, tutar NUMERIC, damga TIMESTAMP, serbest);"
         "INSERT INTO hasta VALUES"
         " (1, 'Çağrı Işık', 1.75, '1980-01-01', '2024-02-29 08:30:15.250', 1, x'00FF41', 12.5,"
         "  '2024-02-29T08:30', 'metin'),"
         " (2, 'İsmail Öztürk', NULL, NULL, '1899-12-29 06:00', 0, NULL, 7, NULL, 42),"
         " (3, 'şüğ ÖÇ', -0.5, '2023-03-15', '2024-02-29', NULL, '', NULL, '2024-02-29 23:59:59', NULL);");
    query_.SetUserName("Q");
    query_.DatabaseName = path_;
    query_.ReportRef = &report_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  // Counted through a connection of our own, not the one under test.
  static long long Count(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
  }
  void Variable(const std::string& name, const Variant& value, bool literal = true) {
    TfrxVariable v;
    v.Name = name;
    v.Value = value;
    v.Literal = literal;
    report_.Variables.push_back(v);
  }
  void SetSQL(const std::string& text) { query_.SQL.SetText(text); }
  // The values of `field` in every row, read the way the engine reads.
  std::vector<V> Column(const std::string& field) {
    std::vector<V> out;
    query_.Initialize();
    for (query_.First(); !query_.Eof(); query_.Next()) out.push_back(query_.Value(field));
    query_.Finalize();
    return out;
  }
  std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::string dir_, path_;
  TfrxReport report_;
  TfrxSQLiteQuery query_{&report_};
};

std::string Show(const V& v) {
  if (std::holds_alternative<std::monostate>(v)) return "null";
  if (auto* i = std::get_if<std::int64_t>(&v)) return "int " + std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return "double " + std::to_string(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* t = std::get_if<TfrxDateTime>(&v)) return "date " + std::to_string(t->days);
  return "string '" + std::get<std::string>(v) + "'";
}

// Dates and reals within a microsecond's worth; everything else exactly.
bool Same(const V& a, const V& b) {
  if (a.index() != b.index()) return false;
  if (auto* d = std::get_if<double>(&a)) return std::abs(*d - std::get<double>(b)) < 1e-12;
  if (auto* t = std::get_if<TfrxDateTime>(&a)) return std::abs(t->days - std::get<TfrxDateTime>(b).days) < 1e-9;
  return a == b;
}

TEST_F(SQLiteQueryTest, ValuesFollowTheStorageClassAndTheDeclaredType) {
  struct Case {
    int row;
    const char* field;
    V expected;
    const char* why;
  };
  const double kMorning = (8 * 3600 + 30 * 60 + 15.25) / 86400.0;
  const Case cases[] = {
      {0, "id", std::int64_t{1}, "INTEGER is a 64-bit integer"},
      {0, "ad", std::string(TR_Cc "a" TR_Gs "r" TR_is " I" TR_ss TR_is "k"), "UTF-8 text becomes Windows-1254"},
      {1, "ad", std::string(TR_Ic "smail " TR_Oc "zt" TR_us "rk"), "dotted capital I and the other letters"},
      {2, "ad", std::string(TR_ss TR_us TR_Gs " \xD6\xC7"), "lower-case letters and capitals together"},
      {0, "boy", 1.75, "REAL is a double"},
      {1, "boy", V{}, "NULL is null"},
      {2, "boy", -0.5, "a negative real"},
      {0, "dogum", TfrxDateTime{29221}, "ISO text in a DATE column is a date"},
      {1, "dogum", V{}, "NULL in a DATE column stays null"},
      {2, "dogum", TfrxDateTime{45000}, "2023-03-15"},
      {0, "kayit", TfrxDateTime{45351 + kMorning}, "DATETIME with seconds and milliseconds"},
      {1, "kayit", TfrxDateTime{-1.25}, "before 1899-12-30 the time counts away from zero"},
      {2, "kayit", TfrxDateTime{45351}, "a date without a time in a DATETIME column"},
      {0, "damga", TfrxDateTime{45351 + (8 * 60 + 30) / 1440.0}, "TIMESTAMP with a T and no seconds"},
      {2, "damga", TfrxDateTime{45351 + 86399 / 86400.0}, "the last second of a day"},
      {0, "aktif", true, "1 in a BOOLEAN column is true"},
      {1, "aktif", false, "0 in a BOOLEAN column is false"},
      {2, "aktif", V{}, "NULL in a BOOLEAN column stays null"},
      {0, "foto", std::string("\x00\xFF" "A", 3), "a BLOB is its bytes, a zero byte and 0xFF included"},
      {2, "foto", std::string(), "an empty text in a BLOB column"},
      {0, "tutar", 12.5, "NUMERIC affinity keeps a fraction as a real"},
      {1, "tutar", std::int64_t{7}, "NUMERIC affinity stores a whole number as an integer"},
      {0, "serbest", std::string("metin"), "a column without a type: the value's own class, text"},
      {1, "serbest", std::int64_t{42}, "a column without a type: an integer"},
      {2, "serbest", V{}, "a column without a type: NULL"},
  };
  SetSQL("SELECT * FROM hasta ORDER BY id");
  for (const Case& c : cases) {
    const std::vector<V> values = Column(c.field);
    ASSERT_EQ(values.size(), 3u) << c.why;
    EXPECT_TRUE(Same(values[static_cast<std::size_t>(c.row)], c.expected))
        << c.why << ": got " << Show(values[static_cast<std::size_t>(c.row)]) << ", expected " << Show(c.expected);
  }
}

TEST_F(SQLiteQueryTest, FieldTypesAndFieldList) {
  struct Case {
    const char* field;
    TfrxFieldType expected;
    const char* why;
  };
  const Case cases[] = {
      {"id", TfrxFieldType::fftNumeric, "integers"},
      {"AD", TfrxFieldType::fftString, "text; the field name's case does not matter"},
      {"boy", TfrxFieldType::fftNumeric, "reals"},
      {"dogum", TfrxFieldType::fftNumeric, "dates are numeric"},
      {"aktif", TfrxFieldType::fftBoolean, "a BOOLEAN column"},
      {"foto", TfrxFieldType::fftString, "a BLOB holding bytes"},
      {"tutar", TfrxFieldType::fftNumeric, "NUMERIC affinity"},
      {"serbest", TfrxFieldType::fftString, "no declared type: the first row holds text"},
  };
  SetSQL("SELECT * FROM hasta ORDER BY id");
  query_.Initialize();
  for (const Case& c : cases) EXPECT_EQ(query_.FieldType(c.field), c.expected) << c.why;
  query_.Next();
  EXPECT_EQ(query_.FieldType("serbest"), TfrxFieldType::fftString)
      << "no declared type: the first value decided, a number in the second row does not turn the column";

  TStrings fields;
  query_.GetFieldList(fields);
  EXPECT_EQ(fields.Lines, (std::vector<std::string>{"id", "ad", "boy", "dogum", "kayit", "aktif", "foto", "tutar",
                                                    "damga", "serbest"}));
  EXPECT_EQ(query_.FieldsCount(), 10);
  EXPECT_TRUE(query_.HasField("Tutar"));
  EXPECT_EQ(query_.RecordCount(), 3) << "SQLite counts the rows without moving the cursor";
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{2}}) << "counting left the cursor where it was";
  query_.RangeEnd = TfrxRangeEnd::reCount;
  query_.RangeEndCount = 2;
  EXPECT_EQ(query_.RecordCount(), 2) << "a counted range caps the count";
}

TEST_F(SQLiteQueryTest, AValueMustFitItsColumnsDeclaredType) {
  struct Case {
    const char* type;    // declared
    const char* value;   // as SQL
    V expected;          // when it fits
    const char* error;   // when it does not: the message after "Dataset "Q", row 2: "
    const char* why;
  };
  const Case cases[] = {
      {"BOOLEAN", "TRUE", true, nullptr, "SQLite's TRUE is 1"},
      {"BOOLEAN", "7", {}, "\"7\" in field v is not a Boolean (0 or 1)", "a number other than 0 and 1"},
      {"BOOL", "0.5", {}, "\"0.5\" in field v is not a Boolean (0 or 1)", "a real"},
      {"BOOLEAN", "'evet'", {}, "\"evet\" in field v is not a Boolean (0 or 1)", "text stays text under NUMERIC affinity"},
      {"REAL", "3", 3.0, nullptr, "REAL affinity makes a whole number a real"},
      {"REAL", "'abc'", {}, "\"abc\" in field v is not a Float", "text SQLite could not make a number"},
      {"DOUBLE PRECISION", "x'01FF'", {}, "\"x'01FF'\" in field v is not a Float", "a BLOB, shown in hex"},
      {"INTEGER", "'12'", std::int64_t{12}, nullptr, "INTEGER affinity makes numeric text a number"},
      {"INTEGER", "1.5", {}, "\"1.5\" in field v is not an Integer", "a real with a fraction stays a real"},
      {"BIGINT", "'12a'", {}, "\"12a\" in field v is not an Integer", "INT anywhere in the name"},
      {"NUMERIC(12,2)", "'12.50'", 12.5, nullptr, "NUMERIC affinity makes numeric text a number"},
      {"DECIMAL", "7", std::int64_t{7}, nullptr, "and keeps a whole number whole"},
      {"NUMERIC", "'12,50'", {}, "\"12,50\" in field v is not a Float", "a decimal comma is text to SQLite"},
      {"DATE", "45000", {}, "\"45000\" in field v is not a Date (text yyyy-mm-dd hh:nn:ss)",
       "a day number: Julian or Unix, nobody can tell"},
      {"TIMESTAMP", "'" "\xC5\x9F" "ubat'", {}, "\"" TR_ss "ubat\" in field v is not a Date (text yyyy-mm-dd hh:nn:ss)",
       "Turkish text, shown in the engine's text"},
      {"VARCHAR(10)", "12", std::string("12"), nullptr, "TEXT affinity keeps numbers as text"},
      {"STRING", "'abc'", std::string("abc"), nullptr, "NUMERIC affinity by SQLite's rules, but the name means text"},
      {"JSON", "'{}'", std::string("{}"), nullptr, "a type of no kind holds what it holds"},
      {"BLOB", "3", std::int64_t{3}, nullptr, "a BLOB column holds any value as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Exec(path_, std::string("DROP TABLE IF EXISTS r; CREATE TABLE r(n INTEGER, v ") + c.type + ");" +
                    "INSERT INTO r VALUES (1, NULL), (2, " + c.value + ");");
    SetSQL("SELECT v FROM r ORDER BY n");
    std::vector<V> values;
    const std::string error = ErrorOf([&] { values = Column("v"); });
    query_.Finalize();
    if (c.error != nullptr) {
      EXPECT_EQ(error, std::string("Dataset \"Q\", row 2: ") + c.error);
      continue;
    }
    EXPECT_EQ(error, "(no error)");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], V{}) << "NULL fits every type";
    EXPECT_TRUE(Same(values[1], c.expected)) << "got " << Show(values[1]) << ", expected " << Show(c.expected);
  }
}

TEST_F(SQLiteQueryTest, AColumnWithoutATypeTakesTheTypeOfItsFirstValue) {
  // Expressions have no declared type.
  SetSQL("SELECT NULL AS a, 'x' AS b, NULL AS c UNION ALL SELECT 'y', NULL, NULL UNION ALL SELECT 3, 4, NULL");
  query_.Initialize();
  query_.First();
  EXPECT_EQ(query_.FieldType("a"), TfrxFieldType::fftNumeric)
      << "nothing seen yet: numeric, as every data set's field is by default, so ConvertNulls makes the NULL 0";
  EXPECT_EQ(query_.FieldType("b"), TfrxFieldType::fftString) << "text in the first row";
  query_.Next();
  EXPECT_EQ(query_.FieldType("a"), TfrxFieldType::fftString) << "the first value that is not NULL is text";
  EXPECT_EQ(query_.FieldType("b"), TfrxFieldType::fftString) << "a NULL later keeps the type: ConvertNulls gives ''";
  query_.Next();
  EXPECT_EQ(query_.FieldType("a"), TfrxFieldType::fftString) << "a number later does not turn the column";
  EXPECT_EQ(query_.Value("a"), V{std::int64_t{3}}) << "the value is still the one SQLite holds";
  EXPECT_EQ(query_.FieldType("c"), TfrxFieldType::fftNumeric) << "NULL all the way";
}

TEST_F(SQLiteQueryTest, TheReportsStopFlagStopsARunningStatement) {
  // A billion rounds of counting: minutes of work, unless something stops it.
  SetSQL("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000)"
         " SELECT count(*) AS n FROM c");
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    report_.Terminated = true;
    report_.Interrupt = true;
  });
  const std::string error = ErrorOf([&] { query_.Initialize(); });
  stopper.join();
  EXPECT_EQ(error, "Dataset \"Q\": the query was stopped before it finished");
  query_.Finalize();

  // A script that ends the report itself raises Terminated alone: the
  // statement it is in finishes.
  report_.Interrupt = false;
  SetSQL("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT count(*) AS n FROM c");
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{200000}}));

  // Nor does a stopped report wait for a writer that holds the file.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  report_.Interrupt = true;
  SetSQL("SELECT id FROM hasta");
  EXPECT_EQ(ErrorOf([&] { query_.Initialize(); }), "Dataset \"Q\": the query was stopped before it finished");
  query_.Finalize();
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  report_.Interrupt = false;
  report_.Terminated = false;
  EXPECT_EQ(Column("id").size(), 3u) << "the next run reads again";
}

TEST_F(SQLiteQueryTest, IsoDatesInADateColumn) {
  struct Case {
    const char* text;
    double expected;  // NAN: not a date
    const char* why;
  };
  const Case cases[] = {
      {"2024-02-29", 45351, "a leap day"},
      {"2024-02-29 08:30", 45351 + 510 / 1440.0, "hours and minutes"},
      {"2024-02-29T08:30:15", 45351 + 30615 / 86400.0, "a T between date and time, seconds"},
      {"2024-02-29 08:30:15.5", 45351 + 30615.5 / 86400.0, "a fraction of a second"},
      {"2024-02-29 08:30:15.123456", 45351 + 30615.123456 / 86400.0, "microseconds, as PostgreSQL writes them"},
      {"0001-01-01", -693593, "the first day the dates know"},
      {"9999-12-31 23:59:59", 2958465 + 86399 / 86400.0, "the last second they know"},
      {"2023-02-29", NAN, "no leap day in 2023"},
      {"2024-13-01", NAN, "month 13"},
      {"2024-02-29 24:00", NAN, "hour 24"},
      {"2024-02-29 08:60", NAN, "minute 60"},
      {"01.02.2024", NAN, "the Turkish display form is not ISO"},
      {"2024-2-9", NAN, "digits missing"},
      {"2024-02-29 08:30:15+03:00", NAN, "an offset is not part of the form"},
      {"2024-02-29 08:30:15.", NAN, "a point without digits"},
      {"2024-02-29 ", NAN, "a blank and nothing after it"},
      {"", NAN, "empty text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Exec(path_, "DROP TABLE IF EXISTS g; CREATE TABLE g(n INTEGER, d DATE);"
                "INSERT INTO g VALUES (1, '2000-01-01'), (2, '" + std::string(c.text) + "');");
    SetSQL("SELECT * FROM g ORDER BY n");
    if (std::isnan(c.expected)) {
      const std::string error = ErrorOf([&] { Column("d"); });
      EXPECT_EQ(error.rfind("Dataset \"Q\", row 2: \"" + std::string(c.text) + "\" in field d is not a Date", 0), 0u)
          << error;
      query_.Finalize();
    } else {
      const std::vector<V> values = Column("d");
      ASSERT_EQ(values.size(), 2u);
      EXPECT_TRUE(Same(values[1], TfrxDateTime{c.expected})) << Show(values[1]);
    }
  }
}

TEST_F(SQLiteQueryTest, ParametersAreBoundFromReportVariables) {
  struct Case {
    const char* sql;
    Variant value;  // of the variable "p"
    std::vector<V> ids;
    const char* why;
  };
  const double kMorning = (8 * 3600 + 30 * 60 + 15.25) / 86400.0;
  const Case cases[] = {
      {"ad = :p", Variant::String(TR_Cc "a" TR_Gs "r" TR_is " I" TR_ss TR_is "k"), {std::int64_t{1}},
       "Windows-1254 text is bound as UTF-8"},
      {"id = :p", Variant::Int(2), {std::int64_t{2}}, "an integer"},
      {"id = :p", Variant::Int64(3), {std::int64_t{3}}, "a 64-bit integer"},
      {"boy < :p", Variant::Double(0.25), {std::int64_t{3}}, "a real"},
      {"aktif = :p", Variant::Boolean(true), {std::int64_t{1}}, "true is 1"},
      {"aktif = :p", Variant::Boolean(false), {std::int64_t{2}}, "false is 0"},
      {"dogum = :p", Variant::Date(29221), {std::int64_t{1}}, "a date without time is yyyy-mm-dd"},
      {"kayit = :p", Variant::Date(45351 + kMorning), {std::int64_t{1}}, "a time of day adds hh:nn:ss.zzz"},
      {":p IS NULL", Variant::Null(), {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}, "null is NULL"},
      {"id = :p OR id = :P + 1", Variant::Int(1), {std::int64_t{1}, std::int64_t{2}},
       "two spellings of one variable"},
      {"ad = :p", Variant::String("x'; DROP TABLE hasta; --"), {}, "a quote and a statement in a value stay data"},
      {"ad = :p", Variant::String("x' OR '1'='1"), {}, "a value cannot widen the condition"},
      {"ad = ':p'", Variant::Null(), {}, "inside a literal, :p is text"},
  };
  Variable("p", Variant::Null());
  for (const Case& c : cases) {
    report_.Variables.back().Value = c.value;
    SetSQL(std::string("SELECT id FROM hasta\nWHERE ") + c.sql + "\nORDER BY id");
    std::vector<V> ids = Column("id");
    EXPECT_EQ(ids.size(), c.ids.size()) << c.why;
    for (std::size_t i = 0; i < ids.size() && i < c.ids.size(); ++i) EXPECT_EQ(ids[i], c.ids[i]) << c.why;
  }
  EXPECT_EQ(Count(path_, "hasta"), 3) << "the table is still there, with its rows";
}

TEST_F(SQLiteQueryTest, AVariableThatIsAnExpressionGivesItsValue) {
  Variable("p", Variant::String("1 + 1"), false);
  SetSQL("SELECT ad FROM hasta WHERE id = :p");
  EXPECT_EQ(Column("ad"), (std::vector<V>{std::string(TR_Ic "smail " TR_Oc "zt" TR_us "rk")}));
}

TEST_F(SQLiteQueryTest, FirstRunsTheQueryAgainWhenItsParameterChanged) {
  // A detail under a new master row: the cursor has not moved, the value has.
  Variable("p", Variant::Int(1));
  SetSQL("SELECT id FROM hasta WHERE id = :p");
  query_.Initialize();
  query_.First();
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{1}});
  report_.Variables.back().Value = Variant::Int(3);
  query_.First();
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{3}});
  report_.Variables.back().Value = Variant::Int(9);
  query_.First();
  EXPECT_TRUE(query_.Eof()) << "no row for 9";
  report_.Variables.back().Value = Variant::Int(2);
  query_.First();
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{2}}) << "from no rows to one";
}

TEST_F(SQLiteQueryTest, TheFileNameIsTheEnginesTextOpenedByItsUtf8Name) {
  // A template stores müşteri.db as Windows-1254 bytes; the file system names it in UTF-8.
  Exec(dir_ + "/m\xC3\xBC\xC5\x9Fteri.db", "CREATE TABLE t(n INTEGER); INSERT INTO t VALUES (5);");
  query_.DatabaseName = dir_ + "/m" TR_us TR_ss "teri.db";
  SetSQL("SELECT n FROM t");
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{5}}));
  query_.DatabaseName = dir_ + "/yok " TR_cs ".db";
  EXPECT_NE(ErrorOf([&] { query_.Initialize(); }).find("/yok " TR_cs ".db\": unable to open database file"),
            std::string::npos)
      << "the message shows the name as the model holds it, in the engine's text";
  query_.Finalize();
  query_.DatabaseName = dir_ + "/m\xC3\xBC\xC5\x9Fteri.db";
  EXPECT_NE(ErrorOf([&] { query_.Initialize(); }).find("unable to open database file"), std::string::npos)
      << "UTF-8 bytes in the model are two Windows-1254 letters each, and name another file";
}

TEST_F(SQLiteQueryTest, EmptySQLReadsTheTableNamedByUserNameInStoredOrder) {
  Exec(path_, "CREATE TABLE \"sıra \"\"x\"\"\"(n INTEGER); INSERT INTO \"sıra \"\"x\"\"\" VALUES (3), (1), (2);");
  query_.SetUserName("s" TR_is "ra \"x\"");
  SetSQL("  \n");
  EXPECT_EQ(query_.QueryText(), "SELECT * FROM \"s" TR_is "ra \"\"x\"\"\"");
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{3}, std::int64_t{1}, std::int64_t{2}}));
}

TEST_F(SQLiteQueryTest, ErrorsNameTheDataSetAndCarryTheDatabasesMessage) {
  struct Case {
    std::function<void(SQLiteQueryTest&)> setup;
    const char* message;
    const char* why;
  };
  const Case cases[] = {
      {[](SQLiteQueryTest& t) { t.query_.DatabaseName = t.dir_ + "/yok.db"; },
       "Dataset \"Q\": cannot open the SQLite database", "a missing file"},
      {[](SQLiteQueryTest& t) { t.query_.DatabaseName = ""; }, "Dataset \"Q\": DatabaseName names no SQLite",
       "no file named"},
      {[](SQLiteQueryTest& t) {
         const std::string text = t.dir_ + "/metin.txt";
         std::FILE* f = std::fopen(text.c_str(), "w");
         std::fputs("bu bir veritaban\xc4\xb1 de\xc4\x9fil, sadece metin ve daha uzun bir metin.....\n", f);
         std::fclose(f);
         t.query_.DatabaseName = text;
       },
       "file is not a database", "a text file"},
      {[](SQLiteQueryTest& t) { t.SetSQL("SELEC * FROM hasta"); }, "Dataset \"Q\": near \"SELEC\": syntax error",
       "SQLite's own message for a syntax error"},
      {[](SQLiteQueryTest& t) { t.SetSQL("SELECT * FROM yok"); }, "no such table: yok", "a missing table"},
      {[](SQLiteQueryTest& t) { t.SetSQL("SELECT * FROM hasta WHERE id = :yok"); },
       "Dataset \"Q\": parameter :yok has no value: the report has no variable \"yok\"", "a missing variable"},
      {[](SQLiteQueryTest& t) { t.SetSQL("SELECT * FROM hasta WHERE id = ?"); }, "parameter ?1 has no name",
       "a parameter without a name"},
      {[](SQLiteQueryTest& t) { t.SetSQL("SELECT 1; SELECT 2"); }, "the query holds more than one statement",
       "a second statement would be dropped unseen"},
      {[](SQLiteQueryTest& t) { t.SetSQL("DELETE FROM hasta"); }, "the query must only read data",
       "a statement that writes"},
      {[](SQLiteQueryTest& t) { t.SetSQL("-- nothing\n"); }, "the query is empty", "only a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    query_.DatabaseName = path_;
    query_.ReportRef = &report_;
    SetSQL("SELECT * FROM hasta");
    c.setup(*this);
    const std::string error = ErrorOf([&] { query_.Initialize(); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    query_.Finalize();
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/yok.db")) << "a missing database is never created";
  EXPECT_EQ(Count(path_, "hasta"), 3) << "nothing was deleted";
}

TEST_F(SQLiteQueryTest, ParametersComeFromThePreparingReport) {
  Variable("p", Variant::Int(3));
  query_.ReportRef = nullptr;
  SetSQL("SELECT id FROM hasta WHERE id = :p");
  EXPECT_EQ(ErrorOf([&] { query_.Initialize(); }), "Dataset \"Q\": parameter :p has no value: no report is preparing")
      << "not even the owner's variables stand in";
  TfrxReport other;
  TfrxVariable v;
  v.Name = "P";
  v.Value = Variant::Int(2);
  v.Literal = true;
  other.Variables.push_back(v);
  query_.ReportRef = &other;
  EXPECT_EQ(Column("id"), (std::vector<V>{std::int64_t{2}})) << "the preparing report's variable, case aside";
}

TEST_F(SQLiteQueryTest, AnUnknownFieldIsTheDataSetsError) {
  SetSQL("SELECT id, ad FROM hasta");
  query_.Initialize();
  EXPECT_EQ(ErrorOf([&] { query_.Value("soyad"); }), "Dataset \"Q\" has no field \"soyad\"");
  EXPECT_EQ(ErrorOf([&] { query_.FieldType("soyad"); }), "Dataset \"Q\" has no field \"soyad\"");
  EXPECT_EQ(query_.Value("ID"), V{std::int64_t{1}}) << "ASCII case ignored";
}

TEST_F(SQLiteQueryTest, NoRows) {
  SetSQL("SELECT id, ad FROM hasta WHERE id > 100");
  query_.Initialize();
  query_.First();
  EXPECT_TRUE(query_.Eof());
  EXPECT_EQ(query_.Value("ad"), V{}) << "no row: null";
  EXPECT_EQ(query_.RecordCount(), 0);
  TStrings fields;
  query_.GetFieldList(fields);
  EXPECT_EQ(fields.Lines, (std::vector<std::string>{"id", "ad"})) << "the columns are known without rows";
  EXPECT_EQ(ErrorOf([&] { query_.Value("yok"); }), "Dataset \"Q\" has no field \"yok\"");
}

TEST_F(SQLiteQueryTest, TheCursorStepsBackOneRowAndNoMore) {
  enum Op { First, Next, Prior };
  struct Step {
    Op op;
    std::int64_t id;     // the current row's id afterwards
    bool eof;
    const char* error;   // the error the step raises, or null
    const char* why;
  };
  const Step steps[] = {
      {First, 1, false, nullptr, "the first row"},
      {Prior, 1, false, "there is no row before the first", "nothing before the first row"},
      {Next, 2, false, nullptr, "the second row"},
      {Prior, 1, false, nullptr, "one step back"},
      {Prior, 1, false, "cannot step back more than one row", "a second step back"},
      {Next, 2, false, nullptr, "forward again to the row it left"},
      {Next, 3, false, nullptr, "the last row"},
      {Next, 3, true, nullptr, "past the last row the last row's values stay"},
      {Next, 3, true, nullptr, "further on nothing changes"},
      {Prior, 3, false, nullptr, "from the end one step back is the last row"},
      {Next, 3, true, nullptr, "and the end again"},
      {First, 1, false, nullptr, "First after moving runs the query again"},
  };
  SetSQL("SELECT id FROM hasta ORDER BY id");
  query_.Initialize();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    const std::string error = ErrorOf([&] {
      if (s.op == First) query_.First();
      if (s.op == Next) query_.Next();
      if (s.op == Prior) query_.Prior();
    });
    if (s.error != nullptr)
      EXPECT_NE(error.find(s.error), std::string::npos) << error;
    else
      EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(query_.Value("id"), V{s.id});
    EXPECT_EQ(query_.Eof(), s.eof);
  }
}

TEST_F(SQLiteQueryTest, PublishedPropertiesSurviveTheTemplateFormat) {
  query_.SetName("Sorgu1");
  query_.DatabaseName = "/veri/m" TR_us TR_ss "teri.db";
  SetSQL("SELECT ad\nFROM hasta -- " TR_cs "ok\nWHERE id = :p");
  const std::string text = ObjectToText(query_);
  EXPECT_EQ(text.rfind("TfrxSQLiteQuery ", 0), 0u) << text;
  std::unique_ptr<TfrxComponent> copy(ObjectFromText(text));
  auto* q = dynamic_cast<TfrxSQLiteQuery*>(copy.get());
  ASSERT_NE(q, nullptr) << text;
  EXPECT_EQ(q->DatabaseName, query_.DatabaseName);
  EXPECT_EQ(q->SQL.Lines, query_.SQL.Lines);
  EXPECT_EQ(q->UserName(), "Q");
}

}  // namespace
}  // namespace zentavo::testing

namespace zentavo::testing {
namespace {

// A detail query follows its master: its own text (a trailing semicolon and
// a parameter of its own included) is kept, and the master's current value
// of each MasterFields pair is bound around it; a NULL master value finds
// no rows; the query runs again only when the master's row changed.
TEST_F(SQLiteQueryTest, ADetailQueryTakesTheRowsOfItsMastersCurrentRow) {
  Exec(path_, "CREATE TABLE tahlil(hasta INTEGER, ad TEXT, sonuc REAL);"
              "INSERT INTO tahlil VALUES (1, 'Şeker', 90), (3, 'Demir', 50), (1, 'Üre', 30), (1, 'Kalsiyum', 9);");
  TfrxSQLiteQuery master(&report_);
  master.SetUserName("Hasta");
  master.DatabaseName = path_;
  master.ReportRef = &report_;
  master.SQL.SetText("SELECT id, ad FROM hasta ORDER BY id");
  SetSQL("SELECT hasta, ad FROM tahlil WHERE sonuc >= :enaz ORDER BY ad;  ");
  Variable("enaz", Variant::Int(10));
  query_.SetMaster(&master);
  query_.MasterFields = "hasta = id";
  master.Initialize();
  query_.Initialize();
  std::vector<std::string> printed;
  for (master.First(); !master.Eof(); master.Next()) {
    std::string line = std::to_string(std::get<std::int64_t>(master.Value("id"))) + ":";
    for (query_.First(); !query_.Eof(); query_.Next()) line += " " + std::get<std::string>(query_.Value("ad"));
    printed.push_back(line);
  }
  // SQLite orders text by its UTF-8 bytes: Ü (C3 9C) before Ş (C5 9E).
  EXPECT_EQ(printed, (std::vector<std::string>{"1: \xDC" "re \xDE" "eker", "2:", "3: Demir"}));

  // A master of another kind whose key is NULL: nothing.
  TfrxUserDataSet empty(&report_);
  empty.OnGetValue = [](const std::string&, TfrxFieldValue& v) { v = {}; };
  query_.SetMaster(&empty);
  query_.First();
  EXPECT_TRUE(query_.Eof());

  // A key the detail's query does not select is the author's mistake, said
  // by the database, not a detail without rows.
  query_.SetMaster(&master);
  SetSQL("SELECT ad FROM tahlil");
  query_.Finalize();
  const std::string error = ErrorOf([&] { query_.Initialize(); });
  EXPECT_NE(error.find("Dataset \"Q\": no such column: hasta"), std::string::npos) << error;
}

}  // namespace
}  // namespace zentavo::testing

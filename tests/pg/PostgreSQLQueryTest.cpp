// PostgreSQL queries against the private server of tests/pg/start.sh (the
// connection string comes in ZENTAVO_TEST_PG; without it every test is
// skipped): values by column type, parameters, the whole table by its name,
// errors with the server's own messages, a server that drops the connection
// between batches, one step back across a batch boundary, and memory that
// stays flat over 300,000 rows. Tables are made and checked through libpq
// on a connection of the test's own.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "report/frxPostgreSQLQuery.h"
#include "report/frxReport.h"

namespace zentavo {
// Runs a TfrxPostgreSQLQuery named "Q" against a live server and checks its values, field types,
// parameter binding, error texts, cancellation, session handling, batch stepping and memory use.
// SetUp points the query at a TfrxReport whose variables feed its parameters, and opens a separate
// libpq connection that Admin uses to build tables and inspect server state. Each test sets SQL or
// a user name, then drives the query through Initialize, First, Eof/Next and Value before
// Finalize, mostly through Column. Show and Same compare TfrxFieldValue variants, and PrintTo lets
// gtest print TfrxDateTime. TearDown always calls Finalize and closes the admin connection.
void PrintTo(const TfrxDateTime& d, std::ostream* os) { *os << "date " << d.days; }
}  // namespace zentavo

namespace zentavo::testing {
namespace {

using V = TfrxFieldValue;

// Renders a variant as its type tag plus value, so a failed expectation names the alternative that
// was actually held, not just the value.
std::string Show(const V& v) {
  if (std::holds_alternative<std::monostate>(v)) return "null";
  if (auto* i = std::get_if<std::int64_t>(&v)) return "int " + std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return "double " + std::to_string(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* t = std::get_if<TfrxDateTime>(&v)) return "date " + std::to_string(t->days);
  // Every other alternative is taken to be a string; std::get throws std::bad_variant_access if
  // the variant holds anything else.
  return "string '" + std::get<std::string>(v) + "'";
}

// Equality that differs from operator== in two ways: two NaN doubles count as the same, and dates
// may differ by under 1e-9 days (about 86 microseconds), which absorbs rounding in converted
// fractions of a second.
bool Same(const V& a, const V& b) {
  // Different alternatives never match, so an int64 1 is not the same as a double 1.0.
  if (a.index() != b.index()) return false;
  if (auto* d = std::get_if<double>(&a)) {
    const double e = std::get<double>(b);
    return (std::isnan(*d) && std::isnan(e)) || *d == e;
  }
  if (auto* t = std::get_if<TfrxDateTime>(&a)) return std::abs(t->days - std::get<TfrxDateTime>(b).days) < 1e-9;
  return a == b;
}

// Resident memory of this process in bytes.
long long ResidentBytes() {
  // /proc/self/statm gives sizes in pages; its second field is the resident page count.
  long long size = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  // On a parse failure resident becomes -1, so the result is negative; callers treat anything not
  // above zero as unusable.
  if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// The fixture gives each test a fresh report, query and admin connection; tests leave no state in
// the object, only in the server's tables and roles.
class PostgreSQLQueryTest : public ::testing::Test {
 public:
  // Without the environment variable the test is skipped before any connection is made, so
  // TearDown finds admin_ still null.
  void SetUp() override {
    const char* cs = std::getenv("ZENTAVO_TEST_PG");
    if (cs == nullptr || *cs == '\0')
      GTEST_SKIP() << "ZENTAVO_TEST_PG is not set: run through ctest, whose fixture starts the private server";
    connection_ = cs;
    admin_ = PQconnectdb(cs);
    // ASSERT inside SetUp stops the test body from running on a failed admin connection.
    ASSERT_EQ(PQstatus(admin_), CONNECTION_OK) << PQerrorMessage(admin_);
    // "Q" is the dataset name that appears as the prefix of every error message the tests match.
    query_.SetUserName("Q");
    query_.ConnectionString = connection_;
    query_.ReportRef = &report_;
  }
  void TearDown() override {
    // Finalize runs even after a failed or skipped test, so it must be harmless when the query was
    // never initialized.
    query_.Finalize();
    if (admin_ != nullptr) PQfinish(admin_);
  }

  // Runs `sql` on the test's own connection; the first value of the result.
  std::string Admin(const std::string& sql) {
    // PQexec accepts several statements in one string and returns the result of the last one,
    // which the DROP SEQUENCE; CREATE SEQUENCE call relies on.
    PGresult* r = PQexec(admin_, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    // EXPECT rather than ASSERT: a failed statement marks the test failed but still returns an
    // empty string, so the test runs on.
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << error;
    return value;
  }
  // Appends a literal report variable; the parameter tests later overwrite the last variable in
  // place, so it must be the one named by the SQL.
  void Variable(const std::string& name, const Variant& value) {
    TfrxVariable v;
    v.Name = name;
    v.Value = value;
    v.Literal = true;
    report_.Variables.push_back(v);
  }
  void SetSQL(const std::string& text) { query_.SQL.SetText(text); }
  // Each call runs the query anew from Initialize to Finalize, so changes to SQL, variables or the
  // connection string between calls take effect.
  std::vector<V> Column(const std::string& field) {
    std::vector<V> out;
    query_.Initialize();
    for (query_.First(); !query_.Eof(); query_.Next()) out.push_back(query_.Value(field));
    query_.Finalize();
    return out;
  }
  // Returns the exception text, or the sentinel "(no error)" that tests compare against when
  // success is expected.
  std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }
  // Three rows cover the edge cases: row 1 holds ordinary and extreme values, row 2 mostly NULLs
  // and dates before 1899-12-30, row 3 the smallest int2, an empty text, NaN and -Infinity.
  void MakePatients() {
    Admin("DROP TABLE IF EXISTS hasta");
    Admin(
        "CREATE TABLE hasta(id int4, kucuk int2, buyuk int8, ad text, kod varchar(10), harf char(3), boy float8,"
        " oran float4, tutar numeric(12,2), aktif bool, dogum date, kayit timestamp, an timestamptz, veri bytea,"
        " belge jsonb, o oid, ad_ad name)");
    Admin(
        "INSERT INTO hasta VALUES"
        " (1, 7, 9223372036854775807, 'Çağrı Işık', 'ğüşiöç', 'ab', 1.75, 0.1, 12.50, true, '1980-01-01',"
        "  '2024-02-29 08:30:15.25', '2024-02-29 05:30:15+00', '\\x00ff', '{\"ad\": \"Işık\"}', 12345, 'İğne'),"
        " (2, NULL, -1, 'İsmail Öztürk', NULL, NULL, NULL, NULL, -0.05, false, '1899-12-29', '1899-12-29 06:00',"
        "  NULL, NULL, NULL, NULL, NULL),"
        " (3, -32768, 0, 'ŞÜĞ öç', '', 'xyz', 'NaN', '-Infinity', 'NaN', NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
        "  NULL)");
  }

  std::string connection_;
  PGconn* admin_ = nullptr;
  TfrxReport report_;
  // report_ is declared above query_, so it is constructed first and the pointer passed here
  // refers to a built object.
  TfrxPostgreSQLQuery query_{&report_};
};

TEST_F(PostgreSQLQueryTest, ValuesFollowTheColumnType) {
  MakePatients();
  struct Case {
    int row;
    const char* field;
    V expected;
    const char* why;
  };
  // 08:30:15.25 as a fraction of a day: 30615.25 / 86400, about 0.35434.
  const double kMorning = (8 * 3600 + 30 * 60 + 15.25) / 86400.0;
  const Case cases[] = {
      {0, "id", std::int64_t{1}, "int4"},
      {0, "kucuk", std::int64_t{7}, "int2"},
      {2, "kucuk", std::int64_t{-32768}, "the smallest int2"},
      {0, "buyuk", std::int64_t{9223372036854775807}, "the largest int8"},
      {1, "buyuk", std::int64_t{-1}, "a negative int8"},
      {0, "ad", std::string("\xC7" "a\xF0r\xFD I\xFE\xFDk"), "text: UTF-8 becomes Windows-1254"},
      {1, "ad", std::string("\xDDsmail \xD6zt\xFCrk"), "text with a dotted capital I"},
      {2, "ad", std::string("\xDE\xDC\xD0 \xF6\xE7"), "capitals and small letters"},
      {0, "kod", std::string("\xF0\xFC\xFEi\xF6\xE7"), "varchar"},
      {1, "kod", V{}, "NULL"},
      {2, "kod", std::string(), "an empty text is not NULL"},
      {0, "harf", std::string("ab "), "char(3) comes padded, as the server writes it"},
      {0, "boy", 1.75, "float8"},
      {0, "oran", 0.1, "float4 as the server writes it, shortest form"},
      {2, "boy", std::nan(""), "float8 NaN"},
      {2, "oran", -HUGE_VAL, "float4 -Infinity"},
      {0, "tutar", 12.5, "numeric"},
      {1, "tutar", -0.05, "a negative numeric below one"},
      {2, "tutar", std::nan(""), "numeric NaN"},
      {0, "aktif", true, "bool true"},
      {1, "aktif", false, "bool false"},
      {2, "aktif", V{}, "bool NULL"},
      {0, "dogum", TfrxDateTime{29221}, "date"},
      {1, "dogum", TfrxDateTime{-1}, "the day before 1899-12-30"},
      {0, "kayit", TfrxDateTime{45351 + kMorning}, "timestamp with a fraction of a second"},
      {1, "kayit", TfrxDateTime{-1.25}, "before 1899-12-30 the time counts away from zero"},
      {0, "an", TfrxDateTime{45351 + kMorning - 0.25 / 86400}, "timestamptz in the session's zone (+03)"},
      {0, "veri", std::string("\\x00ff"), "bytea: its text"},
      {0, "belge", std::string("{\"ad\": \"I\xFE\xFDk\"}"), "jsonb: its text"},
      {0, "o", std::int64_t{12345}, "oid"},
      {0, "ad_ad", std::string("\xDD\xF0ne"), "name"},
  };
  // The session's zone is Istanbul's: 05:30:15 UTC is 08:30:15 there.
  query_.ConnectionString = connection_ + "&options=-c%20TimeZone%3DEurope/Istanbul";
  // ORDER BY id makes row index 0, 1, 2 match ids 1, 2, 3 in the cases.
  SetSQL("SELECT * FROM hasta ORDER BY id");
  for (const Case& c : cases) {
    // Each case reruns the whole query and reads only its own field.
    const std::vector<V> values = Column(c.field);
    // Stops at the first case whose run returned the wrong row count, since indexing below would
    // then be meaningless.
    ASSERT_EQ(values.size(), 3u) << c.why;
    const V& got = values[static_cast<std::size_t>(c.row)];
    EXPECT_TRUE(Same(got, c.expected)) << c.why << ": got " << Show(got) << ", expected " << Show(c.expected);
  }
}

TEST_F(PostgreSQLQueryTest, FieldTypesFieldListAndCount) {
  MakePatients();
  struct Case {
    const char* field;
    TfrxFieldType expected;
  };
  const Case cases[] = {
      {"id", TfrxFieldType::fftNumeric},    {"buyuk", TfrxFieldType::fftNumeric},
      {"boy", TfrxFieldType::fftNumeric},   {"tutar", TfrxFieldType::fftNumeric},
      {"dogum", TfrxFieldType::fftNumeric}, {"an", TfrxFieldType::fftNumeric},
      {"aktif", TfrxFieldType::fftBoolean}, {"ad", TfrxFieldType::fftString},
      {"harf", TfrxFieldType::fftString},   {"belge", TfrxFieldType::fftString},
  };
  // After Initialize alone, field types and names come from the result description; no row needs
  // to have been read.
  SetSQL("SELECT * FROM hasta ORDER BY id");
  query_.Initialize();
  for (const Case& c : cases) EXPECT_EQ(query_.FieldType(c.field), c.expected) << c.field;
  TStrings fields;
  query_.GetFieldList(fields);
  // All 17 columns of hasta, in table order, so index 3 is the fourth column.
  EXPECT_EQ(fields.Count(), 17);
  EXPECT_EQ(fields[3], "ad");
  // The count stays 0 while rows are still streaming and is filled in only once Eof is reached.
  EXPECT_EQ(query_.RecordCount(), 0) << "unknown before the end";
  while (!query_.Eof()) query_.Next();
  EXPECT_EQ(query_.RecordCount(), 3) << "known once the rows ran out";
}

TEST_F(PostgreSQLQueryTest, ParametersAreBoundNeverSpliced) {
  MakePatients();
  struct Case {
    const char* condition;
    Variant value;  // of the variable "p"
    std::vector<V> ids;
    const char* why;
  };
  // The same fraction of a day as in the column-type test, so the bound timestamp must match the
  // stored one to the millisecond.
  const double kMorning = (8 * 3600 + 30 * 60 + 15.25) / 86400.0;
  const Case cases[] = {
      {"ad = :p", Variant::String("\xC7" "a\xF0r\xFD I\xFE\xFDk"), {std::int64_t{1}}, "Windows-1254 text as UTF-8"},
      {"id = :p", Variant::Int(2), {std::int64_t{2}}, "an integer, its type inferred"},
      {"buyuk = :p", Variant::Int64(9223372036854775807), {std::int64_t{1}}, "a 64-bit integer"},
      {"tutar < :p", Variant::Double(0.0), {std::int64_t{2}}, "a real"},
      {"aktif = :p", Variant::Boolean(true), {std::int64_t{1}}, "a Boolean"},
      {"dogum = :p", Variant::Date(29221), {std::int64_t{1}}, "a date as ISO text"},
      {"kayit = :p", Variant::Date(45351 + kMorning), {std::int64_t{1}}, "a date and time with milliseconds"},
      {":p::text IS NULL", Variant::Null(), {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}, "null is NULL"},
      {"id = :p OR id = :P + 1", Variant::Int(1), {std::int64_t{1}, std::int64_t{2}}, "one name, one number"},
      {"id::text = ':p' OR id = :p -- :p\n", Variant::Int(3), {std::int64_t{3}}, "a literal and a comment"},
      {"ad <> $$:p$$ AND id = :p::int", Variant::String("2"), {std::int64_t{2}}, "a dollar quote and a cast"},
      {"ad = :p", Variant::String("x'; DROP TABLE hasta; --"), {}, "a quote and a statement stay data"},
      {"ad = :p", Variant::String("x' OR '1'='1"), {}, "a value cannot widen the condition"},
  };
  // One variable "p" serves every case; its value is replaced per case rather than a new variable
  // being added.
  Variable("p", Variant::Null());
  for (const Case& c : cases) {
    report_.Variables.back().Value = c.value;
    // Newlines around the condition let the case with a trailing -- comment end that comment
    // before ORDER BY.
    SetSQL(std::string("SELECT id FROM hasta\nWHERE ") + c.condition + "\nORDER BY id");
    std::vector<V> ids;
    // Any exception is recorded rather than thrown, so one bad case does not hide the rest.
    const std::string error = ErrorOf([&] { ids = Column("id"); });
    EXPECT_EQ(error, "(no error)") << c.why;
    EXPECT_EQ(ids.size(), c.ids.size()) << c.why;
    // Compares only as far as both vectors go; a length mismatch has already been reported by the
    // line above.
    for (std::size_t i = 0; i < ids.size() && i < c.ids.size(); ++i) EXPECT_EQ(ids[i], c.ids[i]) << c.why;
  }
  // Confirms that the injection-looking values ran no statement of their own.
  EXPECT_EQ(Admin("SELECT count(*) FROM hasta"), "3") << "the table is still there, with its rows";
}

// The whole run shares one snapshot, and First executes again with the new parameter value.
TEST_F(PostgreSQLQueryTest, FirstRunsAgainForANewParameterInTheSameSnapshot) {
  MakePatients();
  Variable("p", Variant::Int(1));
  SetSQL("SELECT id, ad FROM hasta WHERE id = :p");
  query_.Initialize();
  query_.First();
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{1}});
  // Written after the run began: the run's snapshot does not see it.
  Admin("UPDATE hasta SET ad = 'yeni' WHERE id = 3");
  report_.Variables.back().Value = Variant::Int(3);
  query_.First();
  EXPECT_EQ(query_.Value("id"), V{std::int64_t{3}});
  // Row 3 still shows its name from MakePatients, not 'yeni'.
  EXPECT_EQ(query_.Value("ad"), V{std::string("\xDE\xDC\xD0 \xF6\xE7")}) << "one snapshot for the whole run";
}

TEST_F(PostgreSQLQueryTest, EmptySQLReadsTheTableNamedByUserNameInStoredOrder) {
  // The table name holds a non-ASCII letter, a space and doubled quotes, so reading by name must
  // quote the identifier.
  Admin("DROP TABLE IF EXISTS \"sıra \"\"x\"\"\"");
  Admin("CREATE TABLE \"sıra \"\"x\"\"\"(n int4)");
  Admin("INSERT INTO \"sıra \"\"x\"\"\" VALUES (3), (1), (2)");
  // The user name is the Windows-1254 form of that name, with plain double quotes that the query
  // must escape when it builds the identifier.
  query_.SetUserName("s\xFDra \"x\"");
  // 3, 1, 2 is the insert order; reading by name adds no ORDER BY.
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{3}, std::int64_t{1}, std::int64_t{2}}));
}

TEST_F(PostgreSQLQueryTest, ATableReadWholeIsScannedFromItsFirstBlock) {
  // A view stands in for the table: it shows the setting its reading runs under.
  Admin("CREATE OR REPLACE VIEW scan_setting AS SELECT current_setting('synchronize_seqscans') AS s");
  // With no SQL set, the query reads the relation named by the user name.
  query_.SetUserName("scan_setting");
  EXPECT_EQ(Column("s"), (std::vector<V>{std::string("off")}))
      << "a scan joining another session's would start the table in its middle";
  // Custom SQL runs without that session change.
  SetSQL("SELECT current_setting('synchronize_seqscans') AS s");
  EXPECT_EQ(Column("s"), (std::vector<V>{std::string("on")})) << "the author's own query keeps the server's setting";
}

TEST_F(PostgreSQLQueryTest, TheConnectionStringIsTheEnginesTextSentAsUtf8) {
  Admin("DROP ROLE IF EXISTS \"müşteri\"");
  Admin("CREATE ROLE \"müşteri\" LOGIN");
  // As a template stores it: Windows-1254 bytes.
  std::string cs = connection_;
  // Swaps the 12 characters "user=zentavo" for a Windows-1254 role name, so the connection string
  // is expected to contain that text.
  cs.replace(cs.find("user=zentavo"), 12, "user=m\xFC\xFEteri");
  query_.ConnectionString = cs;
  SetSQL("SELECT current_user AS u");
  // The role name comes back from the server converted into the same Windows-1254 bytes.
  EXPECT_EQ(Column("u"), (std::vector<V>{std::string("m\xFC\xFEteri")}));
}

TEST_F(PostgreSQLQueryTest, TheReportsStopFlagCancelsTheStatementOnTheServer) {
  query_.ConnectionString = connection_ + "&application_name=zentavo_cancel_test";
  SetSQL("SELECT pg_sleep(60) AS s");
  // The flags are set from another thread after 300 ms while Initialize is blocked in
  // pg_sleep(60).
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    report_.Terminated = true;
    report_.Interrupt = true;
  });
  const std::string error = ErrorOf([&] { query_.Initialize(); });
  stopper.join();
  // The exact message, so cancellation must not surface as a server error text.
  EXPECT_EQ(error, "Dataset \"Q\": the query was stopped before it finished");
  // The server ended the statement itself: the session waits, it does not sleep on.
  EXPECT_EQ(Admin("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'zentavo_cancel_test'"
                  " AND state = 'active'"),
            "0");
  query_.Finalize();
  // Both flags are reset; left set, the next run would be stopped at once.
  report_.Interrupt = false;
  report_.Terminated = false;
  SetSQL("SELECT 7 AS n");
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{7}})) << "the next run works";
}

TEST_F(PostgreSQLQueryTest, FinalizeEndsTheSession) {
  query_.ConnectionString = connection_ + "&application_name=zentavo_session_test";
  SetSQL("SELECT 1 AS n");
  const std::string sessions = "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'zentavo_session_test'";
  query_.Initialize();
  EXPECT_EQ(Admin(sessions), "1");
  query_.Finalize();
  // The server notes a closed session a moment later.
  std::string left = Admin(sessions);
  // Polls up to 100 times at 20 ms, about two seconds, for the server to drop the session.
  for (int i = 0; i < 100 && left != "0"; ++i) {
    usleep(20000);
    left = Admin(sessions);
  }
  EXPECT_EQ(left, "0");
}

TEST_F(PostgreSQLQueryTest, ErrorsCarryTheServersMessage) {
  MakePatients();
  // The sequence exists so that the nextval case fails only for being in a read-only transaction,
  // not for a missing object.
  Admin("DROP SEQUENCE IF EXISTS sira; CREATE SEQUENCE sira");
  struct Case {
    const char* sql;
    const char* message;
    const char* why;
  };
  const Case cases[] = {
      {"SELEC * FROM hasta", "Dataset \"Q\": syntax error at or near \"SELEC\"", "a syntax error"},
      {"SELECT * FROM yok", "Dataset \"Q\": relation \"yok\" does not exist", "a missing table"},
      {"SELECT nextval('sira')", "cannot execute nextval() in a read-only transaction",
       "the transaction is read-only"},
      {"DELETE FROM hasta", "syntax error at or near \"DELETE\"", "only a query can be a cursor"},
      {"SELECT * FROM hasta WHERE id = :yok", "parameter :yok has no value: the report has no variable \"yok\"",
       "a missing variable"},
      {"SELECT * FROM hasta WHERE id = $1", "the query holds the positional parameter $1", "positional parameters"},
      {"SELECT '1e400'::numeric AS n", "Dataset \"Q\", row 1: \"1", "a numeric beyond a double"},
      {"SELECT 'infinity'::date AS d",
       "Dataset \"Q\", row 1: \"infinity\" in field d is not a Date (a day of the years 1 to 9999)", "an infinite date"},
      {"SELECT '10000-01-01 00:00'::timestamp AS t", "\"10000-01-01 00:00:00\" in field t is not a DateTime",
       "a timestamp beyond the year 9999"},
      {"SELECT 1/0", "division by zero", "an error while the first rows are made"},
  };
  for (const Case& c : cases) {
    SetSQL(c.sql);
    const std::string error = ErrorOf([&] { query_.Initialize(); });
    // Substring match: the server's wording follows the "Dataset" prefix, and some messages go on
    // past the checked text.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
    // Finalize after each failed Initialize leaves the query ready for the next case.
    query_.Finalize();
  }
  SetSQL("SELECT '1e400'::numeric AS n");
  EXPECT_NE(ErrorOf([&] { query_.Initialize(); }).find("in field n is not a Float (beyond the range of a double)"),
            std::string::npos);
  query_.Finalize();
  SetSQL("SELECT 1 AS n");
  query_.Initialize();
  // Reading a field that is not in the result throws with the dataset name, not a crash or a null.
  EXPECT_EQ(ErrorOf([&] { query_.Value("m"); }), "Dataset \"Q\" has no field \"m\"");
  // The DELETE case left the rows untouched.
  EXPECT_EQ(Admin("SELECT count(*) FROM hasta"), "3");
}

TEST_F(PostgreSQLQueryTest, ABadPasswordIsReportedWithoutThePassword) {
  struct Case {
    std::string connection;
    const char* secret;
    const char* why;
  };
  // The role zentavo_pw must give its password; start.sh set it.
  const std::string base = connection_;
  // The role is derived from the default user text; the ASSERT guards the replace below.
  const std::size_t user = base.find("user=zentavo");
  ASSERT_NE(user, std::string::npos) << base;
  std::string pw = base;
  pw.replace(user, 12, "user=zentavo_pw");
  const Case cases[] = {
      {pw + "&password=yanlis-Parola-42", "yanlis-Parola-42", "a password parameter in the URI"},
      {pw + "&password=yanl%C4%B1%C5%9F-%C5%9Fifre", "yanl", "a percent-encoded Turkish password"},
  };
  for (const Case& c : cases) {
    query_.ConnectionString = c.connection;
    SetSQL("SELECT 1");
    const std::string error = ErrorOf([&] { query_.Initialize(); });
    EXPECT_NE(error.find("password authentication failed for user \"zentavo_pw\""), std::string::npos)
        << c.why << ": " << error;
    EXPECT_EQ(error.find(c.secret), std::string::npos) << c.why << ": " << error;
    // The connection string's own text must never appear in the error.
    EXPECT_EQ(error.find("zentavo_test"), std::string::npos) << "the connection string is never shown: " << error;
    query_.Finalize();
  }
  // The password start.sh gave the role, proving the failures above came from the wrong password
  // alone.
  query_.ConnectionString = pw + "&password=zentavo-secret";
  SetSQL("SELECT current_user AS u");
  EXPECT_EQ(Column("u"), (std::vector<V>{std::string("zentavo_pw")})) << "the right password is accepted";
}

TEST_F(PostgreSQLQueryTest, AServerThatEndsTheSessionBetweenBatchesFailsTheNextFetch) {
  SetSQL("SELECT pg_backend_pid() AS pid, g FROM generate_series(1, 5000) g");
  query_.Initialize();
  query_.First();
  // The backend pid comes from the first row, so the admin connection can end exactly this
  // session.
  const std::int64_t pid = std::get<std::int64_t>(query_.Value("pid"));
  EXPECT_EQ(Admin("SELECT pg_terminate_backend(" + std::to_string(pid) + ")"), "t");
  int rows = 0;
  // Rows of the first batch are already on the client; the next fetch hits the dead session and
  // throws out of the loop.
  const std::string error = ErrorOf([&] {
    for (; !query_.Eof(); query_.Next()) ++rows;
  });
  // The counted rows equal one full batch, so the error came exactly at the batch boundary.
  EXPECT_EQ(rows, TfrxPostgreSQLQuery::kBatchRows) << "the first batch was already here";
  EXPECT_NE(error.find("Dataset \"Q\": reading rows: "), std::string::npos) << error;
  EXPECT_NE(error.find("terminating connection"), std::string::npos) << error;
  query_.Finalize();
  SetSQL("SELECT 7 AS n");
  // After Finalize a fresh run opens a new connection instead of reusing the broken one.
  EXPECT_EQ(Column("n"), (std::vector<V>{std::int64_t{7}})) << "the next run connects again";
}

TEST_F(PostgreSQLQueryTest, OneStepBackAcrossABatchBoundary) {
  SetSQL("SELECT g FROM generate_series(1, 2500) g");
  query_.Initialize();
  query_.First();
  // kBatchRows steps from row 1 land on row kBatchRows + 1, which these expectations put at 1001,
  // the first row of the second batch.
  for (int i = 0; i < TfrxPostgreSQLQuery::kBatchRows; ++i) query_.Next();
  EXPECT_EQ(query_.Value("g"), V{std::int64_t{1001}}) << "the first row of the second batch";
  // One row from the previous batch is kept, so Prior can cross the boundary once.
  query_.Prior();
  EXPECT_EQ(query_.Value("g"), V{std::int64_t{1000}}) << "the last row of the first batch is kept";
  // A second step back would need a row the query no longer holds, so it throws.
  EXPECT_NE(ErrorOf([&] { query_.Prior(); }).find("cannot step back more than one row"), std::string::npos);
  query_.Next();
  EXPECT_EQ(query_.Value("g"), V{std::int64_t{1001}});
  query_.Next();
  EXPECT_EQ(query_.Value("g"), V{std::int64_t{1002}});
  int rest = 0;
  // From row 1002, rows 1002 to 2500 are counted: 1499, which is 2500 - 1001.
  for (; !query_.Eof(); query_.Next()) ++rest;
  EXPECT_EQ(rest, 2500 - 1001);
  // Stepping past the end leaves the last row current rather than clearing it.
  EXPECT_EQ(query_.Value("g"), V{std::int64_t{2500}}) << "the last row stays at the end";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; Clang reports AddressSanitizer through __has_feature instead.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(PostgreSQLQueryTest, MemoryStaysFlatOverManyRows) {
  // The sanitizer keeps freed memory aside, so the process grows with every batch it frees.
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer holds freed memory back: resident size says nothing here";
  // Each row is g and 200 letters ş, 400 bytes in UTF-8. Had the source
  // taken the whole result at once, libpq would hold every value with its
  // NUL (about 408 bytes), a 16-byte slot for each of the two values and a
  // pointer to the row: some 450 bytes a row, 135 MB for 300,000 rows,
  // before a single row is converted (psql, which reads a result whole,
  // peaks some 150 MB above its start on this query). A batch of 1,000 rows
  // is under 0.5 MB.
  constexpr int kRows = 300000;
  // 300,000 rows at about 450 bytes each: 135,000,000 bytes.
  constexpr long long kWholeResult = kRows * 450LL;
  // 50 MiB, 52,428,800 bytes, well under half of the whole-result size (67,500,000), so a streamed
  // read and a whole one fall clearly apart.
  constexpr long long kBound = 50LL << 20;
  static_assert(kBound < kWholeResult / 2, "the bound must tell a streamed read from a whole one");
  SetSQL("SELECT g, repeat('\xFE', 200) AS t FROM generate_series(1, " + std::to_string(kRows) + ") g");
  // Measured from before the connection and the query: a source that read
  // every row in Initialize or First is caught there too.
  const long long before = ResidentBytes();
  // A negative reading means statm could not be read, and the growth check would mean nothing.
  ASSERT_GT(before, 0);
  long long peak = before;
  // Peak is sampled at set points, not continuously, so a short spike between samples could go
  // unseen.
  auto sample = [&peak] { peak = std::max(peak, ResidentBytes()); };
  query_.Initialize();
  sample();
  query_.First();
  sample();
  std::int64_t count = 0, sum = 0;
  std::size_t text = 0;
  for (; !query_.Eof(); query_.Next()) {
    // Sampling every 500 rows takes at least one reading inside each 1,000-row batch.
    if (++count % 500 == 0) sample();
    sum += std::get<std::int64_t>(query_.Value("g"));
    text = std::get<std::string>(query_.Value("t")).size();
  }
  sample();
  EXPECT_EQ(count, kRows);
  // The sum of 1 to 300,000 is 45,000,150,000; it fits in int64 and catches a skipped or repeated
  // row.
  EXPECT_EQ(sum, std::int64_t{kRows} * (kRows + 1) / 2) << "every row once";
  EXPECT_EQ(text, 200u) << "the query is Windows-1254 text: ş is one byte there and two on the way";
  EXPECT_LT(peak - before, kBound) << "grew from " << before << " to a peak of " << peak << " bytes";
  // Once the rows have run out, the count is known and equals every row read.
  EXPECT_EQ(query_.RecordCount(), kRows);
}

}  // namespace
}  // namespace zentavo::testing

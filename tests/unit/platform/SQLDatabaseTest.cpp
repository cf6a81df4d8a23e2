// The database modules behind platform/SQLDatabase.h, reached as a report
// reaches them: an SQLite file opened read-only, a statement's outcome and
// its values as SQLite stores them, the stop flag; and libpq's reading of
// connection strings. No database library is linked into this test: every
// call goes through the modules.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/SQLDatabase.h"

namespace zentavo {
namespace {

// Each test gets its own directory from mkdtemp, holding one empty file, empty.db. Open reaches
// that file through the module, and TearDown removes the directory with whatever the test left in
// it.
class SQLiteModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array and
    // not a string literal; a null return fails SetUp before dir_ is set.
    char pattern[] = "/tmp/zentavo-sqlmod.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // An empty file is an empty database to SQLite.
    std::ofstream(dir_ + "/empty.db").flush();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stop flag goes straight to OpenSQLiteReadOnly. A failed open reports the module's error
  // text but still returns null, so every caller asserts on it before use.
  std::unique_ptr<SQLiteDatabase> Open(SQLStopFlag stop = {}) {
    std::string error;
    std::unique_ptr<SQLiteDatabase> db = OpenSQLiteReadOnly(dir_ + "/empty.db", std::move(stop), error);
    EXPECT_NE(db, nullptr) << error;
    return db;
  }

  std::string dir_;
};

// Read-only means open only: a missing path gives null and SQLite's own message, and no file is
// left behind as an opening that may create would leave one.
TEST_F(SQLiteModuleTest, AMissingFileIsNeitherOpenedNorCreated) {
  std::string error;
  EXPECT_EQ(OpenSQLiteReadOnly(dir_ + "/none.db", {}, error), nullptr);
  EXPECT_EQ(error, "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.db"));
}

// Ready is the only outcome that carries a statement: Empty, SeveralStatements, Writes and Failed
// carry none, as the second check in the loop demands row by row.
TEST_F(SQLiteModuleTest, OnlyOneStatementThatReadsIsPrepared) {
  struct Case {
    const char* sql;
    SQLitePrepare outcome;
    const char* why;
  };
  const Case cases[] = {
      {"SELECT 1", SQLitePrepare::Ready, "one statement that reads"},
      {"SELECT 1;  -- the end", SQLitePrepare::Ready, "a semicolon and a comment after it are no statement"},
      {"", SQLitePrepare::Empty, "no text"},
      {"  /* nothing */ ", SQLitePrepare::Empty, "only a comment"},
      {"SELECT 1; SELECT 2", SQLitePrepare::SeveralStatements, "a second statement would go unseen"},
      {"SELECT 1; SELEC", SQLitePrepare::SeveralStatements, "a second one that does not even parse"},
      {"CREATE TABLE t(x)", SQLitePrepare::Writes, "a statement that would write"},
      {"SELEC 1", SQLitePrepare::Failed, "SQLite's own syntax error"},
      {"SELECT * FROM nosuch", SQLitePrepare::Failed, "a table that is not there"},
  };
  std::unique_ptr<SQLiteDatabase> db = Open();
  ASSERT_NE(db, nullptr);
  for (const Case& c : cases) {
    SQLitePrepared p = db->Prepare(c.sql);
    EXPECT_EQ(p.outcome, c.outcome) << c.why;
    EXPECT_EQ(p.statement != nullptr, c.outcome == SQLitePrepare::Ready) << c.why;
  }
  // The same failing text is prepared again just before ErrorText is read, so the message checked
  // is this statement's whatever the order of the cases above.
  EXPECT_EQ(db->Prepare("SELECT * FROM nosuch").outcome, SQLitePrepare::Failed);
  EXPECT_EQ(db->ErrorText(), "no such table: nosuch");
}

// SQLite classes ATTACH as reading, so it prepares Ready and fails only when stepped: the
// connection allows no attached database at all, and the message names that limit of 0.
TEST_F(SQLiteModuleTest, NoOtherDatabaseCanBeAttached) {
  std::unique_ptr<SQLiteDatabase> db = Open();
  ASSERT_NE(db, nullptr);
  // SQLite counts ATTACH as reading: the limit of none is what stops it.
  SQLitePrepared p = db->Prepare("ATTACH '" + dir_ + "/empty.db' AS o");
  ASSERT_EQ(p.outcome, SQLitePrepare::Ready);
  EXPECT_EQ(p.statement->Step(), SQLiteStep::Failed);
  EXPECT_EQ(db->ErrorText(), "too many attached databases - max 0");
}

// A double-quoted name that matches no column fails as a missing column; it never falls back to
// being the text abc.
TEST_F(SQLiteModuleTest, DoubleQuotesNameAColumnAndNeverMakeAString) {
  std::unique_ptr<SQLiteDatabase> db = Open();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Prepare("SELECT \"abc\"").outcome, SQLitePrepare::Failed);
  EXPECT_EQ(db->ErrorText(), "no such column: abc");
}

// Each case selects one expression as column v. It has no declared type, it gives exactly one row,
// and its cell has a storage class and a text form; for Text and Blob, the cell's bytes equal that
// text form.
TEST_F(SQLiteModuleTest, CellsAreValuesAsSQLiteStoresThem) {
  struct Case {
    const char* expression;
    const char* declared;  // of the column: an expression has none
    SQLiteStorage storage;
    const char* text;  // CellText: as the sqlite3 tool prints it
    const char* why;
  };
  const Case cases[] = {
      {"CAST(42 AS INTEGER)", "", SQLiteStorage::Integer, "42", "an integer"},
      {"1.5", "", SQLiteStorage::Float, "1.5", "a real"},
      {"2.0", "", SQLiteStorage::Float, "2.0", "a whole real keeps its point"},
      {"1e100", "", SQLiteStorage::Float, "1.0e+100", "a large real in SQLite's own form"},
      {"'Çağrı'", "", SQLiteStorage::Text, "Çağrı", "UTF-8 text as stored"},
      {"x'00FF41'", "", SQLiteStorage::Blob, "", "a BLOB's bytes (below)"},
      {"NULL", "", SQLiteStorage::Null, "", "NULL"},
  };
  std::unique_ptr<SQLiteDatabase> db = Open();
  ASSERT_NE(db, nullptr);
  for (const Case& c : cases) {
    SQLitePrepared p = db->Prepare(std::string("SELECT ") + c.expression + " AS v");
    ASSERT_EQ(p.outcome, SQLitePrepare::Ready) << c.why;
    SQLiteStatement& s = *p.statement;
    ASSERT_EQ(s.ColumnCount(), 1) << c.why;
    EXPECT_EQ(s.ColumnName(0), "v") << c.why;
    EXPECT_EQ(s.DeclaredType(0), c.declared) << c.why;
    ASSERT_EQ(s.Step(), SQLiteStep::Row) << c.why;
    const SQLiteCell cell = s.Cell(0);
    EXPECT_EQ(cell.storage, c.storage) << c.why;
    if (c.storage == SQLiteStorage::Text || c.storage == SQLiteStorage::Blob) {
      EXPECT_EQ(cell.bytes, s.CellText(0)) << c.why;
    }
    // The explicit length of 3 keeps the leading zero byte, which a plain C string would end at.
    // The literal is split so that the letter is not read as one more hex digit of \xFF.
    EXPECT_EQ(s.CellText(0), c.storage == SQLiteStorage::Blob ? std::string("\x00\xFF" "A", 3) : std::string(c.text))
        << c.why;
    EXPECT_EQ(s.Step(), SQLiteStep::Done) << c.why;
  }
  // The numbers themselves come from the cell's integer and real members, both read from the same
  // row.
  SQLitePrepared p = db->Prepare("SELECT 42, 1.5");
  ASSERT_EQ(p.statement->Step(), SQLiteStep::Row);
  EXPECT_EQ(p.statement->Cell(0).integer, 42);
  EXPECT_EQ(p.statement->Cell(1).real, 1.5);
}

TEST_F(SQLiteModuleTest, ParametersAreBoundByPosition) {
  std::unique_ptr<SQLiteDatabase> db = Open();
  ASSERT_NE(db, nullptr);
  // Parameters are numbered from 1. :a is used twice but counts as one, at 1; the bare ? takes 2,
  // :b 3, :c 4 and :d 5. ParameterName gives nullopt for the nameless ?.
  SQLitePrepared p = db->Prepare("SELECT :a, ?, :a || :b, :c, typeof(:d)");
  ASSERT_EQ(p.outcome, SQLitePrepare::Ready);
  SQLiteStatement& s = *p.statement;
  // :a, ?2, :b, :c, :d: a name used twice is one parameter.
  ASSERT_EQ(s.ParameterCount(), 5);
  EXPECT_EQ(s.ParameterName(1), std::optional<std::string>(":a"));
  EXPECT_EQ(s.ParameterName(2), std::nullopt);
  EXPECT_EQ(s.ParameterName(3), std::optional<std::string>(":b"));
  // The view's length of 5 keeps the quote and the zero byte inside it, and the cell must give
  // back all five bytes.
  EXPECT_TRUE(s.BindText(1, std::string_view("x'y\0z", 5)));
  // This is -(2^53 + 1), which no double holds exactly, so getting it back unchanged shows that it
  // was bound and read as an integer.
  EXPECT_TRUE(s.BindInteger(2, -9007199254740993));
  EXPECT_TRUE(s.BindFloat(3, 0.25));
  EXPECT_TRUE(s.BindText(4, "ş"));
  EXPECT_TRUE(s.BindNull(5));
  // A position past ParameterCount is refused with false, not an error.
  EXPECT_FALSE(s.BindNull(6));  // there is no sixth
  ASSERT_EQ(s.Step(), SQLiteStep::Row);
  EXPECT_EQ(s.Cell(0).bytes, std::string_view("x'y\0z", 5));
  EXPECT_EQ(s.Cell(1).integer, -9007199254740993);
  EXPECT_EQ(s.Cell(3).bytes, "ş");
  EXPECT_EQ(s.Cell(4).bytes, "null");
}

// The flag is a callable the module asks while a statement runs, and each asking is counted.
// Counting 100000 recursive rows runs long enough to be asked: with the flag false the count
// completes, and once it is true a fresh statement stops as Interrupted.
TEST_F(SQLiteModuleTest, TheStopFlagEndsARunningStatement) {
  std::atomic<int> asked{0};
  std::atomic<bool> stop{false};
  std::unique_ptr<SQLiteDatabase> db = Open([&] {
    ++asked;
    return stop.load();
  });
  ASSERT_NE(db, nullptr);
  const char* kLong = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) SELECT count(*) FROM c";
  SQLitePrepared p = db->Prepare(kLong);
  ASSERT_EQ(p.outcome, SQLitePrepare::Ready);
  EXPECT_EQ(p.statement->Step(), SQLiteStep::Row);
  EXPECT_EQ(p.statement->Cell(0).integer, 100000);
  EXPECT_GT(asked.load(), 0) << "the flag is asked while a statement runs";
  stop = true;
  // A new statement is prepared because the first one has already been stepped to its only row.
  p = db->Prepare(kLong);
  ASSERT_EQ(p.outcome, SQLitePrepare::Ready);
  EXPECT_EQ(p.statement->Step(), SQLiteStep::Interrupted);
}

// readable says whether libpq takes the text as keyword=value words or as a URI. password is the
// value it would use, nullopt where none is given; a=b.csv shows that an equals sign alone does
// not make connection words.
TEST(PostgreSQLModuleTest, ConnectionStringsAreReadAsLibpqReadsThem) {
  struct Case {
    const char* text;
    bool readable;
    std::optional<std::string> password;
    const char* why;
  };
  const Case cases[] = {
      {"host=/tmp password=Gizli dbname=x", true, "Gizli", "key=value words"},
      {"password = 'Giz li' dbname=x", true, "Giz li", "a quoted value, blanks around the sign"},
      {R"(password='it\'s')", true, "it's", "a backslash escapes a quote inside quotes"},
      {"postgresql://u:Giz%6Ci@h/db", true, "Gizli", "user:password@ in a URI, percent-decoded"},
      {"postgres:///db?host=/x&password=a%20b", true, "a b", "a password parameter of a URI"},
      {"postgresql://u@h/db", true, std::nullopt, "a URI without a password"},
      {"dbname=x", true, std::nullopt, "no password keyword"},
      {"a=b.csv", false, std::nullopt, "no keyword a"},
      {"rows.csv", false, std::nullopt, "a file name is no connection string"},
      {"host=/tmp dbname", false, std::nullopt, "a keyword without its value"},
  };
  for (const Case& c : cases) {
    const PostgreSQLConnectionWords words = ReadPostgreSQLConnectionString(c.text);
    EXPECT_EQ(words.readable, c.readable) << c.why;
    EXPECT_EQ(words.password, c.password) << c.why;
  }
}

}  // namespace
}  // namespace zentavo

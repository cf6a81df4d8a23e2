// What the PostgreSQL query does before it reaches a server: ":name"
// parameters rewritten as $1..$n around literals, identifiers, comments,
// dollar quotes and casts; and connection strings that libpq rejects, whose
// passwords never reach the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/frxPostgreSQLQuery.h"

namespace zentavo::testing {
namespace {

TEST(PostgreSQLParameters, NamesBecomeNumberedParametersOutsideQuotedText) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* sql;
    const char* text;
    Names names;
    const char* why;
  };
  const Case cases[] = {
      {"SELECT * FROM t WHERE a = :a", "SELECT * FROM t WHERE a = $1", {"a"}, "one parameter"},
      {":a, :b, :a", "$1, $2, $1", {"a", "b"}, "the same name twice gets the same number"},
      {":Ad = :AD", "$1 = $1", {"Ad"}, "names compare with ASCII case ignored"},
      {"(:a,:b)", "($1,$2)", {"a", "b"}, "right after punctuation"},
      {"x=:a", "x=$1", {"a"}, "right after an operator"},
      {":_x1 + :y_2", "$1 + $2", {"_x1", "y_2"}, "underscores and digits"},
      {"SELECT :ad\xC4\xB1", "SELECT $1", {"ad\xC4\xB1"}, "a Turkish letter in a name"},
      {"'x :a' || :a", "'x :a' || $1", {"a"}, "a string literal"},
      {"'it''s :a' :b", "'it''s :a' $1", {"b"}, "a doubled quote inside a literal"},
      {"'\\' :a", "'\\' $1", {"a"}, "a standard string takes no backslash escapes"},
      {"E'\\' :a' :b", "E'\\' :a' $1", {"b"}, "an escape string: backslash-quote stays inside"},
      {"e'\\\\' :a", "e'\\\\' $1", {"a"}, "an escaped backslash ends nothing"},
      {"name'x' :a", "name'x' $1", {"a"}, "an E ending a word is no escape prefix"},
      {"\"col:a\" = :a", "\"col:a\" = $1", {"a"}, "a quoted identifier"},
      {"\"a\"\"b:c\" :c", "\"a\"\"b:c\" $1", {"c"}, "a doubled quote inside an identifier"},
      {"-- :a\n:b", "-- :a\n$1", {"b"}, "a line comment ends at the line break"},
      {"/* :a /* :b */ :c */ :d", "/* :a /* :b */ :c */ $1", {"d"}, "block comments nest"},
      {"a /* x */ - :b", "a /* x */ - $1", {"b"}, "after a comment the text goes on"},
      {"x::int, :a::text", "x::int, $1::text", {"a"}, "the cast operator"},
      {"$$ :a $$ || :b", "$$ :a $$ || $1", {"b"}, "a dollar-quoted string"},
      {"$fn$ :a $x$ :b $fn$ :c", "$fn$ :a $x$ :b $fn$ $1", {"c"}, "a tagged dollar quote ends only at its tag"},
      {"a$b :c", "a$b $1", {"c"}, "a dollar sign inside a word is no quote"},
      {"arr[1:n], arr[lo:hi]", "arr[1:n], arr[lo:hi]", {}, "array slices stay"},
      {"f(a => 1, b := 2)", "f(a => 1, b := 2)", {}, "named arguments stay"},
      {":1 :", ":1 :", {}, "a name starts with a letter"},
      {"'never closed :a", "'never closed :a", {}, "an unclosed literal runs to the end"},
      {"/* never closed :a", "/* never closed :a", {}, "an unclosed comment runs to the end"},
      {"SELECT '$1', \"$2\", $$ $3 $$ -- $4", "SELECT '$1', \"$2\", $$ $3 $$ -- $4", {},
       "positional markers inside quoted text are text"},
  };
  for (const Case& c : cases) {
    PostgreSQLStatement s = RewriteNamedParameters(c.sql);
    EXPECT_EQ(s.text, c.text) << c.why;
    EXPECT_EQ(s.names, c.names) << c.why;
  }
}

TEST(PostgreSQLParameters, PositionalParametersOfTheTextAreRefused) {
  struct Case {
    const char* sql;
    const char* marker;
    const char* why;
  };
  const Case cases[] = {
      {"SELECT $1", "$1", "alone"},
      {"SELECT $12 + :a", "$12", "beside a named one: the numbers would clash"},
  };
  for (const Case& c : cases) {
    try {
      RewriteNamedParameters(c.sql);
      ADD_FAILURE() << c.why << ": no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("the query holds the positional parameter ") + c.marker + ": parameters are written :name")
          << c.why;
    }
  }
}

TEST(PostgreSQLParameters, ARejectedConnectionStringNeverShowsItsPassword) {
  struct Case {
    const char* connection;
    const char* secret;
    const char* reason;  // a part of libpq's own message
    const char* why;
  };
  const Case cases[] = {
      {"postgresql://zentavo:gizli%zzparola@/db", "gizli", "invalid percent-encoded token",
       "libpq quotes the bad token: the password as written"},
      {"postgresql://zentavo:s3cr3t%21@/db?nonsense=1", "s3cr3t", "invalid URI query parameter",
       "a URI with a password and a bad parameter"},
      {"host=/tmp password=Sifre123 foo=bar", "Sifre123", "invalid connection option", "a key=value string"},
      {"host=/tmp password='ok gizli' bozuk", "gizli", "missing \"=\" after \"bozuk\"",
       "a quoted password with a blank"},
  };
  for (const Case& c : cases) {
    TfrxPostgreSQLQuery q;
    q.SetUserName("P");
    q.ConnectionString = c.connection;
    q.SQL.SetText("SELECT 1");
    std::string message = "(no error)";
    try {
      q.Initialize();
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find("Dataset \"P\": cannot connect to the PostgreSQL server: "), std::string::npos)
        << c.why << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.why << ": " << message;
    EXPECT_EQ(message.find(c.secret), std::string::npos) << c.why << ": " << message;
  }
}

TEST(PostgreSQLParameters, AMissingConnectionStringIsRefusedBeforeAnyServerIsAsked) {
  TfrxPostgreSQLQuery q;
  q.SetUserName("P");
  q.SQL.SetText("SELECT 1");
  try {
    q.Initialize();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Dataset \"P\": ConnectionString names no PostgreSQL database")
        << "libpq's defaults would reach the machine's own server";
  }
}

}  // namespace
}  // namespace zentavo::testing

// Passwords of PostgreSQL connection strings cut out of text that a message
// shows (a command line's option, say), in every form they are written;
// and the key=value form told from file names.
#include <gtest/gtest.h>

#include <string>

#include "report/frxConnectionSecrets.h"

namespace zentavo::testing {
namespace {

TEST(ConnectionSecretsTest, PasswordsAreCutOutOfText) {
  struct Case {
    const char* text;
    const char* shown;
    const char* why;
  };
  const Case cases[] = {
      {"postgresql://u:Gizli42@host/db", "postgresql://u:***@host/db", "user:password@ in a URI"},
      {"Rows=postgres://u:Gizli42@host/db", "Rows=postgres://u:***@host/db", "a URI after an alias"},
      {"postgresql:///db?host=/x&password=Gizli42&port=5", "postgresql:///db?host=/x&password=***&port=5",
       "a password parameter"},
      {"postgresql://u:Giz%6Ci42@h/db", "postgresql://u:***@h/db", "percent-encoded as written"},
      {"x postgresql://u:Gizli42@h/db, then Gizli42 again", "x postgresql://u:***@h/db, then *** again",
       "the decoded form wherever it stands"},
      {"host=/tmp password=Gizli42 dbname=x", "host=/tmp password=*** dbname=x", "key=value words"},
      {"Rows=host=/tmp password='Giz li' dbname=x", "Rows=host=/tmp password=*** dbname=x", "a quoted value"},
      {"rows.csv", "rows.csv", "no connection string, nothing cut"},
      {"Rows=postgresql://u@h/db", "Rows=postgresql://u@h/db", "a URI without a password"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideConnectionPasswords(c.text), c.shown) << c.why;
}

TEST(ConnectionSecretsTest, KeyValueConnectionStringsAreToldFromFileNames) {
  struct Case {
    const char* text;
    bool expected;
    const char* why;
  };
  const Case cases[] = {
      {"host=/tmp dbname=lab", true, "libpq keywords with values"},
      {"dbname = lab", true, "blanks around the sign"},
      {"rows.csv", false, "a file name"},
      {"a=b.csv", false, "a file name with a sign: no keyword a"},
      {"postgresql://h/lab", false, "a URI is not the key=value form"},
      {"", false, "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKeyValueConnectionString(c.text), c.expected) << c.why;
}

}  // namespace
}  // namespace zentavo::testing

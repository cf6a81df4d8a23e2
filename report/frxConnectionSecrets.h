// Passwords of PostgreSQL connection strings kept out of messages: the
// forms in which a password may come back (as written, percent-decoded, as
// libpq reads it), and the cutting out of them, for the PostgreSQL source's
// messages and for a program that shows a command line's option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentavo {

// The password of a connection string (a libpq URI or key=value string) in
// every form a message may show it, even when libpq cannot read the string
// (its messages quote the parts they reject); longer forms first.
std::vector<std::string> ConnectionPasswords(std::string_view connection);

// `text` with every one of `secrets` replaced by "***".
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets);

// `text` (an option as typed, say) with the password of every connection
// string in it replaced by "***": a URI from its scheme on, and "password"
// entries of key=value text.
std::string HideConnectionPasswords(std::string text);

// Whether libpq reads `text` as a key=value connection string
// ("host=... dbname=..."): every word a known keyword with a value.
bool IsKeyValueConnectionString(const std::string& text);

}  // namespace zentavo

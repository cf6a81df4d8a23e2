// Fuzzes the rewriting of ":name" query parameters as PostgreSQL's $1..$n
// with arbitrary query text: quotes, comments and dollar quotes that never
// close, nested comments, casts and names at the very end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Text.h"
#include "report/frxPostgreSQLQuery.h"

namespace {
bool NameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool NameChar(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  zentavo::PostgreSQLStatement s;
  try {
    s = zentavo::RewriteNamedParameters(sql);
  } catch (const std::runtime_error&) {
    return 0;  // positional parameters of the text's own
  }
  // Without a colon there is nothing to rewrite.
  if (sql.find(':') == std::string::npos && (s.text != sql || !s.names.empty())) std::abort();
  // Each name a name, none twice; each stands for at least one marker.
  std::size_t dollars = 0;
  for (char c : s.text) dollars += c == '$';
  if (dollars < s.names.size()) std::abort();
  for (std::size_t i = 0; i < s.names.size(); ++i) {
    const std::string& n = s.names[i];
    if (n.empty() || !NameStart(static_cast<unsigned char>(n[0]))) std::abort();
    for (char c : n)
      if (!NameChar(static_cast<unsigned char>(c))) std::abort();
    for (std::size_t j = 0; j < i; ++j)
      if (zentavo::SameTextAscii(s.names[j], n)) std::abort();
  }
  // A two-byte ":a" becomes at most "$" and seven digits.
  if (s.text.size() > sql.size() * 4 + 8) std::abort();
  return 0;
}

// Passwords of connection strings, found in every form and cut out of text.
#include "report/frxConnectionSecrets.h"

#include <algorithm>
#include <optional>

#include "platform/SQLDatabase.h"
#include "platform/Text.h"

namespace zentavo {

namespace {

// Each "%" followed by two hex digits becomes the byte they spell, so "p%40ss" gives "p@ss"; a "%"
// without two hex digits after it, as in "100%", is copied as it is.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// Collects every distinct non-empty form of the password from two sources: libpq's own reading,
// and a scan of the text itself, so a password is still found in a string libpq rejects.
std::vector<std::string> ConnectionPasswords(std::string_view connection) {
  const std::string cs(connection);
  std::vector<std::string> forms;
  // Skips empty and already-collected strings, so the raw and decoded forms appear once when they
  // are equal.
  auto add = [&forms](std::string s) {
    if (!s.empty() && std::find(forms.begin(), forms.end(), s) == forms.end()) forms.push_back(std::move(s));
  };
  const std::string_view s(cs);
  // libpq finds a password only under that keyword or in a URI: other text
  // (a file name in a usage error) does not load the PostgreSQL module.
  if (s.find("password") != std::string_view::npos || s.starts_with("postgresql://") || s.starts_with("postgres://"))
    if (std::optional<std::string> password = ReadPostgreSQLConnectionString(cs).password) add(std::move(*password));

  std::size_t scheme = 0;
  if (s.starts_with("postgresql://")) scheme = 13;
  else if (s.starts_with("postgres://")) scheme = 11;
  if (scheme != 0) {
    // user:password@ before the first "/" (as libpq looks for it), and ?password=.
    const std::size_t at = s.find_first_of("@/", scheme);
    if (at != std::string_view::npos && s[at] == '@') {
      const std::string_view user = s.substr(scheme, at - scheme);
      const std::size_t colon = user.find(':');
      if (colon != std::string_view::npos) {
        add(std::string(user.substr(colon + 1)));
        add(PercentDecoded(user.substr(colon + 1)));
      }
    }
    // Walks each "&"-separated pair after the first "?": the first pair starts after "?", each
    // later one after "&", and the loop ends when no "&" is left.
    std::size_t query = s.find('?', scheme);
    while (query != std::string_view::npos) {
      const std::size_t end = s.find('&', query + 1);
      const std::string_view pair = s.substr(query + 1, end == std::string_view::npos ? std::string_view::npos : end - query - 1);
      if (pair.starts_with("password=")) {
        add(std::string(pair.substr(9)));
        add(PercentDecoded(pair.substr(9)));
      }
      query = end;
    }
  } else {
    // key = value pairs; values quoted with ' (backslash escapes) or up to a blank.
    std::size_t i = 0;
    // Past the end it answers false, so the skipping loops stop at the string's end.
    auto blank = [&s](std::size_t k) { return k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r'); };
    while (i < s.size()) {
      while (blank(i)) ++i;
      const std::size_t keyStart = i;
      while (i < s.size() && s[i] != '=' && !blank(i)) ++i;
      const std::string_view key = s.substr(keyStart, i - keyStart);
      while (blank(i)) ++i;
      // A word with no "=" after it is stepped over one character at a time until a key=value pair
      // starts again.
      if (i >= s.size() || s[i] != '=') {
        ++i;
        continue;
      }
      ++i;
      while (blank(i)) ++i;
      const std::size_t valueStart = i;
      std::string value;
      // In quotes a backslash takes the next character literally. A missing closing quote runs the
      // value to the end of the text.
      if (i < s.size() && s[i] == '\'') {
        for (++i; i < s.size() && s[i] != '\''; ++i) {
          if (s[i] == '\\' && i + 1 < s.size()) ++i;
          value += s[i];
        }
        if (i < s.size()) ++i;
      } else {
        for (; i < s.size() && !blank(i); ++i) {
          if (s[i] == '\\' && i + 1 < s.size()) ++i;
          value += s[i];
        }
      }
      // Both the text as written and its unescaped value are added, so password='a\'b' adds
      // "'a\'b'" and "a'b". The key must be lower-case "password".
      if (key == "password") {
        add(std::string(s.substr(valueStart, i - valueStart)));
        add(value);
      }
    }
  }
  // Longer forms first, so a password inside another one goes whole.
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return forms;
}

// Secrets are replaced in the order given, each at every place it occurs. Skipping the three
// inserted characters keeps a secret that matches part of "***" from being found again in its own
// replacement.
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    std::size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
      text.replace(at, secret.size(), "***");
      at += 3;
    }
  }
  return text;
}

// A URI inside other text does not start the text, so the whole-text pass misses it. Each
// occurrence is therefore parsed again from its scheme to the end, and the merged list is sorted
// longest first once more.
std::string HideConnectionPasswords(std::string text) {
  std::vector<std::string> secrets = ConnectionPasswords(text);
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    for (std::size_t at = text.find(scheme); at != std::string::npos; at = text.find(scheme, at + 1)) {
      std::vector<std::string> more = ConnectionPasswords(std::string_view(text).substr(at));
      secrets.insert(secrets.end(), more.begin(), more.end());
    }
  }
  std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return HideSecrets(std::move(text), secrets);
}

// True only for text that has an "=", that libpq can read, and that does not start with a URI
// scheme.
bool IsKeyValueConnectionString(const std::string& text) {
  if (text.find('=') == std::string::npos) return false;
  if (!ReadPostgreSQLConnectionString(text).readable) return false;
  // A URI parses too; only key=value text is meant here.
  return text.rfind("postgresql://", 0) != 0 && text.rfind("postgres://", 0) != 0;
}

}  // namespace zentavo

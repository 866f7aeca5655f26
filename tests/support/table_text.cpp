/*
 * Turns CSV and JSON text into plain strings so that tests can hold one against the other. The
 * JSON reader is recursive descent over a single cursor that only moves forward: the first error
 * ends the read with no result, and nested values are checked but kept as source text. CsvRows is
 * one pass over the characters, steered by two quoting flags. CsvRecord keys a row by its header,
 * which is the form DifferingFields looks JSON members up in.
 */
#include "support/table_text.h"

#include <cctype>
#include <cstdlib>

namespace sonavel::test {
namespace {

// A strict reader of JSON: every value checked, the top-level members kept.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonMembers> Object() {
    JsonMembers members;
    if (!Take('{')) return std::nullopt;
    if (Take('}')) return End(members);
    // A comma always demands another member, so {"a":1,} fails: String finds the brace where a
    // quote must stand.
    do {
      std::string name, value;
      if (!String(&name) || !Take(':') || !Value(&value)) return std::nullopt;
      members.emplace_back(std::move(name), std::move(value));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return End(members);
  }

 private:
  // Only white space may follow the closing brace. The move is spelled out because `members` is a
  // reference, which a plain return would copy.
  std::optional<JsonMembers> End(JsonMembers& members) {
    Space();
    if (at_ != text_.size()) return std::nullopt;
    return std::move(members);
  }

  void Space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Skips white space even when it then fails, but steps past the character only on a match, so a
  // caller can try another one next.
  bool Take(char c) {
    Space();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A value; `text` gets a string decoded, anything else as written.
  bool Value(std::string* text) {
    // Skipped before `start` is taken, so the kept text has no leading blanks.
    Space();
    if (at_ >= text_.size()) return false;
    const size_t start = at_;
    const char c = text_[at_];
    bool ok;
    if (c == '"') return String(text);
    if (c == '{' || c == '[') {
      ok = Nested(c);
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      ok = Number();
    } else {
      ok = Word("true") || Word("false") || Word("null");
    }
    if (ok) *text = std::string(text_.substr(start, at_ - start));
    return ok;
  }

  // Entered with the cursor on the opening bracket. Value calls back here for inner lists and
  // objects, so each level of nesting is a level of recursion.
  bool Nested(char open) {
    ++at_;
    const char close = open == '{' ? '}' : ']';
    if (Take(close)) return true;
    do {
      std::string ignored;
      if (open == '{' && (!String(&ignored) || !Take(':'))) return false;
      if (!Value(&ignored)) return false;
    } while (Take(','));
    return Take(close);
  }

  // Does not look at what follows the word: "truex" passes here and fails when the caller wants a
  // comma or a closing bracket.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > start;
  }
  bool Number() {
    if (text_[at_] == '-') ++at_;
    // A leading zero is the whole integer part: "012" is read as 0, and the caller then refuses
    // the "12" left over.
    if (at_ < text_.size() && text_[at_] == '0')
      ++at_;
    else if (!Digits())
      return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    return true;
  }

  // A string; \u escapes of ASCII decoded, others kept as written.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control characters must come escaped. Without the cast, UTF-8 bytes from 0x80 up would
      // be negative where char is signed and be refused too.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          *out += e;
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          // substr gives fewer than four characters near the end of the text, which the size test
          // turns into a failure.
          const std::string hex(text_.substr(at_, 4));
          if (hex.size() != 4 || hex.find_first_not_of("0123456789abcdefABCDEF") != hex.npos)
            return false;
          at_ += 4;
          const long code = std::strtol(hex.c_str(), nullptr, 16);
          if (code < 0x80)
            *out += static_cast<char>(code);
          else
            *out += "\\u" + hex;
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<std::vector<std::string>>> CsvRows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  // `quoted` holds between the quotes; `was_quoted` lasts until the cell ends, so that text or a
  // second quote after the closing one is refused.
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes commas and line ends are plain text, and a doubled quote stands for one:
      // "a""b" gives a"b.
      if (c != '"')
        cell += c;
      else if (i + 1 < text.size() && text[i + 1] == '"')
        cell += text[++i];
      else
        quoted = false;
    } else if (c == '"') {
      if (!cell.empty() || was_quoted) return std::nullopt;
      quoted = was_quoted = true;
    } else if (c == ',' || c == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      was_quoted = false;
      if (c == '\n') {
        rows.push_back(std::move(row));
        row.clear();
      }
    } else if (was_quoted) {
      return std::nullopt;  // text after a closing quote
    } else if (c != '\r') {
      cell += c;
    }
  }
  if (quoted) return std::nullopt;
  // Adds a last row that has no line end. "a," still yields two cells, the second empty, while
  // text ending in "\n" adds nothing here.
  if (!cell.empty() || was_quoted || !row.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<JsonMembers> JsonObject(std::string_view text) { return JsonReader(text).Object(); }

std::map<std::string, std::string> CsvRecord(const std::vector<std::string>& header,
                                             const std::vector<std::string>& row) {
  std::map<std::string, std::string> cells;
  // Stops at the shorter of the two, so names without a cell are missing from the map; of a
  // repeated name the last cell stays.
  for (size_t i = 0; i < header.size() && i < row.size(); ++i) cells[header[i]] = row[i];
  return cells;
}

std::vector<std::string> DifferingFields(const JsonMembers& json,
                                         const std::map<std::string, std::string>& csv) {
  std::vector<std::string> differing;
  for (const auto& [name, value] : json) {
    const auto cell = csv.find(name);
    // rfind from position 0 is a test of the first character only.
    if (cell == csv.end() || value.rfind('[', 0) == 0 || value.rfind('{', 0) == 0) continue;
    // Compares spelling, not number: 1.50 against 1.5 counts as a difference.
    if (cell->second != (value == "null" ? "" : value)) differing.push_back(name);
  }
  return differing;
}

std::optional<std::vector<std::string>> WholeLines(std::string_view text) {
  std::vector<std::string> lines;
  // Empty text gives an empty list rather than none, and an empty line is kept: "a\n\n" gives "a"
  // and "".
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace sonavel::test

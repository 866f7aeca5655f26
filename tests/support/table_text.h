#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonavel::test {

// CSV text (RFC 4180) as its rows of cells, quotes undone; none when it is
// not CSV: a quote left open, or one in the middle of an unquoted cell.
std::optional<std::vector<std::vector<std::string>>> CsvRows(std::string_view text);

// A JSON object's members in order: strings decoded, any other value as its
// text. None when the text is not one valid JSON object.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;
std::optional<JsonMembers> JsonObject(std::string_view text);

// A CSV row's cells by the header's names.
std::map<std::string, std::string> CsvRecord(const std::vector<std::string>& header,
                                             const std::vector<std::string>& row);

// The names of the members of a JSON line whose CSV cell of that name holds
// another value: a JSON null is an empty cell; lists and objects, which the
// CSV spells otherwise, are left out, and so are names only one of them has.
std::vector<std::string> DifferingFields(const JsonMembers& json,
                                         const std::map<std::string, std::string>& csv);

// The lines of a text, each without its "\n"; none when the last one lacks it.
std::optional<std::vector<std::string>> WholeLines(std::string_view text);

}  // namespace sonavel::test

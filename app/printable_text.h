#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sonavel {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
// not one (overlong forms, surrogates and code points past U+10FFFF are not).
size_t Utf8Length(std::string_view text);

bool IsUtf8(std::string_view text);

// `text` as a line of a terminal or a log may show it: a name read from the
// disk may hold a line break that forges a line of its own, or an escape
// sequence that the terminal would obey. Control characters (C0, DEL, C1),
// the marks that reorder or hide text, and bytes that are not UTF-8 become
// C-style escapes; the backslash is doubled, so that the escapes say what
// the bytes were. Everything else, accents and symbols too, stays as it is.
std::string PrintableText(std::string_view text);

}  // namespace sonavel

// Names and messages as a terminal shows them: nothing in a name forges a
// line or drives the terminal, and the escapes say which bytes were there.
#include "app/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sonavel {
namespace {

TEST(PrintableTextTest, ControlsReorderingMarksAndStrayBytesBecomeEscapes) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"pass.wav", "pass.wav"},
      {"", ""},
      {"Überflug é € \xF0\x9F\x9B\xA9.wav", "Überflug é € \xF0\x9F\x9B\xA9.wav"},
      {"say \"hi\" 'x'", "say \"hi\" 'x'"},
      // A line break would start a line of its own that reads like a result.
      {"a.wav\nb.wav: 150.0 km/h", "a.wav\\nb.wav: 150.0 km/h"},
      {"tab\there\rcr", "tab\\there\\rcr"},
      // Escape sequences that clear the screen or set the window's title.
      {"\x1b[2J\x1b]0;title\x07.wav", "\\x1b[2J\\x1b]0;title\\x07.wav"},
      {std::string("nul\0in", 6), "nul\\x00in"},
      {"del\x7f", "del\\x7f"},
      // C1 controls: U+009B is the one-character CSI.
      {"csi \xC2\x9B"
       "2J",
       "csi \\u009b2J"},
      // Right-to-left override and a line separator.
      {"gpj.\xE2\x80\xAEwav", "gpj.\\u202ewav"},
      {"line\xE2\x80\xA8sep", "line\\u2028sep"},
      {"isolate \xE2\x81\xA6x\xE2\x81\xA9", "isolate \\u2066x\\u2069"},
      // Bytes that are not UTF-8, such as Latin-1, are told by their value.
      {"caf\xE9.wav", "caf\\xe9.wav"},
      {"raw csi \x9b", "raw csi \\x9b"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
      // The backslash is doubled, so that an escape is never a name's own text.
      {"C:\\fly\\n.wav", "C:\\\\fly\\\\n.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
}

TEST(PrintableTextTest, Utf8IsToldFromBytesThatAreNot) {
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"plain.wav", true},
      {"Überflug €\xF0\x9F\x9B\xA9", true},
      {"caf\xE9", false},
      {"overlong \xC0\xAF", false},
      {"cut \xE2\x82", false},
      {"surrogate \xED\xA0\x80", false},
      {"beyond \xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << PrintableText(c.text);
}

}  // namespace
}  // namespace sonavel

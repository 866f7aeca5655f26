/*
 * Rewrites text so that control and reordering characters show as escapes. PrintableText walks the
 * input sequence by sequence: Utf8Length checks and measures the next one, CodePoint decodes it,
 * and its value decides between an escape and a plain copy. CodePoint makes no checks of its own,
 * so it may only be given what Utf8Length accepted.
 */
#include "app/printable_text.h"

#include <cstdint>

namespace sonavel {
namespace {

constexpr char kHex[] = "0123456789abcdef";

uint32_t CodePoint(std::string_view sequence) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(sequence[i]); };
  if (sequence.size() == 1) return byte(0);
  // The shift drops the length bits of the lead byte: 0x7F >> 2 leaves 0x1F for two bytes. So 0xC3
  // 0xA9 gives 3 << 6 | 0x29, which is 0xE9.
  uint32_t code = byte(0) & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) code = code << 6 | (byte(i) & 0x3F);
  return code;
}

// Characters that move or hide what follows them without showing themselves:
// the bidirectional marks, embeddings, overrides and isolates, and the line
// and paragraph separators.
bool Reorders(uint32_t code) {
  return code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

void AppendHex(std::string& out, uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unasked, so `text` must not be empty; both loops below call this only
  // while i < text.size().
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by the length. 0xE0 0x80 0x80 decodes
  // to 0, below 0x800, and is refused as overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text.substr(i));
    if (length == 0) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
      // Only the bad byte is passed over, so a good character after it survives: 0xC3 followed by
      // 'A' becomes \xc3A.
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    i += length;
    const uint32_t code = CodePoint(sequence);
    switch (code) {
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (code < 0x20 || code == 0x7F) {
      out += "\\x";
      AppendHex(out, code, 2);
    } else if ((code >= 0x80 && code <= 0x9F) || Reorders(code)) {
      // Four digits are enough, since the highest code point that gets here is 0x2069.
      out += "\\u";
      AppendHex(out, code, 4);
    } else {
      out.append(sequence);
    }
  }
  return out;
}

}  // namespace sonavel

/*
 * Builds the sentences about what decoding left out or changed. Each function copies its template
 * from the edition, so the edition's own text stays intact, and puts the figures in place of the
 * named placeholders. Times and lengths go through one helper, which keeps them at three decimals.
 */
#include "decode/load_notes.h"

#include "controls/number_format.h"

namespace sonavel {
namespace {

std::string Seconds(double seconds) { return FormatFixed(seconds, 3); }

}  // namespace

std::string DamagedBlocksNote(const Edition& edition, int count, double seconds) {
  std::string text = edition.DamagedBlocks;
  ReplaceAll(text, "{count}", std::to_string(count));
  ReplaceAll(text, "{seconds}", Seconds(seconds));
  return text;
}

std::string SoundConvertedNote(const Edition& edition, double at, int rate, int channels,
                               int first_rate) {
  std::string text = edition.SoundConverted;
  ReplaceAll(text, "{time}", Seconds(at));
  // The opening brace belongs to the key, so "{rate}" does not match inside "{first_rate}" and
  // these replacements can run in either order.
  ReplaceAll(text, "{rate}", std::to_string(rate));
  ReplaceAll(text, "{channels}", std::to_string(channels));
  ReplaceAll(text, "{first_rate}", std::to_string(first_rate));
  return text;
}

std::string SilenceFilledNote(const Edition& edition, int count, double seconds, double at) {
  std::string text = edition.SilenceFilled;
  ReplaceAll(text, "{count}", std::to_string(count));
  ReplaceAll(text, "{seconds}", Seconds(seconds));
  ReplaceAll(text, "{time}", Seconds(at));
  return text;
}

std::string JumpLeftOutNote(const Edition& edition, double seconds, double at) {
  std::string text = edition.JumpLeftOut;
  ReplaceAll(text, "{seconds}", Seconds(seconds));
  ReplaceAll(text, "{time}", Seconds(at));
  return text;
}

}  // namespace sonavel

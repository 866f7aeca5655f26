#pragma once

#include <string>

namespace sonavel {

// Everything in which the English and the German program differ, as data.
// Shared code asks this record instead of testing which edition it is.
struct Edition {
  std::string Name;

  // WAV reader messages.
  std::string ReadBeyondEnd;
  std::string IntegerOverflow;
  // The German program's run-time library stops at a 32-bit header field of
  // 2^31 or more; the English one reads it as a negative number.
  bool DWordOverflowIsError = false;
  std::string ZeroBlockAlign;
  std::string ZeroSampleRate;
  std::string UnsupportedFormat;  // followed by ": " and the details
  std::string FormatTagWord;
  std::string BitsPerSampleWord;

  // Temperature and speed.
  bool TemperatureInFahrenheit = false;  // else degrees Celsius
  bool ShowsDegreesC = false;            // the Celsius echo beside the temperature
  // The speed label; {mph}, {mph_res}, {kmh} and {kmh_res} stand for the
  // numbers, each written with two decimals in a field of five.
  std::string SpeedLabel;
  std::string NoSpeedAtZeroFrequencySum;
  std::string NoDrawingWidth;
};

extern const Edition kEnglishEdition;
extern const Edition kGermanEdition;

}  // namespace sonavel

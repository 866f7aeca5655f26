/*
 * Defines the English edition as one constant object that joins the WAV and measuring messages
 * with their switches.
 */
#include "controls/edition.h"

namespace sonavel {

// Entries must follow the order of Edition's members. SpeedLabel gives both units, so it takes
// four values: {mph} and {kmh}, each with its own resolution.
const Edition kEnglishEdition = {
    .Name = "English",
    .ReadBeyondEnd = "Read beyond end of file",
    .IntegerOverflow = "Integer overflow",
    .DWordOverflowIsError = false,
    .ZeroBlockAlign = "Invalid WAV file: the block align is 0, so the number of samples is unknown",
    .ZeroSampleRate = "Invalid WAV file: the sample rate is 0 Hz",
    .UnsupportedFormat = "Unsupported WAV format",
    .FormatTagWord = "format tag",
    .BitsPerSampleWord = "bits per sample",
    .TemperatureInFahrenheit = true,
    .ShowsDegreesC = true,
    .SpeedLabel = "Speed: {mph} MPH (±{mph_res} MPH)  / {kmh} KPH (±{kmh_res} KPH)",
    .NoSpeedAtZeroFrequencySum =
        "No speed: the two marked frequencies lie symmetrically about 0 Hz",
    .NoDrawingWidth = "The drawing is too narrow to measure frequencies in; make the window wider",
};

}  // namespace sonavel

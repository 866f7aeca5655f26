/*
 * Defines the German edition as one constant object that joins the wording of the WAV and
 * measuring messages with the switches that go with it.
 */
#include "controls/edition.h"

namespace sonavel {

// Entries must stay in the order in which Edition declares its members. {kmh} and {kmh_res} are
// placeholder names, not words to translate.
const Edition kGermanEdition = {
    .Name = "Deutsch",
    .ReadBeyondEnd = "Versuch hinter dem Dateiende zu lesen",
    .IntegerOverflow = "Integerüberlauf",
    .DWordOverflowIsError = true,
    .ZeroBlockAlign =
        "Ungültige WAV-Datei: die Blockausrichtung ist 0, die Zahl der Samples ist unbekannt",
    .ZeroSampleRate = "Ungültige WAV-Datei: die Abtastrate ist 0 Hz",
    .UnsupportedFormat = "Nicht unterstütztes WAV-Format",
    .FormatTagWord = "Formatkennung",
    .BitsPerSampleWord = "Bit pro Sample",
    .TemperatureInFahrenheit = false,
    .ShowsDegreesC = false,
    .SpeedLabel = "Geschwindigkeit: {kmh} km/h (±{kmh_res} km/h) ",
    .NoSpeedAtZeroFrequencySum =
        "Keine Geschwindigkeit: die beiden markierten Frequenzen liegen symmetrisch um 0 Hz",
    .NoDrawingWidth =
        "Die Grafik ist zu schmal, um Frequenzen zu messen; bitte das Fenster verbreitern",
};

}  // namespace sonavel

#include "controls/edition.h"

namespace sonavel {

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
};

}  // namespace sonavel

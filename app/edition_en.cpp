#include "controls/edition.h"

namespace sonavel {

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
};

}  // namespace sonavel

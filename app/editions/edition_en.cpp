/*
 * Builds the English edition, one constant object with the wording, the window's layout, the
 * temperature range and the switches that go with them. The measuring texts come from
 * EnglishMeasureTexts(), which is called while the object is being built; the other groups are
 * written out in place. The caption and the about text are joined at the same moment from the
 * constants defined above the object. Members that are not named, such as QtLanguage in Desktop or
 * InvalidData in Load, which the German edition sets, keep the defaults of their types, so look
 * there before relying on them.
 */
#include "app/editions/measure_texts_en.h"
#include "controls/edition.h"

namespace sonavel {
namespace {

// Read while kEnglishEdition is being built, so it has to be defined above it: within one file,
// globals are initialised from top to bottom, and a string used before its constructor has run is
// undefined behaviour. It follows "Author: " in the about text, on a line of 32 blanks, 8 + 22
// characters and 8 more blanks, 70 in all. A name of another length changes that sum, since the
// blanks do not adapt.
const std::string kMaker = "The Sonavel developers";
// Used twice, in brackets in the start caption and on a line of its own in the about text, so one
// change reaches both. The blanks before it there are counted for its present length: 14 blanks
// and 27 characters put its middle at about 27.5, under the line above, whose 5 blanks and 44
// characters have theirs at 27. A longer address needs fewer blanks to stay centred. It has to be
// a std::string, because the caption starts with a literal and two literals cannot be added.
const std::string kWebAddress = "https://sonavel.example.org";
// Kept apart from kMaker although both hold the same words: this one follows "Converted to English
// by " and the other "Author: ", so either can change without the other. Its line in the about
// text has 13 blanks, 24 + 22 characters and 1 blank, 60 in all, and ends with \r, which separates
// it from the mail address below. Like the other constants it must be defined before the edition
// that copies it.
const std::string kTranslator = "The Sonavel developers";
// The last piece of the about text, with 20 blanks before it and no \r after it. A line added
// below it needs a \r first, or its text would run on directly behind the address. The about text
// is the one place that uses this constant, so a change here leaves the start caption as it is.
const std::string kTranslatorMail = "sonavel@example.org";

// Gives n spaces for the hand-set lines of the about text. The first two lines come out equally
// long that way: 31 + 7 + 9 = 47 characters, and 10 + 37 = 47. Changing a text therefore means
// counting its blanks again. n must not be negative: converted to size_t it becomes huge, and the
// std::length_error thrown during static initialisation would end the program. The unnamed
// namespace gives the function internal linkage, so the function of the same name and signature in
// the German edition does not clash with it at link time.
std::string Blanks(int n) { return std::string(n, ' '); }

}  // namespace

// Temperatures are in °F here: 0 to 120 with a start of 72, which is (72 − 32) · 5 / 9 ≈ 22 °C.
// TemperatureInFahrenheit, Label2's caption and the range spelled out in TemperatureRefused have
// to agree with these numbers. ShowsDegreesC goes with the DegreesC entry in Layout; the German
// edition has neither. Layout also differs in lblInfo, present here, and ToolButton4, absent.
// Heights are tight: GroupBox1 ends at 207 + 65 = 272 and GroupBox3 starts at 279. Listen's Speed
// holds a \n, so each pass takes two lines of text, km/h above mph.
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
    .NotAWavFile = "Not a WAV file",
    .Rf64Container = "RF64 (a WAV file of more than 4 GB)",
    .RifxContainer = "RIFX (a WAV file with big-endian numbers)",
    .NoFmtChunk = "no fmt chunk before the sound data",
    .NoChannels = "Invalid WAV file: the header gives 0 channels",
    .RateOutOfRange = "Invalid WAV file: a sample rate of {rate} Hz is outside 1 kHz to 768 kHz",
    .NoSamples = "The recording holds no samples",
    .HeaderSizeWrong =
        "data size {stated} in the header is wrong: read to the end, {found} samples",
    .NotASoundFile = "not a sound file",
    .NoAudioStreamIn = "no audio stream in",
    .UnsupportedCodec = "unsupported codec",
    .DamagedFile = "damaged or cut-off file",
    .RecordingTooLong = "recording too long to keep in memory",
    .DecoderMissing = "the decoder's libraries (FFmpeg) cannot be loaded",
    .RecordingLengthOverLimit =
        "{length}; at most {limit} of it fit in the {memory} a recording may take",
    .RecordingOverLimit = "longer than the {limit} that fit in the {memory} a recording may take",
    .DamagedBlocks = "damaged blocks left out: {count} ({seconds} s of sound)",
    .SoundConverted =
        "the sample rate or the channels change at {time} s (to {rate} Hz, "
        "{channels} ch.); converted to the start's {first_rate} Hz",
    .SilenceFilled =
        "jumps in the time stamps filled with silence: {count} ({seconds} s), "
        "the first at {time} s",
    .JumpLeftOut =
        "the time stamps jump by {seconds} s at {time} s, too far to fill with "
        "silence; the sound after the jump follows at once",
    .PartFromWord = "Part from",
    .TemperatureInFahrenheit = true,
    .ShowsDegreesC = true,
    .SpeedLabel = "Speed: {mph} MPH (±{mph_res} MPH)  / {kmh} KPH (±{kmh_res} KPH)",
    .NoSpeedAtZeroFrequencySum =
        "No speed: the two marked frequencies lie symmetrically about 0 Hz",
    .NoDrawingWidth = "The drawing is too narrow to measure frequencies in; make the window wider",
    .StartCaption = "Sonavel Stereo V2.1 (" + kWebAddress + ")",
    .ReadsCommandLine = true,
    .HasMinimumSize = true,
    .ToolBarHeight = 25,
    .SeparatorWidth = 722,
    .Layout =
        {
            {.name = "ToolButton1", .hint = "Open New WAV File"},
            {.name = "ToolButton2", .hint = "Listen to WAV File"},
            {.name = "ToolButton3", .hint = "Refresh the Diagram"},
            {.name = "MeasureButton",
             .caption = "Measure",
             .hint = "Measure the speed of the whole recording automatically (Ctrl+M)"},
            {.name = "SaveResultsButton", .hint = "Save the passes measured so far as CSV or JSON"},
            {.name = "IntensityButton",
             .caption = "Intensity",
             .hint = "Show the levels over the noise as the measurement sees them (Ctrl+I)"},
            {.name = "ListenButton",
             .caption = "Listen",
             .hint = "Listen to the microphone: measure each pass as it flies by and keep the "
                     "sound (Ctrl+L)"},
            {.name = "ToolButton8", .hint = "Help"},
            {.name = "ToolButton5", .hint = "Exit"},
            {.name = "KanalRadioGroup",
             .bounds = {16, 31, 89, 89},
             .caption = "Sound Channel",
             .items = {"Left", "Right", "Both"}},
            {.name = "GrafikRadio",
             .bounds = {112, 31, 89, 89},
             .caption = "Graphic Mode",
             .items = {"3D", "2D", "1D"}},
            {.name = "GenauRadioGroup",
             .bounds = {16, 127, 89, 73},
             .caption = "Accuracy",
             .items = {"Normal", "Fine"}},
            {.name = "PCheckbox",
             .bounds = {120, 135, 81, 25},
             .caption = "IQ-Phase",
             .hint = "Phase Color Indicator"},
            {.name = "CFARCheckBox",
             .bounds = {120, 167, 73, 25},
             .caption = "const. PPL",
             .hint = "Switch the indicator filter"},
            {.name = "GroupBox1", .bounds = {16, 207, 185, 65}, .caption = "Threshold value"},
            {.name = "LimTrackBar",
             .parent = "GroupBox1",
             .bounds = {8, 16, 169, 25},
             .hint = "LimitSchwelle"},
            {.name = "LimLabel", .parent = "GroupBox1", .bounds = {15, 44, 0, 0}},
            {.name = "GroupBox2", .bounds = {16, 207, 185, 65}, .caption = "Line Resolution"},
            {.name = "CFARTrackBar",
             .parent = "GroupBox2",
             .bounds = {8, 16, 169, 25},
             .hint = "Line Resolution"},
            {.name = "CFARLabel", .parent = "GroupBox2", .bounds = {19, 44, 0, 0}},
            {.name = "GroupBox3", .bounds = {16, 279, 185, 65}, .caption = "FFT-Filter Number"},
            {.name = "TrackBar1",
             .parent = "GroupBox3",
             .bounds = {8, 16, 169, 25},
             .hint = "Dissolution of the FFT"},
            {.name = "FFTLabel", .parent = "GroupBox3", .bounds = {20, 44, 0, 0}},
            {.name = "Label1", .bounds = {212, 39, 0, 0}, .font_pixels = 13, .emphasised = true},
            {.name = "Gauge1", .bounds = {504, 39, 321, 17}},
            {.name = "Image1", .bounds = {210, 65, 615, 271}},
            {.name = "lblInfo",
             .bounds = {212, 349, 595, 16},
             .caption = "Left click on straight edge of upper frequency, then right click on "
                        "lower part of curve of same frequency",
             .font_pixels = 13},
            {.name = "Label2",
             .bounds = {16, 351, 0, 0},
             .caption = "Air Temp (°F):",
             .font_pixels = 13},
            {.name = "SpinEdit1",
             .bounds = {103, 350, 43, 22},
             .hint = "Ambient Air Temperature",
             .font_pixels = 13},
            {.name = "DegreesC", .bounds = {150, 351, 0, 0}, .font_pixels = 13},
            {.name = "AnnotateCheckBox",
             .bounds = {222, 4, 150, 17},
             .caption = "Annotated copies",
             .hint = "Saved (Ctrl+S) and copied (Ctrl+C) pictures carry their scales, the file "
                     "name, the temperature and the result"},
            {.name = "lblReadout", .bounds = {430, 5, 340, 16}, .font_pixels = 12},
            {.name = "lblSnapped", .bounds = {590, 41, 235, 16}, .font_pixels = 12},
            {.name = "lblMeasured",
             .bounds = {212, 367, 613, 16},
             .hint = "Select the result to copy it; a double click shows the next pass that lies "
                     "outside the part shown",
             .font_pixels = 12},
        },
    .TemperatureMin = 0,
    .TemperatureMax = 120,
    .TemperatureStart = 72,
    .AboutText = Blanks(31) + "Sonavel" + Blanks(9) + "\r" +                          //
                 Blanks(10) + "Speed measurement for model airplanes" + "\r" +        //
                 Blanks(33) + "Version 2.1" + Blanks(5) + "\r" +                      //
                 Blanks(5) + "Newest German Version can be downloaded from" + "\r" +  //
                 Blanks(14) + kWebAddress + "\r" +                                    //
                 "\r" +                                                               //
                 Blanks(32) + "Author: " + kMaker + Blanks(8) + "\r" +                //
                 "\r" +                                                               //
                 Blanks(13) + "Converted to English by " + kTranslator + Blanks(1) + "\r" +
                 Blanks(20) + kTranslatorMail,
    .Measure = EnglishMeasureTexts(),
    .Hand =
        {
            .Readout = "{f} Hz   {t} s",
            .ReadoutOnLine = "line {f} Hz   {t} s",
            .Snapped = "Two clicks: {kmh} ({low}–{high}) km/h",
            .NoLineToSnap = "Two clicks: no line near the click",
        },
    .Panel =
        {
            .Measured = "Measured speed",
            .MeasuredPass = "Measured speed, pass {n}",
            .NotYet = "Not measured yet: press Measure (Ctrl+M), or Ctrl+click a tone in the "
                      "picture",
            .Measuring = "Measuring…",
            .NoSpeed = "No measured speed",
            .SpeedKmh = "{kmh} km/h",
            .SpeedMph = "{mph} mph",
            .Interval = "95 %: {low}–{high} km/h ({low_mph}–{high_mph} mph)",
            .TemperatureGiven = "Air temperature {temperature}",
            .TemperatureAssumed = "Air temperature {temperature}, assumed: set Air Temp",
            .Closest = "Closest {distance} m at {time} s",
            .OutsidePart = "Outside the part shown",
            .TwoClicks = "Two-click reading",
            .TwoClickSpeed = "{kmh} km/h (95 %: {low}–{high})",
            .ReadsLow = "Reads low by the angle at the clicked moments",
            .ReadsLowOnCurve =
                "Reads low by the angle at the clicked moments: {angle} km/h on the measured curve",
            .NoLineNearClick = "No line near a click",
            .TemperatureRefused = "{value} not taken: 0 to 120 °F",
        },
    .Intensity =
        {
            .Readout = "{f} Hz   {t} s   {db} dB",
            .LegendUnit = "dB",
            .Computing = "Computing the spectrogram",
            .NoRecording = "No recording",
            .Hint = "Wheel: zoom the frequencies, Ctrl+wheel: the times; drag to move; "
                    "double click or Home: the whole view",
        },
    .Playback =
        {
            .CannotOpen = "Cannot open the sound device \"{device}\"",
            .Failed = "Playback on the sound device \"{device}\" failed",
            .CannotPlay = "The sound device \"{device}\" cannot play {what}",
            .ThisRecording = "this recording",
            .InterleavedSamples = "interleaved samples",
            .Int16Samples = "16-bit samples",
            .FloatSamples = "float samples",
            .Channels = "{n} channels",
            .Rate = "{n} Hz",
        },
    .Capture =
        {
            .NoDevice = "There is no sound input \"{device}\"",
            .DeviceBusy = "The sound input \"{device}\" is in use by another program",
            .CannotOpen = "Cannot open the sound input \"{device}\"",
            .CannotCapture =
                "The sound input \"{device}\" cannot record 16-bit samples in one or two channels",
            .Disappeared = "The sound input \"{device}\" went away while listening; the sound "
                           "captured up to then is kept",
            .Failed = "Listening on the sound input \"{device}\" failed",
            .Overrun = "Sound from \"{device}\" was lost because the computer fell behind "
                       "({count} times so far); listening goes on",
        },
    .Listen =
        {
            .Status = "Listening {time}   {rate} Hz, {channels} ch   {device}",
            .Level = "Level",
            .Waiting = "Waiting for sound from {device}",
            .Columns = {"Time", "Speed", "95 %", "Closest"},
            .Speed = "{kmh} km/h\n{mph} mph",
            .Interval = "{low}-{high}",
            .Distance = "{distance} m",
            .Refused = "refused",
            .Copy = "Copy",
            .CopyAll = "Copy all rows",
            .DefaultInput = "The desktop's default input",
            .Device = "Listen on",
            .Ended = "{reason}. The sound up to then is in \"{file}\"",
            .CannotWrite =
                "The recording \"{file}\" cannot be written ({reason}); listening has stopped "
                "and what was written is kept",
            .CannotWriteTable =
                "The table of passes cannot be written ({reason}); listening goes on",
            .CannotCreate = "Cannot make a recording in \"{folder}\": {reason}",
            .NoFolder = "The folder for the recordings \"{folder}\" cannot be made",
        },
    .Desktop =
        {
            .AllRecordingsFilter = "All sound and video files",
            .PrinterNotStarted = "The printer could not be started",
            .SavePictureTitle = "Save the Picture",
            .CannotWritePicture = "Cannot write the picture to \"{path}\"",
        },
    .Load =
        {
            .CannotOpen = "Cannot open \"{file}\": {reason}",
            .Failed = "\"{file}\" could not be loaded: {reason}",
            .NoSound = "\"{file}\" holds no sound: the recording has no samples",
            .Named = "\"{file}\": {reason}",
            .NotFound = "there is no such file",
            .NoPermission = "no permission to read it",
            .IsFolder = "it is a folder",
            .NotRegularFile = "it is not a regular file",
        },
    .Results =
        {
            .SaveResultsTitle = "Save the Results",
            .NoResults = "Nothing to save yet: no pass has been measured",
            .CannotWriteResults = "Cannot write the results to \"{path}\"",
            .TemperatureWord = "Air",
        },
};

}  // namespace sonavel

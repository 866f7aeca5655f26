#pragma once

#include <string>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// The place and texts of one control of the window. A control that the
// edition's layout does not list is not part of that edition's window.
struct ControlLayout {
  std::string name;
  std::string parent;  // the group box it stands in; empty: the window
  Rect bounds;         // relative to the parent; width and height 0: sized to its text
  std::string caption;
  std::string hint;
  std::vector<std::string> items;
  int font_pixels = 11;
  bool emphasised = false;  // bold and underlined
};

// The texts of the automatic measurement's button and result line.
struct MeasureTexts {
  std::string CancelCaption;  // the button's caption and hint while a measurement runs
  std::string CancelHint;
  std::string Measuring;  // the result line while it runs
  std::string Measured;   // before the passes
  // One pass: {kmh}, {low}, {high} (its 95 % interval), {mph}, {distance},
  // {time} and {f0} stand for the numbers.
  std::string Pass;
  std::string OutsidePart;    // after a pass that lies outside the part shown
  std::string PassSeparator;  // between passes
  // The warnings of a pass, in brackets after it.
  std::string NoApproach;
  std::string NoRecede;
  std::string LargeResiduals;
  std::string StrongDrift;
  // Why there is no measurement.
  std::string NoFlyBy;
  std::string TooShort;
  std::string Cancelled;
  // More warnings of a pass.
  std::string TemperatureAssumed;
  std::string EdgeOfSound;
  std::string ModelChoice;
  std::string PitchWanders;
  // Why a candidate was no pass after all: after NoFlyBy and ": ".
  std::string LostTones;
  std::string SteadyTones;
  std::string WideScatter;
  std::string OneSide;
  std::string OneHarmonic;
  std::string Distance;
  std::string SpeedOutOfRange;
  std::string AmbiguousHarmonics;
  std::string Glide;
  std::string Loudness;
  std::string NotConverged;
  std::string WideInterval;
  std::string CurveMisplaced;
  std::string OneWayGlide;
  // The candidate a refusal rejected, after its reason: {time} (s),
  // {approach} and {recede} (its fundamental in Hz) stand for the numbers.
  std::string Candidate;
};

// The texts of measuring by hand beyond the two markers: the read-out under
// the pointer and the speed from the lines the clicks snapped to.
struct HandTexts {
  // {f} (Hz) and {t} (s) stand for the numbers; the second form when the
  // pointer is near a line and {f} is that line's frequency.
  std::string Readout;
  std::string ReadoutOnLine;
  // {kmh}, {low} and {high} (its 95 % interval) stand for the numbers.
  std::string Snapped;
  std::string NoLineToSnap;  // a click found no line near it
};

// The texts of the result panel beside the picture: the automatic
// measurement first, the two-click reading after it. {kmh}, {mph}, {low},
// {high}, {low_mph}, {high_mph}, {distance}, {time}, {temperature}, {n},
// {angle} and {value} stand for the numbers.
struct PanelTexts {
  std::string Measured;      // heading of the only pass
  std::string MeasuredPass;  // heading of pass {n} of several
  std::string NotYet;        // before any measurement
  std::string Measuring;
  std::string NoSpeed;   // heading of a refusal
  std::string SpeedKmh;  // the large number
  std::string SpeedMph;  // the large number in mph; empty: km/h only
  std::string Interval;
  std::string TemperatureGiven;
  std::string TemperatureAssumed;
  std::string Closest;
  std::string OutsidePart;
  std::string TwoClicks;  // heading
  std::string TwoClickSpeed;
  std::string ReadsLow;
  std::string ReadsLowOnCurve;  // by {angle} km/h, by the measured curve
  std::string NoLineNearClick;
  // A typed temperature outside the field's range, which keeps its value.
  std::string TemperatureRefused;
};

// The texts of the intensity view, the measuring spectrogram in grey. The
// picture's own texts are ASCII, as its label font is.
struct IntensityTexts {
  // Under the pointer; {f} (Hz), {t} (s) and {db} stand for the numbers.
  std::string Readout;
  std::string LegendUnit;  // after each number of the legend
  std::string Computing;   // while the view computes its spectrogram
  std::string NoRecording;
  std::string Hint;  // how to zoom and move it
};

// The playback's error messages; the system's reason follows after ": ".
// {device} stands for the sound device's name.
struct PlaybackTexts {
  std::string CannotOpen;
  std::string Failed;
  // The device cannot take the recording; {what} is one of the words below.
  std::string CannotPlay;
  std::string ThisRecording;
  std::string InterleavedSamples;
  std::string Int16Samples;
  std::string FloatSamples;
  std::string Channels;  // {n} stands for the number
  std::string Rate;      // {n} stands for the rate in Hz
};

// The messages of listening through a sound input; {device} stands for its
// name. The system's reason follows CannotOpen, CannotCapture and Failed after ": ".
struct CaptureTexts {
  std::string NoDevice;    // no input of that name
  std::string DeviceBusy;  // another program holds it
  std::string CannotOpen;
  std::string CannotCapture;  // it takes no 16-bit samples in one or two channels
  // It went away while listening (unplugged): what was captured is kept.
  std::string Disappeared;
  std::string Failed;
  // Sound was lost because the reading fell behind; {count} stands for how
  // often so far. Listening goes on.
  std::string Overrun;
};

// The texts of listening in the window. The picture's texts are ASCII, as
// its label font is; the table's and the messages' need not be.
struct ListenTexts {
  // Over the picture: {time} (hours, minutes and seconds heard), {rate}
  // (Hz), {channels} and {device} stand for what is heard.
  std::string Status;
  std::string Level;    // before the input's level, in dB of full scale
  std::string Waiting;  // the picture before the first sound; {device}
  // The table's headings, and a pass's cells: {kmh}, {mph}, {low}, {high}
  // (its 95 % interval in km/h) and {distance} stand for the numbers.
  std::vector<std::string> Columns;
  std::string Speed;
  std::string Interval;
  std::string Distance;
  std::string Refused;       // the speed cell of a refused candidate
  std::string Copy;          // the table's menu: copy the rows selected
  std::string CopyAll;       // and all rows
  std::string DefaultInput;  // the device menu's first entry
  std::string Device;        // the device menu's heading
  // The input ended by itself ({reason}): the sound up to then is in {file}.
  std::string Ended;
  // The recording {file} could not be written ({reason}): listening stopped.
  std::string CannotWrite;
  // The table beside it could not be written ({reason}); listening goes on.
  std::string CannotWriteTable;
  // No recording can be made in {folder}, for {reason}.
  std::string CannotCreate;
  // The folder the recordings go in, {folder}, cannot be made.
  std::string NoFolder;
};

// The texts of the desktop services around the window: dialogs, printing,
// the picture kept as a file, and the language of Qt's own dialogs.
struct DesktopTexts {
  // The open dialog's second filter, before the list of patterns.
  std::string AllRecordingsFilter;
  std::string PrinterNotStarted;
  std::string SavePictureTitle;
  std::string CannotWritePicture;  // {path} stands for the file's path
  // Qt's translations of its own buttons and dialogs ("de" loads qtbase_de);
  // empty: Qt's English.
  std::string QtLanguage;
};

// The messages of a load that name the file; {file} stands for the file's
// name, {reason} for why. The window shows them in the line under the picture.
struct LoadTexts {
  std::string CannotOpen;  // the open test failed
  std::string Failed;      // the load ended with an error
  std::string NoSound;     // the recording holds no samples
  std::string Named;       // the error box of a message that does not name the file
  // Why a file does not open; an empty text: the system's own words.
  std::string NotFound;
  std::string NoPermission;
  std::string IsFolder;
  std::string NotRegularFile;
  std::string OtherOpenReason;
  // The decoder's reasons; an empty text: the decoding library's own words.
  std::string InvalidData;
  std::string EndOfData;
  std::string OutOfMemory;
  std::string NotSupported;
  std::string OtherDecoderReason;
};

// The passes of the session kept as a file, and the annotated picture.
struct ResultTexts {
  std::string SaveResultsTitle;
  std::string NoResults;           // nothing measured yet
  std::string CannotWriteResults;  // {path} stands for the file's path
  std::string TemperatureWord;     // before the temperature on the annotated picture
};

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
  std::string NotAWavFile;
  std::string Rf64Container;  // after UnsupportedFormat and ": "
  std::string RifxContainer;  // after UnsupportedFormat and ": "
  std::string NoFmtChunk;     // after UnsupportedFormat and ": "
  // Headers no recorder writes: no channels, a rate ({rate} in Hz) outside
  // what recorders make, or no samples at all.
  std::string NoChannels;
  std::string RateOutOfRange;
  std::string NoSamples;
  // A warning, not an error: the header's data size ({stated}, in bytes)
  // does not match the file, which was read to its end ({found} frames).
  std::string HeaderSizeWrong;

  // Messages of the decoder for every other recording.
  std::string NotASoundFile;
  std::string NoAudioStreamIn;   // followed by " " and the file's name
  std::string UnsupportedCodec;  // followed by " " and the codec's name
  std::string DamagedFile;       // followed by " (" and the decoder's reason ")"
  std::string RecordingTooLong;  // followed by " (" and the limit ")"
  std::string DecoderMissing;    // followed by " (" and the loader's reason ")"
  // After RecordingTooLong and ": ": the recording's {length} and the {limit}
  // of its length that fits in the {memory} a recording may take; without
  // {length} where the file does not state it and decoding passed the limit.
  std::string RecordingLengthOverLimit;  // {length}, {limit}, {memory}
  std::string RecordingOverLimit;        // {limit}, {memory}
  // What a decoded load left out or changed, told once the file is loaded;
  // {count}, {seconds}, {time}, {rate}, {channels} and {first_rate} stand
  // for the numbers.
  std::string DamagedBlocks;   // {count}, {seconds}
  std::string SoundConverted;  // {time}, {rate}, {channels}, {first_rate}
  std::string SilenceFilled;   // {count}, {seconds}, {time}
  std::string JumpLeftOut;     // {seconds}, {time}
  // The status bar's note of the part of a long recording analysed: "Part from 42.0 s".
  std::string PartFromWord;

  // Temperature and speed.
  bool TemperatureInFahrenheit = false;  // else degrees Celsius
  bool ShowsDegreesC = false;            // the Celsius echo beside the temperature
  // The speed label; {mph}, {mph_res}, {kmh} and {kmh_res} stand for the
  // numbers, each written with two decimals in a field of five.
  std::string SpeedLabel;
  std::string NoSpeedAtZeroFrequencySum;
  std::string NoDrawingWidth;

  // The window.
  std::string StartCaption;
  bool ReadsCommandLine = false;  // else the program always starts with the open dialog
  bool HasMinimumSize = false;    // the design size is the smallest
  int ToolBarHeight = 25;
  int SeparatorWidth = 0;  // the gap in the tool bar before the about and exit buttons
  std::vector<ControlLayout> Layout;
  int TemperatureMin = 0;
  int TemperatureMax = 0;
  int TemperatureStart = 0;
  std::string AboutText;  // lines separated by a carriage return alone
  MeasureTexts Measure;
  HandTexts Hand;
  PanelTexts Panel;
  IntensityTexts Intensity;
  PlaybackTexts Playback;
  CaptureTexts Capture;
  ListenTexts Listen;
  DesktopTexts Desktop;
  LoadTexts Load;
  ResultTexts Results;
};

extern const Edition kEnglishEdition;
extern const Edition kGermanEdition;

}  // namespace sonavel

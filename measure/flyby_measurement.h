#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/measure_samples.h"
#include "physics/sound_physics.h"
#include "state/recording_samples.h"

namespace sonavel {

// What the automatic measurement needs besides the recording.
struct MeasureSettings {
  double temperature_c = 15.0;  // sets the speed of sound, as for the speed label
  // Nobody gave the temperature: it is a guess, good to about +-10 degrees,
  // and the interval says so (a given one is taken as good to +-1 degree).
  bool temperature_assumed = false;
  // A hint of where the pass is, from a person who saw it: the time of a
  // moment on either side of the pass (or in its step) and, above 0, a tone
  // of it then. Below 0: no hint, the whole recording is searched.
  double near_time_s = -1.0;
  double near_hz = 0.0;
  bool explain = false;           // fill Measurement::stages
  double fmin_hz = 0.0;           // lowest tone to look at; 0: 30 Hz
  double fmax_hz = 0.0;           // highest; 0: 0.45 of the rate, at most 16 kHz
  bool keep_spectrogram = false;  // fill Measurement::spectrogram, for pictures of the work
};

// The measuring spectrogram as a picture: the level of each bin above the
// local median along frequency, in dB (0 and up), frames in time order.
// Long recordings are pooled (maximum) to at most a few thousand frames.
struct MeasuringSpectrogram {
  int frames = 0;
  int bins = 0;
  double first_time_s = 0.0;  // the middle of frame 0
  double frame_step_s = 0.0;
  double first_hz = 0.0;  // bin 0
  double bin_step_hz = 0.0;
  std::vector<float> level_db;  // frames x bins, frame by frame
};

// A value with its 95 % interval.
struct Estimate {
  double value = 0.0;
  double low = 0.0;
  double high = 0.0;
};

// What may make a measurement less sure than its interval says.
enum class PassWarning {
  NoApproachPlateau,   // the recording starts while the tone is already falling
  NoRecedePlateau,     // it ends before the tone has settled after the pass
  LargeResiduals,      // the tracked tones scatter far more about the curve than expected
  StrongDrift,         // the engine speed changed strongly during the pass
  TemperatureAssumed,  // the interval holds a guessed temperature of +-10 degrees
  EdgeOfSound,         // the step sits where the sound starts or stops
  ModelChoice,   // the engine's pitch could be read more than one way; the interval spans them
  PitchWanders,  // the engine's own pitch wanders on the scale of the transition
};

// Why there is no measurement.
enum class Refusal {
  None,
  NoFlyBy,    // no tone falls as a passing source's does
  TooShort,   // too little sound to measure
  Cancelled,  // the caller asked to stop
  // A candidate was found but failed a check:
  LostTones,           // its tones could not be followed through the pass
  SteadyTones,         // a passing source explains the tones no better than steady ones
  WideScatter,         // the tones scatter far more about the curve than a pass allows
  OneSide,             // only one side of the pass holds the tones
  OneHarmonic,         // only one harmonic was heard: two sounds may have been joined
  Distance,            // the closest distance is outside 1 to 250 m
  SpeedOutOfRange,     // the speed lies outside the speeds searched
  AmbiguousHarmonics,  // another numbering of the harmonics fits as well, with another speed
  Glide,               // a tone gliding down and stopping explains it as well as a pass
  Loudness,            // the sound is not loudest near the closest approach
  NotConverged,        // the fit found no stable curve
  WideInterval,        // the 95 % interval is wider than +-25 %
  CurveMisplaced,      // the fitted curve misses where the search saw the tone
  OneWayGlide,         // the tone only glides one way: neither side settles
};

// The best candidate a refusal rejected: where and which tones it was.
struct RejectedCandidate {
  double time_s = 0.0;       // its closest approach
  double approach_hz = 0.0;  // its fundamental before and after
  double recede_hz = 0.0;
  Refusal reason = Refusal::NoFlyBy;
};

// A point of a harmonic's track: the frequency of its peak in one frame.
struct TrackedPoint {
  double time_s = 0.0;
  double frequency_hz = 0.0;
  int harmonic = 0;
  bool used = false;      // weighed in the fit (false: left out as an outlier)
  double level_db = 0.0;  // the peak's level, for the loudness along the pass
};

// One pass of a source along a straight line at constant speed, fitted to
// the tracked harmonics of its tone.
struct FlyByPass {
  Estimate speed_ms;            // speed along the line, m/s
  Estimate distance_m;          // closest distance to the microphone
  Estimate time_s;              // time of closest approach (emission), from the recording's start
  Estimate f0_hz;               // the fundamental as the source emits it at closest approach
  double temperature_c = 15.0;  // the temperature the speed of sound was taken at
  bool temperature_assumed = false;
  double drift_per_s = 0.0;  // relative change of the engine speed per second (0: none fitted)
  double sound_speed_ms = 0.0;
  double relative_scatter = 0.0;  // of the used points about the curve
  std::vector<int> harmonics;     // the multiples of f0 that were tracked
  std::vector<TrackedPoint> points;
  std::vector<PassWarning> warnings;
  // What the speed's interval holds besides the temperature, so that a new
  // temperature can rebuild it (AtTemperature): the interval of the fit, the
  // pitch's wander and the span's disagreement, and the intervals of the
  // other pitch models that fit about as well.
  Estimate speed_but_temperature_ms;
  std::vector<Estimate> other_models_ms;

  // The fitted curve: the frequency of harmonic k heard at time t.
  double HeardHz(int harmonic, double t) const;
};

struct Measurement {
  std::vector<FlyByPass> passes;  // in time order; empty when refused
  Refusal refusal = Refusal::None;
  std::optional<RejectedCandidate> candidate;  // when refused after a candidate was found
  std::vector<std::string> stages;             // with MeasureSettings::explain: each stage in words
  MeasuringSpectrogram spectrogram;            // only with MeasureSettings::keep_spectrogram
};

// Told how far the work has come (0 to 1); answering false stops it.
using MeasureProgress = std::function<bool(double done)>;

// Finds the fly-bys in the whole recording (its first channel, or the mean
// of both) and measures each, or says why it cannot.
Measurement MeasureFlyBys(const RecordingSamples& recording, const MeasureSettings& settings,
                          const MeasureProgress& progress = {});
// The same from a source that need not hold the recording: it is read
// through once for the search, then the spans around the candidates again.
Measurement MeasureFlyBys(const MeasureSamples& samples, const MeasureSettings& settings,
                          const MeasureProgress& progress = {});

// The frequency heard at time t of a tone `f_emit` (at closest approach)
// from a source passing at speed v (m/s) and closest distance d (m), closest
// at emission time t0, in air of sound speed c, its engine speed drifting by
// `drift` per second: f_emit (1 + drift (tau - t0)) / (1 + v cos(theta) / c)
// at the emission time tau whose sound arrives at t.
double DopplerHeardHz(double f_emit, double t, double v, double d, double t0, double c,
                      double drift = 0.0);

}  // namespace sonavel

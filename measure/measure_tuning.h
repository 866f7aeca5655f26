#pragma once

#include <cstddef>

namespace sonavel {

// Every constant the automatic measurement decides by, with why it has its
// value and on what it was set. "Tune set": the simulator's passes of the
// accuracy tool's tuning seeds and the real clips of ../shared/corpus whose
// clip id is even; the reported tables use the other seeds and clips.
struct MeasureTuning {
  // --- the search ---
  // Evidence of a pass in dB summed over harmonics. Set on the simulator's
  // low line-to-noise passes (tune seeds): lower finds noise steps.
  double min_score = 12.0;
  // With a person's hint the search looks only near the moment they saw, so
  // it may take weaker evidence: half, the lowest a clear plot shows.
  double hint_score = 6.0;
  int most_passes = 4;

  // --- the tracks ---
  double line_db = 6.0;          // a line stands this far above the local median
  int max_harmonics = 16;
  // How far from the search's frequency a harmonic is looked for: within the
  // search's bin error, yet under half the spacing of the 16th harmonic.
  double seed_width = 0.03;
  double track_margin_s = 12.0;  // seconds tracked beyond the search's windows
  int min_points = 30;
  int min_points_a_side = 20;    // used points before and after the closest approach
  // Harmonics whose points are few or scatter far more than the best one's
  // are noise peaks found along the curve.
  double harmonic_share = 0.3;
  double harmonic_scatter = 5.0;
  // A line that stops on one side of the pass and another that starts on the
  // other are not one harmonic: points must run through the change, with no
  // gap longer than this many times the change's duration (and 0.3 s).
  double max_gap_changes = 1.5;
  double min_gap_allowed_s = 0.3;

  // --- the fit ---
  std::size_t fit_points = 2500;  // the search for the curve runs on this many
  // A further pitch term is kept when it takes this share of the scatter
  // away: set on the simulator's drifting passes (tune seeds) so that steady
  // engines stay steady.
  double pitch_term_gain = 0.85;
  // Models whose scatter is within this factor of the best are taken as
  // equally good: the interval spans their speeds.
  double comparable_scatter = 1.15;
  // The engine's pitch may change at most this much over the tracked time:
  // beyond it a pitch model is bending the curve instead of the pass.
  double max_pitch_change = 0.25;

  // --- the checks ---
  double min_improvement = 20.0;   // over steady tones, in weighted squares
  double wild_scatter = 0.008;     // relative scatter: no curve of a pass
  double large_scatter = 0.004;    // relative scatter: warned of
  double min_distance_m = 1.0;     // closer, the fit has run off
  double max_distance_m = 250.0;   // further, no model aircraft is heard
  double search_agreement = 0.04;  // the fitted curve where the search saw the tone
  double max_relative_interval = 0.5;  // refused beyond a 95 % interval of +-25 %
  double plateau_share = 0.15;     // of the step still to come where the tones start
  double strong_drift = 0.03;      // of the engine speed over the tracked time: warned of
  // A smooth glide (a cubic, or a line that falls and stops) must leave at
  // least this many times the pass's squares: calls and wails glide like that.
  double glide_ratio = 1.5;
  // Loudness: a source is loudest near its closest approach. Refused when the
  // lines there are quieter than this many dB under the plateaus' median
  // although the geometry asks for a rise of at least `loudness_rise_db`.
  double loudness_dip_db = 3.0;
  double loudness_rise_db = 6.0;

  // --- the interval ---
  // The temperature's own uncertainty, one standard deviation: a given one is
  // a thermometer's reading at the field; an assumed one is any flying day.
  double given_temperature_sd_c = 1.0;
  double assumed_temperature_c = 15.0;
  double assumed_temperature_sd_c = 10.0;
};

inline constexpr MeasureTuning kTuning{};

}  // namespace sonavel

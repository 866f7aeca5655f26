#pragma once

#include <cstddef>

namespace sonavel {

// Every constant the automatic measurement decides by, with why it has its
// value and on what it was set. "Tune half": what bench/measure_accuracy
// makes with `--seeds tune` (its simulator seeds, and every other clip of
// each class of ../shared/corpus); the tables it reports use the other half.
// Constants without a note come from the physics or from the measurement as
// it was before real sounds were tried, and were not moved since.
struct MeasureTuning {
  // --- the search ---
  // Evidence of a pass in dB summed over harmonics. Set on the simulator's
  // low line-to-noise passes (tune seeds): lower finds noise steps.
  double min_score = 12.0;
  // With a person's hint the search looks only near the moment they saw, so
  // it may take weaker evidence: half, the lowest a clear plot shows.
  double hint_score = 6.0;
  int most_passes = 4;

  // --- the transform ---
  // A Gaussian window of 40 ms parts harmonics about 50 Hz apart and still
  // follows the fast sweep of a near pass.
  double window_s = 0.04;
  // Below this fundamental the harmonics merge in that window: when nothing
  // was measured, the band up to `low_band_top_hz` is searched again with a
  // window four times as long (harmonics about 12 Hz apart).
  double low_tone_hz = 300.0;
  double low_band_top_hz = 2500.0;
  double low_tone_window_s = 0.16;
  // Harmonics closer than about four of the short window's spectral standard
  // deviations (20 Hz at 40 ms) merge: only fundamentals under this are
  // taken from the long window.
  double parted_tone_hz = 300.0;

  // --- the tracks ---
  double line_db = 6.0;  // a line stands this far above the local median
  int max_harmonics = 16;
  // How far from the search's frequency a harmonic is looked for: within the
  // search's bin error, yet under half the spacing of the 16th harmonic.
  double seed_width = 0.03;
  double track_margin_s = 12.0;  // seconds tracked beyond the search's windows
  int min_points = 30;
  int min_points_a_side = 20;  // used points before and after the closest approach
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
  // A line a joining of the sides' series predicts but the spectrogram does
  // not hold costs as much as a peak this many scatters off it; further
  // peaks cost no more. Compared by the physics, not tuned.
  double numbering_cap = 3.0;
  // The near span whose speed is compared with the whole's: this many times
  // the change's middle half on either side of the pass, and at least this
  // long. Chosen by the geometry (the plateaus are reached within a few
  // times the change), not tuned.
  double near_span_changes = 4.0;
  double near_span_least_s = 1.0;
  // The engine's pitch may change at most this much over the tracked time:
  // beyond it a pitch model is bending the curve instead of the pass.
  double max_pitch_change = 0.25;

  // --- the checks ---
  double min_improvement = 20.0;       // over steady tones, in weighted squares
  double wild_scatter = 0.008;         // relative scatter: no curve of a pass
  double large_scatter = 0.004;        // relative scatter: warned of
  double min_distance_m = 1.0;         // closer, the fit has run off
  double max_distance_m = 250.0;       // further, no model aircraft is heard
  double search_agreement = 0.04;      // the fitted curve where the search saw the tone
  double max_relative_interval = 0.5;  // refused beyond a 95 % interval of +-25 %
  double plateau_share = 0.15;  // of the step still to come where the tones start: warned of beyond
  // Beyond this share on either side the tones never came near a plateau
  // there: a rise and fall, not a pass. Half of the step's half: a pass at a
  // recording's end still shows this much of its far side.
  double settled_share = 0.35;
  // Seconds of tone each side of the closest approach, at least: a pass is
  // heard for seconds, a call steps in pitch within a moment. Half a second
  // still takes a pass recorded to just after its closest approach.
  double min_side_s = 0.5;
  // The middle half of the change must last this many windows of the
  // transform, or it is a jump the transform cannot tell from two sounds.
  double min_change_windows = 1.5;
  double strong_drift = 0.03;  // of the engine speed over the tracked time: warned of
  // A smooth glide (a cubic, or a line that falls and stops) must leave at
  // least this many times the pass's squares: calls and wails glide like that.
  double glide_ratio = 1.5;
  // Loudness: a source swells toward its closest approach as its distance
  // shrinks. The rise of the lines' level from beyond 2.2 closest distances
  // to within 45 degrees of the closest point must lie between
  // least_share x the geometry's rise less the slack and most_share x it
  // plus twice the slack, once the geometry asks for `loudness_rise_db`.
  // The room left is for noise under the far lines, the ground's fringes,
  // the source's directivity and the convective swell of a fast source.
  // Set on the tune half: real sources moved past the microphone rose by 0.7
  // to 1.2 of the geometry's rise (one 0.4, one 0.58); calls and machines
  // that step in pitch by 0.4 or less, or not at all; sounds that start at
  // the step by far more.
  double loudness_rise_db = 6.0;
  double loudness_least_share = 0.6;
  double loudness_most_share = 1.5;
  double loudness_slack_db = 1.5;
  // Points of the lines within the middle half of the change.
  int min_points_in_change = 2;

  // --- the interval ---
  // The temperature's own uncertainty, one standard deviation: a given one is
  // a thermometer's reading at the field; an assumed one is any flying day.
  double given_temperature_sd_c = 1.0;
  double assumed_temperature_c = 15.0;
  double assumed_temperature_sd_c = 10.0;
};

inline constexpr MeasureTuning kTuning{};

}  // namespace sonavel

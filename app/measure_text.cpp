/*
 * Puts passes, warnings and refusals into words, taking each phrase from the MeasureTexts handed
 * in, so the language is the caller's choice. MeasurementText describes a whole measurement: it
 * strings together one PassText per pass, or falls back on RefusalText when there is none.
 * CandidateReason decides which reason counts when a search found nothing but turned down a
 * candidate; the report uses it for its key as well, so the sentence and the key agree.
 */
#include "app/measure_text.h"

#include <algorithm>

#include "app/window/speed_meter.h"
#include "controls/number_format.h"

namespace sonavel {

std::string WarningText(PassWarning warning, const MeasureTexts& texts) {
  switch (warning) {
    case PassWarning::NoApproachPlateau:
      return texts.NoApproach;
    case PassWarning::NoRecedePlateau:
      return texts.NoRecede;
    case PassWarning::LargeResiduals:
      return texts.LargeResiduals;
    case PassWarning::StrongDrift:
      return texts.StrongDrift;
    case PassWarning::TemperatureAssumed:
      return texts.TemperatureAssumed;
    case PassWarning::EdgeOfSound:
      return texts.EdgeOfSound;
    case PassWarning::ModelChoice:
      return texts.ModelChoice;
    case PassWarning::PitchWanders:
      return texts.PitchWanders;
  }
  // Reached only by a value outside the listed warnings, which then shows as an empty text.
  return {};
}

std::vector<PassWarning> ShownWarnings(const FlyByPass& pass) {
  // Works on a copy, so the pass keeps its own list. The assumed temperature may be recorded as a
  // flag, as a warning or as both; it is added at the end only if the list lacks it, and so is not
  // told twice.
  std::vector<PassWarning> shown = pass.warnings;
  if (pass.temperature_assumed &&
      std::find(shown.begin(), shown.end(), PassWarning::TemperatureAssumed) == shown.end())
    shown.push_back(PassWarning::TemperatureAssumed);
  return shown;
}

namespace {

// The refusals that turn down a candidate that was found.
bool IsCandidateCheck(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
    case Refusal::NoFlyBy:
    case Refusal::TooShort:
    case Refusal::Cancelled:
      return false;
    // A refusal added to the enum counts as a candidate check unless it is listed above.
    default:
      return true;
  }
}

std::string ReasonClause(Refusal reason, const MeasureTexts& texts) {
  switch (reason) {
    case Refusal::None:
    case Refusal::NoFlyBy:
    case Refusal::TooShort:
    case Refusal::Cancelled:
      // These four have no clause of their own; the empty text makes RefusalText leave out the
      // colon.
      return {};
    case Refusal::LostTones:
      return texts.LostTones;
    case Refusal::SteadyTones:
      return texts.SteadyTones;
    case Refusal::WideScatter:
      return texts.WideScatter;
    case Refusal::OneSide:
      return texts.OneSide;
    case Refusal::OneHarmonic:
      return texts.OneHarmonic;
    case Refusal::Distance:
      return texts.Distance;
    case Refusal::SpeedOutOfRange:
      return texts.SpeedOutOfRange;
    case Refusal::AmbiguousHarmonics:
      return texts.AmbiguousHarmonics;
    case Refusal::Glide:
      return texts.Glide;
    case Refusal::Loudness:
      return texts.Loudness;
    case Refusal::NotConverged:
      return texts.NotConverged;
    case Refusal::WideInterval:
      return texts.WideInterval;
    case Refusal::CurveMisplaced:
      return texts.CurveMisplaced;
    case Refusal::OneWayGlide:
      return texts.OneWayGlide;
  }
  return {};
}

}  // namespace

Refusal CandidateReason(Refusal refusal, const std::optional<RejectedCandidate>& candidate) {
  // Only the general NoFlyBy gives way to the candidate's reason. A more specific refusal stands,
  // and so does NoFlyBy when the candidate's reason is itself one of the general four.
  if (refusal == Refusal::NoFlyBy && candidate && IsCandidateCheck(candidate->reason))
    return candidate->reason;
  return refusal;
}

std::string RefusalText(Refusal refusal, const std::optional<RejectedCandidate>& candidate,
                        const MeasureTexts& texts) {
  switch (refusal) {
    case Refusal::None:
      return {};
    case Refusal::TooShort:
      return texts.TooShort;
    case Refusal::Cancelled:
      return texts.Cancelled;
    // The other refusals share the sentence built below, so a candidate is mentioned only for
    // them, not for TooShort or Cancelled.
    default:
      break;
  }
  std::string text = texts.NoFlyBy;
  const std::string clause = ReasonClause(CandidateReason(refusal, candidate), texts);
  if (!clause.empty()) text += ": " + clause;
  // With OneSide, 12.34 s and 210 to 180 Hz the English text reads: No fly-by found: only one side
  // of the pass holds the tones (best candidate at 12.3 s, 210 → 180 Hz).
  if (candidate) {
    std::string where = texts.Candidate;
    ReplaceAll(where, "{time}", FormatFixed(candidate->time_s, 1));
    ReplaceAll(where, "{approach}", FormatFixed(candidate->approach_hz, 0));
    ReplaceAll(where, "{recede}", FormatFixed(candidate->recede_hz, 0));
    text += where;
  }
  return text;
}

std::string PassText(const FlyByPass& pass, const MeasureTexts& texts, bool outside_part) {
  // The speed is converted unrounded to both units, so the mph figure does not inherit the
  // rounding of the km/h one: 20 m/s gives 72.0 km/h and 44.7 mph.
  const double kmh = pass.speed_ms.value * kKmhPerMs;
  std::string text = texts.Pass;
  ReplaceAll(text, "{kmh}", FormatFixed(kmh, 1));
  ReplaceAll(text, "{low}", FormatFixed(pass.speed_ms.low * kKmhPerMs, 1));
  ReplaceAll(text, "{high}", FormatFixed(pass.speed_ms.high * kKmhPerMs, 1));
  ReplaceAll(text, "{mph}", FormatFixed(kmh * kMilesPerKilometre, 1));
  ReplaceAll(text, "{distance}", FormatFixed(pass.distance_m.value, 1));
  ReplaceAll(text, "{time}", FormatFixed(pass.time_s.value, 2));
  ReplaceAll(text, "{f0}", FormatFixed(pass.f0_hz.value, 1));
  // Goes before the warnings, so the note follows the figures directly and stays outside the
  // brackets.
  if (outside_part) text += texts.OutsidePart;
  const std::vector<PassWarning> warnings = ShownWarnings(pass);
  // The first warning opens the bracket and later ones follow a comma: " [temperature assumed,
  // engine pitch wanders]". Without warnings no bracket appears.
  for (size_t w = 0; w < warnings.size(); ++w)
    text += (w == 0 ? " [" : ", ") + WarningText(warnings[w], texts);
  if (!warnings.empty()) text += "]";
  return text;
}

std::string MeasurementText(const Measurement& measurement, const MeasureTexts& texts,
                            const ShownSpan& shown) {
  if (measurement.passes.empty()) {
    const std::string reason = RefusalText(measurement.refusal, measurement.candidate, texts);
    // A measurement with no passes and Refusal::None yields an empty reason; the general sentence
    // keeps the result from being blank.
    return reason.empty() ? texts.NoFlyBy : reason;
  }
  std::string text = texts.Measured;
  for (size_t i = 0; i < measurement.passes.size(); ++i) {
    const FlyByPass& pass = measurement.passes[i];
    if (i > 0) text += texts.PassSeparator;
    // A pass counts as outside when its time is not in the shown span. It is still listed, with a
    // note, so the passes told do not depend on the part being viewed.
    text += PassText(pass, texts, !shown.Contains(pass.time_s.value));
  }
  return text;
}

}  // namespace sonavel

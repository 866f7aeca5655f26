#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/edition.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// The span of the recording the window shows, in seconds from its start.
struct ShownSpan {
  double begin_s = 0.0;
  double end_s = 0.0;
  bool Contains(double t) const { return t >= begin_s && t < end_s; }
};

// A pass as the result line writes it: the edition's pass text with the
// speed in km/h and its 95 % interval, in mph, the closest distance, its time
// and f0, each with "." as the decimal point; the note that it lies outside
// the part shown, when it does; then its warnings in brackets.
std::string PassText(const FlyByPass& pass, const MeasureTexts& texts, bool outside_part = false);

std::string WarningText(PassWarning warning, const MeasureTexts& texts);

// The warnings a pass shows: its own, and that the temperature was assumed
// when it was, once.
std::vector<PassWarning> ShownWarnings(const FlyByPass& pass);

// The reason a candidate was turned down: the refusal's own, or the
// candidate's when the refusal only says that no fly-by was found. None for
// the refusals that are not about a candidate.
Refusal CandidateReason(Refusal refusal, const std::optional<RejectedCandidate>& candidate);

// Why there is no measurement, in a sentence: "No fly-by found", with the
// reason the candidate failed and where it was, when there was one.
std::string RefusalText(Refusal refusal, const std::optional<RejectedCandidate>& candidate,
                        const MeasureTexts& texts);

// The result line: every pass, each marked when it lies outside `shown`, or
// the reason there is none.
std::string MeasurementText(const Measurement& measurement, const MeasureTexts& texts,
                            const ShownSpan& shown);

}  // namespace sonavel

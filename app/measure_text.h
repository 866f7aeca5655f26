#pragma once

#include <string>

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
std::string RefusalText(Refusal refusal, const MeasureTexts& texts);

// The result line: every pass, each marked when it lies outside `shown`, or
// the reason there is none.
std::string MeasurementText(const Measurement& measurement, const MeasureTexts& texts,
                            const ShownSpan& shown);

}  // namespace sonavel

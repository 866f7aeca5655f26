#include "app/measure_text.h"

#include "controls/number_format.h"
#include "display/speed_meter.h"

namespace sonavel {
namespace {

constexpr double kKmhPerMs = 3.6;

}  // namespace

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
    default:
      break;
  }
  return {};
}

std::string RefusalText(Refusal refusal, const MeasureTexts& texts) {
  switch (refusal) {
    case Refusal::None:
      return {};
    case Refusal::NoFlyBy:
      return texts.NoFlyBy;
    case Refusal::TooShort:
      return texts.TooShort;
    case Refusal::Cancelled:
      return texts.Cancelled;
    default:
      return texts.NoFlyBy;
  }
  return {};
}

std::string PassText(const FlyByPass& pass, const MeasureTexts& texts, bool outside_part) {
  const double kmh = pass.speed_ms.value * kKmhPerMs;
  std::string text = texts.Pass;
  ReplaceAll(text, "{kmh}", FormatFixed(kmh, 1));
  ReplaceAll(text, "{low}", FormatFixed(pass.speed_ms.low * kKmhPerMs, 1));
  ReplaceAll(text, "{high}", FormatFixed(pass.speed_ms.high * kKmhPerMs, 1));
  ReplaceAll(text, "{mph}", FormatFixed(kmh * kMilesPerKilometre, 1));
  ReplaceAll(text, "{distance}", FormatFixed(pass.distance_m.value, 1));
  ReplaceAll(text, "{time}", FormatFixed(pass.time_s.value, 2));
  ReplaceAll(text, "{f0}", FormatFixed(pass.f0_hz.value, 1));
  if (outside_part) text += texts.OutsidePart;
  for (size_t w = 0; w < pass.warnings.size(); ++w)
    text += (w == 0 ? " [" : ", ") + WarningText(pass.warnings[w], texts);
  if (!pass.warnings.empty()) text += "]";
  return text;
}

std::string MeasurementText(const Measurement& measurement, const MeasureTexts& texts,
                            const ShownSpan& shown) {
  if (measurement.passes.empty()) {
    const std::string reason = RefusalText(measurement.refusal, texts);
    return reason.empty() ? texts.NoFlyBy : reason;
  }
  std::string text = texts.Measured;
  for (size_t i = 0; i < measurement.passes.size(); ++i) {
    const FlyByPass& pass = measurement.passes[i];
    if (i > 0) text += texts.PassSeparator;
    text += PassText(pass, texts, !shown.Contains(pass.time_s.value));
  }
  return text;
}

}  // namespace sonavel

/*
 * Builds the result panel's text as an ordered list of lines, each pairing a role with wording
 * filled from the edition's templates. The first block takes one of four forms: measuring, nothing
 * measured yet, a result without passes, or one AddPass call for each pass. The two-click block is
 * decided separately afterwards, so a hand reading can stand below whichever form was chosen.
 * Nothing is stored here between calls.
 */
#include "app/window/result_panel_lines.h"

#include <string>

#include "app/window/speed_meter.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

// In the edition's own scale first: what its temperature field shows.
std::string TemperatureText(double celsius, const Edition& edition) {
  const std::string c = FormatFixed(celsius, 1) + " °C";
  if (!edition.TemperatureInFahrenheit) return c;
  // The double operand comes first, so 9 / 5 is never an integer division: 20 goes to 180, then
  // 36, then 68.
  return FormatFixed(celsius * 9 / 5 + 32, 0) + " °F (" + c + ")";
}

// Appends to `lines` without clearing it, so that successive calls stack the passes. `number`
// counts from 1 and is used only when `count` is above 1.
void AddPass(const FlyByPass& pass, int number, int count, const PanelState& state,
             const Edition& edition, std::vector<PanelLine>& lines) {
  const PanelTexts& t = edition.Panel;
  const Estimate& v = pass.speed_ms;
  lines.push_back(
      {PanelRole::Heading,
       count > 1 ? Filled(t.MeasuredPass, {{"{n}", std::to_string(number)}}) : t.Measured});
  lines.push_back({PanelRole::Speed, Filled(t.SpeedKmh, {{"{kmh}", KmhText(v.value)}})});
  // An edition with an empty mph template gets no second speed line.
  if (!t.SpeedMph.empty())
    lines.push_back({PanelRole::Speed, Filled(t.SpeedMph, {{"{mph}", MphText(v.value)}})});
  // Both units are supplied for every edition; the template's wording decides which are used.
  lines.push_back({PanelRole::Detail, Filled(t.Interval, {{"{low}", KmhText(v.low)},
                                                          {"{high}", KmhText(v.high)},
                                                          {"{low_mph}", MphText(v.low)},
                                                          {"{high_mph}", MphText(v.high)}})});
  lines.push_back({PanelRole::Detail,
                   Filled(pass.temperature_assumed ? t.TemperatureAssumed : t.TemperatureGiven,
                          {{"{temperature}", TemperatureText(pass.temperature_c, edition)}})});
  lines.push_back(
      {PanelRole::Detail, Filled(t.Closest, {{"{distance}", FormatFixed(pass.distance_m.value, 1)},
                                             {"{time}", FormatFixed(pass.time_s.value, 2)}})});
  // A pass outside the shown part keeps all its lines and gains this note.
  if (!state.shown.Contains(pass.time_s.value)) lines.push_back({PanelRole::Detail, t.OutsidePart});
  // The assumed temperature has its own line above.
  for (PassWarning warning : pass.warnings)
    if (warning != PassWarning::TemperatureAssumed)
      lines.push_back({PanelRole::Warning, WarningText(warning, edition.Measure)});
}

}  // namespace

std::vector<PanelLine> ResultPanelLines(const PanelState& state, const Edition& edition) {
  const PanelTexts& t = edition.Panel;
  std::vector<PanelLine> lines;
  // The order of the tests matters: a running measurement hides an older result, and the null test
  // must precede the branches that dereference the pointer.
  if (state.measuring) {
    lines.push_back({PanelRole::Heading, t.Measured});
    lines.push_back({PanelRole::Detail, t.Measuring});
  } else if (state.measurement == nullptr) {
    lines.push_back({PanelRole::Heading, t.Measured});
    lines.push_back({PanelRole::Detail, t.NotYet});
  } else if (state.measurement->passes.empty()) {
    const Measurement& m = *state.measurement;
    const std::string reason = RefusalText(m.refusal, m.candidate, edition.Measure);
    lines.push_back({PanelRole::Heading, t.NoSpeed});
    // A refusal without wording of its own falls back to the general text, so the line is not
    // blank.
    lines.push_back({PanelRole::Refusal, reason.empty() ? edition.Measure.NoFlyBy : reason});
  } else {
    const std::vector<FlyByPass>& passes = state.measurement->passes;
    for (size_t i = 0; i < passes.size(); ++i)
      AddPass(passes[i], static_cast<int>(i) + 1, static_cast<int>(passes.size()), state, edition,
              lines);
  }
  // When both fields are set the reading wins; the no-line text appears only without one.
  if (state.hand || state.hand_no_line) {
    lines.push_back({PanelRole::Heading, t.TwoClicks});
    if (!state.hand) {
      lines.push_back({PanelRole::Aside, t.NoLineNearClick});
    } else {
      const TwoClickReading& r = *state.hand;
      lines.push_back(
          {PanelRole::Aside, Filled(t.TwoClickSpeed, {{"{kmh}", FormatFixed(r.kmh, 1)},
                                                      {"{low}", FormatFixed(r.low_kmh, 1)},
                                                      {"{high}", FormatFixed(r.high_kmh, 1)}})});
      lines.push_back({PanelRole::Aside,
                       r.angle_kmh
                           ? Filled(t.ReadsLowOnCurve, {{"{angle}", FormatFixed(*r.angle_kmh, 1)}})
                           : t.ReadsLow});
    }
  }
  return lines;
}

}  // namespace sonavel

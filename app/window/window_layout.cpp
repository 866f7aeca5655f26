/*
 * Sets up the window from an edition's table: the window itself first, then each control the table
 * names, last the temperature field.
 */
#include "app/window/window_layout.h"

namespace sonavel {

const ControlLayout* LayoutOf(const Edition& edition, std::string_view name) {
  // The result points into the edition's table, so it must not outlive it; of duplicate names the
  // first wins.
  for (const ControlLayout& entry : edition.Layout)
    if (entry.name == name) return &entry;
  return nullptr;
}

void ApplyLayout(WindowControls& w, const Edition& edition) {
  w.Window.SetCaption(edition.StartCaption);
  w.Window.SetBounds({0, 0, kDesignWidth, kDesignHeight});
  if (edition.HasMinimumSize) w.Window.SetMinSize(kDesignWidth, kDesignHeight);

  // Controls that only one edition has stay hidden in the other.
  for (Control* optional : {static_cast<Control*>(&w.ToolButton4),
                            static_cast<Control*>(&w.lblInfo), static_cast<Control*>(&w.DegreesC)})
    optional->SetVisible(false);

  for (const ControlLayout& entry : edition.Layout) {
    Control* control = w.Find(entry.name);
    if (control == nullptr) continue;
    // Brings back an optional control hidden above when this edition lists it.
    control->SetVisible(true);
    control->SetBounds(entry.bounds);
    // An empty caption leaves the control's own in place, whereas an empty hint is still passed
    // on.
    if (!entry.caption.empty()) control->SetCaption(entry.caption);
    control->SetHint(entry.hint);
    if (auto* group = dynamic_cast<RadioGroup*>(control); group && !entry.items.empty())
      group->SetItems(entry.items);
  }
  w.SpinEdit1.SetRange(edition.TemperatureMin, edition.TemperatureMax);
  w.SpinEdit1.SetValue(edition.TemperatureStart);
}

}  // namespace sonavel

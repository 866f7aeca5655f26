#pragma once

#include <functional>
#include <string>
#include <utility>

namespace sonavel {

// What every control model has: caption, hint, enabled and visible state, and a
// link to the view that shows it. The models hold the truth; a view (the real
// widget, or nothing in tests) listens and mirrors every change at once.
class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { SetAndNotify(caption_, std::move(caption)); }

  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { SetAndNotify(hint_, std::move(hint)); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { SetAndNotify(enabled_, enabled); }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { SetAndNotify(visible_, visible); }

  // The view's hooks: `changed` runs after every change of the model, `repaint`
  // when the program asks for an immediate repaint (it does not wait for the
  // event loop, since handlers block it while they run).
  void BindView(std::function<void()> changed, std::function<void()> repaint = {}) {
    view_changed_ = std::move(changed);
    view_repaint_ = std::move(repaint);
  }

  void Repaint() const {
    if (view_repaint_) view_repaint_();
  }

 protected:
  void NotifyView() const {
    if (view_changed_) view_changed_();
  }

  template <typename T, typename U>
  void SetAndNotify(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    NotifyView();
  }

 private:
  std::string caption_;
  std::string hint_;
  bool enabled_ = true;
  bool visible_ = true;
  std::function<void()> view_changed_;
  std::function<void()> view_repaint_;
};

}  // namespace sonavel

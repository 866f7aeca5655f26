#pragma once

#include <functional>
#include <string>
#include <utility>

namespace sonavel {

// A place on the window in pixels at 96 pixels per inch.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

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

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds) { SetAndNotify(bounds_, bounds); }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetLeft(int left) { SetBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
  void SetTop(int top) { SetBounds({bounds_.left, top, bounds_.width, bounds_.height}); }
  void SetSize(int width, int height) { SetBounds({bounds_.left, bounds_.top, width, height}); }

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
  Rect bounds_;
  std::function<void()> view_changed_;
  std::function<void()> view_repaint_;
};

}  // namespace sonavel

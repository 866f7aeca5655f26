#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "app/sonavel_window.h"

class QToolBar;

namespace sonavel {

// The real window: a Qt widget for every control model of the edition's
// layout, placed as the layout says at 96 pixels per inch. Every change of a
// model reaches its widget at once; every input of the user goes into the
// models, and the handlers it starts run inside the window's error boundary.
class SonavelView : public QWidget {
 public:
  SonavelView(TSonavel& window, const QFont& font);

  // The widget that shows the control of that name, or nullptr.
  QWidget* WidgetOf(const std::string& name) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Guarded(const std::function<void()>& handler) { window_.Guarded(handler); }
  QWidget* ParentOf(const ControlLayout& entry);
  void Place(Control& model, QWidget* widget, bool auto_size);
  void BuildToolBar();
  void BuildStatusBar();
  void BuildControl(const ControlLayout& entry);
  void BindWindow();
  void BindTimer(Timer& model);
  void BuildOverview();
  void LayOutBars();
  // What the strip adds to the height of the client area while it shows.
  int StripHeight() const;

  TSonavel& window_;
  WindowControls& w_;
  const Edition& edition_;
  QFont font_;
  QToolBar* tool_bar_ = nullptr;
  QWidget* status_bar_ = nullptr;
  std::map<std::string, QWidget*> widgets_;
  bool syncing_window_ = false;
  bool strip_shown_ = false;    // the window has grown by the strip
  bool syncing_strip_ = false;  // a resize for the strip alone, not the user's
};

}  // namespace sonavel

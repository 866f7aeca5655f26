#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"

class QAction;
class QToolBar;

namespace sonavel {

class ImageView;

// The scales around the drawing: the frequency strip under it fills the gap
// to the text below; the time strip on its right (kTimeAxisWidth) widens the
// window, as the overview strip heightens it, so that the drawing keeps its
// place and size.
inline constexpr int kFrequencyAxisHeight = 13;
// The snapped speed keeps this distance from the end of the speed label.
inline constexpr int kSnappedGap = 12;
// The result panel right of the scales widens the window by this much, so
// that the drawing keeps its place and size.
inline constexpr int kResultPanelWidth = 250;

// The real window: a Qt widget for every control model of the edition's
// layout, placed as the layout says at 96 pixels per inch. Every change of a
// model reaches its widget at once; every input of the user goes into the
// models, and the handlers it starts run inside the window's error boundary.
class SonavelView : public QWidget {
 public:
  SonavelView(TSonavel& window, const QFont& font);
  ~SonavelView() override;

  // The widget that shows the control of that name, or nullptr.
  QWidget* WidgetOf(const std::string& name) const;
  // The drawing, whose mouse input tests may listen to.
  ImageView* Drawing() const { return image_view_; }

 protected:
  // Keys that belong to the whole window: Shift for the comb over the
  // drawing, and Space kept for the buttons and fields that take it.
  bool eventFilter(QObject* watched, QEvent* event) override;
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
  void AddToolBarCheckBox(const char* name);
  void BuildStatusBar();
  void BuildControl(const ControlLayout& entry);
  void BindWindow();
  void BindTimer(Timer& model);
  void BuildOverview();
  void BuildAxes();
  void BuildIntensity();
  void BuildListen();
  void AddDeviceMenu(QAction* action);
  void BuildShortcuts();
  void BuildResults();
  void BuildTemperatureNote();
  void LayOutBars();
  // What the strips add to the height and the width of the client area while they show.
  int StripHeight() const;
  int StripWidth() const;
  void ApplyMinimumSize();
  // The scales against the drawing's edges, wherever the drawing is.
  void PlaceAxes();
  // The snapped speed right of the speed label, whose width follows its text.
  void PlaceSnapped();

  TSonavel& window_;
  WindowControls& w_;
  const Edition& edition_;
  QFont font_;
  QToolBar* tool_bar_ = nullptr;
  QWidget* status_bar_ = nullptr;
  std::map<std::string, QWidget*> widgets_;
  ImageView* image_view_ = nullptr;
  bool syncing_window_ = false;
  bool strip_shown_ = false;      // the window has grown by the strip
  bool time_axis_shown_ = false;  // the window has grown by the time strip
  bool syncing_strip_ = false;    // a resize for the strip alone, not the user's
};

}  // namespace sonavel

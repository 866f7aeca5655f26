#include "app/qt/sonavel_view.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "app/qt/image_view.h"
#include "app/qt/intensity_view.h"
#include "app/qt/listen_view.h"
#include "app/qt/overview_view.h"
#include "app/qt/picture_axis_view.h"
#include "app/qt/result_panel_view.h"
#include "app/window/window_layout.h"
#include "capture/alsa_devices.h"

namespace sonavel {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The result line: read-only text the user can select and copy; a double
// click also goes to the model.
class ResultLine : public QLineEdit {
 public:
  ResultLine(CopyableLabel& model, TSonavel& window, QWidget* parent)
      : QLineEdit(parent), model_(model), window_(window) {
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    // Looks like the labels around it.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QLineEdit::mouseDoubleClickEvent(event);
    window_.Guarded([this] { model_.DoubleClick(); });
  }

 private:
  CopyableLabel& model_;
  TSonavel& window_;
};

// The temperature field: a typed number counts once confirmed, whole. One
// beyond the range may be typed out, so that it is refused as it is, not
// cut to its first digits; the model keeps its value and says why.
class TemperatureBox : public QSpinBox {
 public:
  TemperatureBox(SpinEdit& model, TSonavel& window, QWidget* parent)
      : QSpinBox(parent), model_(model), window_(window) {
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  }

 protected:
  QValidator::State validate(QString& text, int& pos) const override {
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid) return state;
    // A sign alone is the start of a number.
    const QString typed = text.trimmed();
    bool whole = typed == "-" || typed == "+";
    if (!whole) typed.toInt(&whole);
    return whole ? QValidator::Intermediate : state;
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) OfferTyped();
    QSpinBox::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    OfferTyped();
    QSpinBox::focusOutEvent(event);
  }

 private:
  // A whole number outside the range goes to the model, which refuses it;
  // one inside reaches it through valueChanged as any other.
  void OfferTyped() {
    bool whole = false;
    const int typed = cleanText().trimmed().toInt(&whole);
    if (!whole || (typed >= minimum() && typed <= maximum())) return;
    window_.Guarded([this, typed] { model_.Type(typed); });
    const QSignalBlocker block(this);
    setValue(model_.Value());
    lineEdit()->setText(textFromValue(model_.Value()));
  }

  SpinEdit& model_;
  TSonavel& window_;
};

// The first local file among a drag's URLs: the one a drop opens.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return std::nullopt;
}

struct ToolIcon {
  const char* name;
  const char* theme;  // nullptr: a button that shows its caption instead
  QStyle::StandardPixmap fallback;
  QKeySequence shortcut = {};
};

// The hint with the button's key in brackets, as the desktop writes keys
// ("Strg+O" in German). A hint that ends in brackets names its keys itself.
QString ToolTip(const std::string& hint, const QKeySequence& shortcut) {
  const QString tip = Text(hint);
  if (shortcut.isEmpty() || tip.isEmpty() || tip.endsWith(')')) return tip;
  return tip + " (" + shortcut.toString(QKeySequence::NativeText) + ")";
}

// A focused field that takes Space as typing. Elsewhere, on a focused
// button too, Space plays.
bool TakesSpace(QObject* focused) {
  if (const auto* line = qobject_cast<QLineEdit*>(focused)) return !line->isReadOnly();
  if (const auto* box = qobject_cast<QAbstractSpinBox*>(focused)) return !box->isReadOnly();
  return false;
}

// The option of the kept picture, in the tool bar's row.
constexpr const char* kToolBarCheckBox = "AnnotateCheckBox";

}  // namespace

SonavelView::SonavelView(TSonavel& window, const QFont& font)
    : window_(window), w_(window.Controls()), edition_(window.GetEdition()), font_(font) {
  setFont(font_);
  BuildToolBar();
  for (const ControlLayout& entry : edition_.Layout)
    if (entry.name.rfind("ToolButton", 0) != 0 && entry.name != kToolBarCheckBox)
      BuildControl(entry);
  BuildStatusBar();
  BuildOverview();
  BuildAxes();
  BuildResults();
  BuildTemperatureNote();
  BuildIntensity();
  BuildListen();
  BindWindow();
  BindTimer(w_.Timer1);
  BindTimer(w_.MeasureTimer);
  BindTimer(w_.IntensityTimer);
  BindTimer(w_.ListenTimer);
  BuildShortcuts();
  setAcceptDrops(true);
  qApp->installEventFilter(this);
}

SonavelView::~SonavelView() { qApp->removeEventFilter(this); }

// The keys without a button: Escape, and keeping the picture.
void SonavelView::BuildShortcuts() {
  const std::pair<QKeySequence, void (TSonavel::*)()> keys[] = {
      {QKeySequence(Qt::Key_Escape), &TSonavel::EscapePressed},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &TSonavel::SavePicture},
      {QKeySequence(Qt::CTRL | Qt::Key_C), &TSonavel::CopyPicture},
  };
  TSonavel* window = &window_;
  for (const auto& key : keys) {
    auto* shortcut = new QShortcut(key.first, this);
    const auto handler = key.second;
    connect(shortcut, &QShortcut::activated, this,
            [window, handler] { window->Guarded([window, handler] { (window->*handler)(); }); });
  }
}

bool SonavelView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The key goes to the focused field or button, not to the play shortcut.
  if (type == QEvent::ShortcutOverride && key->key() == Qt::Key_Space &&
      key->modifiers() == Qt::NoModifier && TakesSpace(watched)) {
    event->accept();
    return true;
  }
  if (key->key() == Qt::Key_Shift && type != QEvent::ShortcutOverride && !key->isAutoRepeat() &&
      image_view_ != nullptr)
    image_view_->ShiftChanged(type == QEvent::KeyPress);
  return false;
}

QWidget* SonavelView::WidgetOf(const std::string& name) const {
  auto found = widgets_.find(name);
  return found == widgets_.end() ? nullptr : found->second;
}

QWidget* SonavelView::ParentOf(const ControlLayout& entry) {
  if (entry.parent.empty()) return this;
  QWidget* parent = WidgetOf(entry.parent);
  return parent ? parent : this;
}

// Mirrors the common state of a model onto its widget, now and on every change.
void SonavelView::Place(Control& model, QWidget* widget, bool auto_size) {
  const Rect b = model.Bounds();
  widget->setEnabled(model.Enabled());
  widget->setToolTip(Text(model.Hint()));
  if (auto_size) {
    widget->adjustSize();
    widget->move(b.left, b.top);
  } else {
    widget->setGeometry(b.left, b.top, b.width, b.height);
  }
  widget->setVisible(model.Visible());
}

void SonavelView::BuildToolBar() {
  tool_bar_ = new QToolBar(this);
  tool_bar_->setMovable(false);
  tool_bar_->setIconSize(QSize(16, 16));
  const ToolIcon icons[] = {
      {"ToolButton1", "document-open", QStyle::SP_DialogOpenButton, Qt::CTRL | Qt::Key_O},
      {"ToolButton2", "media-playback-start", QStyle::SP_MediaPlay, Qt::Key_Space},
      {"ToolButton3", "view-refresh", QStyle::SP_BrowserReload, Qt::Key_F5},
      {"ToolButton4", "document-print", QStyle::SP_FileDialogDetailedView, Qt::CTRL | Qt::Key_P},
      {"MeasureButton", nullptr, QStyle::SP_CustomBase, Qt::CTRL | Qt::Key_M},
      {"SaveResultsButton", "document-save-as", QStyle::SP_DialogSaveButton,
       Qt::CTRL | Qt::SHIFT | Qt::Key_S},
      {"IntensityButton", nullptr, QStyle::SP_CustomBase, Qt::CTRL | Qt::Key_I},
      {"ListenButton", nullptr, QStyle::SP_CustomBase, Qt::CTRL | Qt::Key_L},
      {"ToolButton8", "help-about", QStyle::SP_MessageBoxQuestion},
      {"ToolButton5", "application-exit", QStyle::SP_DialogCloseButton, Qt::CTRL | Qt::Key_Q},
  };
  for (const ToolIcon& icon : icons) {
    const ControlLayout* entry = LayoutOf(edition_, icon.name);
    if (entry == nullptr) continue;  // not a button of this edition
    if (std::string(icon.name) == "ToolButton8") {
      AddToolBarCheckBox(kToolBarCheckBox);
      // The separator keeps about and exit at the right end of the bar.
      auto* gap = new QWidget(tool_bar_);
      gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      gap->setMaximumWidth(edition_.SeparatorWidth);
      tool_bar_->addWidget(gap);
    }
    auto* button = static_cast<ToolButton*>(w_.Find(icon.name));
    const bool captioned = icon.theme == nullptr;
    QAction* action = captioned
                          ? tool_bar_->addAction(Text(button->Caption()))
                          : tool_bar_->addAction(
                                QIcon::fromTheme(icon.theme, style()->standardIcon(icon.fallback)),
                                Text(entry->hint));
    action->setObjectName(icon.name);
    // A disabled action ignores its key as it ignores a click.
    action->setShortcut(icon.shortcut);
    if (captioned)
      if (auto* tool = qobject_cast<QToolButton*>(tool_bar_->widgetForAction(action)))
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(action, &QAction::triggered, this,
            [this, button] { Guarded([button] { button->Click(); }); });
    // A button that stays down shows so.
    auto* toggle = dynamic_cast<ToggleButton*>(button);
    action->setCheckable(toggle != nullptr);
    auto sync = [action, button, captioned, toggle] {
      action->setEnabled(button->Enabled());
      if (toggle != nullptr) action->setChecked(toggle->Down());
      if (captioned) action->setText(Text(button->Caption()));
      action->setToolTip(ToolTip(button->Hint(), action->shortcut()));
    };
    button->BindView(sync);
    sync();
    if (button == &w_.ListenButton) AddDeviceMenu(action);
  }
  widgets_["ToolBar1"] = tool_bar_;
}

// The listen button's arrow: the inputs ALSA names, looked up each time the
// menu opens, since a USB microphone may have been plugged in meanwhile.
void SonavelView::AddDeviceMenu(QAction* action) {
  auto* tool = qobject_cast<QToolButton*>(tool_bar_->widgetForAction(action));
  if (tool == nullptr) return;
  auto* menu = new QMenu(tool);
  menu->setObjectName("ListenDeviceMenu");
  tool->setMenu(menu);
  tool->setPopupMode(QToolButton::MenuButtonPopup);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    menu->addSection(Text(edition_.Listen.Device));
    auto* choices = new QActionGroup(menu);
    auto add = [&](const std::string& name, const QString& label, const QString& tip) {
      QAction* choice = menu->addAction(label);
      choice->setCheckable(true);
      choice->setChecked(window_.ListenDevice() == name);
      choice->setToolTip(tip);
      choice->setData(Text(name));
      choices->addAction(choice);
      connect(choice, &QAction::triggered, this,
              [this, name] { Guarded([this, &name] { window_.SetListenDevice(name); }); });
    };
    add("default", Text(edition_.Listen.DefaultInput), "default");
    for (const CaptureDevice& device : ListCaptureDevices()) {
      if (device.name == "default") continue;
      // The description's first line names the card; the name says which way.
      const QString first = Text(device.description).section('\n', 0, 0);
      add(device.name,
          first.isEmpty() ? Text(device.name) : first + "  (" + Text(device.name) + ")",
          Text(device.description));
    }
    // A device chosen before that ALSA no longer lists stays choosable.
    const std::string chosen = window_.ListenDevice();
    bool listed = false;
    for (QAction* choice : choices->actions()) listed |= choice->data().toString() == Text(chosen);
    if (!listed) add(chosen, Text(chosen), Text(chosen));
  });
}

// A check box that sits in the tool bar's row after its buttons, whatever
// width the edition's captions take.
void SonavelView::AddToolBarCheckBox(const char* name) {
  const ControlLayout* entry = LayoutOf(edition_, name);
  auto* check = entry != nullptr ? dynamic_cast<CheckBox*>(w_.Find(name)) : nullptr;
  if (check == nullptr) return;
  auto* box = new QCheckBox(Text(check->Caption()), tool_bar_);
  box->setObjectName(name);
  box->setToolTip(Text(entry->hint));
  tool_bar_->addWidget(box)->setObjectName(name);
  connect(box, &QCheckBox::clicked, this,
          [this, check](bool on) { Guarded([check, on] { check->SetChecked(on); }); });
  auto sync = [check, box] {
    const QSignalBlocker block(box);
    box->setChecked(check->Checked());
    box->setEnabled(check->Enabled());
  };
  check->BindView(sync);
  sync();
  widgets_[name] = box;
}

void SonavelView::BuildStatusBar() {
  status_bar_ = new QWidget(this);
  auto* row = new QHBoxLayout(status_bar_);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(2);
  std::vector<QLabel*> panels;
  for (int i = 0; i < w_.StatusBar1.PanelCount(); ++i) {
    auto* panel = new QLabel(status_bar_);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The last panel takes what room is left, so that its text is never cut.
    if (i + 1 < w_.StatusBar1.PanelCount())
      panel->setFixedWidth(w_.StatusBar1.PanelWidth(i));
    else
      panel->setMinimumWidth(w_.StatusBar1.PanelWidth(i));
    panel->setMargin(0);
    panel->setIndent(2);
    panel->setObjectName(QString("StatusPanel%1").arg(i));
    row->addWidget(panel, i + 1 < w_.StatusBar1.PanelCount() ? 0 : 1);
    panels.push_back(panel);
  }
  // The extra panel, at the right end, is there only while the model has it.
  auto* extra = new QLabel(status_bar_);
  extra->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  extra->setMargin(0);
  extra->setIndent(2);
  extra->setObjectName(QString("StatusPanel%1").arg(w_.StatusBar1.FixedPanelCount()));
  extra->setVisible(false);
  row->addWidget(extra);
  auto sync = [this, panels, extra] {
    for (int i = 0; i < static_cast<int>(panels.size()); ++i)
      panels[i]->setText(Text(w_.StatusBar1.PanelText(i)));
    const StatusBar& bar = w_.StatusBar1;
    if (bar.HasExtraPanel()) {
      extra->setFixedWidth(bar.PanelWidth(bar.FixedPanelCount()));
      extra->setText(Text(bar.PanelText(bar.FixedPanelCount())));
    }
    extra->setVisible(bar.HasExtraPanel());
  };
  w_.StatusBar1.BindView(sync, [this] { status_bar_->repaint(); });
  sync();
  widgets_["StatusBar1"] = status_bar_;
}

void SonavelView::BuildControl(const ControlLayout& entry) {
  Control* model = w_.Find(entry.name);
  if (model == nullptr) return;
  QWidget* parent = ParentOf(entry);
  const bool auto_size = entry.bounds.width == 0;
  QFont font = font_;
  font.setPixelSize(entry.font_pixels);
  font.setBold(entry.emphasised);
  font.setUnderline(entry.emphasised);
  QWidget* widget = nullptr;
  // Input handlers re-show the model afterwards: it may have kept its value.
  auto sync_ptr = std::make_shared<std::function<void()>>();
  std::function<void()>& sync = *sync_ptr;

  if (auto* group = dynamic_cast<RadioGroup*>(model)) {
    auto* box = new QGroupBox(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 2, 4, 2);
    auto* buttons = new QButtonGroup(box);
    buttons->setExclusive(false);  // so that "nothing selected" can be shown
    for (int i = 0; i < static_cast<int>(group->Items().size()); ++i) {
      auto* radio = new QRadioButton(Text(group->Items()[i]), box);
      radio->setObjectName(Text(entry.name + "." + std::to_string(i)));
      column->addWidget(radio);
      buttons->addButton(radio, i);
      connect(radio, &QRadioButton::clicked, this, [this, group, i, sync_ptr] {
        Guarded([group, i] { group->SetItemIndex(i); });
        // A view chosen, also the one chosen before, takes the intensity view's place.
        if (group == &w_.GrafikRadio) Guarded([this] { window_.GraphicModeChosen(); });
        (*sync_ptr)();
      });
    }
    widget = box;
    sync = [this, group, box, buttons, model, auto_size] {
      box->setTitle(Text(group->Caption()));
      for (QAbstractButton* radio : buttons->buttons()) {
        const QSignalBlocker block(radio);
        const int i = buttons->id(radio);
        radio->setChecked(i == group->ItemIndex());
        if (i < static_cast<int>(group->Items().size())) radio->setText(Text(group->Items()[i]));
      }
      Place(*model, box, auto_size);
    };
  } else if (auto* check = dynamic_cast<CheckBox*>(model)) {
    auto* box = new QCheckBox(parent);
    connect(box, &QCheckBox::clicked, this, [this, check, sync_ptr](bool on) {
      Guarded([check, on] { check->SetChecked(on); });
      (*sync_ptr)();
    });
    widget = box;
    sync = [this, check, box, model, auto_size] {
      const QSignalBlocker block(box);
      box->setText(Text(check->Caption()));
      box->setChecked(check->Checked());
      Place(*model, box, auto_size);
    };
  } else if (auto* bar = dynamic_cast<TrackBar*>(model)) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    connect(slider, &QSlider::valueChanged, this, [this, bar, sync_ptr](int value) {
      Guarded([bar, value] { bar->SetPosition(value); });
      (*sync_ptr)();
    });
    widget = slider;
    sync = [this, bar, slider, model, auto_size] {
      const QSignalBlocker block(slider);
      slider->setRange(bar->Min(), bar->Max());
      slider->setSingleStep(bar->LineSize());
      slider->setPageStep(bar->PageSize());
      slider->setValue(bar->Position());
      Place(*model, slider, auto_size);
    };
  } else if (auto* spin = dynamic_cast<SpinEdit*>(model)) {
    auto* box = new TemperatureBox(*spin, window_, parent);
    connect(box, &QSpinBox::valueChanged, this, [this, spin, sync_ptr](int value) {
      Guarded([spin, value] { spin->SetValue(value); });
      (*sync_ptr)();
    });
    widget = box;
    sync = [this, spin, box, model, auto_size] {
      const QSignalBlocker block(box);
      box->setRange(spin->Min(), spin->Max());
      box->setValue(spin->Value());
      Place(*model, box, auto_size);
    };
  } else if (auto* gauge = dynamic_cast<Gauge*>(model)) {
    auto* progress = new QProgressBar(parent);
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setStyleSheet("QProgressBar::chunk { background: blue; }");
    widget = progress;
    sync = [this, gauge, progress, model, auto_size] {
      progress->setValue(std::clamp(gauge->Progress(), 0, 100));
      Place(*model, progress, auto_size);
      if (progress->isVisible()) progress->repaint();  // the refresh blocks the event loop
    };
  } else if (auto* image = dynamic_cast<Image*>(model)) {
    auto* view = new ImageView(*image, window_, parent);
    image_view_ = view;
    widget = view;
    sync = [this, image, view, model, auto_size] {
      Place(*model, view, auto_size);
      // The hint shows only while the refresh has switched it on.
      view->setToolTip(image->ShowHint() ? Text(image->Hint()) : QString());
      view->ModelChanged();
      PlaceAxes();
    };
  } else if (dynamic_cast<GroupBox*>(model)) {
    auto* box = new QGroupBox(parent);
    widget = box;
    sync = [this, box, model, auto_size] {
      box->setTitle(Text(model->Caption()));
      Place(*model, box, auto_size);
    };
  } else if (auto* result = dynamic_cast<CopyableLabel*>(model)) {
    auto* line = new ResultLine(*result, window_, parent);
    widget = line;
    sync = [this, line, model, auto_size] {
      const QString text = Text(model->Caption());
      if (line->text() != text) {
        line->setText(text);
        line->setCursorPosition(0);  // the start shows when the text is longer than the line
      }
      Place(*model, line, auto_size);
      // All of it, also what the line cannot show, then what it offers.
      line->setToolTip(text.isEmpty() ? QString() : text + "\n\n" + Text(model->Hint()));
    };
  } else if (dynamic_cast<Label*>(model)) {
    auto* label = new QLabel(parent);
    widget = label;
    if (model == &w_.lblReadout) {
      // In the tool bar's free room, ending before the about button.
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    sync = [this, label, model, auto_size] {
      label->setText(Text(model->Caption()));
      Place(*model, label, auto_size);
      if (model == &w_.lblReadout) label->raise();  // above the tool bar
      if (model == &w_.Label1 || model == &w_.lblSnapped) PlaceSnapped();
    };
  }
  if (widget == nullptr) return;
  widget->setObjectName(Text(entry.name));
  widget->setFont(font);
  widgets_[entry.name] = widget;
  model->BindView([sync_ptr] { (*sync_ptr)(); }, [widget] { widget->repaint(); });
  sync();
}

int SonavelView::StripHeight() const { return strip_shown_ ? kOverviewHeight : 0; }

int SonavelView::StripWidth() const {
  return (time_axis_shown_ ? kTimeAxisWidth : 0) + kResultPanelWidth;
}

// A window without a smallest size gets none from the strips either.
void SonavelView::ApplyMinimumSize() {
  const int width = w_.Window.MinWidth(), height = w_.Window.MinHeight();
  setMinimumSize(width > 0 ? std::max(0, width - kFrameWidth + StripWidth()) : 0,
                 height > 0 ? std::max(0, height - kFrameHeight + StripHeight()) : 0);
}

void SonavelView::PlaceSnapped() {
  QWidget* speed = WidgetOf("Label1");
  QWidget* snapped = WidgetOf("lblSnapped");
  if (speed == nullptr || snapped == nullptr) return;
  const int left = std::max(w_.lblSnapped.Left(), speed->x() + speed->width() + kSnappedGap);
  snapped->move(left, w_.lblSnapped.Top());
}

void SonavelView::PlaceAxes() {
  const Rect picture = w_.Image1.Bounds();
  const bool shown = w_.Image1.Visible();
  if (QWidget* axis = WidgetOf("FrequencyAxis")) {
    axis->setGeometry(picture.left, picture.top + picture.height, picture.width,
                      kFrequencyAxisHeight);
    axis->setVisible(shown && w_.FrequencyAxis.Visible());
  }
  if (QWidget* axis = WidgetOf("TimeAxis")) {
    axis->setGeometry(picture.left + picture.width, picture.top, kTimeAxisWidth, picture.height);
    axis->setVisible(shown && w_.TimeAxis.Visible());
  }
  // From the picture's top down to the strips, right of the time scale's room.
  if (QWidget* panel = WidgetOf("Results")) {
    const int left = picture.left + picture.width + (time_axis_shown_ ? kTimeAxisWidth : 0) + 4;
    const int bottom = height() - kStatusBarHeight - StripHeight() - 4;
    panel->setGeometry(left, picture.top, kResultPanelWidth - 10,
                       std::max(1, bottom - picture.top));
    panel->setVisible(w_.Results.Visible());
    if (QWidget* table = WidgetOf("ListenTable")) {
      table->setGeometry(panel->geometry());
      table->setVisible(w_.ListenTable.Visible());
    }
  }
}

void SonavelView::BuildResults() {
  auto* panel = new ResultPanelView(w_.Results, this);
  panel->setObjectName("Results");
  panel->setFont(font_);
  widgets_["Results"] = panel;
  w_.Results.BindView(
      [this, panel] {
        panel->ModelChanged();
        PlaceAxes();
      },
      [panel] { panel->repaint(); });
  PlaceAxes();
}

// Over the bottom of the controls above the temperature field, while it has
// something to say: a refused value, in red.
void SonavelView::BuildTemperatureNote() {
  auto* note = new QLabel(this);
  note->setObjectName("lblTemperatureNote");
  QFont font = font_;
  font.setPixelSize(12);
  note->setFont(font);
  note->setStyleSheet("color: #b00000; background: #fff6d0; border: 1px solid #b00000;");
  note->setMargin(1);
  widgets_["lblTemperatureNote"] = note;
  auto sync = [this, note] {
    const QString text = Text(w_.lblTemperatureNote.Caption());
    note->setText(text);
    note->adjustSize();
    const Rect field = w_.SpinEdit1.Bounds();
    note->move(std::max(2, field.left + field.width - note->width()),
               field.top - note->height() - 2);
    note->setVisible(!text.isEmpty());
    note->raise();
    if (QWidget* box = WidgetOf("SpinEdit1"))
      box->setStyleSheet(text.isEmpty() ? QString() : "QSpinBox { border: 1px solid #b00000; }");
  };
  w_.lblTemperatureNote.BindView(sync, [note] { note->repaint(); });
  sync();
}

// The models only hold the ticks; the strips stand against the drawing.
void SonavelView::BuildAxes() {
  auto* frequencies = new PictureAxisView(w_.FrequencyAxis, Qt::Horizontal, this);
  frequencies->setObjectName("FrequencyAxis");
  frequencies->OnDoubleClick([this] { Guarded([this] { w_.FrequencyAxis.DoubleClick(); }); });
  widgets_["FrequencyAxis"] = frequencies;
  w_.FrequencyAxis.BindView(
      [this, frequencies] {
        PlaceAxes();
        frequencies->update();
      },
      [frequencies] { frequencies->repaint(); });

  auto* times = new PictureAxisView(w_.TimeAxis, Qt::Vertical, this);
  times->setObjectName("TimeAxis");
  widgets_["TimeAxis"] = times;
  // Before the window is first sized, which counts the strip in.
  time_axis_shown_ = w_.TimeAxis.Visible();
  w_.TimeAxis.BindView(
      [this, times] {
        const bool shown = w_.TimeAxis.Visible();
        if (shown != time_axis_shown_) {
          // Taken before the new minimum size, which may already widen the window.
          const int width_with_strip = width() + (shown ? kTimeAxisWidth : -kTimeAxisWidth);
          time_axis_shown_ = shown;
          syncing_strip_ = true;
          ApplyMinimumSize();
          resize(std::max(1, width_with_strip), height());
          syncing_strip_ = false;
          LayOutBars();
        }
        PlaceAxes();
        times->update();
      },
      [times] { times->repaint(); });
  PlaceAxes();
}

// The intensity view stands in the drawing's place; the window shows one of them.
void SonavelView::BuildIntensity() {
  auto* view = new IntensityView(w_.IntensityImage, window_, this);
  view->setObjectName("IntensityImage");
  widgets_["IntensityImage"] = view;
  auto sync = [this, view] {
    Place(w_.IntensityImage, view, false);
    view->update();
  };
  w_.IntensityImage.BindView(sync, [view] { view->repaint(); });
  sync();
}

// While listening, the picture of the sound stands in the drawing's place and
// the table of passes in the result panel's.
void SonavelView::BuildListen() {
  auto* picture = new ListenPictureView(w_.ListenImage, this);
  picture->setObjectName("ListenImage");
  widgets_["ListenImage"] = picture;
  auto sync = [this, picture] {
    Place(w_.ListenImage, picture, false);
    picture->update();
  };
  w_.ListenImage.BindView(sync, [picture] { picture->repaint(); });
  sync();

  auto* table = new ListenTableView(w_.ListenTable, edition_.Listen, this);
  table->setObjectName("ListenTable");
  table->setFont(font_);
  widgets_["ListenTable"] = table;
  w_.ListenTable.BindView(
      [this, table] {
        table->ModelChanged();
        PlaceAxes();
      },
      [table] { table->repaint(); });
  PlaceAxes();
}

// The strip sits between the content and the status bar. The window grows by
// its height while it shows, and the model's window size leaves it out, so
// that the drawing keeps its place and size.
void SonavelView::BuildOverview() {
  auto* view = new OverviewView(w_.Overview, window_, this);
  view->setObjectName("Overview");
  widgets_["Overview"] = view;
  auto sync = [this, view] {
    Place(w_.Overview, view, false);
    const bool shown = w_.Overview.Visible();
    if (shown != strip_shown_) {
      // Taken before the new minimum size, which may already grow the window.
      const int height_with_strip = height() + (shown ? kOverviewHeight : -kOverviewHeight);
      strip_shown_ = shown;
      syncing_strip_ = true;
      ApplyMinimumSize();
      resize(width(), std::max(1, height_with_strip));
      syncing_strip_ = false;
      LayOutBars();
    }
    if (view->isVisible()) view->repaint();  // handlers block the event loop
  };
  w_.Overview.BindView(sync, [view] { view->repaint(); });
  sync();
}

void SonavelView::BindWindow() {
  auto sync = [this] {
    syncing_window_ = true;
    setWindowTitle(Text(w_.Window.Caption()));
    ApplyMinimumSize();
    const Rect outer = w_.Window.Bounds();
    const QSize client(outer.width - kFrameWidth + StripWidth(),
                       outer.height - kFrameHeight + StripHeight());
    if (size() != client) resize(std::max(1, client.width()), std::max(1, client.height()));
    if (pos() != QPoint(outer.left, outer.top)) move(outer.left, outer.top);
    syncing_window_ = false;
  };
  w_.Window.BindView(sync);
  sync();
  LayOutBars();
}

void SonavelView::BindTimer(Timer& model) {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this, &model] { Guarded([&model] { model.Tick(); }); });
  auto sync = [&model, timer] {
    if (model.Running())
      timer->start(model.Interval());  // a new countdown
    else
      timer->stop();
  };
  model.BindView(sync);
  sync();
}

void SonavelView::LayOutBars() {
  tool_bar_->setGeometry(0, 0, width(), edition_.ToolBarHeight);
  status_bar_->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
  PlaceAxes();  // the result panel reaches down to the strips, which come and go
}

// Every change of the size, also the first show, runs the resize handler.
void SonavelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutBars();
  if (syncing_strip_) return;  // the content keeps its size
  // The models count the outer size of the window, frame included, strips not.
  const Rect outer = w_.Window.Bounds();
  w_.Window.SetBounds({outer.left, outer.top, width() + kFrameWidth - StripWidth(),
                       height() + kFrameHeight - StripHeight()});
  Guarded([this] { window_.FormResize(); });
}

void SonavelView::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void SonavelView::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

// Opens the file as the open dialog does, once the drop has been answered:
// the program it came from need not wait for the load.
void SonavelView::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  const std::string path = QFile::encodeName(*file).toStdString();
  QTimer::singleShot(0, this,
                     [this, path] { Guarded([this, &path] { window_.FileDropped(path); }); });
}

void SonavelView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (syncing_window_) return;
  const Rect outer = w_.Window.Bounds();
  w_.Window.SetBounds({x(), y(), outer.width, outer.height});
}

}  // namespace sonavel

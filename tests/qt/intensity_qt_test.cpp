// The intensity view's widget on Qt's offscreen platform: its checkable
// button, the wheel, Ctrl+wheel, a drag, the keys and a double click.
#include <QAbstractButton>
#include <QWheelEvent>

#include "qt_window_fixture.h"

namespace sonavel {
namespace {

class IntensityQtTest : public test::QtWindowTest {
 protected:
  QWidget* View() { return view_->WidgetOf("IntensityImage"); }
  // Lets the event loop poll the worker until it has ended.
  void WaitForIntensity() {
    while (window_->IntensityComputing()) QTest::qWait(20);
  }
  void Wheel(const QPoint& at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(at), View()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
  }
  void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), View()->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  const IntensityViewport& Viewport() { return window_->Intensity().View(); }
};

TEST_F(IntensityQtTest, TheButtonSwapsTheViewsAndTheMouseAndKeysMoveIt) {
  Start(kEnglishEdition, {SONAVEL_DEMO});
  ASSERT_TRUE(state_->FileValid);
  QAction* button = Action("IntensityButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isCheckable());
  EXPECT_EQ(button->text(), "Intensity");
  ASSERT_NE(View(), nullptr);
  EXPECT_FALSE(View()->isVisible());

  button->trigger();
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(View()->isVisible());
  EXPECT_FALSE(view_->WidgetOf("Image1")->isVisible());
  EXPECT_EQ(View()->geometry(), view_->WidgetOf("Image1")->geometry());
  WaitForIntensity();
  ASSERT_NE(window_->Intensity().Data(), nullptr);
  const IntensityViewport home = Viewport();
  const IntensityGeometry geo = window_->Intensity().Geometry();
  const QPoint at(geo.left + 120, geo.top + 60);

  // The wheel zooms the frequencies around the pointer, Ctrl+wheel the times.
  const double hz = geo.HzAtColumn(at.x()), s = geo.TimeAtRow(at.y());
  Wheel(at, 2 * 120, Qt::NoModifier);
  EXPECT_LT(Viewport().high_hz - Viewport().low_hz, home.high_hz - home.low_hz);
  EXPECT_NEAR(Viewport().last_s - Viewport().first_s, home.last_s - home.first_s, 1e-9);
  EXPECT_NEAR(window_->Intensity().Geometry().HzAtColumn(at.x()), hz, 1e-6);
  Wheel(at, 2 * 120, Qt::ControlModifier);
  EXPECT_LT(Viewport().last_s - Viewport().first_s, home.last_s - home.first_s);
  EXPECT_NEAR(window_->Intensity().Geometry().TimeAtRow(at.y()), s, 1e-9);
  EXPECT_FALSE(view_->findChild<QLabel*>("lblReadout")->text().isEmpty());

  // A drag with the left button moves what is under the pointer along.
  const IntensityGeometry zoomed = window_->Intensity().Geometry();
  const QPoint to = at + QPoint(30, -20);
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_NEAR(window_->Intensity().Geometry().HzAtColumn(to.x()), zoomed.HzAtColumn(at.x()), 1e-6);
  EXPECT_NEAR(window_->Intensity().Geometry().TimeAtRow(to.y()), zoomed.TimeAtRow(at.y()), 1e-9);
  EXPECT_EQ(state_->UpperMarkerX, 0);

  // Keys, once the view has the focus: + zooms, Home shows the whole view.
  View()->setFocus();
  const IntensityViewport before = Viewport();
  QTest::keyClick(View(), Qt::Key_Plus);
  EXPECT_LT(Viewport().high_hz - Viewport().low_hz, before.high_hz - before.low_hz);
  QTest::keyClick(View(), Qt::Key_PageUp);
  EXPECT_LT(Viewport().last_s - Viewport().first_s, before.last_s - before.first_s);
  QTest::keyClick(View(), Qt::Key_Home);
  EXPECT_EQ(Viewport(), home);
  Wheel(at, 120, Qt::NoModifier);
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Viewport(), home);
  EXPECT_EQ(state_->UpperMarkerX, 0);
  EXPECT_EQ(state_->LowerMarkerX, 0);

  button->trigger();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(View()->isVisible());
  EXPECT_TRUE(view_->WidgetOf("Image1")->isVisible());

  // A click on the graphic mode already chosen brings that view back too.
  button->trigger();
  ASSERT_TRUE(View()->isVisible());
  auto* two_d = view_->findChild<QAbstractButton*>("GrafikRadio.1");
  ASSERT_NE(two_d, nullptr);
  ASSERT_TRUE(two_d->isChecked());
  two_d->click();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(View()->isVisible());
  EXPECT_TRUE(view_->WidgetOf("Image1")->isVisible());
  EXPECT_EQ(state_->GraphicMode, 2);
}

}  // namespace
}  // namespace sonavel

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/live_pass_table.h"
#include "app/measure_report.h"
#include "app/window/display.h"
#include "app/window/intensity_viewer.h"
#include "app/window/listen_picture.h"
#include "app/window/listen_session.h"
#include "app/window/measure_run.h"
#include "app/window/two_click_reading.h"
#include "controls/edition.h"
#include "controls/errors.h"
#include "controls/glyphs.h"
#include "controls/offscreen_bitmap.h"
#include "controls/platform.h"
#include "controls/window_controls.h"
#include "measure/line_snap.h"
#include "state/analysis_state.h"
#include "wav/recording_decoder.h"

namespace sonavel {

class WindowLoadObserver;

// The main window: its controls, its drawing bitmap and every handler, from
// start-up to exit. It works on the control models and the platform
// services, so the whole event flow runs without a display.
class TSonavel {
 public:
  TSonavel(AnalysisState& state, Platform& platform, const Edition& edition,
           const GlyphSet& label_font);
  ~TSonavel();
  TSonavel(const TSonavel&) = delete;
  TSonavel& operator=(const TSonavel&) = delete;

  // The decoder of the recordings that are not PCM or float WAV files; without
  // one, only those open.
  void SetDecoder(RecordingDecoder* other_formats) { other_formats_ = other_formats; }
  // What the measure button runs; MeasureFlyBys unless a test stands in.
  void SetMeasurer(Measurer measurer) { measurer_ = std::move(measurer); }

  WindowControls& Controls() { return w_; }
  OffscreenBitmap& Bitmap() { return bitmap_; }
  Display& GetDisplay() { return display_; }
  const Edition& GetEdition() const { return edition_; }

  // Runs a handler as the toolkit does for an event: an error ends it and is
  // shown in the standard error box; what it changed before stays.
  void Guarded(const std::function<void()>& handler);

  // Start-up; `arguments` are the command line's, without the program name.
  void FormCreate(const std::vector<std::string>& arguments);
  void FormResize();
  void InitWAVFile();
  bool IsDefaultDpi();
  void trigger();
  void Timer1Timer();

  // A file dropped onto the window: opened as if chosen in the open dialog.
  // Ignored while a load runs.
  void FileDropped(const std::string& path);
  // The overview strip asks for the part centred on `centre`: a settled move
  // refreshes at once, a drag's step 250 ms after the last one.
  void OverviewMove(int64_t centre, bool settled);

  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void ToolButton4Click();
  void ToolButton5Click();
  void ToolButton8Click();
  void KanalRadioGroupClick();
  void GenauRadioGroupClick();
  void GrafikRadioClick();
  void PCheckboxClick();
  void CFARCheckBoxClick();
  void LimTrackBarChange();
  void CFARTrackBarChange();
  void TrackBar1Change();
  void SpinEdit1Change();
  // A left or right click in the 2D picture sets a marker as it always has,
  // and snaps to the line nearest it for the speed beside the speed label.
  void Image1MouseDown(MouseButton button, int x, int y);

  // Measuring by hand beyond the two markers.
  // The pointer moved over the picture (or Shift went down or up while it is
  // there): the read-out, and the harmonic comb while Shift is held.
  void Image1MouseMove(int x, int y, bool shift);
  // The pointer left the picture: no read-out, no comb.
  void Image1MouseLeave();
  // The wheel over the 2D picture zooms the frequency scale around column x:
  // `steps` > 0 in, < 0 out (one step per notch).
  void Image1Wheel(int x, int steps);
  // A drag with the middle button moves the zoomed scale: the frequency that
  // was under column from_x comes under column to_x.
  void Image1Pan(int from_x, int to_x);
  // Shows the whole frequency span again: a double click on the frequency
  // scale under the picture. On the picture a double click is two clicks.
  void ResetZoom();
  // Escape: cancels a running measurement, else shows the whole span again.
  void EscapePressed();
  // The zoom of the 2D picture's frequency scale: 1 for the whole span.
  double FrequencyZoom() const { return zoom_; }

  // The picture as it shows, to keep: Ctrl+S saves it as a PNG file where the
  // save dialog says, Ctrl+C puts it on the clipboard. Nothing without a recording.
  void SavePicture();
  void CopyPicture();

  // The passes measured in this session, in the order they were measured: the
  // save button writes them as CSV or JSON, chosen by the name's extension,
  // with the command line's writer. Nothing before the first pass.
  void SaveResults();
  const std::vector<FileMeasurement>& SessionResults() const { return session_results_; }

  // The automatic measurement of the whole recording: starts it on a worker
  // thread, or cancels the one that runs.
  void MeasureButtonClick();
  // Ctrl+left click in the 2D picture: "measure this line", the whole
  // recording measured with the clicked frame's time and the clicked
  // column's frequency as the hint of where the pass is. No marker is set.
  void Image1MeasureLine(int x, int y);
  // Escape: cancels a running measurement.
  void CancelMeasurement();
  void MeasureTimerTimer();
  // The result line: moves the part shown to the next pass outside it.
  void lblMeasuredDoubleClick();
  bool Measuring() const { return run_ != nullptr; }
  // The last measurement of the recording, as the temperature now says.
  const std::optional<Measurement>& Measured() const { return measured_; }
  // A temperature typed into the field: taken within its range, else
  // refused with a note under the field, which keeps its value.
  void SpinEdit1Typed(int value);

  // The intensity view (window_intensity.cpp): the measuring spectrogram in
  // grey with the fitted curves, in the picture's place while its button is
  // down. Coordinates are pixels of IntensityImage.
  void IntensityButtonClick();
  void IntensityTimerTimer();
  // The wheel: `steps` > 0 zooms in, < 0 out, around the pointer; the
  // frequencies, or the times when `times` is set.
  void IntensityWheel(int x, int y, int steps, bool times);
  // A drag: what was under (from_x, from_y) comes under (to_x, to_y).
  void IntensityPan(int from_x, int from_y, int to_x, int to_y);
  // The whole recording over the band of the curves again.
  void IntensityReset();
  void IntensityMouseMove(int x, int y);
  void IntensityMouseLeave();
  bool IntensityShown() const { return w_.IntensityButton.Down(); }
  // The user picked one of 3D, 2D and 1D, changed or not: that view shows
  // again in the intensity view's place.
  void GraphicModeChosen();
  // Its spectrogram is being computed on a worker thread.
  bool IntensityComputing() const { return intensity_run_ != nullptr; }
  const IntensityViewer& Intensity() const { return intensity_; }

  // Listening (window_listen.cpp): the microphone's sound kept as a
  // recording, shown and measured as it comes, while the button is down.
  // Ending it opens the recording with the passes heard as its measurement.
  void ListenButtonClick();
  void ListenTimerTimer();
  bool Listening() const { return listen_ != nullptr; }
  // The ALSA input listened on; empty: the desktop's default.
  void SetListenDevice(std::string device);
  const std::string& ListenDevice() const { return listen_device_; }
  // The rate and channels asked of the input: 48 kHz, two channels, unless
  // the input offers other ones (a test's raw file may not).
  void SetListenRequest(const CaptureRequest& request) { listen_request_ = request; }
  // What opens the input; OpenAlsaCapture unless a test stands in.
  void SetCaptureOpener(CaptureOpener opener) { open_capture_ = std::move(opener); }
  // The seconds of sound heard since the listening started; 0 when not listening.
  double SecondsListened() const { return listen_ ? listen_->SecondsHeard() : 0.0; }
  // The passes heard while listening, in the order heard.
  const std::vector<FlyByPass>& ListenPasses() const { return listen_passes_; }

 private:
  void ScaleBy(double factor);
  void KeepOnScreen(bool with_overview);
  void ShowFileName();
  void OpenChosenFile();
  void LoadRecording();
  void ClearScreen(const WindowLoadObserver* load);
  void ShowLoadMessage(const std::string& text);
  OffscreenBitmap KeptPicture() const;
  const Image& ShownPicture() const;
  void ShowOverview();
  void ShowPart();
  void HideOverview();
  void PlaceOverview();
  void HoldInput();
  void ReleaseInput();
  void StartMeasurement(const MeasureSettings& settings);
  void FinishMeasurement();
  void ShowMeasurement();
  void DrawMeasuredCurves();
  // The result's curves over the picture just drawn, which has none.
  void DrawCurvesOver();
  // The result panel: the measurement, then the two-click reading.
  void ShowResults();
  std::optional<TwoClickReading> HandReading() const;
  void MovePartTo(int64_t centre);

  // Measuring by hand (window_hand.cpp).
  // A line near the point of the 2D picture, and where it is drawn.
  struct HandSnap {
    std::optional<SnappedLine> line;  // nothing: the click found none
    PicturePoint point;
    double time_s = 0.0;  // of the frame clicked
  };
  std::optional<HandSnap> SnapNear(int x, int y);
  std::optional<SnappedLine> LineNear(double time_s, double hz);
  void ShowSnappedSpeed();
  void ForgetSnaps();
  // The 2D scale's geometry for the zoom, and the picture drawn in it with
  // the markers and snaps carried over.
  void ApplyZoomGeometry();
  void ZoomTo(double zoom, double first);
  // The columns the frequency scale shows: the axis, zoomed or not.
  int ShownFirstColumn() const;
  int ShownLastColumn() const;
  void UpdateAxes();

  AnalysisState& s_;
  Platform& platform_;
  const Edition& edition_;
  WindowControls w_;
  OffscreenBitmap bitmap_;
  Display display_;
  RecordingDecoder* other_formats_ = nullptr;
  // A load lets the window repaint while it runs; its timer waits till the end.
  bool loading_ = false;
  // The last load's warning (a header that was wrong), shown under the picture.
  std::string load_warning_;
  Measurer measurer_;
  std::unique_ptr<MeasureRun> run_;
  std::optional<Measurement> measured_;  // the last result, until the next load
  MeasureSettings measured_with_;        // the settings of the running or last measurement
  // The user has set the temperature since start: until then the start-up
  // value is a guess, and the measurement says so.
  bool temperature_given_ = false;
  // The controls a running measurement has disabled, with their state before.
  std::vector<std::pair<Control*, bool>> held_;
  int measured_gap_ = 0;       // from the picture's bottom edge to the result line
  bool curves_drawn_ = false;  // the picture shows a result's curves
  double zoom_ = 1.0;          // of the 2D frequency scale
  double zoom_first_ = 0.0;    // the scale position at the picture's axis origin
  // The geometry of the whole span, which the zoom scales.
  int32_t base_origin_ = 0;
  double base_scale_ = 1.0;
  std::unique_ptr<LineSnapper> snapper_;  // of the loaded recording, made at first use
  std::optional<HandSnap> upper_snap_, lower_snap_;
  const GlyphSet& glyphs_;                        // the label font, for the annotated picture
  std::vector<FileMeasurement> session_results_;  // the measurements that found passes

  // The intensity view (window_intensity.cpp).
  void ShowIntensity();
  void PlaceIntensity();
  // After a load: the new recording's view, or none without a recording.
  void RenewIntensity();
  // Before the recording changes: its worker ends, its spectrogram goes.
  void ForgetIntensity();
  // The measurement's kept spectrogram and passes become the view's.
  void TakeMeasuredSpectrogram();
  void StartIntensityRun();
  IntensityViewer intensity_;
  OffscreenBitmap intensity_bitmap_;
  std::unique_ptr<MeasureRun> intensity_run_;  // computes the spectrogram without a measurement

  // Listening (window_listen.cpp).
  void StartListening();
  void StopListening();
  void PlaceListen();
  void ShowListening();
  void TakeListenNews(const ListenNews& news);
  void AddListenRow(const LiveRow& row);
  std::string listen_device_ = "default";
  CaptureRequest listen_request_;
  CaptureOpener open_capture_ = OpenAlsaCapture;
  std::unique_ptr<ListenSession> listen_;
  std::unique_ptr<LivePassTable> listen_table_;  // the rows, also beside the recording
  bool listen_table_warned_ = false;             // its files could not be written, told once
  std::vector<FlyByPass> listen_passes_;
  MeasuringSpectrogram listen_sound_;  // the picture's copy of the last seconds
  ListenPicture listen_picture_;
  OffscreenBitmap listen_bitmap_;
};

}  // namespace sonavel

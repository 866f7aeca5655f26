// The window's listening: the sound of a microphone kept as a recording,
// shown as it comes and measured pass by pass, each pass a row of the
// table the moment its recede has been heard. When listening ends, the
// recording opens like any other, with the passes heard as its measurement.
#include <cmath>
#include <ctime>

#include "app/window/sonavel_window.h"
#include "app/window/speed_meter.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

std::string Clock(double seconds) {
  const long s = std::lround(std::floor(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// The table's cells of a row: a pass's numbers, or the refusal's word.
std::vector<std::string> Cells(const LiveRow& row, const ListenTexts& t) {
  if (row.result.passes.empty()) return {row.time_of_day, t.Refused, "", ""};
  const FlyByPass& pass = row.result.passes.front();
  const Estimate& v = pass.speed_ms;
  return {row.time_of_day,
          Filled(t.Speed, {{"{kmh}", KmhText(v.value)}, {"{mph}", MphText(v.value)}}),
          Filled(t.Interval, {{"{low}", KmhText(v.low)}, {"{high}", KmhText(v.high)}}),
          Filled(t.Distance, {{"{distance}", FormatFixed(pass.distance_m.value, 0)}})};
}

// What a row's cells leave out: a refusal's reason, a pass's warnings.
std::string HintOf(const LiveRow& row) {
  if (row.result.passes.empty()) return row.result.error;
  std::string hint;
  for (const std::string& word : WarningWords(row.result.passes.front()))
    hint += (hint.empty() ? "" : ", ") + word;
  return hint;
}

}  // namespace

void TSonavel::SetListenDevice(std::string device) {
  listen_device_ = device.empty() ? "default" : std::move(device);
}

void TSonavel::ListenButtonClick() {
  if (Listening()) {
    StopListening();
    return;
  }
  if (loading_ || Measuring()) return;
  StartListening();
}

void TSonavel::StartListening() {
  ListenOptions options;
  options.device = listen_device_;
  options.request = listen_request_;
  options.folder = platform_.RecordingsFolder();
  options.settings.temperature_c = FieldCelsius(w_.SpinEdit1.Value(), edition_);
  options.settings.temperature_assumed = !temperature_given_;
  listen_ = std::make_unique<ListenSession>(
      open_capture_(options.device, options.request, edition_.Capture), options, edition_,
      std::time(nullptr));
  listen_table_ = std::make_unique<LivePassTable>(listen_->Path());
  listen_passes_.clear();
  listen_table_warned_ = false;
  listen_picture_.Reset();

  if (IntensityShown()) IntensityButtonClick();
  HoldInput();
  for (Control* control :
       {static_cast<Control*>(&w_.MeasureButton), static_cast<Control*>(&w_.IntensityButton)}) {
    held_.push_back({control, control->Enabled()});
    control->SetEnabled(false);
  }
  w_.ListenButton.SetDown(true);
  w_.lblReadout.SetCaption("");
  w_.lblMeasured.SetCaption("");
  w_.Image1.SetComb({});
  w_.Image1.SetVisible(false);
  w_.Results.SetVisible(false);
  w_.ListenTable.Clear();
  w_.ListenTable.SetHeadings(edition_.Listen.Columns);
  w_.ListenTable.SetCopyHeading(LiveRowHeader(ReportFormat::Csv));
  w_.ListenTable.SetVisible(true);
  w_.ListenImage.SetVisible(true);
  // The status bar tells of the recording being made, as of one opened.
  HideOverview();
  w_.StatusBar1.SetPanelText(0, listen_->Path());
  w_.StatusBar1.SetPanelText(1, std::to_string(listen_->Rate()) + " Hz Samplerate");
  ShowListening();
  w_.ListenTimer.SetRunning(true);
}

void TSonavel::ListenTimerTimer() {
  if (!listen_) {
    w_.ListenTimer.SetRunning(false);
    return;
  }
  TakeListenNews(listen_->Take());
  if (listen_->Ended()) {
    StopListening();
    return;
  }
  ShowListening();
}

void TSonavel::PlaceListen() {
  w_.ListenImage.SetBounds(w_.Image1.Bounds());
  listen_bitmap_.SetSize(w_.Image1.Width(), w_.Image1.Height());
}

void TSonavel::ShowListening() {
  if (!listen_) return;
  PlaceListen();
  listen_->Snapshot(listen_sound_);
  ListenScene scene;
  scene.sound = &listen_sound_;
  scene.passes = listen_passes_;
  const int64_t frames = listen_->FramesHeard();
  scene.heard_s = double(frames) / listen_->Rate();
  scene.level_dbfs = listen_->PeakDbfs();
  scene.status =
      Filled(edition_.Listen.Status, {{"{time}", Clock(scene.heard_s)},
                                      {"{rate}", std::to_string(listen_->Rate())},
                                      {"{channels}", std::to_string(listen_->Channels())},
                                      {"{device}", listen_->Device()}});
  scene.waiting = Filled(edition_.Listen.Waiting, {{"{device}", listen_->Device()}});
  listen_picture_.Draw(listen_bitmap_, scene, edition_.Listen, edition_.Intensity.LegendUnit);
  w_.ListenImage.Show(listen_bitmap_);
  w_.StatusBar1.SetPanelText(2, std::to_string(frames) + " Samples");
  w_.StatusBar1.SetPanelText(3, FormatFixed(scene.heard_s, 1) + " s");
}

void TSonavel::TakeListenNews(const ListenNews& news) {
  for (const LivePass& pass : news.passes) {
    listen_passes_.push_back(pass.pass);
    listen_passes_.back().temperature_assumed |= listen_->Settings().temperature_assumed;
    AddListenRow(PassRow(pass, listen_->Path(), listen_->Settings(), listen_->Started()));
  }
  for (const LiveRefusal& refusal : news.refusals)
    AddListenRow(RefusalRow(refusal, listen_->Path(), listen_->Settings(), listen_->Started()));
  if (!news.notices.empty()) ShowLoadMessage(news.notices.back());
}

void TSonavel::AddListenRow(const LiveRow& row) {
  w_.ListenTable.AddRow({Cells(row, edition_.Listen), LiveRowLines(row, ReportFormat::Csv),
                         HintOf(row), row.result.passes.empty()});
  if (listen_table_->Add(row) || listen_table_warned_) return;
  // Once: the rows are still in the window, and the sound is still kept.
  listen_table_warned_ = true;
  ShowLoadMessage(Filled(edition_.Listen.CannotWriteTable, {{"{reason}", listen_table_->Error()}}));
}

void TSonavel::StopListening() {
  w_.ListenTimer.SetRunning(false);
  const std::optional<std::string> failure = listen_->Stop();
  TakeListenNews(listen_->Take());  // a pass at the very end
  const std::unique_ptr<ListenSession> session = std::move(listen_);
  w_.ListenImage.SetVisible(false);
  w_.ListenTable.SetVisible(false);
  w_.Image1.SetVisible(true);
  w_.Results.SetVisible(true);
  w_.ListenButton.SetDown(false);
  ReleaseInput();

  s_.FileName = session->Path();
  InitWAVFile();
  if (s_.FileValid && !listen_passes_.empty()) {
    // The passes were measured on this recording's own samples, their times
    // from its start: they are its measurement, as Measure would show it.
    Measurement heard;
    heard.passes = listen_passes_;
    measured_ = std::move(heard);
    measured_with_ = session->Settings();
    session_results_.push_back(FromMeasurement(s_.FileName, *measured_, measured_with_));
    w_.SaveResultsButton.SetEnabled(true);
    ShowMeasurement();
    DrawMeasuredCurves();
    TakeMeasuredSpectrogram();
    ShowResults();
  }
  if (failure) throw SonavelError(*failure);
}

}  // namespace sonavel

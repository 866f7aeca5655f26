/*
 * Joins one capture input to three listeners, which keep the sound in a file, gather levels for
 * the picture and measure passes. The constructor builds this chain and starts a thread to run it.
 * Meanwhile Take() hands over what has gathered, and Stop() waits for the thread before closing
 * the file and wording any failure.
 */
#include "app/window/listen_session.h"

#include <utility>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {
ListenSession::ListenSession(std::unique_ptr<CaptureReader> input, const ListenOptions& options,
                             const Edition& edition, std::time_t started)
    : edition_(edition), device_(options.device), settings_(options.settings), started_(started) {
  input_ = std::make_unique<SoundInput>(std::move(input), edition.Capture);
  // Taken from the opened reader, not from options.request.
  rate_ = input_->Reader().Rate();
  channels_ = input_->Reader().Channels();
  std::string error;
  file_ = LiveRecordingFile::Create(options.folder, rate_, channels_, started, error);
  if (!file_)
    throw SonavelError(
        Filled(edition.Listen.CannotCreate, {{"{folder}", options.folder}, {"{reason}", error}}));
  measurement_ =
      std::make_unique<LiveMeasurement>(rate_, channels_, settings_, LiveMeasurement::Runs::InCall);
  picture_ = std::make_unique<RollingLevels>(rate_, channels_, settings_, options.picture_s);
  measuring_ = std::make_unique<Feeding<LiveMeasurement>>(*measurement_);
  picturing_ = std::make_unique<Feeding<RollingLevels>>(*picture_);
  run_ = std::make_unique<ListeningRun>(*input_, INT64_MAX, [this](const std::string& notice) {
    std::lock_guard lock(notices_lock_);
    notices_.push_back(notice);
  });
  recording_ = std::make_unique<RecordingListener>(*file_, *run_);
  // The picture first: it is quick, and shows the sound while a pass is measured.
  run_->Add(*recording_);
  run_->Add(*picturing_);
  run_->Add(*measuring_);
  // Started last, since it uses the members built above. ended_ is set after Finish(), so whoever
  // sees Ended() can already take the final pass.
  thread_ = std::thread([this] {
    run_->Run();
    measurement_->Finish();
    ended_ = true;
  });
}

ListenSession::~ListenSession() { Stop(); }

ListenNews ListenSession::Take() {
  ListenNews news;
  news.passes = measurement_->TakeFinished();
  news.refusals = measurement_->TakeRefused();
  std::lock_guard lock(notices_lock_);
  // Leaves an empty list behind, so each notice is handed over once.
  news.notices = std::exchange(notices_, {});
  return news;
}

// Only the first call can give a reason; later ones, the destructor's included, return nothing.
// The join comes first so that no block is still being handled when the file closes. A failed
// write is told ahead of a failed input.
std::optional<std::string> ListenSession::Stop() {
  if (stopped_) return std::nullopt;
  stopped_ = true;
  run_->Stop();
  if (thread_.joinable()) thread_.join();
  const bool write_failed = recording_->Failed();
  const bool closed = file_->Close();
  if (write_failed || !closed)
    return Filled(edition_.Listen.CannotWrite,
                  {{"{file}", file_->Path()}, {"{reason}", file_->Error()}});
  if (input_->Failure())
    return Filled(edition_.Listen.Ended,
                  {{"{reason}", *input_->Failure()}, {"{file}", file_->Path()}});
  return std::nullopt;
}

}  // namespace sonavel

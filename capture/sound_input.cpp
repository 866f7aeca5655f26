/*
 * Runs a loop on its own thread that reads up to one period at a time and sorts the results: sound
 * goes to the block callback, passing errors are retried or recovered, and others end the loop
 * with a text in failure_. Stop and the destructor raise stop_ and join; that join is what lets
 * the caller read failure_ and overruns_, plain fields written by the thread.
 */
#include "capture/sound_input.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "controls/number_format.h"

namespace sonavel {
namespace {

std::string Filled(std::string text, const std::string& key, const std::string& value) {
  ReplaceAll(text, key, value);
  return text;
}

// The errors with which ALSA tells that the device itself is gone, such as
// a USB microphone pulled out.
bool DeviceGone(long error) {
  return error == -ENODEV || error == -EBADFD || error == -ENXIO || error == -EIO ||
         error == -ESHUTDOWN;
}

}  // namespace

SoundInput::SoundInput(std::unique_ptr<CaptureReader> reader, const CaptureTexts& texts)
    : reader_(std::move(reader)), texts_(texts) {}

SoundInput::~SoundInput() { Stop(); }

void SoundInput::Start(Block block, Notice notice, std::function<void()> ended) {
  thread_ = std::thread(
      [this, block = std::move(block), notice = std::move(notice), ended = std::move(ended)] {
        Run(block, notice);
        ended();
      });
}

void SoundInput::Stop() {
  // The flag is looked at between reads, so Stop waits for a Read in progress. It is never lowered
  // again: after Stop, a new Start would read nothing.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SoundInput::Run(const Block& block, const Notice& notice) {
  const std::string& device = reader_->Device();
  const int period = reader_->PeriodFrames();
  std::vector<int16_t> samples(static_cast<size_t>(period) *
                               static_cast<size_t>(reader_->Channels()));
  while (!stop_) {
    const long got = reader_->Read(samples.data(), period);
    if (got > 0) {
      block(samples.data(), static_cast<int>(got));
      continue;
    }
    if (got == 0 || got == -EAGAIN || got == -EINTR) continue;
    if (DeviceGone(got)) {
      failure_ = Filled(texts_.Disappeared, "{device}", device);
      return;
    }
    // A suspend is recovered without a notice or a count; a recovery that fails falls through to
    // the failure below.
    if ((got == -EPIPE || got == -ESTRPIPE) && reader_->Recover(static_cast<int>(got)) == 0) {
      if (got == -EPIPE) {
        ++overruns_;
        notice(Filled(Filled(texts_.Overrun, "{device}", device), "{count}",
                      std::to_string(overruns_)));
      }
      continue;
    }
    failure_ =
        Filled(texts_.Failed, "{device}", device) + ": " + std::strerror(static_cast<int>(-got));
    return;
  }
}

}  // namespace sonavel

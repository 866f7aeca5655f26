#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/alsa_capture.h"
#include "capture/listening_run.h"
#include "capture/sound_input.h"
#include "controls/edition.h"
#include "measure/live_measurement.h"
#include "measure/rolling_levels.h"
#include "wav/live_recording_file.h"

namespace sonavel {

// Opens a sound input: OpenAlsaCapture, or a test's stand-in.
using CaptureOpener = std::function<std::unique_ptr<CaptureReader>(
    const std::string& device, const CaptureRequest& request, const CaptureTexts& texts)>;

// What the window asks of a listening.
struct ListenOptions {
  std::string device = "default";
  std::string folder;  // where the recording is made
  CaptureRequest request;
  MeasureSettings settings;  // the temperature the passes are reckoned with
  double picture_s = 25.0;   // the seconds of sound the picture keeps
};

// What a listening found since the window last asked.
struct ListenNews {
  std::vector<LivePass> passes;
  std::vector<LiveRefusal> refusals;
  std::vector<std::string> notices;  // sound lost to overruns; listening went on
};

// One listening of the window. The input is read on its own thread and its
// blocks go, on a listening thread, to the kept recording, to the live
// measurement and to the picture's spectrogram, so that the window's thread
// only looks at what they made. The measurement runs in the listening
// thread's calls: behind the queue of blocks no run is skipped, so the
// passes are those of the sound, whatever the machine's pace.
class ListenSession {
 public:
  // Listens to the opened input, making the recording; SonavelError in the
  // edition's words when it cannot be made.
  ListenSession(std::unique_ptr<CaptureReader> input, const ListenOptions& options,
                const Edition& edition, std::time_t started);
  ~ListenSession();  // stops
  ListenSession(const ListenSession&) = delete;
  ListenSession& operator=(const ListenSession&) = delete;

  // What came since the last call.
  ListenNews Take();
  // The listening ended by itself: the input went away or failed, or the
  // recording could not be written. Stop() still closes it.
  bool Ended() const { return ended_.load(); }
  // Ends the listening: the blocks captured so far are handled, a pass at
  // the very end measured, and the recording closed complete. Then why it
  // ended by itself, if it did (else nothing), in the edition's words.
  std::optional<std::string> Stop();

  void Snapshot(MeasuringSpectrogram& out) const { picture_->Snapshot(out); }
  double PeakDbfs() const { return picture_->PeakDbfs(); }
  int64_t FramesHeard() const { return picture_->FramesHeard(); }
  double SecondsHeard() const { return double(FramesHeard()) / rate_; }
  const std::string& Path() const { return file_->Path(); }
  const std::string& Device() const { return device_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  std::time_t Started() const { return started_; }
  const MeasureSettings& Settings() const { return settings_; }

 private:
  // The listeners of the run besides the recording.
  template <typename Listener>
  struct Feeding : LiveListener {
    explicit Feeding(Listener& l) : listener(l) {}
    void Samples(const int16_t* interleaved, int frames) override {
      listener.Append(interleaved, frames);
    }
    Listener& listener;
  };

  const Edition& edition_;
  std::string device_;
  MeasureSettings settings_;
  std::time_t started_;
  std::unique_ptr<SoundInput> input_;
  int rate_ = 0, channels_ = 0;
  std::unique_ptr<LiveRecordingFile> file_;
  std::unique_ptr<LiveMeasurement> measurement_;
  std::unique_ptr<RollingLevels> picture_;
  std::unique_ptr<Feeding<LiveMeasurement>> measuring_;
  std::unique_ptr<Feeding<RollingLevels>> picturing_;
  std::unique_ptr<ListeningRun> run_;
  std::unique_ptr<RecordingListener> recording_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  bool stopped_ = false;
  std::mutex notices_lock_;
  std::vector<std::string> notices_;
};

}  // namespace sonavel

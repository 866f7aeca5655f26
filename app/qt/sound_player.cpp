#include "app/qt/sound_player.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

// Frames interleaved and written per step; small enough to keep the first sound prompt.
constexpr int64_t kBlockFrames = 4096;
// Half a second of device buffer rides out a busy desktop without a gap.
constexpr unsigned kBufferMicroseconds = 500000;

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
struct HwParamsFreer {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
struct SwParamsFreer {
  void operator()(snd_pcm_sw_params_t* params) const { snd_pcm_sw_params_free(params); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// The text with every `key` in it replaced by `value`.
std::string Filled(std::string text, const std::string& key, const std::string& value) {
  ReplaceAll(text, key, value);
  return text;
}

// The kept samples go to the device in their own precision, so a 16-bit
// recording reaches it byte for byte. Native byte order, as they are kept.
template <typename Sample>
std::span<const Sample> Run(const RecordingSamples& r, int channel, int64_t first, int64_t count) {
  if constexpr (std::is_same_v<Sample, int16_t>)
    return r.Int16Run(channel, first, count);
  else
    return r.FloatRun(channel, first, count);
}

class Player {
 public:
  Player(const RecordingSamples& recording, const PlaybackTexts& texts, const std::string& device)
      : recording_(recording), texts_(texts), device_(device) {}

  void Play() {
    OpenDevice();
    Configure();
    if (recording_.SamplePrecision() == RecordingSamples::Precision::Int16)
      Stream<int16_t>();
    else
      Stream<float>();
    Check(snd_pcm_drain(pcm_.get()), ForDevice(texts_.Failed));
  }

 private:
  void OpenDevice() {
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) throw SonavelError(ForDevice(texts_.CannotOpen) + ": " + snd_strerror(err));
    pcm_.reset(pcm);
  }

  void Configure() {
    snd_pcm_t* pcm = pcm_.get();
    auto cannot = [this](const std::string& what) {
      return Filled(ForDevice(texts_.CannotPlay), "{what}", what);
    };
    const std::string recording = cannot(texts_.ThisRecording);
    const bool int16 = recording_.SamplePrecision() == RecordingSamples::Precision::Int16;
    const auto channels = static_cast<unsigned>(recording_.Channels());
    const auto rate = static_cast<unsigned>(recording_.SampleRate());

    snd_pcm_hw_params_t* raw_hw = nullptr;
    Check(snd_pcm_hw_params_malloc(&raw_hw), recording);
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsFreer> hw(raw_hw);
    Check(snd_pcm_hw_params_any(pcm, hw.get()), recording);
    // Lets a plug device such as "default" resample what its card cannot take.
    Check(snd_pcm_hw_params_set_rate_resample(pcm, hw.get(), 1), recording);
    Check(snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED),
          cannot(texts_.InterleavedSamples));
    Check(snd_pcm_hw_params_set_format(pcm, hw.get(),
                                       int16 ? SND_PCM_FORMAT_S16 : SND_PCM_FORMAT_FLOAT),
          cannot(int16 ? texts_.Int16Samples : texts_.FloatSamples));
    Check(snd_pcm_hw_params_set_channels(pcm, hw.get(), channels),
          cannot(Filled(texts_.Channels, "{n}", std::to_string(channels))));
    Check(snd_pcm_hw_params_set_rate(pcm, hw.get(), rate, 0),
          cannot(Filled(texts_.Rate, "{n}", std::to_string(rate))));
    unsigned buffer_time = kBufferMicroseconds;
    Check(snd_pcm_hw_params_set_buffer_time_near(pcm, hw.get(), &buffer_time, nullptr), recording);
    Check(snd_pcm_hw_params(pcm, hw.get()), recording);

    snd_pcm_uframes_t buffer_frames = 0;
    Check(snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer_frames), recording);
    snd_pcm_sw_params_t* raw_sw = nullptr;
    Check(snd_pcm_sw_params_malloc(&raw_sw), recording);
    std::unique_ptr<snd_pcm_sw_params_t, SwParamsFreer> sw(raw_sw);
    Check(snd_pcm_sw_params_current(pcm, sw.get()), recording);
    // Start only on a full buffer, so the first block does not underrun at once;
    // drain starts a sound shorter than the buffer.
    Check(snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), buffer_frames), recording);
    Check(snd_pcm_sw_params(pcm, sw.get()), recording);
  }

  // The recording keeps one channel after the other; the device takes them interleaved.
  template <typename Sample>
  void Stream() {
    const int channels = recording_.Channels();
    std::vector<Sample> block(static_cast<size_t>(kBlockFrames * channels));
    const int64_t total = recording_.Frames();
    for (int64_t first = 0; first < total; first += kBlockFrames) {
      const int64_t frames = std::min(kBlockFrames, total - first);
      for (int c = 0; c < channels; ++c) {
        for (int64_t done = 0; done < frames;) {
          const std::span<const Sample> run =
              Run<Sample>(recording_, c, first + done, frames - done);
          if (run.empty()) break;  // only past the end
          for (size_t i = 0; i < run.size(); ++i)
            block[static_cast<size_t>((done + static_cast<int64_t>(i)) * channels + c)] = run[i];
          done += static_cast<int64_t>(run.size());
        }
      }
      Write(block.data(), static_cast<snd_pcm_uframes_t>(frames), sizeof(Sample) * channels);
    }
  }

  void Write(const void* samples, snd_pcm_uframes_t frames, size_t frame_bytes) {
    const auto* data = static_cast<const uint8_t*>(samples);
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_.get(), data, frames);
      if (written < 0) {
        // An underrun or a suspend: prepare the device again and go on writing.
        Check(snd_pcm_recover(pcm_.get(), static_cast<int>(written), 1), ForDevice(texts_.Failed));
        continue;
      }
      data += static_cast<size_t>(written) * frame_bytes;
      frames -= static_cast<snd_pcm_uframes_t>(written);
    }
  }

  std::string ForDevice(const std::string& text) const { return Filled(text, "{device}", device_); }

  static void Check(long result, const std::string& message) {
    if (result < 0) throw SonavelError(message + ": " + snd_strerror(static_cast<int>(result)));
  }

  const RecordingSamples& recording_;
  const PlaybackTexts& texts_;
  const std::string& device_;
  Pcm pcm_;
};

}  // namespace

void PlayRecording(const RecordingSamples& recording, const PlaybackTexts& texts,
                   const std::string& device) {
  if (recording.Frames() <= 0 || recording.SampleRate() <= 0) return;
  Player(recording, texts, device).Play();
}

}  // namespace sonavel

#include "app/qt/sound_player.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/errors.h"

namespace sonavel {
namespace {

// Frames decoded and written per step; small enough to keep the first sound prompt.
constexpr sf_count_t kBlockFrames = 4096;
// Half a second of device buffer rides out a busy desktop without a gap.
constexpr unsigned kBufferMicroseconds = 500000;

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
struct HwParamsFreer {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
struct SwParamsFreer {
  void operator()(snd_pcm_sw_params_t* params) const { snd_pcm_sw_params_free(params); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// How the decoded samples travel to the device. Each layout keeps the file's
// own samples intact, so 8- and 16-bit PCM reach the device byte for byte.
enum class Layout { kUnsigned8, kSigned16, kSigned32, kFloat };

Layout LayoutOf(int sndfile_format) {
  switch (sndfile_format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      return Layout::kUnsigned8;
    case SF_FORMAT_PCM_16:
      return Layout::kSigned16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return Layout::kSigned32;
    default:
      // Float files and every compressed coding decode losslessly to float.
      return Layout::kFloat;
  }
}

// Native byte order, since libsndfile hands out native samples.
snd_pcm_format_t AlsaFormat(Layout layout) {
  switch (layout) {
    case Layout::kUnsigned8:
      return SND_PCM_FORMAT_U8;
    case Layout::kSigned16:
      return SND_PCM_FORMAT_S16;
    case Layout::kSigned32:
      return SND_PCM_FORMAT_S32;
    case Layout::kFloat:
      break;
  }
  return SND_PCM_FORMAT_FLOAT;
}

size_t SampleBytes(Layout layout) {
  switch (layout) {
    case Layout::kUnsigned8:
      return 1;
    case Layout::kSigned16:
      return 2;
    case Layout::kSigned32:
    case Layout::kFloat:
      break;
  }
  return 4;
}

// libsndfile's texts end in a full stop; the error box adds its own.
std::string SndfileError(SNDFILE* file) {
  std::string text = sf_strerror(file);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

class Player {
 public:
  Player(const std::string& path, const std::string& device) : path_(path), device_(device) {}

  void Play() {
    OpenFile();
    OpenDevice();
    Configure();
    Stream();
    Check(snd_pcm_drain(pcm_.get()), "Playback on the sound device \"" + device_ + "\" failed");
  }

 private:
  void OpenFile() {
    file_.reset(sf_open(path_.c_str(), SFM_READ, &info_));
    if (!file_) throw SonavelError("Cannot play " + path_ + ": " + SndfileError(nullptr));
    layout_ = LayoutOf(info_.format);
  }

  void OpenDevice() {
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
      throw SonavelError("Cannot open the sound device \"" + device_ + "\": " + snd_strerror(err));
    }
    pcm_.reset(pcm);
  }

  void Configure() {
    snd_pcm_t* pcm = pcm_.get();
    const std::string cannot = "The sound device \"" + device_ + "\" cannot play ";

    snd_pcm_hw_params_t* raw_hw = nullptr;
    Check(snd_pcm_hw_params_malloc(&raw_hw), cannot + "this file");
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsFreer> hw(raw_hw);
    Check(snd_pcm_hw_params_any(pcm, hw.get()), cannot + "this file");
    // Lets a plug device such as "default" resample what its card cannot take.
    Check(snd_pcm_hw_params_set_rate_resample(pcm, hw.get(), 1), cannot + "this file");
    Check(snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED),
          cannot + "interleaved samples");
    Check(snd_pcm_hw_params_set_format(pcm, hw.get(), AlsaFormat(layout_)),
          cannot + "the samples of " + path_);
    Check(snd_pcm_hw_params_set_channels(pcm, hw.get(), static_cast<unsigned>(info_.channels)),
          cannot + std::to_string(info_.channels) + " channels");
    Check(snd_pcm_hw_params_set_rate(pcm, hw.get(), static_cast<unsigned>(info_.samplerate), 0),
          cannot + std::to_string(info_.samplerate) + " Hz");
    unsigned buffer_time = kBufferMicroseconds;
    Check(snd_pcm_hw_params_set_buffer_time_near(pcm, hw.get(), &buffer_time, nullptr),
          cannot + "this file");
    Check(snd_pcm_hw_params(pcm, hw.get()), cannot + "this file");

    snd_pcm_uframes_t buffer_frames = 0;
    Check(snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer_frames), cannot + "this file");
    snd_pcm_sw_params_t* raw_sw = nullptr;
    Check(snd_pcm_sw_params_malloc(&raw_sw), cannot + "this file");
    std::unique_ptr<snd_pcm_sw_params_t, SwParamsFreer> sw(raw_sw);
    Check(snd_pcm_sw_params_current(pcm, sw.get()), cannot + "this file");
    // Start only on a full buffer, so the first block does not underrun at once;
    // drain starts a sound shorter than the buffer.
    Check(snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), buffer_frames),
          cannot + "this file");
    Check(snd_pcm_sw_params(pcm, sw.get()), cannot + "this file");
  }

  void Stream() {
    const size_t frame_bytes = SampleBytes(layout_) * static_cast<size_t>(info_.channels);
    std::vector<uint8_t> block(static_cast<size_t>(kBlockFrames) * frame_bytes);
    for (;;) {
      sf_count_t frames = Decode(block.data());
      if (frames > 0) Write(block.data(), static_cast<snd_pcm_uframes_t>(frames), frame_bytes);
      if (frames < kBlockFrames) break;
    }
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
      throw SonavelError("Cannot play " + path_ + ": " + SndfileError(file_.get()));
    }
  }

  sf_count_t Decode(uint8_t* out) {
    SNDFILE* file = file_.get();
    switch (layout_) {
      case Layout::kUnsigned8: {
        // libsndfile has no 8-bit reader; its 16-bit samples of an 8-bit file are
        // the 8-bit value shifted up, so the top byte is the original sample.
        wide_.resize(static_cast<size_t>(kBlockFrames) * info_.channels);
        sf_count_t frames = sf_readf_short(file, wide_.data(), kBlockFrames);
        for (size_t i = 0; i < static_cast<size_t>(frames) * info_.channels; ++i) {
          out[i] = static_cast<uint8_t>((static_cast<int>(wide_[i]) >> 8) + 128);
        }
        return frames;
      }
      case Layout::kSigned16:
        return sf_readf_short(file, reinterpret_cast<short*>(out), kBlockFrames);
      case Layout::kSigned32:
        return sf_readf_int(file, reinterpret_cast<int*>(out), kBlockFrames);
      case Layout::kFloat:
        break;
    }
    return sf_readf_float(file, reinterpret_cast<float*>(out), kBlockFrames);
  }

  void Write(const uint8_t* data, snd_pcm_uframes_t frames, size_t frame_bytes) {
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_.get(), data, frames);
      if (written < 0) {
        // An underrun or a suspend: prepare the device again and go on writing.
        Check(snd_pcm_recover(pcm_.get(), static_cast<int>(written), 1),
              "Playback on the sound device \"" + device_ + "\" failed");
        continue;
      }
      data += static_cast<size_t>(written) * frame_bytes;
      frames -= static_cast<snd_pcm_uframes_t>(written);
    }
  }

  static void Check(long result, const std::string& message) {
    if (result < 0) throw SonavelError(message + ": " + snd_strerror(static_cast<int>(result)));
  }

  const std::string& path_;
  const std::string& device_;
  SF_INFO info_{};
  Layout layout_ = Layout::kSigned16;
  std::vector<short> wide_;
  // Declared after the file so that the device closes first.
  SoundFile file_;
  Pcm pcm_;
};

}  // namespace

void PlaySoundFile(const std::string& path, const std::string& device) {
  Player(path, device).Play();
}

}  // namespace sonavel

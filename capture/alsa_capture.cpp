/*
 * Opens an ALSA input, negotiates a format with it and wraps it as a CaptureReader.
 * OpenAlsaCapture does the whole setup and throws at the first step that fails; the reader it
 * returns then reads, recovers and reports the values the device granted, which may differ from
 * those requested. Samples go straight to the caller's buffer when the channel counts agree, and
 * through wide_ when the device delivers more channels than are kept.
 */
#include "capture/alsa_capture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

// A second of device buffer rides out a slow disk or a busy machine.
constexpr unsigned kBufferMicroseconds = 1000000;
// At 48 kHz this is 960 frames a period, so a buffer granted in full holds 50 of them.
constexpr unsigned kPeriodMicroseconds = 20000;

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
struct HwParamsFreer {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// ALSA's own messages on standard error, such as "Unknown PCM": ours say
// the same in the user's language, once.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

std::string ForDevice(std::string text, const std::string& device) {
  ReplaceAll(text, "{device}", device);
  return text;
}

class AlsaCapture : public CaptureReader {
 public:
  AlsaCapture(Pcm pcm, std::string device, int rate, int device_channels, int channels, int period)
      : pcm_(std::move(pcm)),
        device_(std::move(device)),
        rate_(rate),
        device_channels_(device_channels),
        channels_(channels),
        period_(period) {}

  long Read(int16_t* samples, int frames) override {
    if (device_channels_ == channels_)
      return snd_pcm_readi(pcm_.get(), samples, static_cast<snd_pcm_uframes_t>(frames));
    // An input with more channels: its first two are kept.
    wide_.resize(static_cast<size_t>(frames) * static_cast<size_t>(device_channels_));
    const snd_pcm_sframes_t got =
        snd_pcm_readi(pcm_.get(), wide_.data(), static_cast<snd_pcm_uframes_t>(frames));
    // A negative result is an error: the loop then copies nothing and the code goes on to the
    // caller, who may try Recover. With four device channels and two kept, frame 3 takes wide_[12]
    // and wide_[13] to samples[6] and samples[7].
    for (snd_pcm_sframes_t f = 0; f < got; ++f)
      for (int c = 0; c < channels_; ++c)
        samples[f * channels_ + c] = wide_[static_cast<size_t>(f * device_channels_ + c)];
    return got;
  }
  // The last argument keeps ALSA from printing the error it recovers from.
  int Recover(int error) override { return snd_pcm_recover(pcm_.get(), error, 1); }
  const std::string& Device() const override { return device_; }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  int PeriodFrames() const override { return period_; }

 private:
  Pcm pcm_;
  std::string device_;
  int rate_, device_channels_, channels_, period_;
  std::vector<int16_t> wide_;
};

}  // namespace

std::unique_ptr<CaptureReader> OpenAlsaCapture(const std::string& device,
                                               const CaptureRequest& request,
                                               const CaptureTexts& texts) {
  // The handler is process-wide and stays set after this call.
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* raw = nullptr;
  // Mode 0 means blocking, which makes Read wait for sound.
  const int opened = snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
  if (opened == -ENOENT || opened == -ENODEV || opened == -ENXIO)
    throw SonavelError(ForDevice(texts.NoDevice, device));
  if (opened == -EBUSY) throw SonavelError(ForDevice(texts.DeviceBusy, device));
  if (opened < 0)
    throw SonavelError(ForDevice(texts.CannotOpen, device) + ": " + snd_strerror(opened));
  // From here the handle has an owner, so a throw further down closes the device.
  Pcm pcm(raw);

  const std::string cannot = ForDevice(texts.CannotCapture, device);
  auto check = [&cannot](int result) {
    if (result < 0) throw SonavelError(cannot + ": " + snd_strerror(result));
  };
  snd_pcm_hw_params_t* raw_hw = nullptr;
  check(snd_pcm_hw_params_malloc(&raw_hw));
  std::unique_ptr<snd_pcm_hw_params_t, HwParamsFreer> hw(raw_hw);
  check(snd_pcm_hw_params_any(pcm.get(), hw.get()));
  check(snd_pcm_hw_params_set_access(pcm.get(), hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED));
  check(snd_pcm_hw_params_set_format(pcm.get(), hw.get(), SND_PCM_FORMAT_S16_LE));
  auto channels = static_cast<unsigned>(request.channels);
  // The "near" calls write the granted value back into their variable, so channels and rate below
  // are the device's, not the request's.
  check(snd_pcm_hw_params_set_channels_near(pcm.get(), hw.get(), &channels));
  auto rate = static_cast<unsigned>(request.rate);
  check(snd_pcm_hw_params_set_rate_near(pcm.get(), hw.get(), &rate, nullptr));
  unsigned buffer_time = kBufferMicroseconds, period_time = kPeriodMicroseconds;
  check(snd_pcm_hw_params_set_buffer_time_near(pcm.get(), hw.get(), &buffer_time, nullptr));
  check(snd_pcm_hw_params_set_period_time_near(pcm.get(), hw.get(), &period_time, nullptr));
  check(snd_pcm_hw_params(pcm.get(), hw.get()));
  snd_pcm_uframes_t period = 0;
  check(snd_pcm_hw_params_get_period_size(hw.get(), &period, nullptr));
  // A request for two channels keeps min(1, 2) = 1 on a mono device and min(4, 2) = 2 on a
  // four-channel one; a request for one keeps the first alone.
  const int kept = std::min(static_cast<int>(channels), request.channels == 1 ? 1 : 2);
  return std::make_unique<AlsaCapture>(std::move(pcm), device, static_cast<int>(rate),
                                       static_cast<int>(channels), kept, static_cast<int>(period));
}

}  // namespace sonavel

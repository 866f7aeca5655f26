/*
 * Loads a recording the way the main program does and mixes it down to one channel of doubles. A
 * temporary analysis state carries the path into the load and the decoded samples out of it. A
 * failed open test, a failed load and an empty result all leave as std::runtime_error with the
 * path in front.
 */
#include "tools/flyby_sound_file.h"

#include <stdexcept>
#include <vector>

#include "controls/edition.h"
#include "controls/errors.h"
#include "decode/ffmpeg_decoder.h"
#include "state/analysis_state.h"
#include "wav/open_recording.h"
#include "wav/wav_reader.h"

namespace sonavel::flyby {

Sound LoadSound(const std::string& path) {
  // OpenRecording requires that the open test has succeeded, so it comes first.
  if (auto problem = WavOpenProblem(path)) throw std::runtime_error(path + ": " + *problem);
  const auto state = NewAnalysisState();
  state->FileName = path;
  state->FileValid = true;
  LoadObserver quiet;
  try {
    FfmpegDecoder other_formats;
    OpenRecording(*state, kEnglishEdition, quiet, &other_formats);
  } catch (const SonavelError& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  const RecordingSamples& recording = state->Recording;
  Sound sound{{}, recording.SampleRate(), path};
  const int64_t frames = recording.Frames();
  sound.samples.assign(static_cast<size_t>(frames), 0.0);
  std::vector<float> channel(static_cast<size_t>(frames));
  for (int ch = 0; ch < recording.Channels(); ++ch) {
    recording.Read(ch, 0, frames, channel.data());
    // Each channel is divided before it is added, which makes the sum the mean: 0.5 and 0.1 in two
    // channels give 0.3.
    for (size_t n = 0; n < channel.size(); ++n)
      sound.samples[n] += channel[n] / recording.Channels();
  }
  if (sound.samples.empty() || sound.rate <= 0) throw std::runtime_error(path + ": no sound in it");
  return sound;
}

}  // namespace sonavel::flyby

// Loads one recording as the window and the command line do, and prints its
// frame count or the message: the program the confinement test watches.
#include <cstdio>

#include "controls/errors.h"
#include "decode/ffmpeg_decoder.h"
#include "wav/open_recording.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  auto state = sonavel::NewAnalysisState();
  state->FileName = argv[1];
  state->FileValid = true;
  sonavel::FfmpegDecoder decoder;
  sonavel::LoadObserver quiet;
  try {
    sonavel::OpenRecording(*state, sonavel::kEnglishEdition, quiet, &decoder);
  } catch (const sonavel::SonavelError& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
  std::printf("%lld frames\n", static_cast<long long>(state->Recording.Frames()));
  return 0;
}

#pragma once

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>

namespace sonavel {

// Holds the kept recording to the stream's clock: where a frame's time stamp
// puts it later than the frames before it end, the sound between is missing
// (a pause in a WebM recording, a block lost to damage) and silence keeps
// every later sound at its own time.
class StreamTimeline {
 public:
  // Jumps up to this long are filled with silence; a longer one is left out
  // and told, as no recording's pause is that long and the store would not
  // hold it.
  static constexpr int64_t kLongestFilledSeconds = 3600;

  // Time stamps in units of `time_base`; the kept recording has `rate` frames
  // per second.
  StreamTimeline(AVRational time_base, int rate);

  // The frames of silence to keep before a frame stamped `stamp`
  // (AV_NOPTS_VALUE: unknown), with `kept` frames kept so far. After a
  // damaged block any jump counts; else only one of a tenth of a second or
  // more, so that a recorder's jittering clock puts no clicks in the sound.
  int64_t SilenceBefore(int64_t stamp, int64_t kept, bool after_damage);

  // What was filled other than after damage: how many jumps, how many frames
  // in all, and where the first one lies (frames of the kept recording).
  int FilledJumps() const { return filled_jumps_; }
  int64_t FilledFrames() const { return filled_frames_; }
  int64_t FirstFilledAt() const { return first_filled_at_; }
  // What was too long to fill: how many, the first one's length and place.
  int LongJumps() const { return long_jumps_; }
  int64_t FirstLongJumpFrames() const { return first_long_frames_; }
  int64_t FirstLongJumpAt() const { return first_long_at_; }

 private:
  AVRational time_base_;
  int rate_;
  bool anchored_ = false;
  int64_t anchor_stamp_ = 0;   // a frame's time stamp
  int64_t anchor_frames_ = 0;  // and where that frame starts in the kept recording
  int filled_jumps_ = 0;
  int64_t filled_frames_ = 0;
  int64_t first_filled_at_ = 0;
  int long_jumps_ = 0;
  int64_t first_long_frames_ = 0;
  int64_t first_long_at_ = 0;
};

}  // namespace sonavel

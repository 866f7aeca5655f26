#include "decode/stream_timeline.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace sonavel {

StreamTimeline::StreamTimeline(AVRational time_base, int rate)
    : time_base_(time_base), rate_(rate) {}

int64_t StreamTimeline::SilenceBefore(int64_t stamp, int64_t kept, bool after_damage) {
  if (stamp == AV_NOPTS_VALUE || rate_ <= 0 || time_base_.num <= 0 || time_base_.den <= 0) return 0;
  if (!anchored_) {
    anchored_ = true;
    anchor_stamp_ = stamp;
    anchor_frames_ = kept;
    return 0;
  }
  // Measured from one anchor, so that stamps rounded to the time base (a
  // millisecond in Matroska) never add up to a jump.
  const int64_t due = anchor_frames_ + av_rescale_q(stamp - anchor_stamp_, time_base_, {1, rate_});
  const int64_t jump = due - kept;
  const int64_t rounding = av_rescale_q(1, time_base_, {1, rate_}) + rate_ / 1000 + 1;
  const int64_t least = after_damage ? rounding : std::max(rounding, int64_t{rate_} / 10);
  if (jump < -least) {
    // The stamps go back (a stream restarted): the sound stays in order.
    anchor_stamp_ = stamp;
    anchor_frames_ = kept;
    return 0;
  }
  if (jump <= least) return 0;
  anchor_stamp_ = stamp;
  if (jump > kLongestFilledSeconds * rate_) {
    if (long_jumps_++ == 0) {
      first_long_frames_ = jump;
      first_long_at_ = kept;
    }
    anchor_frames_ = kept;
    return 0;
  }
  // The time of a damaged block is told with the damage.
  if (!after_damage) {
    if (filled_jumps_++ == 0) first_filled_at_ = kept;
    filled_frames_ += jump;
  }
  anchor_frames_ = due;
  return jump;
}

}  // namespace sonavel

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/flyby_geometry.h"
#include "tools/flyby_sound.h"

namespace sonavel::flyby {

// A steady tone: a frequency and an amplitude relative to the blade tone's
// fundamental heard at the closest distance.
struct Tone {
  double hz = 0;
  double level = 0;
};

// A throttle blip: the pitch rises by `depth` (a fraction) for `width_s`
// seconds of source time around `time_s`, as a raised cosine. Width 0: none.
struct Blip {
  double time_s = 0;
  double depth = 0;
  double width_s = 0;
};

// A model aircraft passing a microphone on a straight line at constant speed.
// The fields after `seed` make harder recordings; at their defaults the
// output is the plain pass, sample for sample.
struct FlybyOptions {
  double speed_kmh = 150;
  double distance_m = 20;      // closest distance between flight line and microphone
  double temperature_c = 15;   // air temperature: sets the speed of sound
  double rpm = 9000;           // propeller revolutions per minute
  int blades = 2;              // blade passes per revolution: the tone is rpm / 60 * blades
  int harmonics = 12;          // multiples of the blade-pass tone the propeller emits
  double seconds = 8;          // length of the recording
  double pass_time_s = -1;     // time of the closest approach; below 0: the middle
  int rate = 22050;            // samples per second
  int bits = 16;               // 8 or 16
  int channels = 1;            // 1 or 2 (two microphones 0.5 m apart across the line)
  double engine_noise = 0.15;  // broadband engine noise, relative to the first harmonic
  double background = 0.01;    // noise at the microphone, relative to full scale
  uint32_t seed = 1;

  // The engine's speed changes linearly in source time: every emitted
  // frequency is scaled by 1 + drift_per_s * (tau - closest approach).
  double drift_per_s = 0;
  // Ground reflection: a mirror source below the ground, heard through its
  // own, longer path with this coefficient (0: no ground). The direct path's
  // closest distance stays `distance_m`; both microphones stand at one height.
  // The level leaves room for the reflection to add to the direct sound.
  double reflection = 0;
  double mic_height_m = 1.5;
  double source_height_m = 10;
  // Air absorption of the tones: dB per km of path per kHz of heard frequency.
  double absorption_db_per_km_khz = 0;
  // Tones that do not move: a generator, mains hum, a car idling nearby.
  std::vector<Tone> background_tones;
  // A second harmonic series on the aircraft (an engine beside the
  // propeller), with `harmonics` harmonics falling as the blade tone's do and
  // the same drift; its level is relative to the blade tone. Hz 0: none.
  double second_source_hz = 0;
  double second_source_level = 0.5;
  // The same aircraft passing again with its closest approach then; below 0:
  // once only. Its sound adds to the first pass's.
  double second_pass_time_s = -1;

  // A recorded sound emitted in place of the propeller's tones and engine
  // noise (a second source still adds its tones): read from `source_start_s`
  // of it at the source's own clock, so that the Doppler shift and any pitch
  // change come from the time warp alone, looped when it runs out. Its root
  // mean square at the closest distance is `source_level` of full scale; 0:
  // that of the blade tone's fundamental. Air absorption leaves it alone.
  std::shared_ptr<const Sound> source;
  double source_start_s = 0;
  double source_level = 0;
  // A recorded background, looped, scaled so that the passing sound's power
  // over the whole recording is `snr_db` above its own.
  std::shared_ptr<const Sound> background_sound;
  double snr_db = 10;

  // Cases the measurement's model leaves out (see Pitch and Motion for the
  // exact laws): the engine speeding up exponentially at this rate per second
  // about the closest approach; a throttle blip; the pitch wandering by this
  // rms fraction with this correlation time.
  double speedup_per_s = 0;
  Blip blip;
  double wander_fraction = 0;
  double wander_seconds = 1;
  // The aircraft's speed changing linearly: v (1 - accel) half a recording
  // before the closest approach, v (1 + accel) half a recording after.
  double accel = 0;
  // The path an arc of this radius (below 0: bending round the microphone);
  // 0: straight.
  double curve_radius_m = 0;
  // Wind along the flight's direction in m/s (below 0: against it).
  double wind_ms = 0;
  // Several rotors: this many harmonic series (or copies of the recorded
  // sound) whose fundamentals spread evenly over `rotor_spread` of the blade
  // tone, centred on it, so that they beat. 1: a single propeller.
  int rotors = 1;
  double rotor_spread = 0.03;
};

// The recording as samples between -1 and 1, channel by channel.
std::vector<std::vector<double>> Simulate(const FlybyOptions& options);

// The recording as the bytes of a WAV file (PCM, 8 or 16 bits).
std::vector<uint8_t> FlybyWav(const FlybyOptions& options);
// Samples between -1 and 1, channel by channel, as the same.
std::vector<uint8_t> WavBytes(const std::vector<std::vector<double>>& channels, int rate, int bits);

// The amplitude, in full scale, of the blade tone's fundamental heard on the
// direct path at the closest distance: a background of this over a ratio
// gives a chosen line-to-noise.
double BladeToneAmplitude(const FlybyOptions& options);

// Whether the engine keeps a positive speed under its drift over every
// source time the recording hears (the other pitch changes are checked by
// Simulate).
bool EngineKeepsTurning(const FlybyOptions& options);

// The blade-pass frequency of the options, in Hz.
inline double BladePassHz(const FlybyOptions& o) { return o.rpm / 60.0 * o.blades; }
// The heard frequency at time t of a tone of `frequency` sent from the
// aircraft (its pitch changes included) on the direct path of the first
// pass, as the simulator reckons it: for tests of the harder cases.
double SimulatedHeardHz(const FlybyOptions& options, double frequency, double t);

inline double PassTime(const FlybyOptions& o) {
  return o.pass_time_s >= 0 ? o.pass_time_s : o.seconds / 2;
}

}  // namespace sonavel::flyby

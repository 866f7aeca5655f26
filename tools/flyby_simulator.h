#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flyby_geometry.h"

namespace sonavel::flyby {

// A steady tone: a frequency and an amplitude relative to the blade tone's
// fundamental heard at the closest distance.
struct Tone {
  double hz = 0;
  double level = 0;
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
};

// The recording as samples between -1 and 1, channel by channel.
std::vector<std::vector<double>> Simulate(const FlybyOptions& options);

// The recording as the bytes of a WAV file (PCM, 8 or 16 bits).
std::vector<uint8_t> FlybyWav(const FlybyOptions& options);

// The amplitude, in full scale, of the blade tone's fundamental heard on the
// direct path at the closest distance: a background of this over a ratio
// gives a chosen line-to-noise.
double BladeToneAmplitude(const FlybyOptions& options);

// Whether the engine keeps a positive speed under its drift over every
// source time the recording hears.
bool EngineKeepsTurning(const FlybyOptions& options);

// The blade-pass frequency of the options, in Hz.
inline double BladePassHz(const FlybyOptions& o) { return o.rpm / 60.0 * o.blades; }
inline double PassTime(const FlybyOptions& o) {
  return o.pass_time_s >= 0 ? o.pass_time_s : o.seconds / 2;
}

}  // namespace sonavel::flyby

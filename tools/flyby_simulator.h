#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::flyby {

// A model aircraft passing a microphone on a straight line at constant speed.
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
};

// The speed of sound in air at `celsius`, in metres per second.
double SoundSpeed(double celsius);

// The emission time of the sound that reaches a microphone at time t, from a
// source at the given geometry: the solution of t = tau + r(tau) / c.
double EmissionTime(double t, double speed_ms, double distance_m, double pass_time_s,
                    double sound_speed);

// The frequency the microphone hears at time t of a tone emitted at
// `frequency`: the emitted one times d(tau)/dt.
double HeardFrequency(double frequency, double t, double speed_ms, double distance_m,
                      double pass_time_s, double sound_speed);

// The recording as samples between -1 and 1, channel by channel.
std::vector<std::vector<double>> Simulate(const FlybyOptions& options);

// The recording as the bytes of a WAV file (PCM, 8 or 16 bits).
std::vector<uint8_t> FlybyWav(const FlybyOptions& options);

// The blade-pass frequency of the options, in Hz.
inline double BladePassHz(const FlybyOptions& o) { return o.rpm / 60.0 * o.blades; }
inline double PassTime(const FlybyOptions& o) {
  return o.pass_time_s >= 0 ? o.pass_time_s : o.seconds / 2;
}

}  // namespace sonavel::flyby

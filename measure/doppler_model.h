#pragma once

namespace sonavel {

// A source passing on a straight line at constant speed: where it was when
// the sound heard at time t left it. u = tau - t0, the emission time from the
// closest approach, solves (t - t0 - u) c = sqrt(d^2 + v^2 u^2) in closed form.
double EmissionOffset(double t_from_closest, double v, double d, double c);

// The Doppler factor f_heard / f_emitted at that emission: 1 / (1 + v^2 u / (r c)).
double DopplerFactor(double u, double v, double d, double c);

}  // namespace sonavel

#pragma once

#include <complex>
#include <span>

namespace dsp {

/// out[i] = |in[i]|^2. `out` must hold at least `in.size()` values.
void powerSpectrum(std::span<const std::complex<float>> in, std::span<float> out);

/// The sum of the values (accumulated in double, returned as float).
float sum(std::span<const float> values);

/// values[i] = values[i]^2, in place.
void square(std::span<float> values);

/// out[i] = minuend[i] - subtrahend[i]; `out` may be either input and must
/// hold at least `minuend.size()` values, as must `subtrahend`.
void subtract(std::span<const float> minuend, std::span<const float> subtrahend, std::span<float> out);

} // namespace dsp

namespace dsp {

/// out[k] = sum over n of x[n] * x[n + k] (n + k < x.size()), for every lag k
/// below out.size(); lags at or beyond x.size() give 0.
void autocorrelation(std::span<const float> x, std::span<float> out);

/// The sum of the values with eight float partial sums: quicker than `sum`,
/// for a few hundred values of one sign.
float sumInFloat(std::span<const float> values);

/// The sum of a[i] * b[i] over the shorter length, accumulated in double.
double dot(std::span<const float> a, std::span<const float> b);

/// out[j] = the sum of a[i] * weights[j * a.size() + i] over i, for j below
/// `count`: several dot products with one vector in one pass over it, each
/// summed exactly as `dot` sums it (with the weights as floats widened).
void dots(std::span<const float> a, const double *weights, std::size_t count, double *out);

} // namespace dsp

#pragma once

#include <complex>
#include <span>

/// Real-input FFTs of even length. Each thread keeps one forward and one
/// inverse plan and replaces a plan only when the length changes, so no plan
/// is built per block and transforms on different threads need no lock.
namespace realFft {

/// `out` receives n / 2 + 1 bins of the n = `in.size()` samples.
void forward(std::span<const float> in, std::span<std::complex<float>> out);
/// Unscaled inverse of n / 2 + 1 bins into n = `out.size()` samples; the
/// caller scales by 1 / n.
void inverse(std::span<const std::complex<float>> in, std::span<float> out);

} // namespace realFft

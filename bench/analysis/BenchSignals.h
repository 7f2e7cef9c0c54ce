#pragma once

#include "ReferenceSignals.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace benchsignals {

/// Level of the samples in dBm0 (spandsp's reference: a full-scale square
/// wave is +6.16 dBm0).
inline double levelDbm0(const refsignals::Samples &samples)
{
    if (samples.empty())
        return -200.0;
    double power = 0.0;
    for (auto s : samples)
        power += double(s) * s;
    const double rms = std::sqrt(power / double(samples.size()));
    return 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0) + 6.16;
}

} // namespace benchsignals

#include "vectorOps.h"

#include <cassert>

namespace dsp {

void powerSpectrum(std::span<const std::complex<float>> in, std::span<float> out)
{
    assert(out.size() >= in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = in[i].real() * in[i].real() + in[i].imag() * in[i].imag();
}

float sum(std::span<const float> values)
{
    double total = 0.0;
    for (float v : values)
        total += v;
    return static_cast<float>(total);
}

void square(std::span<float> values)
{
    for (float &v : values)
        v *= v;
}

void subtract(std::span<const float> minuend, std::span<const float> subtrahend, std::span<float> out)
{
    assert(subtrahend.size() >= minuend.size() && out.size() >= minuend.size());
    for (std::size_t i = 0; i < minuend.size(); ++i)
        out[i] = minuend[i] - subtrahend[i];
}

} // namespace dsp

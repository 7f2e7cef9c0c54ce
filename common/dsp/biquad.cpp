#include "biquad.h"

#include <cassert>
#include <cmath>
#include <stdexcept>

namespace dsp {

biquad::biquad(const biquadTaps &taps)
{
    if (taps.a0 == 0.0f || !std::isfinite(taps.a0))
        throw std::invalid_argument("biquad: a0 must be a finite non-zero value");
    m_b0 = taps.b0 / taps.a0;
    m_b1 = taps.b1 / taps.a0;
    m_b2 = taps.b2 / taps.a0;
    m_a1 = taps.a1 / taps.a0;
    m_a2 = taps.a2 / taps.a0;
}

void biquad::process(std::span<const float> in, std::span<float> out)
{
    assert(out.size() >= in.size());
    float z1 = m_z1;
    float z2 = m_z2;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float x = in[i];
        const float y = m_b0 * x + z1;
        z1 = m_b1 * x - m_a1 * y + z2;
        z2 = m_b2 * x - m_a2 * y;
        out[i] = y;
    }
    m_z1 = z1;
    m_z2 = z2;
}

void biquad::reset()
{
    m_z1 = 0.0f;
    m_z2 = 0.0f;
}

} // namespace dsp

/*
 * Divides every tap by a0 once at construction, so the recurrences work as if a0 were 1, and runs
 * them in transposed direct form II with two state values per section. Both process and
 * discriminate work on local copies of the state and store them back after the block, which
 * carries the filter across blocks.
 */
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
        // The output needs only the old z1; z1 and z2 are then refilled from x and y, z1 also
        // taking the old z2.
        const float y = m_b0 * x + z1;
        z1 = m_b1 * x - m_a1 * y + z2;
        z2 = m_b2 * x - m_a2 * y;
        out[i] = y;
    }
    m_z1 = z1;
    m_z2 = z2;
}

void discriminate(biquad &first, biquad &second, biquad &after, std::span<const float> in, std::span<float> out)
{
    assert(out.size() >= in.size());
    // Local copies: the states stay in registers (out[] could alias members).
    biquad f = first;
    biquad s = second;
    biquad a = after;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float x = in[i];
        const float yf = f.m_b0 * x + f.m_z1;
        f.m_z1 = f.m_b1 * x - f.m_a1 * yf + f.m_z2;
        f.m_z2 = f.m_b2 * x - f.m_a2 * yf;
        const float ys = s.m_b0 * x + s.m_z1;
        s.m_z1 = s.m_b1 * x - s.m_a1 * ys + s.m_z2;
        s.m_z2 = s.m_b2 * x - s.m_a2 * ys;
        const float squareF = yf * yf;
        const float squareS = ys * ys;
        const float d = squareF - squareS;
        const float y = a.m_b0 * d + a.m_z1;
        a.m_z1 = a.m_b1 * d - a.m_a1 * y + a.m_z2;
        a.m_z2 = a.m_b2 * d - a.m_a2 * y;
        out[i] = y;
    }
    // Writing the copies back keeps the coefficients unchanged and saves the new states for the
    // next block.
    first = f;
    second = s;
    after = a;
}

void biquad::reset()
{
    m_z1 = 0.0f;
    m_z2 = 0.0f;
}

} // namespace dsp

#include "slidingGoertzel.h"

#include "simdSupport.h"

#include <cassert>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace dsp {

namespace {

using simd::kLanes;
using simd::v8sf;
constexpr std::size_t kVectorsPerTile = 2;
constexpr std::size_t kTile = kLanes * kVectorsPerTile;
// Per tile: s[n], s[n-1] of the leading and of the lagging recurrence.
constexpr std::size_t kStatePerTile = 4 * kTile;

// By reference: a vector passed by value would change the baseline clone's ABI.
inline void load(v8sf &v, const float *p) { std::memcpy(&v, p, sizeof v); }
inline void store(float *p, const v8sf &v) { std::memcpy(p, &v, sizeof v); }

// Runs both recurrences s[n] = x[n] + 2cos(w) s[n-1] - s[n-2] over `count`
// samples, tile by tile with the state in registers; `lag` null stands for
// zeros (the lagging recurrence has not reached the signal yet).
TESSMAR_DSP_CLONES
void steps(const float *lead, const float *lag, std::size_t count, const float *cos2, float *state, std::size_t tiles)
{
    for (std::size_t t = 0; t < tiles; ++t) {
        float *st = state + t * kStatePerTile;
        v8sf c[kVectorsPerTile], s1[kVectorsPerTile], s2[kVectorsPerTile], g1[kVectorsPerTile], g2[kVectorsPerTile];
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            load(c[k], cos2 + t * kTile + k * kLanes);
            load(s1[k], st + k * kLanes);
            load(s2[k], st + kTile + k * kLanes);
            load(g1[k], st + 2 * kTile + k * kLanes);
            load(g2[k], st + 3 * kTile + k * kLanes);
        }
        if (lag) {
            for (std::size_t i = 0; i < count; ++i) {
                const v8sf xl = v8sf{} + lead[i];
                const v8sf xg = v8sf{} + lag[i];
                for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
                    // x - s[n-2] does not wait for s[n-1]: one multiply-add on the chain.
                    const v8sf s0 = c[k] * s1[k] + (xl - s2[k]);
                    s2[k] = s1[k];
                    s1[k] = s0;
                    const v8sf g0 = c[k] * g1[k] + (xg - g2[k]);
                    g2[k] = g1[k];
                    g1[k] = g0;
                }
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const v8sf xl = v8sf{} + lead[i];
                for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
                    const v8sf s0 = c[k] * s1[k] + (xl - s2[k]);
                    s2[k] = s1[k];
                    s1[k] = s0;
                }
            }
        }
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            store(st + k * kLanes, s1[k]);
            store(st + kTile + k * kLanes, s2[k]);
            store(st + 2 * kTile + k * kLanes, g1[k]);
            store(st + 3 * kTile + k * kLanes, g2[k]);
        }
    }
}

struct readoutTables {
    const float *ar, *ai, *gr, *gi, *hr, *hi;
};

TESSMAR_DSP_CLONES
void readout(const float *state, const readoutTables &r, float *out, std::size_t tiles)
{
    for (std::size_t t = 0; t < tiles; ++t) {
        const float *st = state + t * kStatePerTile;
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            const std::size_t i = t * kTile + k * kLanes;
            v8sf s1, s2, g1, g2, ar, ai, gr, gi, hr, hi;
            load(s1, st + k * kLanes);
            load(s2, st + kTile + k * kLanes);
            load(g1, st + 2 * kTile + k * kLanes);
            load(g2, st + 3 * kTile + k * kLanes);
            load(ar, r.ar + i);
            load(ai, r.ai + i);
            load(gr, r.gr + i);
            load(gi, r.gi + i);
            load(hr, r.hr + i);
            load(hi, r.hi + i);
            const v8sf re = s1 + ar * s2 + gr * g1 + hr * g2;
            const v8sf im = ai * s2 + gi * g1 + hi * g2;
            store(out + i, re * re + im * im);
        }
    }
}

} // namespace

slidingGoertzelBank::slidingGoertzelBank(std::span<const float> frequencies, std::size_t length)
    : m_length(length)
    , m_count(frequencies.size())
    , m_tiles((frequencies.size() + kTile - 1) / kTile)
{
    const std::size_t padded = m_tiles * kTile;
    for (auto *table : {&m_cos2, &m_ar, &m_ai, &m_gr, &m_gi, &m_hr, &m_hi})
        table->assign(padded, 0.0f);
    for (std::size_t k = 0; k < m_count; ++k) {
        const float cos2 = static_cast<float>(2.0 * std::cos(2.0 * std::numbers::pi * frequencies[k]));
        m_cos2[k] = cos2;
        // The readout uses the pole the float recurrence really has, so that
        // the two recurrences' long histories cancel exactly.
        const double cosw = 0.5 * static_cast<double>(cos2);
        const double w = std::acos(cosw);
        const std::complex<double> a = std::polar(1.0, w);
        const std::complex<double> coefA = -std::conj(a);
        const std::complex<double> coefG = -std::polar(1.0, w * static_cast<double>(length));
        const std::complex<double> coefH = -coefG * std::conj(a);
        m_ar[k] = static_cast<float>(coefA.real());
        m_ai[k] = static_cast<float>(coefA.imag());
        m_gr[k] = static_cast<float>(coefG.real());
        m_gi[k] = static_cast<float>(coefG.imag());
        m_hr[k] = static_cast<float>(coefH.real());
        m_hi[k] = static_cast<float>(coefH.imag());
    }
}

slidingGoertzelBank::cursor::cursor(const slidingGoertzelBank &bank, const float *x, std::int64_t n)
    : m_bank(bank)
    , m_x(x)
    , m_n(n)
    , m_state(bank.m_tiles * kStatePerTile, 0.0f)
{
}

void slidingGoertzelBank::cursor::advanceTo(std::int64_t end)
{
    const auto length = static_cast<std::int64_t>(m_bank.m_length);
    // Before the lagging recurrence reaches sample 0 its input is zero.
    if (m_next < std::min(end, length)) {
        const std::int64_t stop = std::min(end, length);
        steps(m_x + m_next, nullptr, static_cast<std::size_t>(stop - m_next), m_bank.m_cos2.data(), m_state.data(),
              m_bank.m_tiles);
        m_next = stop;
    }
    if (m_next < end) {
        steps(m_x + m_next, m_x + m_next - length, static_cast<std::size_t>(end - m_next), m_bank.m_cos2.data(),
              m_state.data(), m_bank.m_tiles);
        m_next = end;
    }
}

void slidingGoertzelBank::cursor::powers(std::int64_t start, float *out)
{
    const std::int64_t end = start + static_cast<std::int64_t>(m_bank.m_length);
    assert(start >= 0 && end <= m_n && end >= m_next);
    advanceTo(end);
    const readoutTables tables{m_bank.m_ar.data(), m_bank.m_ai.data(), m_bank.m_gr.data(),
                               m_bank.m_gi.data(), m_bank.m_hr.data(), m_bank.m_hi.data()};
    if (m_bank.m_count % kTile == 0) {
        readout(m_state.data(), tables, out, m_bank.m_tiles);
        return;
    }
    // The padding lanes are written to a scratch tile, not past `out`.
    const std::size_t whole = m_bank.m_count / kTile;
    readout(m_state.data(), tables, out, whole);
    float last[kTile];
    const readoutTables tail{tables.ar + whole * kTile, tables.ai + whole * kTile, tables.gr + whole * kTile,
                             tables.gi + whole * kTile, tables.hr + whole * kTile, tables.hi + whole * kTile};
    readout(m_state.data() + whole * kStatePerTile, tail, last, 1);
    std::memcpy(out + whole * kTile, last, (m_bank.m_count - whole * kTile) * sizeof(float));
}

} // namespace dsp

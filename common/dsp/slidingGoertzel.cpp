#include "slidingGoertzel.h"

#include "simdSupport.h"

#include <algorithm>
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

// Runs the leading recurrence s[n] = x[n] + 2cos(w) s[n-1] - s[n-2] over
// `count` samples for `T` tiles at once, their state in registers: enough
// independent chains to hide the multiply-add's latency.
template <std::size_t T>
inline void leadSteps(const float *x, std::size_t count, const float *cos2, float *state)
{
    constexpr std::size_t V = T * kVectorsPerTile;
    v8sf c[V], s1[V], s2[V];
    const auto at = [](std::size_t v) { return (v / kVectorsPerTile) * kStatePerTile + (v % kVectorsPerTile) * kLanes; };
    for (std::size_t v = 0; v < V; ++v) {
        load(c[v], cos2 + v * kLanes);
        load(s1[v], state + at(v));
        load(s2[v], state + at(v) + kTile);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const v8sf xi = v8sf{} + x[i];
        for (std::size_t v = 0; v < V; ++v) {
            // x - s[n-2] does not wait for s[n-1]: one multiply-add on the chain.
            const v8sf s0 = c[v] * s1[v] + (xi - s2[v]);
            s2[v] = s1[v];
            s1[v] = s0;
        }
    }
    for (std::size_t v = 0; v < V; ++v) {
        store(state + at(v), s1[v]);
        store(state + at(v) + kTile, s2[v]);
    }
}

// Runs the leading and, unless `lag` is null (its input still zeros), the
// lagging recurrence over `count` samples, tile by tile.
TESSMAR_DSP_CLONES
void steps(const float *lead, const float *lag, std::size_t count, const float *cos2, float *state, std::size_t tiles)
{
    if (!lag) {
        std::size_t t = 0;
        for (; t + 2 <= tiles; t += 2)
            leadSteps<2>(lead, count, cos2 + t * kTile, state + t * kStatePerTile);
        if (t < tiles)
            leadSteps<1>(lead, count, cos2 + t * kTile, state + t * kStatePerTile);
        return;
    }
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
        for (std::size_t i = 0; i < count; ++i) {
            const v8sf xl = v8sf{} + lead[i];
            const v8sf xg = v8sf{} + lag[i];
            for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
                const v8sf s0 = c[k] * s1[k] + (xl - s2[k]);
                s2[k] = s1[k];
                s1[k] = s0;
                const v8sf g0 = c[k] * g1[k] + (xg - g2[k]);
                g2[k] = g1[k];
                g1[k] = g0;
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
    const float *ar, *ai, *gr, *gi;
};

// Y(n) = s[n] - exp(-jw) s[n-1] (the DFT of everything up to n, turned) of
// the leading recurrence, kept as re, im per tile for a later window's start.
TESSMAR_DSP_CLONES
void capture(const float *state, const readoutTables &r, float *snapshot, std::size_t tiles)
{
    for (std::size_t t = 0; t < tiles; ++t) {
        const float *st = state + t * kStatePerTile;
        float *out = snapshot + t * 2 * kTile;
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            const std::size_t i = t * kTile + k * kLanes;
            v8sf s1, s2, ar, ai;
            load(s1, st + k * kLanes);
            load(s2, st + kTile + k * kLanes);
            load(ar, r.ar + i);
            load(ai, r.ai + i);
            store(out + k * kLanes, s1 + ar * s2);
            store(out + kTile + k * kLanes, ai * s2);
        }
    }
}

// |Y(end) + G Y(start - 1)|^2 with G = -a^length; Y(start - 1) from the
// lagging recurrence (`snapshots` null) or from the snapshot of the window's start.
TESSMAR_DSP_CLONES
void readout(const float *state, const float *snapshot, const readoutTables &r, float *out, std::size_t tiles)
{
    for (std::size_t t = 0; t < tiles; ++t) {
        const float *st = state + t * kStatePerTile;
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            const std::size_t i = t * kTile + k * kLanes;
            v8sf s1, s2, ar, ai, gr, gi, yr, yi;
            load(s1, st + k * kLanes);
            load(s2, st + kTile + k * kLanes);
            load(ar, r.ar + i);
            load(ai, r.ai + i);
            load(gr, r.gr + i);
            load(gi, r.gi + i);
            if (snapshot) {
                load(yr, snapshot + t * 2 * kTile + k * kLanes);
                load(yi, snapshot + t * 2 * kTile + kTile + k * kLanes);
            } else {
                v8sf g1, g2;
                load(g1, st + 2 * kTile + k * kLanes);
                load(g2, st + 3 * kTile + k * kLanes);
                yr = g1 + ar * g2;
                yi = ai * g2;
            }
            const v8sf re = s1 + ar * s2 + gr * yr - gi * yi;
            const v8sf im = ai * s2 + gr * yi + gi * yr;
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
    for (auto *table : {&m_cos2, &m_ar, &m_ai, &m_gr, &m_gi})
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
        m_ar[k] = static_cast<float>(coefA.real());
        m_ai[k] = static_cast<float>(coefA.imag());
        m_gr[k] = static_cast<float>(coefG.real());
        m_gi[k] = static_cast<float>(coefG.imag());
    }
}

slidingGoertzelBank::cursor::cursor(const slidingGoertzelBank &bank, const float *x, std::int64_t n,
                                    std::int64_t step)
    : m_bank(bank)
    , m_x(x)
    , m_n(n)
    , m_step(std::max<std::int64_t>(step, 1))
    , m_state(bank.m_tiles * kStatePerTile, 0.0f)
{
    // Windows in flight at once: their starts' snapshots replace the lagging
    // recurrence (half the work per sample) unless they would take much memory.
    // With starts close together the capture of every start costs more than
    // the lagging recurrence, whose work hides in the leading one's latency.
    const std::int64_t inFlight = static_cast<std::int64_t>(bank.m_length) / m_step + 2;
    if (m_step >= kMinSnapshotStep && inFlight <= kMaxSnapshots) {
        m_slots = inFlight;
        m_snapshots.assign(static_cast<std::size_t>(m_slots) * bank.m_tiles * 2 * kTile, 0.0f);
    }
}

float *slidingGoertzelBank::cursor::snapshot(std::int64_t index)
{
    return m_snapshots.data() + static_cast<std::size_t>(index % m_slots) * m_bank.m_tiles * 2 * kTile;
}

void slidingGoertzelBank::cursor::run(std::int64_t end, bool withLag)
{
    const auto length = static_cast<std::int64_t>(m_bank.m_length);
    // Before the lagging recurrence reaches sample 0 its input is zero.
    if (!withLag || m_next < std::min(end, length)) {
        const std::int64_t stop = withLag ? std::min(end, length) : end;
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

void slidingGoertzelBank::cursor::advanceTo(std::int64_t end)
{
    if (m_slots == 0) {
        run(end, true);
        return;
    }
    const readoutTables tables{m_bank.m_ar.data(), m_bank.m_ai.data(), m_bank.m_gr.data(), m_bank.m_gi.data()};
    for (std::int64_t at = m_nextSnapshot * m_step; at <= end; at = ++m_nextSnapshot * m_step) {
        run(at, false);
        capture(m_state.data(), tables, snapshot(m_nextSnapshot), m_bank.m_tiles);
    }
    run(end, false);
}

void slidingGoertzelBank::cursor::powers(std::int64_t start, float *out)
{
    const std::int64_t end = start + static_cast<std::int64_t>(m_bank.m_length);
    assert(start >= 0 && end <= m_n && end >= m_next && start % m_step == 0);
    advanceTo(end);
    const readoutTables tables{m_bank.m_ar.data(), m_bank.m_ai.data(), m_bank.m_gr.data(), m_bank.m_gi.data()};
    const float *first = m_slots ? snapshot(start / m_step) : nullptr;
    if (m_bank.m_count % kTile == 0) {
        readout(m_state.data(), first, tables, out, m_bank.m_tiles);
        return;
    }
    // The padding lanes are written to a scratch tile, not past `out`.
    const std::size_t whole = m_bank.m_count / kTile;
    readout(m_state.data(), first, tables, out, whole);
    float last[kTile];
    const readoutTables tail{tables.ar + whole * kTile, tables.ai + whole * kTile, tables.gr + whole * kTile,
                             tables.gi + whole * kTile};
    readout(m_state.data() + whole * kStatePerTile, first ? first + whole * 2 * kTile : nullptr, tail, last, 1);
    std::memcpy(out + whole * kTile, last, (m_bank.m_count - whole * kTile) * sizeof(float));
}

} // namespace dsp

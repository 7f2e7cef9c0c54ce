/*
 * Computes DFT values by the Goertzel recurrence, vectorised across frequencies: the goertzelBank
 * constructor precomputes 2cos(w), cos(w), sin(w) and a phase term per frequency, and run feeds
 * the whole window through recurrence before combining each frequency's last two states. goertzel
 * builds a bank of one frequency, so even a single frequency costs a full tile of 32.
 */
#include "goertzel.h"

#include "simdSupport.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace dsp {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

using simd::kLanes;
using simd::v8sf;
constexpr std::size_t kVectorsPerTile = 4;
constexpr std::size_t kTile = kLanes * kVectorsPerTile;

// Runs the Goertzel recurrence s[n] = x[n] + 2cos(w) s[n-1] - s[n-2] for
// tiles of 32 frequencies at once, the state of a tile held in registers
// (the frequencies are independent, so the lanes never mix).
TESSMAR_DSP_CLONES
void recurrence(const float *x, std::size_t n, const float *cos2, float *last, float *beforeLast, std::size_t tiles)
{
    for (std::size_t t = 0; t < tiles; ++t) {
        v8sf c[kVectorsPerTile];
        v8sf s1[kVectorsPerTile];
        v8sf s2[kVectorsPerTile];
        std::memcpy(c, cos2 + t * kTile, sizeof c);
        for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
            s1[k] = v8sf{};
            s2[k] = v8sf{};
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Broadcasts the sample to all eight lanes by adding the scalar to a zero vector.
            const v8sf xi = v8sf{} + x[i];
            for (std::size_t k = 0; k < kVectorsPerTile; ++k) {
                const v8sf s0 = xi + c[k] * s1[k] - s2[k];
                s2[k] = s1[k];
                s1[k] = s0;
            }
        }
        std::memcpy(last + t * kTile, s1, sizeof s1);
        std::memcpy(beforeLast + t * kTile, s2, sizeof s2);
    }
}

} // namespace

std::complex<float> goertzel(std::span<const float> x, float f)
{
    goertzelBank bank(std::span<const float>(&f, 1), x.size());
    std::complex<float> out;
    bank.run(x.data(), &out);
    return out;
}

goertzelBank::goertzelBank(std::span<const float> frequencies, std::size_t length)
    : m_length(length)
    , m_count(frequencies.size())
{
    // Rounds up to whole tiles: 40 frequencies give 64 entries, two tiles, whose 24 padding lanes
    // run on a zero coefficient and are never read back by run.
    const std::size_t padded = (m_count + kTile - 1) / kTile * kTile;
    m_cos2.assign(padded, 0.0f);
    m_cos.reserve(m_count);
    m_sin.reserve(m_count);
    m_phase.reserve(m_count);
    for (std::size_t k = 0; k < m_count; ++k) {
        const double w = kTwoPi * static_cast<double>(frequencies[k]);
        m_cos2[k] = static_cast<float>(2.0 * std::cos(w));
        m_cos.push_back(static_cast<float>(std::cos(w)));
        m_sin.push_back(static_cast<float>(std::sin(w)));
        // With length zero the phase is 1; otherwise it undoes the exp(jw(N-1)) turn that the
        // readout in run carries.
        const double turn = length > 0 ? -w * static_cast<double>(length - 1) : 0.0;
        m_phase.emplace_back(static_cast<float>(std::cos(turn)), static_cast<float>(std::sin(turn)));
    }
}

void goertzelBank::run(const float *x, std::complex<float> *out) const
{
    // Fresh state buffers per call, so run writes nothing in the object and may run on several
    // threads at once.
    alignedVector<float> s1(m_cos2.size());
    alignedVector<float> s2(m_cos2.size());
    recurrence(x, m_length, m_cos2.data(), s1.data(), s2.data(), m_cos2.size() / kTile);
    // y = s[N-1] - exp(-jw) s[N-2] equals exp(jw(N-1)) X(f).
    for (std::size_t k = 0; k < m_count; ++k) {
        const std::complex<float> y(s1[k] - m_cos[k] * s2[k], m_sin[k] * s2[k]);
        out[k] = m_phase[k] * y;
    }
}

} // namespace dsp

/*
 * Checks the dsp routines against plain double-precision reference loops. Goertzel and
 * goertzelBank are checked against a direct DFT, and the sliding bank against the same DFT over a
 * long signal with a faint tail. Power spectrum, sum, square, subtract, biquad filtering and
 * discriminate are checked across uneven blocks, along with autocorrelation and dot products.
 * noiseAndTones builds the shared test signal and directDft the reference bin. Tolerances grow
 * with the signal scale and window length, because the routines compute in float while the
 * references use double.
 */
#include "biquad.h"
#include "goertzel.h"
#include "slidingGoertzel.h"
#include "vectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Adds Gaussian noise of deviation 800 to a 9000-amplitude sine at 770/8000 and a 7000-amplitude
// cosine at 1336/8000 cycles per sample. The seed makes each signal repeatable and distinct from
// the others.
std::vector<float> noiseAndTones(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 800.0f);
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        x[i] = noise(rng) + static_cast<float>(9000.0 * std::sin(2 * std::numbers::pi * 770.0 / 8000.0 * t)
                                              + 7000.0 * std::cos(2 * std::numbers::pi * 1336.0 / 8000.0 * t));
    }
    return x;
}

// f is in cycles per sample. At f = 0 every factor is 1 and the bin is the plain sum of the
// window; at f = 0.5 the factors alternate between 1 and -1.
std::complex<double> directDft(const std::vector<float> &x, std::size_t offset, std::size_t n, double f)
{
    std::complex<double> sum;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(x[offset + i]) * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(i));
    return sum;
}

// Float results against the double-precision definition, relative to the
// signal's scale (a bin far from any tone is small next to its rounding).
void expectNear(std::complex<float> got, std::complex<double> want, double scale)
{
    // The tolerance is 2e-5 of the scale, so with scale 10000 times length, a length of 200 allows
    // 40 in each part.
    EXPECT_NEAR(got.real(), want.real(), 2e-5 * scale) << "want " << want;
    EXPECT_NEAR(got.imag(), want.imag(), 2e-5 * scale) << "want " << want;
}

} // namespace

TEST(Goertzel, MatchesTheDirectDftForSingleBinsAndBanks)
{
    const auto x = noiseAndTones(1000, 7);
    // Lengths below, at and above one tile of frequencies and of odd sizes.
    const std::size_t lengths[] = {1, 2, 7, 200, 333};
    std::vector<float> frequencies;
    // 70 frequencies spaced 9 times 0.0002125 apart, followed by the edge values 0 and 0.5.
    for (int i = 0; i < 70; ++i)
        frequencies.push_back(0.0860625f + 0.0002125f * static_cast<float>(i * 9));
    frequencies.push_back(0.0f);
    frequencies.push_back(0.5f);

    for (std::size_t length : lengths) {
        // The tolerance scale grows with length, because a bin sums length samples.
        const double scale = 10000.0 * static_cast<double>(length);
        dsp::goertzelBank bank(frequencies, length);
        ASSERT_EQ(bank.size(), frequencies.size());
        std::vector<std::complex<float>> out(frequencies.size());
        // Offset 123 checks that run reads its window from the pointer it is given.
        for (std::size_t offset : {std::size_t{0}, std::size_t{123}}) {
            bank.run(x.data() + offset, out.data());
            for (std::size_t k = 0; k < frequencies.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "length " << length << " f " << frequencies[k]);
                const auto want = directDft(x, offset, length, frequencies[k]);
                expectNear(out[k], want, scale);
                // The single-bin goertzel must meet the same reference and tolerance as the bank
                // on the same window.
                expectNear(dsp::goertzel(std::span(x).subspan(offset, length), frequencies[k]), want, scale);
            }
        }
    }
}

TEST(SlidingGoertzel, MatchesTheDirectDftOfEveryWindowAfterALongLoudHistory)
{
    // 12.5 s: loud tones and noise, then one second of faint noise, where
    // rounding left over from the loud part would show first.
    auto x = noiseAndTones(100000, 3);
    std::mt19937 rng(4);
    std::normal_distribution<float> faint(0.0f, 20.0f);
    // From sample 92000 on, the signal is replaced by noise of deviation 20.
    for (std::size_t i = 92000; i < x.size(); ++i)
        x[i] = faint(rng);
    std::vector<float> frequencies;
    for (int i = 0; i < 37; ++i)
        frequencies.push_back(0.0860625f + 0.0002125f * static_cast<float>(i * 23));

    struct Case {
        std::size_t length;
        std::int64_t step;
    };
    // The steps move the cursor by less than a window, by exactly one (200 for length 200) and by
    // more than one (971, and 1234 with length 9999).
    for (const Case c : {Case{1, 1}, Case{7, 3}, Case{200, 1}, Case{2000, 1}, Case{200, 200}, Case{200, 971}, Case{9999, 1234}}) {
        dsp::slidingGoertzelBank bank(frequencies, c.length);
        dsp::slidingGoertzelBank::cursor cursor(bank, x.data(), static_cast<std::int64_t>(x.size()), c.step);
        std::vector<float> powers(frequencies.size());
        // The last start at which a whole window of length samples still fits in x.
        const auto last = static_cast<std::int64_t>(x.size() - c.length);
        // Every window is metered, a few are checked: early, loud, and faint ones.
        for (std::int64_t start = 0; start <= last; start += c.step) {
            cursor.powers(start, powers.data());
            const bool faintPart = start >= 92000;  // the whole window is faint
            // Checked windows are the first four starts, any start within one step after a
            // multiple of 7919, and faint starts within one step after a multiple of 997. With
            // step 1, for example, start 7919 is checked.
            if (start > 3 * c.step && start % 7919 >= static_cast<std::int64_t>(c.step) && !(faintPart && start % 997 < c.step))
                continue;
            for (std::size_t k = 0; k < frequencies.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "length " << c.length << " start " << start << " f " << frequencies[k]);
                const double want = std::abs(directDft(x, static_cast<std::size_t>(start), c.length, frequencies[k]));
                // Loud windows as for a fresh Goertzel bank, plus the rounding
                // of the long loud history, which stays far below one step of
                // the µ-law scale (8) in the faint windows too.
                const double length = static_cast<double>(c.length);
                // For length 200, a loud window allows 2 + 40 = 42, and a faint one 2 + 0.02 times
                // the square root of 200, about 2.28.
                const double tolerance = 2.0 + (faintPart ? 0.02 * std::sqrt(length) : 2e-5 * 10000.0 * length);
                // powers holds squared magnitudes, so its square root is compared with the DFT
                // magnitude.
                EXPECT_NEAR(std::sqrt(powers[k]), want, tolerance);
            }
        }
    }
}

TEST(Goertzel, ToneBinHoldsHalfTheAmplitudeTimesLength)
{
    std::vector<float> x(200);
    // 0.125 cycles per sample over 200 samples is 25 whole cycles, so a cosine of amplitude 1000
    // gives a bin of 1000 times 200 divided by 2, which is 100000.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(1000.0 * std::cos(2 * std::numbers::pi * 0.125 * static_cast<double>(i)));
    EXPECT_NEAR(std::abs(dsp::goertzel(x, 0.125f)), 1000.0 * 200 / 2, 1.0);
    // An empty span gives a zero bin.
    EXPECT_EQ(dsp::goertzel({}, 0.125f), std::complex<float>());
}

TEST(VectorOps, PowerSpectrumSumSquareSubtractMatchPlainLoops)
{
    const auto a = noiseAndTones(257, 1);
    const auto b = noiseAndTones(257, 2);
    std::vector<std::complex<float>> z(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        z[i] = {a[i], b[i]};

    std::vector<float> power(z.size());
    dsp::powerSpectrum(z, power);
    double total = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        // Each power is real squared plus imaginary squared, computed in double and rounded once
        // to float.
        EXPECT_FLOAT_EQ(power[i], static_cast<float>(double(a[i]) * a[i] + double(b[i]) * b[i]));
        total += power[i];
    }
    EXPECT_FLOAT_EQ(dsp::sum(power), static_cast<float>(total));
    // The sum of an empty span is zero.
    EXPECT_EQ(dsp::sum({}), 0.0f);

    std::vector<float> difference(a.size());
    dsp::subtract(a, b, difference);
    auto squared = a;
    dsp::square(squared);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(difference[i], a[i] - b[i]);
        EXPECT_EQ(squared[i], a[i] * a[i]);
    }
    auto inPlace = a;
    // subtract may write its result over its first input.
    dsp::subtract(inPlace, b, inPlace);
    EXPECT_EQ(inPlace, difference);
}

TEST(Biquad, MatchesTheDifferenceEquationAcrossBlocks)
{
    // Each row is b0, b1, b2, a0, a1, a2, the order in which the reference below reads them.
    const dsp::biquadTaps taps[] = {
        {0.312f, -0.0f, -0.312f, 1.0f, -0.8189f, 0.3761f},
        {0.0807f, 0.0726f, 0.0807f, 1.0f, -1.2799f, 0.5278f},
        {0.5f, 0.25f, -0.125f, 2.0f, -0.5f, 0.25f}, // a0 other than 1 divides every tap
    };
    const auto x = noiseAndTones(1000, 3);
    for (const auto &t : taps) {
        // y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / a0
        std::vector<double> want(x.size());
        for (std::size_t n = 0; n < x.size(); ++n) {
            // Samples and outputs before the start count as zero, which is the filter's rest
            // state.
            const auto xs = [&](std::size_t back) { return n >= back ? double(x[n - back]) : 0.0; };
            const auto ys = [&](std::size_t back) { return n >= back ? want[n - back] : 0.0; };
            want[n] = (t.b0 * xs(0) + t.b1 * xs(1) + t.b2 * xs(2) - t.a1 * ys(1) - t.a2 * ys(2)) / t.a0;
        }
        dsp::biquad filter(t);
        std::vector<float> got(x.size());
        // Blocks of uneven sizes, including an empty one.
        const std::size_t cuts[] = {0, 1, 1, 33, 500, 1000};
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i)
            filter.process(std::span(x).subspan(cuts[i], cuts[i + 1] - cuts[i]),
                           std::span(got).subspan(cuts[i]));
        for (std::size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(got[n], want[n], 1e-4 * 20000.0) << n;

        filter.reset();
        std::vector<float> again(x.size());
        filter.process(x, again);
        // Requires exact equality, so after reset the filter must reproduce its first output bit
        // for bit.
        EXPECT_EQ(again, got) << "reset restores the rest state";
    }
    // Taps with a0 equal to 0 are rejected with invalid_argument.
    EXPECT_THROW(dsp::biquad({1, 0, 0, 0, 0, 0}), std::invalid_argument);
}

TEST(Biquad, DiscriminatorEqualsTheFiltersInTurnAcrossBlocks)
{
    const dsp::biquadTaps mark{0.312f, -0.0f, -0.312f, 1.0f, -0.8189f, 0.3761f};
    const dsp::biquadTaps space{0.312f, 0.0f, -0.312f, 1.0f, 0.2179f, 0.3761f};
    const dsp::biquadTaps lowPass{0.0807f, 0.0726f, 0.0807f, 1.0f, -1.2799f, 0.5278f};
    const auto x = noiseAndTones(1000, 5);

    dsp::biquad m(mark), sp(space), lp(lowPass);
    std::vector<float> a(x.size()), b(x.size()), want(x.size());
    m.process(x, a);
    sp.process(x, b);
    dsp::square(a);
    dsp::square(b);
    // want is built step by step: filter with both taps, square each result, subtract, then
    // low-pass. discriminate must match this exactly over any blocking.
    dsp::subtract(a, b, a);
    lp.process(a, want);

    dsp::biquad m2(mark), sp2(space), lp2(lowPass);
    std::vector<float> got(x.size());
    // The blocks are [0,1), [1,64), an empty [64,64), [64,999) and the one-sample tail [999,1000).
    const std::size_t cuts[] = {0, 1, 64, 64, 999, 1000};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i)
        dsp::discriminate(m2, sp2, lp2, std::span(x).subspan(cuts[i], cuts[i + 1] - cuts[i]),
                          std::span(got).subspan(cuts[i]));
    EXPECT_EQ(got, want) << "the same operations in the same order";
}

TEST(VectorOps, AutocorrelationAndDotMatchPlainSums)
{
    const auto x = noiseAndTones(203, 4);
    // r holds 210 lags for 203 samples and starts filled with -1, so every lag from 203 on must be
    // overwritten with zero.
    std::vector<float> r(210, -1.0f);
    dsp::autocorrelation(x, r);
    for (std::size_t k = 0; k < r.size(); ++k) {
        double want = 0.0;
        for (std::size_t n = 0; n + k < x.size(); ++n)
            want += double(x[n]) * x[n + k];
        // The tolerance grows with length and the squared signal scale, because each lag sums up
        // to 203 float products.
        EXPECT_NEAR(r[k], want, 1e-5 * 203 * 1e8) << k;
    }
    EXPECT_EQ(r[205], 0.0f) << "lags beyond the signal";

    const auto y = noiseAndTones(203, 5);
    double want = 0.0;
    for (std::size_t i = 0; i < 100; ++i)
        want += double(x[i]) * y[i];
    // y is longer than the 100-sample span, and the expected sum covers only the first 100
    // products.
    EXPECT_NEAR(dsp::dot(std::span(x).first(100), y), want, 1e-12 * std::abs(want));

    // Many products in one pass sum each exactly as dot does (more than one
    // pass's worth of weights, and a length with a tail).
    for (std::size_t length : {std::size_t{3}, std::size_t{203}}) {
        std::vector<std::vector<float>> rows;
        std::vector<double> weights;
        // Builds 11 rows of length samples each, laid end to end in weights as doubles.
        for (unsigned j = 0; j < 11; ++j) {
            rows.push_back(noiseAndTones(length, 20 + j));
            weights.insert(weights.end(), rows.back().begin(), rows.back().end());
        }
        std::vector<double> out(rows.size());
        const auto a = std::span(y).first(length);
        // dots reads rows.size() weight rows of a.size() values each from the flat array, and each
        // result must equal dot on that row exactly.
        dsp::dots(a, weights.data(), rows.size(), out.data());
        for (std::size_t j = 0; j < rows.size(); ++j)
            EXPECT_EQ(out[j], dsp::dot(a, rows[j])) << j;
    }
}

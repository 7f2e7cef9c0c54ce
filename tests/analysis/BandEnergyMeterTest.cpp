/*
 * Checks BandEnergyMeter against energies computed by definition. Goertzel bins are placed 1.7 Hz
 * apart across each frequency group and turned into powers. The test sums all of them for the
 * total and a fixed run of bins per queried frequency for each band. Noisy sines at several tones
 * are measured for two frequency groups, their union and two lengths. Totals are compared
 * relatively, band energies as shares of the total.
 */
#include "BandEnergyMeter.h"
#include "goertzel.h"
#include "vectorOps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// The band energies by their definition: a DFT bin every 1.7 Hz from 8.5 Hz
// below the lowest to 8.5 Hz above the highest frequency, bin powers, sums.
struct Reference {
    float total;
    std::vector<float> energies;
};

Reference byDefinition(const std::vector<float> &frequencies, const std::vector<float> &queries, const float *x,
                        int length)
{
    // Frequencies are divided by 8000, so lo and hi are normalised; the constant is 8.5 Hz on that
    // scale.
    const float lo = frequencies.front() / 8000.0f - 0.0010625f;
    const float hi = frequencies.back() / 8000.0f + 0.0010625f;
    // For the group 697 to 941, hi - lo is about 0.032625, which is about 153.5 bin steps, so bins
    // is 154.
    const int bins = 1 + static_cast<int>((hi - lo) / 0.0002125f);
    std::vector<float> binFrequencies;
    for (int i = 0; i < bins; ++i)
        binFrequencies.push_back(lo + static_cast<float>(i) * 0.0002125f);
    dsp::goertzelBank bank(binFrequencies, static_cast<std::size_t>(length));
    std::vector<std::complex<float>> values(binFrequencies.size());
    bank.run(x, values.data());
    std::vector<float> power(values.size());
    dsp::powerSpectrum(values, power);

    Reference out{dsp::sum(power), {}};
    const float c = static_cast<float>(bins) / (hi - lo);
    // For that group c is about 4720, and c times 17 Hz normalised is about 10.03, so each band
    // sums 11 bins.
    const int width = 1 + static_cast<int>(c * 0.002125f);
    for (float f : queries) {
        // The band's first bin lies 8.5 Hz below the query; for the group's lowest frequency this
        // is bin 0. The loop clamps indices into 0..bins.
        const int first = static_cast<int>((f / 8000.0f - 0.0010625f - lo) * c);
        float e = 0.0f;
        for (int i = std::max(first, 0); i < std::min(first + width, bins); ++i)
            e += power[static_cast<std::size_t>(i)];
        out.energies.push_back(e);
    }
    return out;
}

} // namespace

TEST(BandEnergyMeter, AgreesWithBinPowersByDefinition)
{
    const std::vector<std::vector<float>> groups{
        {697, 770, 852, 941}, {1209, 1336, 1477, 1633}, {697, 770, 852, 941, 1209, 1336, 1477, 1633}};
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (const auto &group : groups) {
        for (int length : {200, 333}) {
            BandEnergyMeter meter(group, length);
            for (double tone : {697.0, 941.0, 1336.0, 1633.0, 1000.0}) {
                std::vector<float> x(static_cast<std::size_t>(length));
                for (int n = 0; n < length; ++n)
                    x[static_cast<std::size_t>(n)]
                        = static_cast<float>(8000.0 * std::sin(2 * std::numbers::pi * tone / 8000.0 * n + 0.3))
                          + 300.0f * noise(rng);
                std::vector<float> lags(static_cast<std::size_t>(length));
                // measure fills lags, which energy later reads to answer a frequency the meter was
                // not built with.
                const BandEnergies measured = meter.measure(x.data(), lags);
                // The meter's own frequencies and one between them.
                auto queries = group;
                queries.push_back(group.front() + 31.0f);
                const auto want = byDefinition(group, queries, x.data(), length);
                SCOPED_TRACE(testing::Message() << "tone " << tone << " length " << length);
                // The total must agree within one part in ten thousand of the reference total.
                EXPECT_NEAR(measured.total, want.total, 1e-4 * want.total);
                for (std::size_t j = 0; j < group.size(); ++j) {
                    // Shares of the total are what the detector compares.
                    EXPECT_NEAR(measured.energies[j] / want.total, want.energies[j] / want.total, 1e-5);
                }
                // The off-group query goes through energy with the lags from measure and is
                // checked against the reference band at the same frequency.
                EXPECT_NEAR(meter.energy(lags, queries.back()) / want.total, want.energies.back() / want.total, 1e-5);
            }
        }
    }
}

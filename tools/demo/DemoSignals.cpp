/*
 * Synthesizes the audio of demo recordings as 16-bit samples at kSampleRate: an MDMF caller-ID
 * message built as bytes and sent as continuous-phase FSK, DTMF tone pairs, silence, and a
 * formant-filtered pulse train that passes for speech. Each append function pushes onto the end of
 * the caller's Samples vector, so a recording is assembled by calling them in the order its parts
 * should sound. addLineNoise changes samples already in the buffer, so it only reaches parts
 * appended before it. The only randomness is the std::mt19937 the caller passes in, so one seed
 * reproduces the same samples.
 */
#include "DemoSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace demo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBaud = 1200.0;
constexpr double kMarkHz = 1200.0;
constexpr double kSpaceHz = 2200.0;
constexpr double kFskAmplitude = 6500.0;
constexpr int kSeizureBits = 300;
constexpr int kMarkBits = 180;
constexpr int kTrailingMarkBits = 8;

// Rounds to the nearest integer and clamps to ±32767, so summed tones or noise saturate instead of
// wrapping, and -32768 never appears.
std::int16_t clampSample(double value)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32767.0, 32767.0)));
}

// One MDMF parameter: type byte, length byte, then the value bytes. The length is cut to 8 bits,
// which is why mdmfMessage caps the number at 20 and the name at 15 characters.
void addParameter(std::vector<std::uint8_t> &body, std::uint8_t type, std::string_view value)
{
    body.push_back(type);
    body.push_back(static_cast<std::uint8_t>(value.size()));
    body.insert(body.end(), value.begin(), value.end());
}

// Zero-pads into two characters after clamping to 0..99: 7 gives "07" and 123 gives "99", so the
// date-and-time value is always eight characters.
std::string twoDigits(int value)
{
    value = std::clamp(value, 0, 99);
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Writes FSK bits into the referenced Samples. m_clock counts samples written and m_bitEnd is
// where the current bit ends, both in samples, and the phase carries over between calls, so one
// instance has to produce a whole burst for it to stay continuous.
class FskModulator {
public:
    explicit FskModulator(Samples &out) : m_out(out) {}

    void bit(bool mark)
    {
        // Bit boundaries fall between samples (6.67 samples a bit), so the
        // bit clock runs in fractions and the phase never jumps.
        m_bitEnd += kSampleRate / kBaud;
        // Phase advance per sample: mark moves 1200/8000 = 0.15 of a cycle, space 2200/8000 =
        // 0.275.
        const double step = kTwoPi * (mark ? kMarkHz : kSpaceHz) / kSampleRate;
        // Emits samples until the clock reaches the fractional end, so bit lengths run 7, 7, 6:
        // ends at 6.67, 13.33 and 20 take samples 0..6, 7..13 and 14..19.
        while (m_clock < m_bitEnd) {
            m_out.push_back(clampSample(kFskAmplitude * std::sin(m_phase)));
            m_phase = std::fmod(m_phase + step, kTwoPi);
            m_clock += 1.0;
        }
    }

    // Ten bits per byte: a space start bit, the eight data bits least significant first, then a
    // mark stop bit.
    void byte(std::uint8_t value)
    {
        bit(false);
        for (int i = 0; i < 8; ++i)
            bit((value >> i) & 1U);
        bit(true);
    }

private:
    Samples &m_out;
    double m_phase = 0.0;
    double m_clock = 0.0;
    double m_bitEnd = 0.0;
};

struct Formants {
    double f1, f2, f3;
};

// Three formant frequencies in Hz per vowel; every syllable glides from one of these sets to
// another.
constexpr std::array<Formants, 5> kVowels{{
    {730, 1090, 2440},
    {530, 1840, 2480},
    {270, 2290, 3010},
    {570, 840, 2410},
    {300, 870, 2240},
}};

// Two-pole resonator: the pole radius r comes from the bandwidth and its angle from the centre
// frequency, and the (1 + a1 + a2) input factor gives unity gain at DC. Frequency and bandwidth
// may change on every call while m_y1 and m_y2 keep the last two outputs, which lets the formants
// glide without clicks. For a 90 Hz bandwidth, r = exp(-π·90/8000) ≈ 0.965.
class Resonator {
public:
    double step(double x, double frequency, double bandwidth)
    {
        const double r = std::exp(-std::numbers::pi * bandwidth / kSampleRate);
        const double a1 = -2.0 * r * std::cos(kTwoPi * frequency / kSampleRate);
        const double a2 = r * r;
        const double y = (1.0 + a1 + a2) * x - a1 * m_y1 - a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_y1 = 0.0;
    double m_y2 = 0.0;
};

} // namespace

// Builds the body first so its length is known, then prefixes the 0x80 type and that length, and
// appends a checksum.
std::vector<std::uint8_t> mdmfMessage(const CallerIdMessage &message)
{
    std::vector<std::uint8_t> body;
    addParameter(body, 0x01,
                 twoDigits(message.month) + twoDigits(message.day) + twoDigits(message.hour) +
                     twoDigits(message.minute));
    // A set absence reason replaces the number; an empty number still yields a 0x02 parameter of
    // length 0, whereas an empty name is left out entirely.
    if (message.numberAbsence != 0)
        addParameter(body, 0x04, std::string(1, message.numberAbsence));
    else
        addParameter(body, 0x02, std::string_view(message.number).substr(0, 20));
    if (message.nameAbsence != 0)
        addParameter(body, 0x08, std::string(1, message.nameAbsence));
    else if (!message.name.empty())
        addParameter(body, 0x07, std::string_view(message.name).substr(0, 15));

    std::vector<std::uint8_t> out(body.size() + 2);
    out[0] = 0x80;
    out[1] = static_cast<std::uint8_t>(body.size());
    std::copy(body.begin(), body.end(), out.begin() + 2);
    unsigned sum = 0;
    for (auto b : out)
        sum += b;
    // Two's complement of the byte sum: a sum of 0x1A3 gives 256 − 0xA3 = 0x5D, bringing the total
    // to 0x200. The outer modulo turns a sum already divisible by 256 into 0 instead of 256.
    out.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
    return out;
}

void appendCallerIdBurst(Samples &out, std::span<const std::uint8_t> message)
{
    FskModulator modem(out);
    // Seizure alternates space and mark, starting with space. A 20-byte message takes 300 + 180 +
    // 200 + 8 = 688 bits, 4587 samples or about 0.57 s.
    for (int i = 0; i < kSeizureBits; ++i)
        modem.bit(i % 2 == 1);
    for (int i = 0; i < kMarkBits; ++i)
        modem.bit(true);
    for (auto b : message)
        modem.byte(b);
    for (int i = 0; i < kTrailingMarkBits; ++i)
        modem.bit(true);
}

void appendDtmf(Samples &out, std::string_view digits)
{
    static constexpr std::string_view kKeys = "123A456B789C*0#D";
    static constexpr std::array<double, 4> kRows{697, 770, 852, 941};
    static constexpr std::array<double, 4> kColumns{1209, 1336, 1477, 1633};
    // 8000 × 70 / 1000 = 560 samples per tone, and the same number of zeros follows each one.
    constexpr int kToneSamples = kSampleRate * 70 / 1000;
    constexpr int kRampSamples = 16;
    for (char digit : digits) {
        // Uppercasing lets 'a'..'d' match. The key's position gives the row as position / 4 and
        // the column as position % 4: '5' sits at 5, so 770 Hz with 1336 Hz.
        const auto key = kKeys.find(static_cast<char>(std::toupper(static_cast<unsigned char>(digit))));
        if (key == std::string_view::npos)
            continue;
        const double low = kRows[key / 4];
        const double high = kColumns[key % 4];
        for (int n = 0; n < kToneSamples; ++n) {
            // Distance to the nearer end of the tone; the first and last 16 samples (2 ms) get a
            // raised-cosine ramp so the tone starts and stops without a click. Peaks reach at most
            // 7000 + 8000 = 15000.
            const int edge = std::min(n, kToneSamples - 1 - n);
            const double ramp = edge < kRampSamples ? 0.5 - 0.5 * std::cos(std::numbers::pi * edge / kRampSamples) : 1.0;
            const double t = static_cast<double>(n) / kSampleRate;
            out.push_back(clampSample(ramp * (7000.0 * std::sin(kTwoPi * low * t) + 8000.0 * std::sin(kTwoPi * high * t))));
        }
        out.insert(out.end(), kToneSamples, 0);
    }
}

void appendSilence(Samples &out, double seconds)
{
    // Negative durations add nothing; fractional samples are truncated.
    out.insert(out.end(), static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate), 0);
}

void appendSpeechLike(Samples &out, double seconds, std::mt19937 &rng)
{
    // Synthesizes in doubles and scales at the end, so the filter outputs need no range of their
    // own.
    const auto total = static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate);
    std::vector<double> signal;
    signal.reserve(total);

    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    std::normal_distribution<double> noise(0.0, 1.0);

    // One base pitch for the whole call; each syllable's contour varies around it.
    const double basePitch = between(95.0, 220.0);
    Resonator r1, r2, r3;
    Resonator hiss;
    Formants current = kVowels[rng() % kVowels.size()];
    double pulsePhase = 0.0;
    double glottal = 0.0;
    double sinceBreath = 0.0;

    // A syllable then a gap, repeated; both inner loops also stop at total, so exactly total
    // samples are produced.
    while (signal.size() < total) {
        // One syllable: a vowel glide with its own loudness and pitch contour.
        const Formants target = kVowels[rng() % kVowels.size()];
        const auto length = static_cast<std::size_t>(between(0.12, 0.28) * kSampleRate);
        const double loudness = between(0.5, 1.0);
        const double pitchStart = basePitch * between(0.9, 1.15);
        const double pitchEnd = basePitch * between(0.8, 1.1);
        for (std::size_t n = 0; n < length && signal.size() < total; ++n) {
            const double x = static_cast<double>(n) / static_cast<double>(length);
            const double pitch = pitchStart + (pitchEnd - pitchStart) * x;
            // Phase accumulator that fires one impulse per pitch period: at 100 Hz a pulse every
            // 80 samples.
            pulsePhase += pitch / kSampleRate;
            double excitation = 0.0;
            if (pulsePhase >= 1.0) {
                pulsePhase -= 1.0;
                excitation = 1.0;
            }
            // A one-pole low-pass turns the pulses into a source with a falling spectrum.
            glottal = 0.9 * glottal + excitation + 0.02 * noise(rng);
            // Formants move linearly from the previous syllable's target to this one across the
            // syllable.
            const Formants f{current.f1 + (target.f1 - current.f1) * x, current.f2 + (target.f2 - current.f2) * x,
                             current.f3 + (target.f3 - current.f3) * x};
            double y = r1.step(glottal, f.f1, 90.0);
            y = r2.step(y, f.f2, 120.0);
            y = r3.step(y, f.f3, 170.0);
            // Zero at both ends of the syllable; the 0.6 power makes it rise and fall faster than
            // a plain half sine.
            const double envelope = std::pow(std::sin(std::numbers::pi * x), 0.6);
            signal.push_back(loudness * envelope * y);
        }
        current = target;
        sinceBreath += static_cast<double>(length) / kSampleRate;

        double gap = between(0.03, 0.12);
        // After a random 1.2 to 2.5 s of syllables, a longer breath pause replaces the short gap
        // and the count restarts.
        if (sinceBreath > between(1.2, 2.5)) {
            gap = between(0.25, 0.6);
            sinceBreath = 0.0;
        }
        // One gap in five carries hiss: noise through a resonator at 3200 Hz with a 900 Hz
        // bandwidth, under a half-sine swell.
        const bool fricative = unit(rng) < 0.2;
        const auto gapSamples = static_cast<std::size_t>(gap * kSampleRate);
        for (std::size_t n = 0; n < gapSamples && signal.size() < total; ++n) {
            double y = 0.0;
            if (fricative) {
                const double x = static_cast<double>(n) / static_cast<double>(gapSamples);
                y = 0.08 * std::sin(std::numbers::pi * x) * hiss.step(noise(rng), 3200.0, 900.0);
            }
            signal.push_back(y);
        }
    }

    double peak = 0.0;
    for (double v : signal)
        peak = std::max(peak, std::abs(v));
    // Normalizes the peak to 9000; an all-zero signal gets gain 0 rather than a division by zero.
    const double gain = peak > 0.0 ? 9000.0 / peak : 0.0;
    out.reserve(out.size() + signal.size());
    for (double v : signal)
        out.push_back(clampSample(v * gain));
}

void addLineNoise(Samples &samples, std::mt19937 &rng, int amplitude)
{
    // Adds an independent uniform integer in [-amplitude, amplitude] to every sample, then clamps.
    std::uniform_int_distribution<int> noise(-amplitude, amplitude);
    for (auto &s : samples)
        s = clampSample(static_cast<double>(s) + noise(rng));
}

} // namespace demo

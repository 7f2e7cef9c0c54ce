/*
 * Wraps spandsp to build reference signals: DTMF and CLASS caller-ID sample vectors are generated,
 * then can be padded, rescaled or noised in place, converted through µ-law, and decoded again by
 * spandsp's receivers. Each function creates its own spandsp state and frees it before returning,
 * so no state is shared between calls. Generators are drained in fixed blocks until they report no
 * more samples.
 */
#include "ReferenceSignals.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <spandsp.h>
}

namespace refsignals {

namespace {

// Block size, in samples, both for draining generators and for feeding the DTMF receiver.
constexpr int kBlock = 160;

// Calls `generate` on a stack buffer and appends the n samples it returns, stopping at the first
// result of zero or less, so the generator must return 0 once its queue is empty.
template <typename Generate>
void drain(Samples &out, Generate generate)
{
    std::int16_t block[kBlock];
    for (int n; (n = generate(block, kBlock)) > 0;)
        out.insert(out.end(), block, block + n);
}

} // namespace

Samples dtmf(const DtmfTones &tones)
{
    dtmf_tx_state_t *tx = dtmf_tx_init(nullptr);
    dtmf_tx_set_level(tx, tones.levelDbm0, tones.twistDb);
    dtmf_tx_set_timing(tx, tones.onMs, tones.offMs);
    Samples out;
    // The generator holds a limited number of digits at a time.
    for (std::size_t i = 0; i < tones.digits.size(); i += 64) {
        // substr clamps at the end: 130 digits go in as parts of 64, 64 and 2, each drained fully
        // before the next is queued.
        const std::string part = tones.digits.substr(i, 64);
        dtmf_tx_put(tx, part.c_str(), static_cast<int>(part.size()));
        drain(out, [&](std::int16_t *block, int n) { return dtmf_tx(tx, block, n); });
    }
    dtmf_tx_free(tx);
    return out;
}

Samples classCallerId(std::uint8_t messageType, const std::vector<std::pair<std::uint8_t, std::string>> &fields)
{
    adsi_tx_state_t *tx = adsi_tx_init(nullptr, ADSI_STANDARD_CLASS);
    std::uint8_t message[256];
    // The message type goes in first as a field without a body; each call returns the new length,
    // which is where the next field is placed.
    int length = adsi_add_field(tx, message, 0, messageType, nullptr, 0);
    for (const auto &[type, body] : fields)
        length = adsi_add_field(tx, message, length, type, reinterpret_cast<const std::uint8_t *>(body.data()),
                                static_cast<int>(body.size()));
    adsi_tx_put_message(tx, message, length);
    Samples out;
    drain(out, [&](std::int16_t *block, int n) { return adsi_tx(tx, block, n); });
    adsi_tx_free(tx);
    // The transmitter pads its last block with silence; keep it whole.
    return out;
}

void appendSilence(Samples &samples, int count)
{
    // A negative count adds nothing.
    samples.insert(samples.end(), static_cast<std::size_t>(std::max(count, 0)), 0);
}

void scale(Samples &samples, double gainDb)
{
    // Converts decibels to an amplitude ratio: -6 dB gives about 0.501, +20 dB gives 10.
    const double gain = std::pow(10.0, gainDb / 20.0);
    for (auto &s : samples)
        s = static_cast<std::int16_t>(std::clamp(std::lround(s * gain), -32768L, 32767L));
}

void addNoise(Samples &samples, float levelDbm0, int seed)
{
    awgn_state_t *noise = awgn_init_dbm0(nullptr, seed, levelDbm0);
    for (auto &s : samples)
        s = static_cast<std::int16_t>(std::clamp(static_cast<int>(s) + awgn(noise), -32768, 32767));
    awgn_free(noise);
}

std::vector<std::uint8_t> toUlaw(const Samples &samples)
{
    std::vector<std::uint8_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](std::int16_t s) { return linear_to_ulaw(s); });
    return out;
}

std::vector<float> throughUlaw(const Samples &samples)
{
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(ulaw_to_linear(linear_to_ulaw(s))); });
    return out;
}

Samples ulawRoundTrip(const Samples &samples)
{
    Samples out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return ulaw_to_linear(linear_to_ulaw(s)); });
    return out;
}

std::string spandspDtmf(const Samples &samples)
{
    dtmf_rx_state_t *rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    std::string digits;
    char buffer[128];
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        // The last block may be shorter: 400 samples go in as 160, 160 and 80.
        const int n = static_cast<int>(std::min<std::size_t>(kBlock, samples.size() - i));
        dtmf_rx(rx, samples.data() + i, n);
        // Appends exactly the number of digits dtmf_rx_get reports having copied.
        digits.append(buffer, dtmf_rx_get(rx, buffer, sizeof buffer));
    }
    dtmf_rx_free(rx);
    return digits;
}

std::vector<std::uint8_t> spandspCallerId(const Samples &samples)
{
    std::vector<std::uint8_t> first;
    // Keeps only the first message; any later one is ignored because the vector is no longer
    // empty.
    auto onMessage = [](void *user, const std::uint8_t *message, int length) {
        auto *out = static_cast<std::vector<std::uint8_t> *>(user);
        if (out->empty())
            out->assign(message, message + length);
    };
    adsi_rx_state_t *rx = adsi_rx_init(nullptr, ADSI_STANDARD_CLASS, onMessage, &first);
    adsi_rx(rx, samples.data(), static_cast<int>(samples.size()));
    adsi_rx_free(rx);
    return first;
}

} // namespace refsignals

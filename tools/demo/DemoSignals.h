#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

constexpr int kSampleRate = 8000;

/// 16-bit linear samples at kSampleRate, mono.
using Samples = std::vector<std::int16_t>;

/// What an on-hook caller-ID burst announces. An absence reason ('P' private,
/// 'O' out of area) is sent instead of the number or the name when it is set.
struct CallerIdMessage {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    std::string number;
    std::string name;
    char numberAbsence = 0;
    char nameAbsence = 0;
};

/// The complete MDMF message: type 0x80, length, parameters (date and time,
/// number or its absence, name or its absence) and the checksum byte that
/// makes all bytes sum to 0 modulo 256.
std::vector<std::uint8_t> mdmfMessage(const CallerIdMessage &message);

/// Bell 202 FSK (1200 baud, mark 1200 Hz, space 2200 Hz, continuous phase):
/// 300 bits of channel seizure, 180 bits of mark, then every byte framed
/// with a start and a stop bit, and a few trailing mark bits.
void appendCallerIdBurst(Samples &out, std::span<const std::uint8_t> message);

/// DTMF digits 0-9, *, #, A-D as 70 ms tones with 70 ms gaps; other
/// characters are skipped.
void appendDtmf(Samples &out, std::string_view digits);

void appendSilence(Samples &out, double seconds);

/// Voiced syllables (a pulse train with a wandering pitch through three
/// formant resonators), some hiss and pauses: close enough to speech for a
/// waveform view and for detectors that must not fire on it.
void appendSpeechLike(Samples &out, double seconds, std::mt19937 &rng);

/// Quiet line noise, so the recording holds no stretch of digital silence.
void addLineNoise(Samples &samples, std::mt19937 &rng, int amplitude = 24);

} // namespace demo

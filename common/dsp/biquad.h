#pragma once

#include <span>

namespace dsp {

/// Taps of one second-order section: b0 + b1 z^-1 + b2 z^-2 over
/// a0 + a1 z^-1 + a2 z^-2.
struct biquadTaps {
    float b0, b1, b2, a0, a1, a2;
};

/// A direct-form second-order IIR section whose state carries over from one
/// block to the next, so a signal filtered in pieces comes out as if filtered
/// whole. One thread at a time.
class biquad {
public:
    /// Throws std::invalid_argument when a0 is zero or not finite.
    explicit biquad(const biquadTaps &taps);

    /// Filters `in` into `out` (at least as long; may be `in` itself).
    void process(std::span<const float> in, std::span<float> out);
    /// Back to the rest state (as freshly built).
    void reset();

private:
    friend void discriminate(biquad &, biquad &, biquad &, std::span<const float>, std::span<float>);

    float m_b0, m_b1, m_b2, m_a1, m_a2;
    // Transposed direct form II: two delay elements.
    float m_z1 = 0.0f;
    float m_z2 = 0.0f;
};

/// out = after(first(in)^2 - second(in)^2): an FSK discriminator, equal to
/// filtering through `first` and `second`, squaring, subtracting and
/// filtering through `after` in turn, but in one pass, where the three
/// recurrences overlap instead of waiting for each other. `out` holds at
/// least as many values as `in` and may be `in` itself.
void discriminate(biquad &first, biquad &second, biquad &after, std::span<const float> in, std::span<float> out);

} // namespace dsp

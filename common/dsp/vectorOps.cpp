/*
 * Implements the vector kernels declared in vectorOps.h. Element-wise powers, squares and
 * differences use plain loops, while sums and dot products go through the SIMD helpers in the
 * anonymous namespace. Those helpers load unaligned data into vector types with memcpy, accumulate
 * in eight float lanes or four double lanes, fold the lanes, and finish any tail shorter than one
 * vector in scalar code. dots runs the weight rows in batches of up to kMaxDots, so one load of
 * `a` serves a whole batch.
 */
#include "vectorOps.h"

#include "simdSupport.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace dsp {

void powerSpectrum(std::span<const std::complex<float>> in, std::span<float> out)
{
    assert(out.size() >= in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = in[i].real() * in[i].real() + in[i].imag() * in[i].imag();
}

float sum(std::span<const float> values)
{
    // Accumulating in double keeps long inputs from losing their small terms; an empty span gives
    // 0.
    double total = 0.0;
    for (float v : values)
        total += v;
    return static_cast<float>(total);
}

void square(std::span<float> values)
{
    for (float &v : values)
        v *= v;
}

void subtract(std::span<const float> minuend, std::span<const float> subtrahend, std::span<float> out)
{
    // The loop length comes from minuend alone, so the other two spans must be at least as long;
    // only debug builds check this.
    assert(subtrahend.size() >= minuend.size() && out.size() >= minuend.size());
    for (std::size_t i = 0; i < minuend.size(); ++i)
        out[i] = minuend[i] - subtrahend[i];
}

} // namespace dsp

namespace dsp {

namespace {

using simd::kLanes;
using simd::v4df;
using simd::v4sf;
using simd::v8sf;

// Eight partial sums side by side, so the products of one lag need no
// reordering by the compiler to fill a vector.
TESSMAR_DSP_CLONES
float laggedProductSum(const float *a, const float *b, std::size_t n)
{
    v8sf acc{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        v8sf x, y;
        // memcpy loads floats at any alignment into the vector type without breaking aliasing
        // rules.
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        acc += x * y;
    }
    float sum = 0.0f;
    // Lanes fold in order 0 to 7 and the scalar tail comes after, so with n = 11 one vector takes
    // 8 products and the tail adds 3; the order differs from a sequential sum.
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        sum += acc[lane];
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// Four double partial sums: a sum of large terms that cancel keeps its
// small result.
TESSMAR_DSP_CLONES
double productSumInDouble(const float *a, const float *b, std::size_t n)
{
    v4df acc{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4sf x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        acc += __builtin_convertvector(x, v4df) * __builtin_convertvector(y, v4df);
    }
    // This pairwise fold and then the tail is the order that productSumsInDouble repeats, so dot
    // and dots give the same results for the same data.
    double sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    for (; i < n; ++i)
        sum += static_cast<double>(a[i]) * b[i];
    return sum;
}

TESSMAR_DSP_CLONES
float laneSums(const float *a, std::size_t n)
{
    v8sf acc{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        v8sf x;
        std::memcpy(&x, a + i, sizeof x);
        acc += x;
    }
    float sum = 0.0f;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        sum += acc[lane];
    for (; i < n; ++i)
        sum += a[i];
    return sum;
}

// Up to kMaxDots sums side by side, each in the order of productSumInDouble.
constexpr std::size_t kMaxDots = 8;

TESSMAR_DSP_CLONES
void productSumsInDouble(const float *a, std::size_t n, const double *weights, std::size_t count, double *out)
{
    // One accumulator per weight row; count must not exceed kMaxDots, which dots ensures.
    v4df acc[kMaxDots] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4sf x;
        std::memcpy(&x, a + i, sizeof x);
        const v4df wide = __builtin_convertvector(x, v4df);
        for (std::size_t j = 0; j < count; ++j) {
            v4df w;
            // Row j of the weights starts at j * n and holds n doubles, loaded at any alignment.
            std::memcpy(&w, weights + j * n + i, sizeof w);
            acc[j] += wide * w;
        }
    }
    for (std::size_t j = 0; j < count; ++j) {
        double sum = (acc[j][0] + acc[j][1]) + (acc[j][2] + acc[j][3]);
        for (std::size_t k = i; k < n; ++k)
            sum += static_cast<double>(a[k]) * weights[j * n + k];
        out[j] = sum;
    }
}

} // namespace

float sumInFloat(std::span<const float> values)
{
    return laneSums(values.data(), values.size());
}

void autocorrelation(std::span<const float> x, std::span<float> out)
{
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = k < x.size() ? laggedProductSum(x.data(), x.data() + k, x.size() - k) : 0.0f;
}

double dot(std::span<const float> a, std::span<const float> b)
{
    // Elements of the longer span beyond the shorter length are ignored.
    return productSumInDouble(a.data(), b.data(), std::min(a.size(), b.size()));
}

void dots(std::span<const float> a, const double *weights, std::size_t count, double *out)
{
    // With count 19 the batches start at rows 0, 8 and 16 and hold 8, 8 and 3 rows; weights and
    // out are offset by those rows.
    for (std::size_t j = 0; j < count; j += kMaxDots)
        productSumsInDouble(a.data(), a.size(), weights + j * a.size(), std::min(kMaxDots, count - j), out + j);
}

} // namespace dsp

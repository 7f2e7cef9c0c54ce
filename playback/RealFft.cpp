/*
 * Runs kissfft's real transforms behind span-based calls. Each thread has its own forward and
 * inverse plan, and a plan is rebuilt only when the length changes. Bins are passed to kissfft as
 * std::complex<float>, with the static_assert binding that type's size to kiss_fft_cpx.
 */
#include "RealFft.h"

#include <kissfft/kiss_fftr.h>

#include <cstdlib>
#include <stdexcept>

namespace realFft {
namespace {

static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>));

// Owns one kissfft config; copying is deleted because two copies would free the same config.
class plan {
public:
    explicit plan(bool inverse)
        : m_inverse(inverse)
    {
    }
    ~plan() { release(); }
    plan(const plan &) = delete;
    plan &operator=(const plan &) = delete;

    kiss_fftr_cfg get(std::size_t length)
    {
        if (length != m_length) {
            // The old config is freed first. An odd or zero length therefore leaves the plan empty
            // with length 0, and the next valid call builds a new one.
            release();
            if (length == 0 || length % 2 != 0)
                throw std::invalid_argument("real FFT length must be even");
            m_cfg = kiss_fftr_alloc(int(length), m_inverse ? 1 : 0, nullptr, nullptr);
            if (!m_cfg)
                throw std::bad_alloc();
            m_length = length;
        }
        return m_cfg;
    }

private:
    void release()
    {
        if (m_cfg)
            kiss_fftr_free(m_cfg);
        m_cfg = nullptr;
        m_length = 0;
    }

    bool m_inverse;
    kiss_fftr_cfg m_cfg = nullptr;
    std::size_t m_length = 0;
};

thread_local plan forwardPlan(false);
thread_local plan inversePlan(true);

void checkBins(std::size_t samples, std::size_t bins)
{
    // n samples need n / 2 + 1 bins, so 256 samples need 129; more bins are accepted.
    if (bins < samples / 2 + 1)
        throw std::length_error("real FFT: too few bins");
}

} // namespace

void forward(std::span<const float> in, std::span<std::complex<float>> out)
{
    checkBins(in.size(), out.size());
    kiss_fftr(forwardPlan.get(in.size()), in.data(), reinterpret_cast<kiss_fft_cpx *>(out.data()));
}

void inverse(std::span<const std::complex<float>> in, std::span<float> out)
{
    // For the inverse, out.size() sets the transform length, and the bins are checked against it.
    checkBins(out.size(), in.size());
    kiss_fftri(inversePlan.get(out.size()), reinterpret_cast<const kiss_fft_cpx *>(in.data()), out.data());
}

} // namespace realFft

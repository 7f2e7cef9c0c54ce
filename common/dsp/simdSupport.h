#pragma once

#include <cstddef>

// Vector types and the clone attribute of the DSP loops (private to dsp).
namespace dsp::simd {

// Eight floats; GCC lowers it to the widest vector unit the clone targets.
using v8sf = float __attribute__((vector_size(32)));
using v4sf = float __attribute__((vector_size(16)));
using v4df = double __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 8;

} // namespace dsp::simd

// Hot loops get an AVX2/FMA clone next to the baseline one, picked at load time.
// Not under ThreadSanitizer: the clone's resolver runs while the program is
// being loaded, and its instrumented entry calls the sanitizer's runtime
// before that exists, which crashes every program that links the loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TESSMAR_DSP_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TESSMAR_DSP_CLONES
#endif

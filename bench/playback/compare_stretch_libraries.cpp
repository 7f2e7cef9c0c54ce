// Compares the two time-stretch libraries Debian offers on 8 kHz audio, fed
// in the decoder's blocks as the player feeds them: the pitch of a 1000 Hz
// tone (interpolated zero crossings) and of speech (median F0 of voiced
// frames), the length against 1/speed, artefacts (what is left of a tone and
// of a DTMF pair after fitting their sinusoids per 20 ms; the long-term
// spectrum of speech against the original's), and CPU per second of audio.
// Run by compare-stretch-libraries.sh; not part of the build.
#include <soundtouch/SoundTouch.h>
#include <rubberband/RubberBandStretcher.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>
using Vec = std::vector<float>;
// Every generated signal and every frequency formula below assumes 8000 samples per second.
constexpr double kRate = 8000;
// Inputs are fed in chunks of this size, with the remainder last: 32000 samples give 31 full
// blocks and one of 287.
constexpr int kBlock = 1023; // what the decoder delivers per read

// run() takes the whole input and returns the whole stretched output, so every library is measured
// on identical, complete signals; name() labels the printed rows.
struct Stretcher { virtual ~Stretcher() = default; virtual Vec run(const Vec &in, double speed) = 0; virtual std::string name() = 0; };

struct ST : Stretcher {
  // The flag switches SoundTouch from its default segmenting to shorter sequence, seek-window and
  // overlap lengths.
  bool speech; ST(bool s) : speech(s) {}
  std::string name() override { return speech ? "soundtouch(speech)" : "soundtouch(default)"; }
  Vec run(const Vec &in, double speed) override {
    soundtouch::SoundTouch st; st.setSampleRate(8000); st.setChannels(1); st.setTempo(speed);
    if (speech) { st.setSetting(SETTING_SEQUENCE_MS, 40); st.setSetting(SETTING_SEEKWINDOW_MS, 15); st.setSetting(SETTING_OVERLAP_MS, 8); }
    Vec out, buf(4096);
    for (size_t i = 0; i < in.size(); i += kBlock) {
      size_t n = std::min<size_t>(kBlock, in.size() - i);
      // Output is drained after every block, as a player would, rather than left to accumulate
      // inside the library.
      st.putSamples(in.data() + i, n);
      while (unsigned got = st.receiveSamples(buf.data(), buf.size())) out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // flush() pushes out what SoundTouch still holds, without which the tail of the input would be
    // missing from the output.
    st.flush();
    while (unsigned got = st.receiveSamples(buf.data(), buf.size())) out.insert(out.end(), buf.begin(), buf.begin() + got);
    return out;
  }
};
struct RB : Stretcher {
  int opts; std::string nm; RB(int o, std::string n) : opts(o), nm(n) {}
  std::string name() override { return nm; }
  Vec run(const Vec &in, double speed) override {
    // RubberBand takes a time ratio, not a speed: at 1.5x the ratio is 1/1.5 ≈ 0.667, so output
    // should be two thirds of the input's length.
    RubberBand::RubberBandStretcher rb(8000, 1, RubberBand::RubberBandStretcher::OptionProcessRealTime | opts, 1.0 / speed);
    Vec out, buf(8192);
    // Pad the start as the library asks, drop its start delay from the output.
    size_t pad = rb.getPreferredStartPad(); size_t drop = rb.getStartDelay();
    Vec zeros(pad, 0.f);
    if (pad) { const float *p = zeros.data(); rb.process(&p, pad, false); }
    // Retrieves in buffer-sized pieces until available() reports nothing, which is 0 while the
    // library waits for input and negative once it has finished.
    auto pull = [&] { int a; while ((a = rb.available()) > 0) { float *b = buf.data(); size_t g = rb.retrieve(&b, std::min<size_t>(a, buf.size())); out.insert(out.end(), buf.begin(), buf.begin() + g); } };
    for (size_t i = 0; i < in.size(); i += kBlock) {
      size_t n = std::min<size_t>(kBlock, in.size() - i);
      // The final flag on the last block lets the library emit its remaining output.
      const float *p = in.data() + i; rb.process(&p, n, i + n >= in.size()); pull();
    }
    pull();
    // When the output is no longer than the start delay, nothing real remains and the result is
    // empty.
    if (drop < out.size()) out.erase(out.begin(), out.begin() + drop); else out.clear();
    return out;
  }
};

// Frequency of a steady tone from interpolated upward zero crossings.
double toneFreq(const Vec &x, size_t a, size_t b) {
  // Only crossings after the first are counted, so n whole periods span last - first samples.
  double first = -1, last = -1; int n = 0;
  // Linear interpolation between the two samples around each crossing; for a 1000 Hz tone
  // crossings lie 8 samples apart, and 100 periods over 800 samples give 100 * 8000 / 800 = 1000
  // Hz.
  for (size_t i = a + 1; i < b; ++i) if (x[i - 1] < 0 && x[i] >= 0) { double t = i - 1 + x[i - 1] / (x[i - 1] - x[i]); if (first < 0) first = t; else ++n; last = t; }
  // Fewer than two crossings in the range yield 0.
  return n > 0 ? n * kRate / (last - first) : 0;
}
// Tone artefacts: per 20 ms frame, remove the best sinusoid at f; residual/total in dB.
double toneResidualDb(const Vec &x, size_t a, size_t b, double f) {
  // 160 samples are 20 ms at this rate; a trailing partial frame is ignored.
  double res = 0, tot = 0; const size_t fr = 160;
  for (size_t s = a; s + fr <= b; s += fr) {
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (size_t i = s; i < s + fr; ++i) { double c = cos(2 * M_PI * f * i / kRate), sn = sin(2 * M_PI * f * i / kRate); cc += c * c; ss += sn * sn; cs += c * sn; xc += x[i] * c; xs += x[i] * sn; }
    // Solves the 2x2 least-squares normal equations for the cosine and sine amplitudes by Cramer's
    // rule.
    double det = cc * ss - cs * cs, A = (xc * ss - xs * cs) / det, B = (xs * cc - xc * cs) / det;
    for (size_t i = s; i < s + fr; ++i) { double m = A * cos(2 * M_PI * f * i / kRate) + B * sin(2 * M_PI * f * i / kRate); res += (x[i] - m) * (x[i] - m); tot += x[i] * x[i]; }
  }
  // Residual energy over total energy: a residual of 1 % of the energy gives -20 dB.
  return 10 * log10(res / tot);
}
// Residual after fitting sinusoids at the given frequencies per 20 ms frame (dB).
double multiResidualDb(const Vec &x, size_t a, size_t b, std::vector<double> fs) {
  // Two unknowns per frequency, a cosine and a sine amplitude.
  double res = 0, tot = 0; const size_t fr = 160; size_t k = 2 * fs.size();
  for (size_t s = a; s + fr <= b; s += fr) {
    // The normal equations are rebuilt from zero for each frame.
    std::vector<double> M(k * k, 0), v(k, 0);
    // Even basis indices are cosines, odd ones sines, of frequency fs[j / 2].
    auto basis = [&](size_t i, size_t j) { double w = 2 * M_PI * fs[j / 2] * i / kRate; return j % 2 ? sin(w) : cos(w); };
    for (size_t i = s; i < s + fr; ++i) for (size_t p = 0; p < k; ++p) { v[p] += x[i] * basis(i, p); for (size_t q = 0; q < k; ++q) M[p * k + q] += basis(i, p) * basis(i, q); }
    // Gaussian elimination
    for (size_t p = 0; p < k; ++p) { for (size_t r = p + 1; r < k; ++r) { double m = M[r * k + p] / M[p * k + p]; for (size_t q = p; q < k; ++q) M[r * k + q] -= m * M[p * k + q]; v[r] -= m * v[p]; } }
    // Back substitution on the upper-triangular system left by the elimination.
    std::vector<double> c(k); for (size_t p = k; p-- > 0;) { double t = v[p]; for (size_t q = p + 1; q < k; ++q) t -= M[p * k + q] * c[q]; c[p] = t / M[p * k + p]; }
    for (size_t i = s; i < s + fr; ++i) { double m = 0; for (size_t p = 0; p < k; ++p) m += c[p] * basis(i, p); res += (x[i] - m) * (x[i] - m); tot += x[i] * x[i]; }
  }
  return 10 * log10(res / tot);
}
// Long-term spectrum distance: mean |dB difference| over 16 bands 250-3750 Hz.
double ltasDistance(const Vec &x, const Vec &y) {
  // The 1e-12 floor keeps the logarithm finite for a silent band.
  auto ltas = [](const Vec &z) { std::vector<double> band(16, 1e-12); const size_t n = 256;
    // 256-point Hann-windowed DFT frames at half-frame hops; each band sums 8 consecutive bins
    // from bin 8, and at 31.25 Hz per bin, bin 8 is 250 Hz.
    for (size_t s = 0; s + n <= z.size(); s += n / 2) for (int b = 0; b < 16; ++b) for (int kk = 0; kk < 8; ++kk) { int bin = 8 + b * 8 + kk; double re = 0, im = 0; for (size_t i = 0; i < n; ++i) { double w = 0.5 - 0.5 * cos(2 * M_PI * i / n); re += w * z[s + i] * cos(2 * M_PI * bin * i / n); im -= w * z[s + i] * sin(2 * M_PI * bin * i / n); } band[b] += re * re + im * im; }
    // Each band is taken relative to the total, so overall level and length differences cancel and
    // only the spectral shape is compared.
    double tot = 0; for (double &v : band) tot += v; for (double &v : band) v = 10 * log10(v / tot); return band; };
  auto a = ltas(x), b = ltas(y); double d = 0; for (int i = 0; i < 16; ++i) d += fabs(a[i] - b[i]); return d / 16; }
// Median F0 of voiced 40 ms frames (normalised autocorrelation, 70-400 Hz).
double medianF0(const Vec &x) {
  // 320 samples are 40 ms.
  std::vector<double> f0; const size_t fr = 320;
  double maxE = 0; for (size_t s = 0; s + fr <= x.size(); s += fr / 2) { double e = 0; for (size_t i = s; i < s + fr; ++i) e += x[i] * x[i]; maxE = std::max(maxE, e); }
  // The 115-sample margin covers lags up to 114 and the lag-115 probe of the interpolation below.
  for (size_t s = 0; s + fr + 115 <= x.size(); s += fr / 2) {
    double e = 0; for (size_t i = s; i < s + fr; ++i) e += x[i] * x[i];
    // Frames under 5 % of the loudest frame's energy are treated as unvoiced or silent.
    if (e < 0.05 * maxE) continue;
    double best = 0; int bl = 0;
    // Lags 20 to 114 cover 8000 / 20 = 400 Hz down to 8000 / 114 ≈ 70 Hz.
    for (int lag = 20; lag <= 114; ++lag) { double c = 0, e2 = 0; for (size_t i = s; i < s + fr; ++i) { c += x[i] * x[i + lag]; e2 += x[i + lag] * x[i + lag]; } double r = c / sqrt(e * e2 + 1e-12); if (r > best) { best = r; bl = lag; } }
    if (best > 0.8) { auto r = [&](int lag) { double c = 0, e2 = 0; for (size_t i = s; i < s + fr; ++i) { c += x[i] * x[i + lag]; e2 += x[i + lag] * x[i + lag]; } return c / sqrt(e * e2 + 1e-12); };
      // Parabolic interpolation of the correlation peak: bl = 80 with d = 0.2 gives 8000 / 80.2 ≈
      // 99.75 Hz.
      double y0 = r(bl - 1), y1 = best, y2 = r(bl + 1); double d = 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2); f0.push_back(kRate / (bl + d)); }
  }
  // With an even count the upper middle value is taken; 0 means no voiced frame was found.
  std::sort(f0.begin(), f0.end()); return f0.empty() ? 0 : f0[f0.size() / 2];
}

int main(int argc, char **argv) {
  Vec dtmf(8000 * 4); for (size_t i = 0; i < dtmf.size(); ++i) dtmf[i] = 0.3f * sin(2 * M_PI * 770 * i / kRate) + 0.3f * sin(2 * M_PI * 1336 * i / kRate);
  Vec tone(8000 * 4); for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * sin(2 * M_PI * 1000 * i / kRate);
  // The file is raw 16-bit samples in the machine's byte order; the sample count is half the byte
  // count.
  std::ifstream f2(argc > 1 ? argv[1] : "speech8k.raw", std::ios::binary); f2.seekg(0, std::ios::end); size_t bytes = f2.tellg(); f2.seekg(0); std::vector<int16_t> s16(bytes / 2); f2.read((char *)s16.data(), bytes);
  // Scales to the range -1 to just under 1.
  Vec speech(s16.size()); for (size_t i = 0; i < s16.size(); ++i) speech[i] = s16[i] / 32768.f;
  double f0in = medianF0(speech);
  std::printf("speech %.2f s, median F0 in %.1f Hz\n", speech.size() / kRate, f0in);
  std::vector<std::unique_ptr<Stretcher>> all;
  all.emplace_back(new ST(false)); all.emplace_back(new ST(true));
  all.emplace_back(new RB(RubberBand::RubberBandStretcher::OptionEngineFaster, "rubberband R2 (faster)"));
  all.emplace_back(new RB(RubberBand::RubberBandStretcher::OptionEngineFiner, "rubberband R3 (finer)"));
  all.emplace_back(new RB(RubberBand::RubberBandStretcher::OptionEngineFiner | RubberBand::RubberBandStretcher::OptionWindowShort, "rubberband R3 short"));
  // Five copies make the timed input long enough for a steady CPU figure.
  Vec longSpeech; for (int k = 0; k < 5; ++k) longSpeech.insert(longSpeech.end(), speech.begin(), speech.end());
  for (auto &s : all) {
    std::printf("== %s\n", s->name().c_str());
    for (double sp : {0.5, 0.75, 1.25, 1.5, 2.0}) {
      // Only the middle half is measured, away from start-up and flush transients.
      Vec t = s->run(tone, sp); size_t a = t.size() / 4, b = 3 * t.size() / 4;
      double ft = toneFreq(t, a, b);
      Vec o = s->run(speech, sp);
      double f0 = medianF0(o);
      Vec d = s->run(dtmf, sp); double dres = multiResidualDb(d, d.size() / 4, 3 * d.size() / 4, {770, 1336});
      // Compared against the unstretched speech; normalised spectra make the differing lengths
      // irrelevant.
      double lt = ltasDistance(speech, o);
      std::printf("  %.2fx tone %.2f Hz (%+.2f%%) resid %.0f dB | F0 %.1f Hz (%+.1f%%) | len %.3f (want %.3f) | DTMF resid %.1f dB | LTAS dist %.2f dB\n", sp, ft, (ft / 1000 - 1) * 100,
        toneResidualDb(t, a, b, ft), f0, (f0 / f0in - 1) * 100, double(o.size()) / speech.size(), 1 / sp, dres, lt);
    }
    // CPU: 5 passes of the speech at 1.5x, best of 3
    double best = 1e9;
    // The best of three runs is the one least disturbed by other load on the machine.
    for (int r = 0; r < 3; ++r) { auto t0 = std::chrono::steady_clock::now(); Vec o = s->run(longSpeech, 1.5); double el = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); best = std::min(best, el); }
    // A 50 s input stretched in 0.5 s gives 10 ms per second of audio, 1 % of one core.
    std::printf("  CPU at 1.5x: %.2f ms per second of audio (%.2f%% of one core)\n", best * 1000 / (longSpeech.size() / kRate), best * 100 / (longSpeech.size() / kRate));
  }
}

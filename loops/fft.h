// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real-to-complex FFTs over FFTW's single precision, for any number of threads at once:
// a plan is made once per size (FFTW's planner is not thread-safe, so that is serialised)
// and reused by every thread with its own buffers (FFTW's execution is thread-safe).
// A real transform is a complex one of half the size and a pass that parts the even and
// odd samples' spectra: FFTW's complex plans take half the time of its real ones as
// FFTW_ESTIMATE plans them (ours: 0.51 against 1.54 us for 1024 samples, 7.3 against
// 15.4 us for 8192), and measuring plans costs more than a file's analysis. Two real
// signals of one size go the same way into one complex transform of the full size, which
// costs little more than one of them alone.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace loops {

// Buffers aligned as FFTW's SIMD code wants them.
struct FftwFree {
  void operator()(void* memory) const;
};
template <typename T>
using FftBuffer = std::unique_ptr<T[], FftwFree>;

class RealFft {
 public:
  // `size` real samples in (an even number), size / 2 + 1 bins out.
  explicit RealFft(std::size_t size);

  std::size_t size() const { return size_; }
  float* input() { return input_.get(); }
  // The transform of the input, and the magnitude of each bin from `first` to `last` (at
  // most size / 2) into magnitudes(), by bin; the input is left undefined.
  void Magnitudes(std::size_t first, std::size_t last);
  const float* magnitudes() const { return magnitudes_.get(); }

 private:
  std::size_t size_;
  const void* plan_;       // owned by the plan cache, as are
  const float* twiddles_;  // e^(-2 pi i k / size): the real parts, then the imaginary
  FftBuffer<float> input_;
  FftBuffer<std::complex<float>> half_;  // the complex transform
  FftBuffer<float> split_;               // ...its real parts, then its imaginary ones
  FftBuffer<float> magnitudes_;
};

// Two real signals of one size at once: the first as the real parts of one complex
// signal, the second as its imaginary parts, each in an array of its own (FFTW's split
// format, as fast as its interleaved one here, and no pass to part them before or after).
class RealFftPair {
 public:
  // `size` real samples in each, size / 2 + 1 bins out of each.
  explicit RealFftPair(std::size_t size);

  std::size_t size() const { return size_; }
  // The samples of signal 0 or 1.
  float* input(int signal) { return input_.get() + static_cast<std::size_t>(signal) * size_; }
  // Both transforms, and the magnitude of each bin from `first` to `last` (at most
  // size / 2) into magnitudes(0) and magnitudes(1), by bin; the input is left undefined.
  void Magnitudes(std::size_t first, std::size_t last);
  const float* magnitudes(int signal) const { return magnitudes_[signal].get(); }

 private:
  std::size_t size_;
  const void* plan_;         // owned by the plan cache
  FftBuffer<float> input_;   // the real parts, then the imaginary ones
  FftBuffer<float> output_;  // the same
  FftBuffer<float> magnitudes_[2];
};

// The periodic Hann window of `size` samples, made once a size for the whole process.
std::span<const float> HannWindow(std::size_t size);

}  // namespace loops

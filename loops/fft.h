// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real-to-complex FFTs over FFTW's single precision, for any number of threads at once:
// a plan is made once per size (FFTW's planner is not thread-safe, so that is serialised)
// and reused by every thread with its own buffers (FFTW's execution is thread-safe).

#include <complex>
#include <cstddef>
#include <memory>

namespace loops {

// Buffers aligned as FFTW's SIMD code wants them.
struct FftwFree {
  void operator()(void* memory) const;
};
template <typename T>
using FftBuffer = std::unique_ptr<T[], FftwFree>;

class RealFft {
 public:
  // `size` real samples in, size / 2 + 1 complex bins out.
  explicit RealFft(std::size_t size);

  std::size_t size() const { return size_; }
  float* input() { return input_.get(); }
  const std::complex<float>* output() const { return output_.get(); }
  void Run();

 private:
  std::size_t size_;
  void* plan_;  // shared, owned by the plan cache
  FftBuffer<float> input_;
  FftBuffer<std::complex<float>> output_;
};

}  // namespace loops

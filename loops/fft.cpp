// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/fft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <new>

namespace loops {
namespace {

// Plans live as long as the process: a tool run uses a handful of sizes.
struct Plans {
  ~Plans() {
    for (const auto& [size, plan] : bySize) {
      fftwf_destroy_plan(plan);
    }
  }
  std::mutex planning;
  std::map<std::size_t, fftwf_plan> bySize;
};

fftwf_plan PlanFor(std::size_t size) {
  static Plans cache;
  const std::lock_guard lock(cache.planning);
  auto& plans = cache.bySize;
  if (const auto it = plans.find(size); it != plans.end()) {
    return it->second;
  }
  // Planned on scratch buffers of FFTW's own alignment, which every RealFft's share.
  auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size));
  auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1)));
  // FFTW_ESTIMATE: measuring plans would cost more than a file's analysis.
  const fftwf_plan plan =
      fftwf_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  fftwf_free(in);
  fftwf_free(out);
  return plans.emplace(size, plan).first->second;
}

template <typename T>
FftBuffer<T> Allocate(std::size_t count) {
  void* memory = fftwf_malloc(sizeof(T) * count);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return FftBuffer<T>(static_cast<T*>(memory));
}

}  // namespace

void FftwFree::operator()(void* memory) const {
  fftwf_free(memory);
}

RealFft::RealFft(std::size_t size)
    : size_(size),
      plan_(PlanFor(size)),
      input_(Allocate<float>(size)),
      output_(Allocate<std::complex<float>>(size / 2 + 1)) {}

void RealFft::Run() {
  fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), input_.get(),
                        reinterpret_cast<fftwf_complex*>(output_.get()));
}

}  // namespace loops

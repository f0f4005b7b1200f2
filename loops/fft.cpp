// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

namespace loops {
namespace {

// What transforms of a size share, kept as long as the process: a tool run uses a handful
// of sizes. Maps, whose entries never move once made.
struct Plans {
  ~Plans() {
    for (const auto* plans : {&complex, &split}) {
      for (const auto& [size, plan] : *plans) {
        fftwf_destroy_plan(plan);
      }
    }
  }
  std::mutex planning;
  std::map<std::size_t, fftwf_plan> complex;
  std::map<std::size_t, fftwf_plan> split;
  std::map<std::size_t, std::vector<float>> twiddles;
};

Plans& Cache() {
  static Plans cache;
  return cache;
}

// The plan `make` makes for `size` points, made once: planned on scratch buffers of FFTW's
// own alignment, which every transform's share, room for `size` complex numbers each.
template <typename Make>
const void* CachedPlan(std::map<std::size_t, fftwf_plan> Plans::*plans, std::size_t size,
                       Make make) {
  Plans& cache = Cache();
  const std::lock_guard lock(cache.planning);
  fftwf_plan& plan = (cache.*plans)[size];
  if (plan == nullptr) {
    float* in = fftwf_alloc_real(2 * size);
    float* out = fftwf_alloc_real(2 * size);
    // FFTW_ESTIMATE: measuring plans would cost more than a file's analysis.
    plan = make(in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_free(in);
    fftwf_free(out);
  }
  return plan;
}

// The forward complex transform of `size` points, out of place.
const void* ComplexPlan(std::size_t size) {
  return CachedPlan(&Plans::complex, size, [size](float* in, float* out, unsigned flags) {
    return fftwf_plan_dft_1d(static_cast<int>(size), reinterpret_cast<fftwf_complex*>(in),
                             reinterpret_cast<fftwf_complex*>(out), FFTW_FORWARD, flags);
  });
}

// The same with the real and imaginary parts each in an array of its own, in and out.
const void* SplitPlan(std::size_t size) {
  return CachedPlan(&Plans::split, size, [size](float* in, float* out, unsigned flags) {
    const fftwf_iodim dimension{static_cast<int>(size), 1, 1};
    // FFTW's split plans are forward transforms.
    return fftwf_plan_guru_split_dft(1, &dimension, 0, nullptr, in, in + size, out, out + size,
                                     flags);
  });
}

// e^(-2 pi i k / size) for k below size / 2: the real parts, then the imaginary ones.
const float* Twiddles(std::size_t size) {
  Plans& cache = Cache();
  const std::lock_guard lock(cache.planning);
  std::vector<float>& twiddles = cache.twiddles[size];
  if (twiddles.empty()) {
    const std::size_t half = size / 2;
    twiddles.resize(2 * half);
    for (std::size_t k = 0; k < half; ++k) {
      const double angle =
          -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
      twiddles[k] = static_cast<float>(std::cos(angle));
      twiddles[half + k] = static_cast<float>(std::sin(angle));
    }
  }
  return twiddles.data();
}

void Execute(const void* plan, float* input, std::complex<float>* output) {
  fftwf_execute_dft(static_cast<fftwf_plan>(const_cast<void*>(plan)),
                    reinterpret_cast<fftwf_complex*>(input),
                    reinterpret_cast<fftwf_complex*>(output));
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

std::span<const float> HannWindow(std::size_t size) {
  static std::mutex making;
  static std::map<std::size_t, std::vector<float>> windows;  // never moved once made
  const std::lock_guard lock(making);
  std::vector<float>& window = windows[size];
  if (window.empty()) {
    window.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
      window[i] =
          static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                  static_cast<double>(size)));
    }
  }
  return window;
}

void FftwFree::operator()(void* memory) const {
  fftwf_free(memory);
}

RealFft::RealFft(std::size_t size)
    : size_(size),
      plan_(ComplexPlan(size / 2)),
      twiddles_(Twiddles(size)),
      input_(Allocate<float>(size)),
      half_(Allocate<std::complex<float>>(size / 2)),
      split_(Allocate<float>(size)),
      magnitudes_(Allocate<float>(size / 2 + 1)) {}

void RealFft::Magnitudes(std::size_t first, std::size_t last) {
  // The samples taken two at a time as one complex number, even and odd: one transform of
  // half the size holds both halves' spectra.
  Execute(plan_, input_.get(), half_.get());
  const std::size_t half = size_ / 2;
  last = std::min(last, half);
  const std::size_t start = std::max<std::size_t>(first, 1);
  const std::size_t end = std::min(last + 1, half);
  // The bins wanted, parted into real and imaginary parts first: the pass below then reads
  // each in a run, and takes four bins at a time. It reads z[k] and z[half - k].
  const float* __restrict z = reinterpret_cast<const float*>(half_.get());
  float* __restrict zr = split_.get();
  float* __restrict zi = split_.get() + half;
  const auto part = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      zr[k] = z[2 * k];
      zi[k] = z[2 * k + 1];
    }
  };
  zr[0] = z[0];
  zi[0] = z[1];
  if (start < end) {
    // [start, end) and (half - end, half - start]: one run where they meet.
    const std::size_t mirrorStart = half - end + 1;
    const std::size_t mirrorEnd = half - start + 1;
    if (mirrorStart <= end && start <= mirrorEnd) {
      part(std::min(start, mirrorStart), std::max(end, mirrorEnd));
    } else {
      part(start, end);
      part(mirrorStart, mirrorEnd);
    }
  }
  const float* __restrict wr = twiddles_;
  const float* __restrict wi = twiddles_ + half;
  float* __restrict magnitude = magnitudes_.get();
  if (first == 0) {
    magnitude[0] = std::fabs(zr[0] + zi[0]);
  }
  if (last == half) {
    magnitude[half] = std::fabs(zr[0] - zi[0]);
  }
  // Bin k from z[k] and z[half - k]: the even samples' spectrum E and the odd ones' O, and
  // X = E + w^k O, in real arithmetic.
  for (std::size_t k = start; k < end; ++k) {
    const float evenRe = 0.5f * (zr[k] + zr[half - k]);
    const float evenIm = 0.5f * (zi[k] - zi[half - k]);
    const float oddRe = 0.5f * (zi[k] + zi[half - k]);
    const float oddIm = 0.5f * (zr[half - k] - zr[k]);
    const float re = evenRe + (wr[k] * oddRe - wi[k] * oddIm);
    const float im = evenIm + (wr[k] * oddIm + wi[k] * oddRe);
    // Not std::abs: its hypot guards against an overflow no transform of samples reaches.
    magnitude[k] = std::sqrt(re * re + im * im);
  }
}

RealFftPair::RealFftPair(std::size_t size)
    : size_(size),
      plan_(SplitPlan(size)),
      input_(Allocate<float>(2 * size)),
      output_(Allocate<float>(2 * size)),
      magnitudes_{Allocate<float>(size / 2 + 1), Allocate<float>(size / 2 + 1)} {}

void RealFftPair::Magnitudes(std::size_t first, std::size_t last) {
  float* in = input_.get();
  float* out = output_.get();
  fftwf_execute_split_dft(static_cast<fftwf_plan>(const_cast<void*>(plan_)), in, in + size_, out,
                          out + size_);
  last = std::min(last, size_ / 2);
  if (first > last) {
    return;
  }
  const float* __restrict re = out;
  const float* __restrict im = out + size_;
  float* __restrict x = magnitudes_[0].get();
  float* __restrict y = magnitudes_[1].get();
  // Bin 0 is its own mirror, and has no imaginary part in either signal.
  const std::size_t start = std::max<std::size_t>(first, 1);
  if (first == 0) {
    x[0] = std::fabs(re[0]);
    y[0] = std::fabs(im[0]);
  }
  // X[k] = (Z[k] + conj Z[size - k]) / 2 and Y[k] = (Z[k] - conj Z[size - k]) / 2i, where
  // z = x + i y: the real signals' spectra are each other's mirror images.
  const std::size_t size = size_;
  for (std::size_t k = start; k <= last; ++k) {
    const float xRe = re[k] + re[size - k];
    const float xIm = im[k] - im[size - k];
    const float yRe = im[k] + im[size - k];
    const float yIm = re[size - k] - re[k];
    x[k] = 0.5f * std::sqrt(xRe * xRe + xIm * xIm);
    y[k] = 0.5f * std::sqrt(yRe * yRe + yIm * yIm);
  }
}

}  // namespace loops

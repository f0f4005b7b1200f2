// SPDX-License-Identifier: GPL-3.0-or-later
// The real transforms' magnitudes against the sums that define them, for every size the
// analysis takes and the bin ranges it asks for.

#include "loops/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Case {
  std::size_t size;
  std::size_t first;
  std::size_t last;
};

const Case kCases[] = {
    {2, 0, 1},      {4, 0, 2},      {8, 3, 3},    {8, 2, 4},      {32, 1, 4},         {32, 8, 16},
    {1024, 0, 512}, {1024, 1, 372}, {1024, 3, 3}, {8192, 7, 372}, {8192, 2048, 4096},
};

std::vector<float> Noise(std::size_t size, std::mt19937& random) {
  std::uniform_real_distribution<float> sample(-1, 1);
  std::vector<float> samples(size);
  for (float& s : samples) {
    s = sample(random);
  }
  return samples;
}

// The magnitudes of bins `first` to `last` against their sums, in double precision.
void ExpectTransform(const std::vector<float>& samples, const Case& c, const float* magnitudes) {
  for (std::size_t bin = c.first; bin <= c.last; ++bin) {
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < c.size; ++i) {
      sum += static_cast<double>(samples[i]) *
             std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(bin * i % c.size) /
                                 static_cast<double>(c.size));
    }
    // Single precision: within a few parts in a million of the loudest bin.
    EXPECT_NEAR(magnitudes[bin], std::abs(sum), 1e-6 * static_cast<double>(c.size))
        << "bin " << bin;
  }
}

TEST(RealFft, MagnitudesAreTheDiscreteFourierTransforms) {
  std::mt19937 random(5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.size << " samples, bins " << c.first << " to " << c.last);
    loops::RealFft fft(c.size);
    const std::vector<float> samples = Noise(c.size, random);
    std::copy(samples.begin(), samples.end(), fft.input());
    fft.Magnitudes(c.first, c.last);
    ExpectTransform(samples, c, fft.magnitudes());
  }
}

TEST(RealFftPair, EachSignalHasItsOwnTransform) {
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.size << " samples, bins " << c.first << " to " << c.last);
    loops::RealFftPair fft(c.size);
    // The second quieter than the first, as a frame before a hit is.
    const std::vector<float> first = Noise(c.size, random);
    std::vector<float> second = Noise(c.size, random);
    for (float& s : second) {
      s *= 0.01f;
    }
    std::copy(first.begin(), first.end(), fft.input(0));
    std::copy(second.begin(), second.end(), fft.input(1));
    fft.Magnitudes(c.first, c.last);
    ExpectTransform(first, c, fft.magnitudes(0));
    ExpectTransform(second, c, fft.magnitudes(1));
  }
}

}  // namespace

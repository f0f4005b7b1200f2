// SPDX-License-Identifier: GPL-3.0-or-later
// Audio at half its rate: what lies below the quarter rate as it was and where it was, what
// lies above gone, and the same samples however the input comes in blocks.

#include "loops/half_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 44100;

std::vector<float> Halved(const std::vector<float>& samples, std::size_t block) {
  loops::HalfRate half;
  std::vector<float> out;
  for (std::size_t at = 0; at < samples.size(); at += block) {
    half.Add(std::span(samples).subspan(at, std::min(block, samples.size() - at)), out);
  }
  half.Finish(out);
  return out;
}

std::vector<float> Sine(double hz, std::size_t length) {
  std::vector<float> samples(length);
  for (std::size_t i = 0; i < length; ++i) {
    samples[i] = static_cast<float>(
        0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate + 0.3));
  }
  return samples;
}

TEST(HalfRate, KeepsWhatLiesBelowAQuarterOfTheRateWhereItWas) {
  // Sample m out is sample 2m in: a sine that the filter passes comes out on the very
  // samples it had, not a sample late; one above a quarter of the rate comes out as
  // nothing. Away from the ends, which the silence before and after the input reaches.
  struct Case {
    double hz;
    double largestError;
  };
  for (const Case c :
       {Case{100, 2e-3}, Case{5000, 2e-3}, Case{9000, 2e-3}, Case{13000, 0.5}, Case{18000, 0.5}}) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz");
    const std::vector<float> in = Sine(c.hz, 8000);
    const std::vector<float> out = Halved(in, in.size());
    ASSERT_EQ(out.size(), in.size() / 2);
    double error = 0;
    double level = 0;
    for (std::size_t m = 100; m + 100 < out.size(); ++m) {
      error = std::max(error, std::abs(static_cast<double>(out[m] - in[2 * m])));
      level = std::max(level, std::abs(static_cast<double>(out[m])));
    }
    if (c.hz < kRate / 4) {
      EXPECT_LT(error, c.largestError);
    } else {
      // 55 dB under the sine's amplitude at least.
      EXPECT_LT(level, 0.5 * std::pow(10.0, -55.0 / 20));
    }
  }
}

TEST(HalfRate, TheSameSamplesHoweverTheInputComesInBlocks) {
  std::vector<float> in = Sine(440, 5001);
  for (std::size_t i = 0; i < in.size(); i += 37) {
    in[i] += 0.3f;  // clicks, so that every tap matters
  }
  for (const std::size_t length : {in.size(), in.size() - 1, std::size_t{1}, std::size_t{40}}) {
    const std::vector<float> part(in.begin(), in.begin() + static_cast<long>(length));
    const std::vector<float> whole = Halved(part, part.size());
    EXPECT_EQ(whole.size(), (length + 1) / 2);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{63}, std::size_t{4096}}) {
      EXPECT_EQ(Halved(part, block), whole) << length << " samples in blocks of " << block;
    }
  }
}

TEST(HalfRate, SamplesThatAreNoNumbersAreSilence) {
  std::vector<float> clean = Sine(440, 3000);
  std::vector<float> damaged = clean;
  for (std::size_t i = 0; i < clean.size(); i += 301) {
    clean[i] = 0;
    damaged[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                            : std::numeric_limits<float>::infinity();
  }
  EXPECT_EQ(Halved(damaged, 1000), Halved(clean, 1000));
}

}  // namespace

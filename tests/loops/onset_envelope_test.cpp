// SPDX-License-Identifier: GPL-3.0-or-later
// The onset envelope of drum loops made here: one frame a hop, the very same numbers however
// a decoder hands the samples over, and samples that are no numbers heard as silence.

#include "loops/onset_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "loops/testing/audio_writer.h"

namespace {

constexpr int kRate = 44100;

struct Envelope {
  std::vector<float> strength;
  std::vector<float> breadth;
};

Envelope EnvelopeOf(const std::vector<float>& samples, std::size_t block) {
  loops::OnsetEnvelope envelope(kRate);
  for (std::size_t at = 0; at < samples.size(); at += block) {
    envelope.Add(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
  }
  envelope.Finish();
  return {envelope.strength(), envelope.breadth()};
}

TEST(OnsetEnvelope, TheSameFramesHoweverTheSamplesComeInBlocks) {
  // Frames are transformed two at a time: an odd and an even count of frames, and blocks
  // that end anywhere in a pair.
  const std::vector<float> loop = loops::testing::DrumLoop{.tempo = 120, .beats = 4}.Samples();
  for (const std::size_t length : {loop.size(), loop.size() - 128, std::size_t{3000}}) {
    SCOPED_TRACE(testing::Message() << length << " samples");
    const std::vector<float> samples(loop.begin(), loop.begin() + static_cast<long>(length));
    const Envelope whole = EnvelopeOf(samples, samples.size());
    const std::size_t hop = loops::OnsetEnvelope(kRate).hop();
    EXPECT_EQ(whole.strength.size(), (length + hop - 1) / hop);
    EXPECT_GT(*std::max_element(whole.strength.begin(), whole.strength.end()), 0.0f);
    for (const std::size_t block : {std::size_t{1}, hop, hop + 1, std::size_t{4099}}) {
      const Envelope parts = EnvelopeOf(samples, block);
      EXPECT_EQ(parts.strength, whole.strength) << "in blocks of " << block;
      EXPECT_EQ(parts.breadth, whole.breadth) << "in blocks of " << block;
    }
  }
}

TEST(OnsetEnvelope, SamplesThatAreNoNumbersAreSilence) {
  std::vector<float> loop = loops::testing::DrumLoop{.tempo = 120, .beats = 2}.Samples();
  std::vector<float> damaged = loop;
  // In the first half only: the blocks after it are all numbers.
  for (std::size_t i = 0; i < damaged.size() / 2; i += 997) {
    loop[i] = 0;
    damaged[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                            : -std::numeric_limits<float>::infinity();
  }
  const Envelope clean = EnvelopeOf(loop, 4099);
  const Envelope heard = EnvelopeOf(damaged, 4099);
  EXPECT_EQ(heard.strength, clean.strength);
  EXPECT_EQ(heard.breadth, clean.breadth);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The level's course of sounds made here, and what it says: one-shot or loop.

#include "loops/level_course.h"

#include <gtest/gtest.h>

#include <vector>

#include "loops/testing/audio_writer.h"
#include "loops/testing/sounds.h"

namespace {

constexpr int kRate = 44100;

bool IsOneShot(const std::vector<float>& frames, int channels = 1) {
  loops::LevelCourse course(kRate, channels);
  // In blocks of odd sizes, whole frames each, as a decoder hands them over.
  const std::size_t block = 4099 * static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at < frames.size(); at += block) {
    course.Add(std::span(frames).subspan(at, std::min(block, frames.size() - at)));
  }
  course.Finish();
  return course.OneShot();
}

// The mono sound in both channels, the second inverted: a mix of the two is silence.
std::vector<float> AntiPhase(const std::vector<float>& sound) {
  std::vector<float> frames;
  for (const float sample : sound) {
    frames.push_back(sample);
    frames.push_back(-sample);
  }
  return frames;
}

TEST(LevelCourse, TellsOneShotsFromLoops) {
  using loops::testing::DrumLoop;
  using loops::testing::Hit;
  using loops::testing::OneShot;
  using loops::testing::Sustain;
  using loops::testing::SustainedLoop;
  std::vector<float> restAtTheEnd = DrumLoop{120, 8, 0}.Samples();
  std::fill(restAtTheEnd.begin() + static_cast<std::ptrdiff_t>(restAtTheEnd.size() * 3 / 4),
            restAtTheEnd.end(), 0.0f);
  std::vector<float> twoHits = OneShot{Hit::Kick, 0.4}.Samples();
  const std::vector<float> second = OneShot{Hit::Snare, 0.2}.Samples();
  for (std::size_t i = 0; i < second.size(); ++i) {
    twoHits[twoHits.size() / 2 + i / 2] += second[i];
  }
  const std::vector<float> pad = SustainedLoop{Sustain::Pad, 4}.Samples();
  const std::vector<float> loop = DrumLoop{120, 8, 0}.Samples();
  const struct {
    std::vector<float> frames;
    int channels;
    bool oneShot;
    const char* why;
  } cases[] = {
      {OneShot{Hit::Kick, 0.6}.Samples(), 1, true, "a kick"},
      {OneShot{Hit::Crash, 4}.Samples(), 1, true, "a crash with a long tail, decayed at the end"},
      {loop, 1, false, "a drum loop"},
      {restAtTheEnd, 1, false, "a drum loop whose last quarter is silent: it attacks again"},
      {twoHits, 1, false, "two hits in 0.4 s: short, but it attacks again"},
      {pad, 1, false, "a pad held to the cut"},
      {AntiPhase(loop), 2, false, "a drum loop, its channels in anti-phase"},
      {AntiPhase(pad), 2, false, "a pad, its channels in anti-phase"},
      {AntiPhase(OneShot{Hit::Tom, 2}.Samples()), 2, true, "a tom, its channels in anti-phase"},
      {std::vector<float>(2 * kRate, 0.0f), 1, true, "silence"},
      {std::vector<float>(2 * kRate, 0.5f), 1, true, "DC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsOneShot(c.frames, c.channels), c.oneShot);
  }
}

// Each channel's power, averaged: a full-scale square wave reads 0 dB, in one channel or
// against its inverse in the other; a silent second channel halves the power.
TEST(LevelCourse, ReadsEachChannelsPower) {
  std::vector<float> square(kRate);
  for (std::size_t i = 0; i < square.size(); ++i) {
    square[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
  }
  std::vector<float> withSilence;
  for (const float sample : square) {
    withSilence.push_back(sample);
    withSilence.push_back(0.0f);
  }
  const struct {
    std::vector<float> frames;
    int channels;
    double decibels;
  } cases[] = {{square, 1, 0}, {AntiPhase(square), 2, 0}, {withSilence, 2, -3.0103}};
  for (const auto& c : cases) {
    loops::LevelCourse course(kRate, c.channels);
    course.Add(c.frames);
    course.Finish();
    const std::vector<double> decibels = course.Decibels();
    ASSERT_FALSE(decibels.empty());
    EXPECT_NEAR(decibels[decibels.size() / 2], c.decibels, 0.01);
  }
}

TEST(LevelCourse, TheSameLevelsHoweverTheFramesComeInBlocks) {
  // Stereo steps are summed in parts: blocks that end anywhere in a step, and a last step
  // cut short, give the very same levels.
  std::vector<float> frames;
  for (std::size_t i = 0; i < 2 * 10007; ++i) {
    frames.push_back(static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.3f);
  }
  const auto levels = [&](std::size_t block) {
    loops::LevelCourse course(kRate, 2);
    for (std::size_t at = 0; at < frames.size(); at += 2 * block) {
      course.Add(std::span(frames).subspan(at, std::min(2 * block, frames.size() - at)));
    }
    course.Finish();
    return course.Decibels();
  };
  const std::vector<double> whole = levels(frames.size() / 2);
  ASSERT_EQ(whole.size(), 22u);
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{3}, std::size_t{441}, std::size_t{4099}}) {
    EXPECT_EQ(levels(block), whole) << "in blocks of " << block << " frames";
  }
}

}  // namespace

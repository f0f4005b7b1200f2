// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/testing/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace loops::testing {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Scales the samples so that the loudest is at `peak`.
void Normalise(std::vector<float>& sound, float peak) {
  // An all-silent sound leaves most at 0 and is left as it is, which avoids dividing by zero.
  float most = 0;
  for (const float sample : sound) {
    most = std::max(most, std::abs(sample));
  }
  if (most > 0) {
    for (float& sample : sound) {
      sample *= peak / most;
    }
  }
}

// A one-pole low-pass: `cutoffHz` at `rate`.
struct LowPass {
  double coefficient;
  double state = 0;
  // Each step moves the output this share of the way to the input: at 4000 Hz and 44100 Hz, 2π ×
  // 4000 / 44100 ≈ 0.570, so the coefficient is 1 − e^−0.570 ≈ 0.434.
  LowPass(double cutoffHz, int rate) : coefficient(1 - std::exp(-kTwoPi * cutoffHz / rate)) {}
  // The state carries over between calls, so each stream of samples needs its own LowPass.
  double operator()(double input) { return state += coefficient * (input - state); }
};

std::vector<float> Pad(double seconds, unsigned seed, int rate) {
  std::mt19937 random(seed);
  // The draws come in a fixed order (root, third, fade-in), so a given seed always picks the same
  // chord; reordering them changes the sound for every seed.
  const double root = std::uniform_real_distribution<double>(110, 220)(random);
  const double third = random() % 2 == 0 ? 1.25 : 1.2;  // major or minor
  const double fadeIn = std::uniform_real_distribution<double>(0.005, 0.4)(random);
  const double ratios[] = {1, third, 1.5};
  const double detunes[] = {-0.005, 0, 0.005};  // about eight cents: a chorus's voices
  // The length is truncated, not rounded.
  std::vector<float> sound(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double sample = 0;
    for (const double ratio : ratios) {
      for (const double detune : detunes) {
        for (int harmonic = 1; harmonic <= 6; ++harmonic) {
          // Three notes, each at three detunings and six harmonics, make 54 sines, each harmonic
          // at 1/h of the fundamental's level.
          sample += std::sin(kTwoPi * root * ratio * (1 + detune) * harmonic * t) / harmonic;
        }
      }
    }
    // A linear ramp from 0 to 1 over fadeIn seconds, then held at 1 to the end.
    sound[i] = static_cast<float>(sample * std::min(1.0, t / fadeIn));
  }
  // Normalising after the sum puts the peak at 0.5, however many partials add up.
  Normalise(sound, 0.5f);
  return sound;
}

std::vector<float> Drone(double seconds, unsigned seed, int rate) {
  std::mt19937 random(seed);
  const double root = std::uniform_real_distribution<double>(40, 80)(random);
  // The second voice sits `beating` Hz above the root, so the level swells at that rate; at
  // harmonic h the offset is h × beating.
  const double beating = std::uniform_real_distribution<double>(0.2, 1.5)(random);
  const double fadeIn = std::uniform_real_distribution<double>(0.05, 0.5)(random);
  std::vector<float> sound(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double sample = 0;
    for (int harmonic = 1; harmonic <= 8; ++harmonic) {
      sample += (std::sin(kTwoPi * root * harmonic * t) +
                 0.7 * std::sin(kTwoPi * (root + beating) * harmonic * t) +
                 0.5 * std::sin(kTwoPi * root * 1.5 * harmonic * t)) /
                harmonic;
    }
    sound[i] = static_cast<float>(sample * std::min(1.0, t / fadeIn));
  }
  Normalise(sound, 0.5f);
  return sound;
}

std::vector<float> NoiseBed(double seconds, unsigned seed, int rate) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  // The cutoff is drawn first, then the swell and the fade; the noise comes from the same
  // generator afterwards.
  LowPass filter(std::uniform_real_distribution<double>(300, 6000)(random), rate);
  const double swell = std::uniform_real_distribution<double>(0.1, 0.6)(random);
  const double fadeIn = std::uniform_real_distribution<double>(0.01, 0.3)(random);
  std::vector<float> sound(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The level sways between 0.6 and 1.0 at `swell` Hz, multiplied by the fade-in ramp.
    const double level = (0.8 + 0.2 * std::sin(kTwoPi * swell * t)) * std::min(1.0, t / fadeIn);
    sound[i] = static_cast<float>(filter(noise(random)) * level);
  }
  Normalise(sound, 0.5f);
  return sound;
}

}  // namespace

std::vector<float> SustainedLoop::Samples() const {
  switch (kind) {
    case Sustain::Pad:
      return Pad(seconds, seed, rate);
    case Sustain::Drone:
      return Drone(seconds, seed, rate);
    case Sustain::Noise:
      return NoiseBed(seconds, seed, rate);
  }
  // Reached only by a value outside the enumerators: an empty sound.
  return {};
}

std::vector<float> HandPercussion::Samples() const {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_real_distribution<double> noise(-1, 1);
  // At 120 bpm a sixteenth is 0.125 s.
  const double sixteenth = 60 / tempo / 4;
  std::vector<float> sound(static_cast<std::size_t>(
      std::max(1LL, std::llround((beats * 60 / tempo + trimSeconds) * rate))));
  // Mixes a sound into place from `at` for `seconds`, cut at the end; `sample` receives the time
  // since the hit began.
  const auto add = [&](double at, double seconds, auto&& sample) {
    const auto start = static_cast<std::size_t>(std::llround(at * rate));
    const auto length = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < length && start + i < sound.size(); ++i) {
      sound[start + i] += static_cast<float>(sample(static_cast<double>(i) / rate));
    }
  };
  for (int step = 0; step < beats * 4; ++step) {
    // A hand is never exactly on time: up to 15 ms early or late.
    const double at = std::max(
        0.0, (step + (step % 2 == 1 ? swing : 0)) * sixteenth + 0.015 * (2 * unit(random) - 1));
    const bool onBeat = step % 4 == 0;
    const bool offBeat = step % 4 == 2;
    const double velocity = 0.9 + 0.2 * unit(random);
    // The conga: open and loud on the beats, softer on the off-beats, ghost notes between.
    const double level = onBeat ? 1.0 : offBeat ? 0.55 : 0.25;
    // The extra draw happens only on ghost steps, because of short-circuiting; about 85% of them
    // sound. Changing this condition shifts every later random value.
    if (onBeat || offBeat || unit(random) > 0.15) {
      const double pitch = onBeat ? 330 : offBeat ? 220 : 260;
      // The lambda draws noise from the same generator as the timing, so timing values and sample
      // noise interleave in one sequence.
      add(at, 0.25, [&](double t) {
        return velocity * level *
               (0.7 * std::exp(-t * 22) * std::sin(kTwoPi * pitch * t) +
                0.3 * std::exp(-t * 120) * noise(random));
      });
    }
    // The shaker, on every sixteenth, leaning on the eighths.
    const double shake = (step % 2 == 0 ? 0.22 : 0.14) * velocity;
    // Reset for each shaker hit, so one hit's difference filter does not carry into the next.
    double previous = 0;
    add(at, 0.06, [&](double t) {
      const double white = noise(random);
      // The first difference of white noise tilts it towards the highs.
      const double high = white - previous;  // the grains' hiss, not their rumble
      previous = white;
      return shake * std::min(1.0, t / 0.004) * std::exp(-t * 60) * high;
    });
  }
  Normalise(sound, 0.7f);
  return sound;
}

std::vector<float> ScatteredHits::Samples() const {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  // Start times fall between 0.02 s and 0.1 s before the end; when the sound is shorter than 0.12
  // s, both bounds are 0.02.
  std::uniform_real_distribution<double> when(0.02, std::max(0.02, seconds - 0.1));
  std::vector<float> sound(static_cast<std::size_t>(seconds * rate));
  for (int hit = 0; hit < count; ++hit) {
    // A falling tone and a burst of noise, as a drum's.
    const double start = when(random);
    // Each hit rings on to the end of the sound instead of stopping at a fixed length, so the
    // tails of all hits add up.
    for (auto i = static_cast<std::size_t>(start * rate); i < sound.size(); ++i) {
      const double t = static_cast<double>(i) / rate - start;
      sound[i] += static_cast<float>(0.6 * std::exp(-t * 40) *
                                         std::sin(kTwoPi * (60 + 120 * std::exp(-t * 30)) * t) +
                                     0.3 * std::exp(-t * 80) * noise(random));
    }
  }
  Normalise(sound, 0.7f);
  return sound;
}

std::vector<float> ChordLoop::Samples() const {
  // A bar is four beats: 2 s at 120 bpm.
  const double bar = 4 * 60 / tempo;
  std::vector<float> sound(
      static_cast<std::size_t>(bar * static_cast<double>(chords.size()) * rate), 0.0f);
  // Converts a MIDI note number to Hz, shifted by `cents`: note 69 is 440 Hz and note 60 about
  // 261.6 Hz when cents is 0.
  const auto hz = [&](double note) { return 440 * std::pow(2.0, (note - 69 + cents / 100) / 12); };
  for (std::size_t index = 0; index < chords.size(); ++index) {
    const auto [above, minorThird] = chords[index];
    // Tonic 0 with root 0 gives note 60; tonic 2 with root 7 gives 69, which is 440 Hz.
    const int root = 60 + tonic + above;
    // A triad with a minor or major third and a fifth, plus a bass two octaves below the root.
    const double notes[] = {static_cast<double>(root), root + (minorThird ? 3.0 : 4.0), root + 7.0,
                            static_cast<double>(root - 24)};
    const auto start = static_cast<std::size_t>(static_cast<double>(index) * bar * rate);
    const auto length = static_cast<std::size_t>(bar * rate);
    for (std::size_t i = 0; i < length && start + i < sound.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      double sample = 0;
      for (const double note : notes) {
        for (int harmonic = 1; harmonic <= 4; ++harmonic) {
          // Harmonic h is at 1/h² of the fundamental's level, which keeps the tone softer than the
          // pad's 1/h.
          sample += std::sin(kTwoPi * hz(note) * harmonic * t) / (harmonic * harmonic);
        }
      }
      // A piano's strike on each chord, fading to half.
      sound[start + i] += static_cast<float>(sample * (0.5 + 0.5 * std::exp(-t * 3)));
    }
  }
  Normalise(sound, 0.6f);
  return sound;
}

std::vector<float> OneShot::Samples() const {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<float> sound(static_cast<std::size_t>(seconds * rate));
  // The filter softens the noise in the snare and the clap; the crash uses a difference instead.
  LowPass body(4000, rate);
  double previous = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double sample = 0;
    switch (hit) {
      case Hit::Kick:
        // The phase 50t + 2.5(1 − e^−40t) gives a frequency of 50 + 100e^−40t: 150 Hz at the
        // strike, falling to 50 Hz.
        sample = std::exp(-t * 12) * std::sin(kTwoPi * (50 * t + 2.5 * (1 - std::exp(-t * 40))));
        break;
      case Hit::Snare:
        sample = 0.6 * std::exp(-t * 25) * std::sin(kTwoPi * 185 * t) +
                 0.5 * std::exp(-t * 14) * body(noise(random));
        break;
      case Hit::Tom:
        // The frequency is 110 + 4e^−10t, so the tom bends from 114 Hz down to 110 Hz.
        sample = std::exp(-t * 5) * std::sin(kTwoPi * (110 * t + 0.4 * (1 - std::exp(-t * 10))));
        break;
      case Hit::Clap: {
        // Three hands a few milliseconds apart, then the room.
        const double burst = std::fmod(t, 0.011);
        const double hands = t < 0.033 ? std::exp(-burst * 300) : 0.0;
        sample = (hands + 0.6 * std::exp(-std::max(0.0, t - 0.033) * 18) * (t >= 0.033)) *
                 body(noise(random));
        break;
      }
      case Hit::Crash: {
        const double white = noise(random);
        // The difference of successive noise values keeps the crash's hiss bright.
        sample = std::exp(-t * 1.6) * (white - previous);
        previous = white;
        break;
      }
    }
    sound[i] = static_cast<float>(sample);
  }
  Normalise(sound, 0.8f);
  return sound;
}

}  // namespace loops::testing

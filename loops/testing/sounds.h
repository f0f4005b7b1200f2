// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sounds made to order for listening's tests and measurements, beside DrumLoop: loops with
// no drum in them (pads, drones, noise), busy hand percussion, and one-shots. Mono; each
// is repeatable: the same arguments give the same samples.

#include <utility>
#include <vector>

namespace loops::testing {

// What sustains: one onset at the start, then sound at full level to the file's end.
enum class Sustain {
  Pad,    // a chord of three detuned notes with their harmonics, fading in
  Drone,  // one low note and its fifth, beating slowly
  Noise,  // filtered noise, swelling and ebbing
};

struct SustainedLoop {
  Sustain kind;
  double seconds;
  unsigned seed = 1;  // the chord, the fade-in, the filter
  int rate = 44100;

  std::vector<float> Samples() const;
};

// Sixteenth notes of congas and a shaker, as a hand-percussion loop plays them: accents on
// the beats, the off-beats softer, ghost notes between, every other sixteenth late by
// `swing` of a sixteenth, each hand up to 15 ms off the beat; a few ghost notes left out.
struct HandPercussion {
  double tempo;
  int beats;
  double swing = 0;
  unsigned seed = 1;
  int rate = 44100;
  double trimSeconds = 0;  // how much longer (or shorter) the file is than the beats

  std::vector<float> Samples() const;
};

// Chords in a key, a bar each, with a bass on each chord's root: additive tones, four
// harmonics each. `chords` are roots in semitones above the tonic, each with a minor third
// or a major one; the loop lasts as long as they do at `tempo`.
struct ChordLoop {
  int tonic;                                 // pitch class: 0 is C
  std::vector<std::pair<int, bool>> chords;  // root above the tonic, minor third
  double tempo = 120;
  int rate = 44100;
  double cents = 0;  // the tuning against A = 440 Hz: -32 is A = 432 Hz

  std::vector<float> Samples() const;
};

// Drum hits at random times, `count` of them in `seconds`: hits with no grid to follow.
struct ScatteredHits {
  double seconds;
  int count;
  unsigned seed = 1;
  int rate = 44100;

  std::vector<float> Samples() const;
};

// One struck sound, ringing out over `seconds`.
enum class Hit { Kick, Snare, Tom, Clap, Crash };

struct OneShot {
  Hit hit;
  double seconds;
  unsigned seed = 1;
  int rate = 44100;

  std::vector<float> Samples() const;
};

}  // namespace loops::testing

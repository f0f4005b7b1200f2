// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every constant of listening to a loop, each with where it comes from. The approach:
// an onset-strength envelope (spectral flux of a log-magnitude STFT, after Böck, Krebs and
// Schedl, "Evaluating the online capabilities of onset detection methods", ISMIR 2012),
// whose spectrum, zero-padded, scores how well the hits follow a tempo and its multiples.
// "The prototype" below is the first version of this analysis, run over 33 real loops
// from free collections whose makers documented count and tempo: with these values it
// got every count right, put 26 of 31 documented tempos within 0.5 BPM and called no loop
// cut on its grid off grid. Values of our own were chosen on the generated loops of
// tests/loops/listening_test.cpp, and say so.

#include <array>
#include <cstddef>

namespace loops::listening {

// ---- the onset envelope ----
// The STFT window, about 23 ms: long enough to resolve a kick's fundamental, short enough
// to place a hit within a few milliseconds: 512 samples at 22.05 kHz, 1024 at 44.1 and
// 48 kHz (the power of two nearest this many seconds of samples).
inline constexpr double kWindowSeconds = 0.0232;
// Frames overlap by 7/8: the envelope's rate (about 344 frames a second at 44.1 kHz)
// then places a hit within 3 ms, which a tempo fit over a few seconds needs.
inline constexpr std::size_t kHopsPerWindow = 8;
// Bands of a sixth of an octave from 30 Hz to 16 kHz: fine enough that a hi-hat and a
// pad in the same octave stay apart, coarse enough to average out a partial's wobble.
inline constexpr double kLowestBandHz = 30;
inline constexpr double kHighestBandHz = 16000;
inline constexpr double kBandsPerOctave = 6;
// log(1 + kCompression * magnitude / (window / 4)): a Hann window's full-scale sine peaks
// at window / 4, so this is about 60 dB of range above silence, as Böck et al. compress.
inline constexpr double kCompression = 1000;
// A band's rise counts above the greatest level it and its neighbours had over the last
// frames, not just the last one (Böck and Widmer, "Maximum filter vibrato suppression for
// onset detection", DAFx 2013): four frames, 12 ms at 44.1 kHz, outlast the 120 Hz beating
// of a kick's 60 Hz tone in a 23 ms window and the frame-to-frame flicker of a cymbal's
// noise, which without it read as a stream of onsets (ours, on the generated one-shots).
inline constexpr std::size_t kFluxMemoryFrames = 4;

// ---- the grid ----
// The envelope's spectrum is read between its bins: zero-padding to 16 times its length
// interpolates it finely enough that a tempo is read to a fraction of a BPM.
inline constexpr int kSpectrumPadding = 16;
// A tempo's score sums the spectrum at these multiples of its beat rate: beats, their
// halves, quarters... down to 32nd notes, where a groove's hits lie.
inline constexpr std::array<int, 6> kBeatMultiples = {1, 2, 4, 8, 16, 32};
// Hand-cut loops in the prototype's set lay up to 5 % off their grid (147.4 BPM by length
// for 140 by their hits); 12 % leaves room and stays far from the next count's octave.
inline constexpr double kGridSearchSpan = 0.12;
// Steps of the coarse search, as a fraction of the tempo; the best step is refined by a
// golden-section search between its neighbours.
inline constexpr double kGridSearchStep = 0.001;
inline constexpr int kRefinements = 24;
// Below this best score the hits follow no clear grid: no grid tempo is given (the
// prototype's threshold).
inline constexpr double kClearRhythm = 0.12;
// A file is off its grid when its own length's tempo scores this much below the best
// (the prototype's threshold).
inline constexpr double kOffGridFall = 0.07;
// A length within one frame of a whole BPM's was almost surely cut on that grid: then only
// a fall this large counts (the prototype's threshold, which kept loops cut at a whole BPM
// from false alarms).
inline constexpr double kOffGridFallAtWholeTempo = 0.5;

// ---- the count ----
// Candidate counts whose tempo lies in this range, unless the user gives one: two and a
// third octaves around the prototype's preferred tempo, which held every documented loop.
inline constexpr double kLowestCandidateTempo = 50;
inline constexpr double kHighestCandidateTempo = 250;
// A log-normal prior on tempo, as beat trackers use (Ellis, "Beat tracking by dynamic
// programming", 2007, centres his on 120): the prototype's 130 BPM and 0.6 octave.
inline constexpr double kPreferredTempo = 130;
inline constexpr double kTempoSpreadOctaves = 0.6;
// A count whose half-beats are nearly empty is too fast: the real beat is every other
// one. Weight and ceiling of the reward for filled half-beats (the prototype's).
inline constexpr double kHalfBeatWeight = 3;
inline constexpr double kHalfBeatCeiling = 0.3;
// Two counts whose totals lie this close are both plausible: the record says so (ours;
// the prior alone parts 100 and 200 BPM by 0.34).
inline constexpr double kAmbiguousMargin = 0.1;

// ---- one-shots ----
// A one-shot is a file too short for any count's tempo, one whose strong onsets do not come
// again in its second half (a snare's rattle and a tom's ring stay early), or one whose
// hits follow no clear grid (kClearRhythm) at any count. Measured on the 824 one-shots of
// Debian's hydrogen-drumkits and lmms-common: two onsets anywhere let 109 pass for loops,
// the second half (less the last window) 35; of lmms-common's 27 loops, one brass phrase
// whose second half holds a note became a one-shot.
// A hit counts as an onset at this share of the strongest; a one-shot's tail (a kick's
// body, a pad's swell) stays under it (ours, on the generated one-shots).
inline constexpr double kOnsetShare = 0.3;
// Onsets closer than this are one hit: a flam, a kick's click and its body (ours).
inline constexpr double kOnsetSeparationSeconds = 0.05;

// ---- bounds ----
// Only the start of a long file is heard: two minutes hold any loop, and keep a worker's
// memory bounded whatever the file's length.
inline constexpr double kMostSecondsHeard = 120;

}  // namespace loops::listening

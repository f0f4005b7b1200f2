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
#include <utility>

namespace loops::listening {

// ---- the rate listened at ----
// Onsets and key are heard at half the file's rate, and half that again, while it stays
// at least this: 22.05 kHz for 44.1 and 88.2 kHz files, 24 kHz for 48, 96 and 192 kHz.
// The onsets' bands then reach 10 kHz, not 16: a hi-hat's and a cymbal's hits sound from
// 5 to 10 kHz as much as above. lmms-common's and hydrogen-drumkits' records stayed the
// same but for one pad's doubtful count; on the generated loops grids moved by under
// 0.05 BPM (one heard at twice its tempo by 1.9), and each count that moved, sure or
// doubtful, moved toward the truth. The key needs nothing above 2 kHz. The transforms
// took 18 % of listening's time at the full rate, 10 % at half of it, and halving takes
// 5 % (ours, perf on the benchmark's loops).
inline constexpr double kLowestListeningRate = 20000;
// The halfband filter before every other sample is dropped: 10 pairs of taps (39 taps)
// under a Kaiser window of beta 5.65 are flat within 0.01 dB up to a fifth of the rate
// (9 kHz at 44.1 kHz), 1 dB down at 10 kHz and 58 dB down from 29.5 % of the rate (13 kHz)
// up, so that what folds back under 9 kHz is 58 dB under what it was, at the foot of the
// 60 dB the bands' levels hold (Kaiser's formulas for beta and the transition's width,
// and the response worked out from the taps).
inline constexpr std::size_t kHalfbandPairs = 10;
inline constexpr double kHalfbandKaiserBeta = 5.65;

// ---- the onset envelope ----
// The STFT window, about 23 ms: long enough to resolve a kick's fundamental, short enough
// to place a hit within a few milliseconds: 512 samples at 22.05 and 24 kHz, 1024 at 32 kHz
// (the power of two nearest this many seconds of samples at the listening rate).
inline constexpr double kWindowSeconds = 0.0232;
// Frames overlap by 7/8: the envelope's rate (about 344 frames a second at 22.05 kHz)
// then places a hit within 3 ms, which a tempo fit over a few seconds needs.
inline constexpr std::size_t kHopsPerWindow = 8;
// Bands of a sixth of an octave from 30 Hz to 16 kHz, or as high as the listening rate
// reaches: fine enough that a hi-hat and a pad in the same octave stay apart, coarse
// enough to average out a partial's wobble.
inline constexpr double kLowestBandHz = 30;
inline constexpr double kHighestBandHz = 16000;
inline constexpr double kBandsPerOctave = 6;
// log(1 + kCompression * magnitude / (window / 4)): a Hann window's full-scale sine peaks
// at window / 4, so this is about 60 dB of range above silence, as Böck et al. compress.
inline constexpr double kCompression = 1000;
// A band's rise counts above the greatest level it and its neighbours had over the last
// frames, not just the last one (Böck and Widmer, "Maximum filter vibrato suppression for
// onset detection", DAFx 2013): four frames, 12 ms at 22.05 kHz, outlast the 120 Hz beating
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
// Hits follow a grid only where there are hits: at least this many onsets, some of them in
// the second half of the file (a pad's or a drone's single onset, its swell and its
// beating make none) (ours, on the generated pads, drones and noise).
inline constexpr int kFewestGridOnsets = 4;
// A hit counts as an onset at this share of the strongest; a sustained sound's wobble
// stays under it (ours, on the generated one-shots and pads).
inline constexpr double kOnsetShare = 0.3;
// Onsets closer than this are one hit: a flam, a kick's click and its body (ours).
inline constexpr double kOnsetSeparationSeconds = 0.05;
// A hit is short: its peak stands this many times over the envelope's mean in the
// context around it. A drum's hit stands 8 to 30 times over it, a pad's beating, a
// drone's slow swell and noise's flicker 2 to 5 times (ours, on the generated pads,
// drones and noise, and lmms-common's loops).
inline constexpr double kOnsetContextSeconds = 0.1;
inline constexpr double kOnsetContrast = 6;
// A hit starts sound across the spectrum; a partial's beating or a drone's swell raises
// one band, or a few, at a time. The bands a frame raises are counted as the participation
// ratio of their rises, (sum of rises)^2 / (sum of squared rises): n bands rising alike
// count n. Onsets of lmms-common's loops raise 5 to 35, most over 12; the generated pads'
// and drones' beating 3 to 7 (ours).
inline constexpr float kOnsetBands = 7;
// A count is heard only where its beat is heard to come back: pairs of hits a whole
// number of beats apart, at least this many, and more often than chance would place them
// so (of the pairs half a beat apart or more, a share of twice the timing slack over the
// beat). Two hits make an interval whatever their spacing; a second such pair shows the
// beat repeat. A single hit with its flams and rattles, a fill cut from a beat
// (hydrogen's rumpf kit, under a second), a drone's swells three quarters of a beat apart
// have at most one. lmms-common's loops have 2.6 to 10 times chance's share, generated
// hand percussion 2.3 to 6.3; hits at random times that happened on a grid, 1.2 (ours).
inline constexpr int kFewestBeatReturns = 2;
inline constexpr double kBeatReturnsOverChance = 2;
// And only where they follow it clearly better than chance. Chance is the spectrum's
// root-mean-square over all frequencies (by Parseval's theorem, the square root of the
// envelope's energy): what the same envelope, its frames shuffled, scores at any tempo. A
// lone impulse's flat spectrum scores 1 at every tempo; n clicks on a grid score the
// square root of n. Hits at random times (150 files of 5 to 20 hits in 2 to 8 s) score at
// most 2.47 at the best tempo near a count's; lmms-common's loops 2.73 to 5.8, generated
// drum loops 5.3 to 7.7, generated hand percussion 2.35 to 4.4 (ours).
inline constexpr double kClearGrid = 2.5;
// Searched over the whole range of tempos rather than near one count's, random hits find a
// better tempo by chance, up to 2.84 in the same 150 files; noise swelling 4 to 7 times a
// second, whose envelope rises and falls at the swells' rate, 5.7 to 5.9; loops of a minute
// or more, whose count is no power of two, score 19 to 22 at their own tempo (ours).
inline constexpr double kClearGridAnywhere = 8;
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
// Beats and half-beats are looked for this far either side of their place: a played hit
// is some milliseconds early or late. Within a frame alone (3 ms), generated hand
// percussion played up to 15 ms off found its off-beats empty at 94 to 97 BPM and was
// counted at twice its tempo; much wider, its ghost notes fill the doubled count's
// half-beats (ours: 6 to 18 ms tried; this one counted 30 of 40 right).
inline constexpr double kTimingSlackSeconds = 0.012;
// Two counts whose totals lie this close are both plausible: the record says so, and the
// count is not written into the file. Where both octaves' half-beats are filled, the
// prior alone parts them: by 0.13 at 89 and 178 BPM, 0.31 at 85 and 170, 0.34 at 100
// and 200. At 0.2, 9 of the 12 generated hand-percussion loops at 85 to 92 BPM counted
// at twice their tempo say so (ours).
inline constexpr double kAmbiguousMargin = 0.2;

// ---- one-shots ----
// A one-shot decays and never attacks again; a loop sounds on to its cut, or its level
// falls and rises again to near its loudest. The level is a window's power, its mean taken
// out, in windows of two steps. Measured on 92 one-shots of a free collection, 71 of
// lmms-common's drums, 770 of Debian's hydrogen-drumkits, 40 real loops and 1,600
// generated loops, these values (the prototype of this rule's) caught 91, 69 and 713 of
// the one-shots (rolls and flams attack again) and called none of the loops a one-shot.
inline constexpr double kLevelStepSeconds = 0.01;
// An attack: a rise of this much within this time...
inline constexpr double kAttackRiseDb = 9;
inline constexpr double kAttackRiseSeconds = 0.1;
// ...to within this much of the loudest window...
inline constexpr double kAttackNearLoudestDb = 12;
// ...from a dip this far under what sounded before it (the first attack has none).
inline constexpr double kAttackAfterFallDb = 6;
// With no attack after the first: a one-shot when the loudest window of its last part is
// this far under the loudest, or when the whole is shorter than a loop can be.
inline constexpr double kEndShare = 0.25;
inline constexpr double kDecayedEndDb = 10;
inline constexpr double kShortestLoopSeconds = 0.5;
// Levels are read no lower than the floor; a sound whose loudest window stays under the
// silence level holds nothing to hear (16-bit audio's dither lies near -96 dB).
inline constexpr double kLevelFloorDb = -120;
inline constexpr double kSilenceDb = -80;

// ---- the key ----
// A window of about 186 ms (4096 samples at 22.05 kHz) resolves the bass: 5.4 Hz a bin,
// which with the peak's interpolation places a partial to a few cents from 50 Hz up.
// Windows do not overlap: a key needs far fewer frames than the onset envelope, and
// costs a tenth of its time.
inline constexpr double kKeyWindowSeconds = 0.186;
inline constexpr std::size_t kKeyHopsPerWindow = 1;
// The window is a power of two of samples, from 1024 (an 8 kHz file's 128 ms) to 32768
// (a 192 kHz file's 171 ms): past these a rate is no audio's.
inline constexpr std::pair<int, int> kKeyWindowExponents = {10, 15};
// Under a second of audio names no key: one chord or one hit at most (ours: lmms-common's
// 0.45 s bass drum and hydrogen's 0.19 s fragments were named keys).
inline constexpr double kKeyFewestSeconds = 1;
// Peaks are kept by where they fall in the octave to a tenth of a semitone (ten cents),
// finely enough to fold them onto the loop's own tuning once it is known.
inline constexpr double kKeyBinsPerSemitone = 10;
// The logarithm of a magnitude of zero, for the peak's parabola: far under any partial.
inline constexpr double kKeyLogFloor = 1e-12;
// Partials from the low E of a bass guitar's reach to the top of most melodies; above,
// harmonics of lower notes outweigh the notes (the prototype's 40 Hz to 1 kHz, widened
// to 2 kHz: ours, on chords rendered with a General MIDI soundfont).
inline constexpr double kLowestKeyHz = 40;
inline constexpr double kHighestKeyHz = 2000;
// Where the bass is: the tonic it plays counts beside the profile's fit.
inline constexpr double kBassHz = 200;
// A spectral peak counts from this share of the frame's loudest (-40 dB), and where it lies
// within this many semitones of a note of the loop's tuning (ours). The tuning is the
// peaks' mean offset from A = 440 Hz's semitones, taken as angles: an A = 432 instrument
// or a record 3 % slow is folded as played.
inline constexpr double kKeyPeakShare = 0.01;
inline constexpr double kKeyTuningSlack = 0.3;
// Loops tend to begin on the tonic: the first eighth of the frames counts three times (the
// prototype's).
inline constexpr double kKeyOpeningShare = 0.125;
inline constexpr double kKeyOpeningWeight = 3;
// The key profiles: Temperley's, from the Kostka-Payne corpus of tonal music (Temperley,
// "Music and Probability", 2007), C major and C minor from C up.
inline constexpr std::array<double, 12> kMajorProfile = {0.748, 0.060, 0.488, 0.082, 0.670, 0.460,
                                                         0.096, 0.715, 0.104, 0.366, 0.057, 0.400};
inline constexpr std::array<double, 12> kMinorProfile = {0.712, 0.084, 0.474, 0.618, 0.049, 0.460,
                                                         0.105, 0.747, 0.404, 0.067, 0.133, 0.330};
// No key where the partials stand in no harmonic series' ratios: a pitched sound's strong
// partials each have another an octave, a fifth (the third harmonic's, 7.02 semitones),
// an octave and a fifth or two octaves away, a bell's, a cymbal's, a drum's skin's mostly
// none. The peaks with such a partner, by magnitude, are 0.93 to 0.99 of all in rendered
// General MIDI loops, 0.83 to 1 in lmms-common's tonal loops and instruments (but a
// violin's 0.69), and 0.01 to 0.55 in hydrogen's agogos and lmms-common's kicks (ours).
inline constexpr std::array<double, 4> kKeyHarmonicIntervals = {7.02, 12, 19.02, 24};
inline constexpr double kKeyHarmonicSlack = 0.25;
inline constexpr double kKeyLeastHarmonicSupport = 0.65;
// How much the tonic's share of the bass adds to a key's correlation (ours).
inline constexpr double kKeyBassWeight = 0.3;
// No key where the peaks keep to no one tuning: the weighted mean of their offsets from
// the nearest semitone, taken as angles, is shorter than this (1 for notes all in one
// tuning, near 0 for noise). Rendered General MIDI loops, with drums or without, 0.85 to
// 0.93; drum-only ones 0.04 to 0.23; lmms-common's drum loops up to 0.45, its pads 0.6 to
// 0.97, its detuned synth basses 0.1 to 0.6 (ours).
inline constexpr double kKeyLeastTuning = 0.4;
// No key where the pitch classes are this even (the strongest under this many times the
// mean), or where no profile correlates this well (the prototype's 0.6).
inline constexpr double kKeyLeastPeakedness = 1.5;
inline constexpr double kKeyLeastCorrelation = 0.6;
// No key where the key's tonic triad is not heard: each of its notes at this share of the
// strongest pitch class. A bass line of A, E and G names no mode (ours: this share lost no
// rendered loop's key, and took the mode-less guesses off lmms-common's bass loops).
inline constexpr double kKeyTriadShare = 0.15;
// A key whose score leads the next key's by less than this is doubtful: shown, never
// written (ours).
inline constexpr double kKeyDoubtfulLead = 0.03;

// ---- bounds ----
// Only the start of a long file is heard: two minutes hold any loop, and keep a worker's
// memory bounded whatever the file's length.
inline constexpr double kMostSecondsHeard = 120;

}  // namespace loops::listening

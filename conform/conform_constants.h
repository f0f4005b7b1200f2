// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every constant of making a loop's copy at another tempo, each with where it comes from.

#include <soxr.h>

#include <array>

namespace conform {

// A copy holds the loop's count times one of these: from an eighth (a 32-beat loop as a
// bar) to eight times (a beat as two bars), whichever stretches it least.
inline constexpr std::array<double, 7> kCountFactors = {0.125, 0.25, 0.5, 1, 2, 4, 8};

// Only a loop is conformed: two minutes hold any (as listening hears), and keep a worker's
// memory to tens of megabytes.
inline constexpr double kMostSecondsConformed = 120;

// The stretcher hears the loop as a loop: this much of its tail before its head and of its
// head after its tail. Rubber Band's R3 engine looks at up to 4096 frames (93 ms at 44.1
// kHz) around each point; half a second leaves the edges no different from the middle (ours:
// 0.1 to 1 s tried; hits moved no more at 0.5 s than at 1 s, the wrap as smooth).
inline constexpr double kLoopContextSeconds = 0.5;

// The stretched stream's phases drift over the loop: its head, made again after the tail,
// does not match the head made first. The copy's first frames fade from the former into
// the latter, so that what follows its tail is the stream's own continuation (ours: on a
// pad of whole-cycle partials, 10 ms closed the wrap to the size of the copy's steps
// elsewhere, and hits lost nothing).
inline constexpr double kWrapCrossfadeSeconds = 0.01;

// On tape, the speed change is soxr's very high quality (28 bits, linear phase): on one core
// it played 20 s of a tone 355 times faster than real time, where libsamplerate's best sinc
// converter played it 4 times and its fastest 50 times (ours, 44.1 kHz, a ratio of 1.38).
inline constexpr unsigned long kTapeQuality = SOXR_VHQ;

// The frames the stretcher and the resampler take at a time.
inline constexpr int kBlockFrames = 4096;

}  // namespace conform

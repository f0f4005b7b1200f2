// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A loop made longer or shorter to an exact number of frames, heard as a loop: its tail
// goes before its head and its head after its tail, so that the copy repeats without a
// click, a gap or a faded edge. Channels are planar, each the same length. Never throws
// but for memory.
//
//   StretchLoop: the pitch and the key kept, Rubber Band's R3 engine, offline; the head
//                made again after the tail fades into the copy's first frames, closing
//                the wrap on sounds whose phases drift.
//   TapeLoop:    speed and pitch together, as a sampler plays it (soxr, very high
//                quality).

#include <cstdint>
#include <vector>

namespace conform {

using Channels = std::vector<std::vector<float>>;

Channels StretchLoop(const Channels& loop, std::int64_t frames, int rate);
Channels TapeLoop(const Channels& loop, std::int64_t frames, int rate);

}  // namespace conform

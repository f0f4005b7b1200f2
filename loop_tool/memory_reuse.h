// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run reads file after file, and each file's reading allocates and frees a few megabytes
// (decoders, transforms, envelopes). The C library would hand the larger blocks back to the
// system at each free and fault them in again page by page for the next file: 70,000 page
// faults and a twentieth of a run's time on the benchmark's 300 loops, against 1,300 with
// the memory kept (bench/listening_speed; the most memory in use did not grow).

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace loop_tool {

// Keeps freed blocks of up to 16 MiB for reuse; called once, before any thread starts.
inline void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  constexpr int kLargestReused = 16 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestReused);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargestReused);
#endif
}

}  // namespace loop_tool

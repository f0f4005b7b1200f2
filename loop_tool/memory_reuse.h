// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run reads file after file, and each file's reading allocates and frees a few megabytes
// (decoders, transforms, envelopes). The C library would hand the larger blocks back to the
// system at each free and fault them in again page by page for the next file: over the
// listening benchmark's 300 stereo loops on one core, 70,000 page faults and 0.25 s of
// system time (a twentieth of the run), against 1,300 and 0.05 s with them kept; the most
// memory in use stayed at 13 to 15 MiB (/usr/bin/time).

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

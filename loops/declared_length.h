// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many frames a file's header says its audio holds, where the header says it outright
// and a reader may hold it to: the data chunk of a WAV or a Wave64 (PCM and float, whose
// frames are a fixed number of bytes), the COMM chunk of an AIFF. libsndfile reads what
// is there, so a file cut short reads as shorter and whole; against this it shows as cut
// short. Pure; reads only the bytes it is given.
//
//   a WAV whose data chunk says 4 s and holds 3 s    -> 4 s of frames
//   a WAV whose data chunk size is 0 or 0xFFFFFFFF   -> nothing: a stream's writer
//                                                       left it to the reader
//   FLAC, Ogg, MP3, CAF                              -> nothing (decoding tells)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "loops/audio_formats.h"

namespace loops {

// Up to `count` bytes from `offset`; fewer at the end or on an error.
using ReadBytes = std::function<std::string(std::int64_t offset, std::size_t count)>;

std::optional<std::int64_t> DeclaredFrames(FormatId format, const ReadBytes& read);

}  // namespace loops

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a loop's copy at a song's tempo is to be, decided before any sample is made: how
// many beats it holds, how many frames at which rate, the tempo it then has, how much
// longer than the source it is, the key it is in, and its name. Pure; no state.
//
//   4 beats at 90 BPM (2.667 s) to 174 BPM  -> 8 beats, 2.759 s: stretched 3 %, not 48 %
//   the same with --keep-count               -> 4 beats, 1.379 s
//   "break01 - 168 BPM.ogg" to 174, WAV      -> "break01 - 174 BPM.wav"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loops/loop_reading.h"
#include "loops/musical_key.h"

namespace conform {

enum class Method { Stretch, Tape };
enum class OutFormat { Wav, Aiff, Flac };

// "stretch", "tape"; "wav", "aiff", "flac".
std::string_view MethodName(Method method);
std::string_view OutFormatExtension(OutFormat format);

struct ConformOptions {
  double tempo = 120;      // the song's
  bool keepCount = false;  // hold the loop's own count, whatever the stretch
  Method method = Method::Stretch;
  OutFormat format = OutFormat::Wav;
  std::optional<int> rate = {};  // the source's where none
  std::optional<int> bits = {};  // 16 or 24; the source's sample format where none
  bool mono = false;
  std::optional<loops::TempoRange> range = {};  // tempos the user's guessed counts keep to
  bool force = false;                           // replace a copy already there
  bool dryRun = false;                          // only say what would be made
};

// Why the loop gets no copy, or nothing when it has a sure count to make it from: the
// counts --write-tags writes (tags/tag_policy.h: no one-shot, no count only guessed unless
// the user's range leaves it alone, no unmusical tempo, no file cut short), of a length
// known to the frame and no longer than a loop:
//   a one-shot given --beats                 -> "A one-shot has no beat to conform, ..."
//   a length only estimated, over two minutes -> skipped
std::optional<std::string> NothingToConform(const loops::LoopReading& reading,
                                            const std::optional<loops::TempoRange>& range);

struct Shape {
  // The loop in the source: its frames from the first on, its grid's length where it is
  // cut off its grid (the trim the record shows), else the whole file.
  std::int64_t sourceFrames = 0;
  double beatsOut = 0;
  int rateOut = 0;
  std::int64_t framesOut = 0;        // round(beatsOut * 60 * rateOut / tempo)
  double tempoOut = 0;               // the calculator's, of framesOut / rateOut and beatsOut
  double stretch = 0;                // the copy's length over the source loop's
  std::optional<loops::Key> keyOut;  // the source's, moved by the speed on tape
};

// The count times the power of two (1/8 to 8) that brings the stretch nearest 1, unless
// the count is kept; a count under one beat is never made.
Shape ShapeOf(const loops::LoopReading& reading, const ConformOptions& options);

// The copy's file name: the source's, the new tempo in place of its old one (next to
// "bpm"), or else before the extension, in a form the reader takes back:
//   CopyName("break01 - 168 BPM.ogg", 174, Wav)   -> "break01 - 174 BPM.wav"
//   CopyName("house_bpm142.ogg", 128.5, Flac)     -> "house_128.5 BPM.flac"
//   CopyName("kick loop.wav", 120, Aiff)          -> "kick loop 120 BPM.aiff"
std::string CopyName(std::string_view sourceName, double tempo, OutFormat format);

}  // namespace conform

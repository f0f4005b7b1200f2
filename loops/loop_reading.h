// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One loop file read for its tempo: its exact length from the header, its beat count from
// the caller, the file's loop information, a tempo tag or its name, else a guess, and the
// tempo the calculator would give for that length and count.
//
// Reads the formats of loops/audio_formats.h through libsndfile; tags from their bytes
// (loops/tag_blocks.h). The length is header work; listening (the default) decodes the audio, at
// most its first two minutes, a block at a time. Never throws; failures come back as a sentence
// naming the cause.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loops/beat_count.h"
#include "loops/musical_key.h"

namespace loops {

struct LoopOptions {
  std::optional<double> beats;  // the caller's count, which comes before any other
  // The tempos a guess keeps to, when the caller names them; else a guess by length
  // prefers TempoRange{}, and one by ear the listening range.
  std::optional<TempoRange> range;
  // Decode the audio and listen to it (the count, the grid, one-shots); else only the
  // header is read.
  bool listen = true;
};

// What the audio says, where it was listened to.
struct Listening {
  bool oneShot = false;    // one hit, or no repeated hits
  bool ambiguous = false;  // a guessed count whose next best was nearly as likely
  // The tempo the hits follow: on their grid, the length's; nothing without hits to follow.
  std::optional<double> gridTempo = {};
  std::optional<bool> onGrid = {};    // whether the file's length fits that grid
  std::optional<double> trimMs = {};  // the file's length less the beats' at the grid tempo
  double secondsHeard = 0;            // the whole file, or its first two minutes
  std::optional<Key> key = {};        // nothing where no key is clear, or for a one-shot
  // A loop, but no count: its hits follow a grid of which its length holds no candidate
  // count, or no candidate's tempo lies in the range listened for.
  bool noCountFits = false;
  // A key whose pitches fit another key nearly as well: shown, never written.
  bool keyAmbiguous = false;
};

struct LoopReading {
  std::int64_t frames = 0;
  int sampleRate = 0;
  double seconds = 0;  // frames / sampleRate, correctly rounded
  // False where the header gives no exact frame count: an MP3 without the encoder's
  // delay and padding, whose length the decoder only estimates; or where the file holds
  // fewer frames than its header gives (cut short: `frames` is what it holds).
  bool exact = true;
  std::string inexactReason = {};  // why not exact: "The header gives 176400 frames; ..."
  bool cutShort = false;           // the file holds less audio than its header gives
  double beats = 0;                // 0 when beatsFrom is None
  BeatsSource beatsFrom = BeatsSource::Guess;
  // The file's own counts passed over: they make no musical tempo.
  std::vector<BeatsSource> beatsPassedOver = {};
  double tempo = 0;  // core::ConvertBeats(seconds, beats), as the calculator computes it
  Candidates candidates{};
  std::optional<Listening> listening;
};

// The tempo the hits follow where the file is cut off their grid and its count is sure
// (core/off_grid.h); nothing where it is cut on its grid, its hits follow none, its count
// is a guess, or it was not listened to.
std::optional<double> OffGridTempo(const LoopReading& reading);

struct LoopResult {
  std::optional<LoopReading> reading;
  std::string error;  // when there is no reading: "The file is empty.", ...
};

LoopResult ReadLoopFile(const std::string& path, const LoopOptions& options);

// The same from bytes in memory; `name` stands for the file's name (its tempo, its kind).
LoopResult ReadLoopBytes(std::string_view bytes, std::string_view name, const LoopOptions& options);

}  // namespace loops

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's records as text: JSON Lines, CSV (RFC 4180, with a header row), or an
// aligned table for people, all three from one list of columns. One function per line;
// nothing is buffered.

#include <string>
#include <string_view>

#include "conform/conforming.h"
#include "loops/loop_reading.h"
#include "tags/tag_policy.h"

namespace loop_tool {

enum class RecordFormat { Table, Csv, Json };

// `full`: tempo and seconds texts with six decimals instead of three, as the calculator
// writes them with "Rounded results" off.
// `listening`: the records say what listening to the audio found (one_shot, the grid...);
// without it (--fast) they are what the header and metadata give, as they always were.
struct RecordStyle {
  RecordFormat format = RecordFormat::Table;
  bool full = false;
  bool listening = true;
  // `tags`: the records say what --write-tags did: JSON and CSV gain "tags_tempo" and
  // "tags_key" (null where no key was heard), "existing_tempo" and "existing_key" (what a
  // kept place holds), "replaced_tempo" and "replaced_key" (what --force replaced),
  // "tags_note" (what was written), "tags_reason" (why a tag was not written, or what
  // failed) and last "tags", the file's outcome; JSON leaves out the texts that are empty.
  // The table has TEMPO TAG and KEY TAG before FILE, which stays last as the one column of
  // any width.
  bool tags = false;
  // `conform`: the records say what --to made: JSON and CSV gain "conformed" (the copy's
  // path), "beats_out", "frames_out", "tempo_out", "stretch" (its length over the loop's),
  // "method", "key_out", "conform_reason" and "conform" (made, would-make, skipped,
  // failed); the table BEATS OUT, TEMPO OUT, STRETCH and COPY before FILE.
  bool conform = false;
  // How key_text and the table's KEY name a key (the JSON "key" is always the standard name).
  loops::KeyNotation keyNotation = loops::KeyNotation::Standard;
};

// The line before the first record; empty for JSON Lines.
std::string HeaderLine(const RecordStyle& style);

// A file's record, ending in its line break. Read by header only (--fast):
//   JSON: {"path":"a.wav","frames":88200,"sample_rate":44100,"seconds":2,"exact":true,
//          "beats":4,"beats_from":"guess","tempo":120,"tempo_text":"120.000",
//          "candidates":[{"beats":1,"tempo":30},...,{"beats":4,"tempo":120,"chosen":true},...]}
//   CSV:  a.wav,88200,44100,2,true,4,guess,120,120.000
//   table:     120.000       4  guess              2.000  a.wav
// Listened to, JSON and CSV gain one_shot, grid_tempo, grid_tempo_text, on_grid, trim_ms,
// ambiguous, seconds_heard, key ("F# minor", or null) and key_text ("F#m") after
// tempo_text; the table GRID and TRIM after TEMPO, filled where the file is off its grid,
// and KEY after FROM. A one-shot that nothing gives a count has beats, tempo and
// tempo_text null (in the table "-"), beats_from "none" (in the table "one-shot").
// Numbers are written in the fewest digits that read back as the very double. In the
// table a length the header only estimates, and the tempo from it, carry "~"; CSV and
// JSON say it with "exact". A path is written as UTF-8; its bytes that are not UTF-8
// become the escapes \udc80 to \udcff in JSON (as Python's surrogateescape reads them
// back to the same bytes), and stay as they are in the table and CSV.
std::string RecordLine(const RecordStyle& style, std::string_view path,
                       const loops::LoopReading& reading, const tags::Tagging* tagging = nullptr,
                       const conform::Conformed* conformed = nullptr);

// A file that could not be read: its JSON record {"path":...,"error":...}. (The table and
// CSV report errors on standard error, through ErrorMessage.)
std::string ErrorLine(std::string_view path, std::string_view error);
// "tremlet-loop: PATH: TEXT\n", for standard error: an error, or a notice about the walk.
std::string ErrorMessage(std::string_view path, std::string_view error);

}  // namespace loop_tool

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many beats a loop holds, when the file's data says nothing of it or says it only
// as a tempo. No state: ChooseBeats calls the evidence's callbacks, each at most once, and
// keeps nothing of them.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace loops {

// Where a loop's beat count came from, most trusted first; None for a one-shot that
// nothing gives a count.
enum class BeatsSource { Option, LoopInfo, Tag, Name, Guess, None };

// "option", "loop-info", "tag", "name", "guess", "none".
std::string_view BeatsSourceName(BeatsSource source);

// The tempos a guess prefers, in BPM: from min up to, not including, max.
struct TempoRange {
  double min = 80;
  double max = 160;
};

// The tempos music is played at. A count stated by a file (its loop information, a tempo
// tag, its name) is believed only where it makes a tempo in this range: a metronome's
// marks run from 40 to 208, and a loop's count may halve or double what a player calls
// its tempo. Outside it lie the acid chunk of a 0.4 s tom that says 4 beats (619 BPM), an
// index beside "bpm" in a name, and a tempo tag of 0.
inline constexpr TempoRange kMusicalTempos = {30, 300};

struct Candidate {
  int beats;
  double tempo;  // ConvertBeats(seconds, beats), as the calculator computes it
};

// The counts a loop may hold: 1, 2, 4 ... 64 beats, and past 64 those that still make a
// musical tempo (a loop of minutes holds hundreds of beats).
inline constexpr int kMostUsualBeats = 64;
using Candidates = std::vector<Candidate>;

// The tempo of the loop at each candidate count:
//   CandidatesFor(2)[2]      -> {4, 120}
//   CandidatesFor(2).size()  -> 7           // 1 to 64 beats
//   CandidatesFor(120).back() -> {512, 256}  // two minutes hold up to 512 beats
Candidates CandidatesFor(double seconds);

// Whether a tempo lies in the range: from its low end up to, not including, its high end,
// so that in a range of one octave, such as 80 to 160, exactly one candidate lies.
bool InRange(double tempo, TempoRange range);

// Whether the range leaves a single candidate: then a count guessed in it is the range's.
//   OnlyCountInRange(CandidatesFor(2), {80, 160})  -> true   // 120 BPM, 4 beats
//   OnlyCountInRange(CandidatesFor(2), {50, 250})  -> false  // 60, 120 and 240 BPM
bool OnlyCountInRange(const Candidates& candidates, TempoRange range);

// The candidate whose tempo lies in the range: in an octave such as the default, exactly
// one does. Where more do (a wider range), the one nearest the range's middle by ratio
// (its geometric mean); on an exact tie, the one with more beats. Where none does (a
// range narrower than an octave), the one nearest the range by ratio:
//   GuessBeats(CandidatesFor(2), {})           -> 4    // 120 BPM
//   GuessBeats(CandidatesFor(1.5), {})         -> 2    // 80 BPM; 160 is past the range
//   GuessBeats(CandidatesFor(2.4), {})         -> 4    // 100 BPM
//   GuessBeats(CandidatesFor(1), {100, 110})   -> 2    // 120 BPM is nearest (60 is not)
int GuessBeats(const Candidates& candidates, TempoRange range);

// The whole number of beats nearest to what the loop holds at the tempo, at least one:
//   BeatsAtTempo(5.714, 168) -> 16
//   BeatsAtTempo(0.1, 120)   -> 1
double BeatsAtTempo(double seconds, double tempo);

// Whether a tempo is one music is played at (kMusicalTempos).
bool MusicalTempo(double tempo);

// A tempo written in a file name: a musical tempo next to "BPM" in any case, before it or
// after it, with at most one space, dash or underscore between. A number with a leading
// zero is an index, never a tempo:
//   TempoInName("break01 - 168 BPM.ogg")    -> 168
//   TempoInName("kick_120bpm.wav")          -> 120
//   TempoInName("pad 92.5 BPM.flac")        -> 92.5
//   TempoInName("Drums_Bpm95_Amin.wav")     -> 95      // after it too
//   TempoInName("house_loop01_bpm142.ogg")  -> 142     // not the index 01
//   TempoInName("7bpm house.ogg")           -> nothing // no tempo
//   TempoInName("loop 4 bars.wav")          -> nothing
std::optional<double> TempoInName(std::string_view fileName);

// The same, with where it is in the name (after the last '/'): the number, "bpm" and what
// lies between, as [begin, end):
//   FindTempoInName("break01 - 168 BPM.ogg") -> {168, 10, 17}   // "168 BPM"
struct NamedTempo {
  double tempo;
  std::size_t begin;
  std::size_t end;
};
std::optional<NamedTempo> FindTempoInName(std::string_view fileName);

// A tempo tag's text as a tempo, or nothing when it is none: "168", "92.5", " 120 BPM".
std::optional<double> TempoInTag(std::string_view text);

// A tempo as a file's data gives it, when it gives one: a positive number (0 is a tag or
// an acid chunk that says nothing). Whether it is a musical one is ChooseBeats's question.
std::optional<double> UsableTempo(double tempo);

// The count heard in the audio among the candidates: nothing for a one-shot, or where no
// candidate fits; ambiguous where the hits follow no clear grid at its tempo, or another
// count was nearly as likely.
struct HeardCount {
  std::optional<int> beats;
  bool ambiguous = false;
  // No count: hits follow a grid, but the file holds no candidate count of its beats, or no
  // candidate lies in the range listened for. Not a one-shot.
  bool noCountFits = false;
};

// What is known of a loop's beats, in the order it is trusted. The tag is read only when
// nothing before it decides, since reading it costs more than the rest together.
struct BeatsEvidence {
  std::optional<double> option;     // the user's count
  std::optional<double> loopBeats;  // the file's loop information: its count...
  std::optional<double> loopTempo;  // ...or only its tempo
  std::function<std::optional<double>()> tagTempo;
  std::string_view name;  // the file's name, which may carry a tempo
  // The count heard in the audio, where it was listened to. Not listened to, the guess is
  // the candidate whose tempo lies in the range.
  std::function<HeardCount()> heardBeats;
};

struct BeatsChoice {
  double beats;
  BeatsSource from;
  bool ambiguous = false;  // a count heard, but not surely
  // The file's statements passed over: counts that make no musical tempo.
  std::vector<BeatsSource> passedOver = {};
};

// The first of the evidence that gives a count; a tempo gives the whole count nearest it
// (BeatsAtTempo). A file's count or tempo is passed over where either it or the tempo of
// the count it gives is not musical. With none, the count heard, or else the guess among
// the candidates:
//   ChooseBeats(2, {.option = 3, .loopBeats = 8}, ...)         -> {3, Option}
//   ChooseBeats(5.714, {.name = "break - 168 BPM.ogg"}, ...)    -> {16, Name}
//   ChooseBeats(0.388, {.loopBeats = 4}, ...)                   -> the count heard, and
//                                                                  LoopInfo passed over
//   ChooseBeats(2, {}, CandidatesFor(2), {})                    -> {4, Guess}
BeatsChoice ChooseBeats(double seconds, const BeatsEvidence& evidence, const Candidates& candidates,
                        TempoRange range);

}  // namespace loops

// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/tagging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/field_number.h"
#include "loop_tool/file_replacement.h"
#include "loops/tag_writing.h"

namespace loop_tool {
namespace {

// A failure carries its reason in `error` and no existing tempo. Every failing path below returns
// through here, so the outcome and the empty third field stay together.
Tagging Failed(std::string error) {
  return {TagsOutcome::Failed, std::move(error), {}};
}

// What reading the copy gives must be what reading the file gave: its length, and the
// count from the places just written.
std::optional<std::string> ReadsBackDifferently(const std::string& copyPath,
                                                const loops::LoopReading& reading) {
  // The copy is read by header only, with no count or range from the user. Its count can then come
  // only from what the file itself carries, and the check below demands that it come from loop
  // information or a tag.
  const loops::LoopResult copy = loops::ReadLoopFile(
      copyPath, {.beats = std::nullopt, .range = std::nullopt, .listen = false});
  if (!copy.reading) {
    return "The copy cannot be read back: " + copy.error;
  }
  const loops::LoopReading& back = *copy.reading;
  // Tagging must not change the audio, so both the frame count and the sample rate must match;
  // either one alone could change the seconds and so the tempo.
  if (back.frames != reading.frames || back.sampleRate != reading.sampleRate) {
    return std::string("The copy reads back with another length.");
  }
  // Beats and tempo are compared as exact doubles. The copy must give the very count and tempo the
  // reading has, and give them from the places just written; a count found in its name or by
  // guessing would not prove the write.
  if (back.beats != reading.beats || back.tempo != reading.tempo ||
      (back.beatsFrom != loops::BeatsSource::LoopInfo &&
       back.beatsFrom != loops::BeatsSource::Tag)) {
    return std::string("The copy's tags do not read back as the loop's count.");
  }
  return std::nullopt;
}

// A guess that the audio does not make sure of: a count by length alone (not listened to),
// or one heard as ambiguous; unless the user's range leaves that count alone.
bool UnsureGuess(const loops::LoopReading& reading, const std::optional<loops::TempoRange>& range) {
  // Only a guessed count can be unsure. A count from loop information, a tag, the name or --beats
  // is written as given.
  if (reading.beatsFrom != loops::BeatsSource::Guess) {
    return false;
  }
  // Where the user's range leaves one candidate count, that count is taken as the user's own and
  // is not doubted.
  if (range && loops::OnlyCountInRange(reading.candidates, *range)) {
    return false;
  }
  // Without listening (--fast) nothing backs the guess, so it is unsure; when the audio was
  // listened to, only an ambiguous hearing makes it so.
  return !reading.listening || reading.listening->ambiguous;
}

}  // namespace

std::string_view TagsOutcomeName(TagsOutcome outcome) {
  switch (outcome) {
    case TagsOutcome::Written:
      return "written";
    case TagsOutcome::Unchanged:
      return "unchanged";
    case TagsOutcome::Kept:
      return "kept";
    case TagsOutcome::WouldWrite:
      return "would-write";
    case TagsOutcome::Skipped:
      return "skipped";
    case TagsOutcome::Failed:
      return "failed";
  }
  // This is reached only for a value outside the listed enumerators, which then has an empty name.
  return {};
}

double TempoToWrite(const loops::LoopReading& reading) {
  // The grid's tempo wins only where listening found the file off its grid and also gave a grid
  // tempo; in every other case the tempo from length and count is written.
  if (reading.listening && reading.listening->onGrid == false && reading.listening->gridTempo) {
    return *reading.listening->gridTempo;
  }
  return reading.tempo;
}

namespace {

// What a file's places call for: the places to write, or an outcome without writing.
struct Plan {
  std::vector<loops::TagPlace> places;
  std::optional<Tagging> outcome;
};

Plan PlanTags(loops::TagFormat format, const loops::TempoTags& now,
              const loops::LoopReading& reading, bool force) {
  // Each place holds nothing, the count, or another count.
  Plan plan;
  // Each place the format offers is sorted three ways. An empty place is to be written, and one
  // holding the same count is left alone. One holding another count ends planning as Kept, unless
  // forced, in which case it is rewritten.
  for (const loops::TagPlace place : loops::TempoPlaces(format)) {
    bool held = false;
    bool heldRight = true;
    for (const loops::PlacedTempo& tempo : now.tempos) {
      if (tempo.place == place) {
        held = true;
        if (tempo.beats != reading.beats) {
          heldRight = false;
          if (!force) {
            // Kept reports the text of the first differing tempo met, as the file carries it, in
            // existingTempo.
            plan.outcome = Tagging{TagsOutcome::Kept, {}, tempo.text};
            return plan;
          }
        }
      }
    }
    if (!held || !heldRight) {
      plan.places.push_back(place);
    }
  }
  // Every place already gives the count, so nothing is written and the file is reported Unchanged.
  if (plan.places.empty()) {
    plan.outcome = Tagging{TagsOutcome::Unchanged, {}, {}};
    return plan;
  }
  const double tempo = TempoToWrite(reading);
  // A tempo that differs from reading.tempo can only come from TempoToWrite's grid branch, so
  // reading.listening is set whenever the body runs. If that tempo over the file's seconds gives
  // another count, no reader would get the loop's count back.
  if (const double heard = loops::BeatsAtTempo(reading.seconds, tempo);
      tempo != reading.tempo && heard != reading.beats) {
    // No place can carry it: any reader takes the grid's tempo to another count.
    const long trim = std::lround(reading.listening->trimMs.value_or(0));
    plan.outcome = Failed(
        "It is cut " + std::to_string(std::labs(trim)) + " ms " + (trim < 0 ? "short of" : "past") +
        " its grid, half a beat or more: the grid's " + core::FormatFieldNumber(tempo, true) +
        " BPM would read back as " + core::FormatFieldNumberExactly(heard) + " beats, not " +
        core::FormatFieldNumberExactly(reading.beats) + ".");
    return plan;
  }
  // Every place to write is checked before any writing starts. The first place that cannot carry
  // these seconds, count and tempo fails the whole file, so no file gets only some of its places.
  for (const loops::TagPlace place : plan.places) {
    if (auto reason = loops::CannotCarry(place, reading.seconds, reading.beats, tempo)) {
      plan.outcome = Failed(*reason);
      return plan;
    }
  }
  return plan;
}

// The tagged copy made, checked and put in the file's place, step by step.
Tagging Replace(const Original& original, loops::TagFormat format,
                const std::vector<loops::TagPlace>& places, const loops::LoopReading& reading,
                const TaggingOptions& options) {
  // When options.afterStep is set, it is told each stage that has finished, together with the
  // temporary copy's path.
  auto step = [&](TaggingStep done, const std::string& temporary) {
    if (options.afterStep) {
      options.afterStep(done, temporary);
    }
  };
  Replacement copy;
  // The order is: create the copy, write it tagged from the original's descriptor and size, finish
  // it, compare it, read it back, and only then replace. Each failure before Replace returns
  // before the file is replaced.
  if (std::string error = copy.Create(original); !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Created, copy.path());
  if (std::string error =
          loops::WriteTaggedCopy(format, original.fd(), original.status().st_size, copy.path(),
                                 copy.fd(), places, reading.beats, TempoToWrite(reading));
      !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Copied, copy.path());
  if (std::string error = copy.Finish(original); !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Finished, copy.path());
  // The copy is checked in two ways: against the original for the places written, then by reading
  // it back as the tool would. A difference in either fails with the file left as it was.
  if (auto difference = loops::CompareCopy(format, original.path(), original.fd(), copy.path(),
                                           copy.fd(), places)) {
    return Failed(*difference + " The file is left as it was.");
  }
  if (auto difference = ReadsBackDifferently(copy.path(), reading)) {
    return Failed(*difference + " The file is left as it was.");
  }
  step(TaggingStep::Verified, copy.path());
  // Only a copy that passed both checks (Verified) takes the file's place.
  if (std::string error = copy.Replace(original); !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Replaced, copy.path());
  return {TagsOutcome::Written, {}, {}};
}

}  // namespace

Tagging TagLoopFile(const std::string& path, const loops::LoopReading& reading,
                    const TaggingOptions& options) {
  // The checks that need only the reading come first, so a skipped file is never opened.
  if (reading.beatsFrom == loops::BeatsSource::None) {
    return {TagsOutcome::Skipped, "A one-shot has no tempo to write.", {}};
  }
  if (UnsureGuess(reading, options.range)) {
    return {TagsOutcome::Skipped,
            "The count is a guess: no clear rhythm, or another count is nearly as likely. Give "
            "it with --beats, or the tempos it keeps to with --range.",
            {}};
  }
  Original original;
  if (std::string error = original.Open(path); !error.empty()) {
    return Failed(std::move(error));
  }
  // The format comes from the opened file's descriptor. A file that no taggable format matches
  // fails with the reason given by TaggableFormatOf.
  const loops::TaggableFile taggable = loops::TaggableFormatOf(original.fd());
  if (!taggable.format) {
    return Failed(taggable.error);
  }
  const loops::TempoTags now =
      loops::ReadTempoTags(*taggable.format, original.path(), original.fd(), reading.seconds);
  if (!now.error.empty()) {
    return Failed(now.error);
  }
  const Plan plan = PlanTags(*taggable.format, now, reading, options.force);
  if (plan.outcome) {
    return *plan.outcome;
  }
  // This runs before the dry-run return, so would-write is reported only for a file whose
  // replacement does not already fail here.
  if (std::string error = original.CannotReplace(); !error.empty()) {
    return Failed(std::move(error));
  }
  if (options.dryRun) {
    return {TagsOutcome::WouldWrite, {}, {}};
  }
  return Replace(original, *taggable.format, plan.places, reading, options);
}

}  // namespace loop_tool

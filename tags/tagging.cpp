// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tagging.h"

#include <algorithm>
#include <vector>

#include "tags/file_replacement.h"
#include "tags/tag_comparison.h"
#include "tags/tag_copying.h"
#include "tags/tag_reading.h"

namespace tags {
namespace {

// What reading the copy gives must be what reading the file gave: its length, and the
// count from the places just written (the policy's prediction, confirmed on the file); and
// the key in the places it was written to.
std::optional<std::string> ReadsBackDifferently(const loops::AudioFormat& format,
                                                const std::string& copyPath, int copyFd,
                                                const loops::LoopReading& reading,
                                                const TagWrites& writes) {
  // The copy is read with no count, range or listening given, so its beats come only from what the
  // file itself holds.
  const loops::LoopResult copy = loops::ReadLoopFile(
      copyPath, {.beats = std::nullopt, .range = std::nullopt, .listen = false});
  if (!copy.reading) {
    return "The copy cannot be read back: " + copy.error;
  }
  const loops::LoopReading& back = *copy.reading;
  if (back.frames != reading.frames || back.sampleRate != reading.sampleRate) {
    return std::string("The copy reads back with another length.");
  }
  // When a tempo was written, the beats and tempo must match exactly. They must also come from
  // loop info or a tag; a matching count from any other source still fails.
  const bool countWritten = !writes.tempoPlaces.empty();
  if (countWritten && (back.beats != reading.beats || back.tempo != reading.tempo ||
                       (back.beatsFrom != loops::BeatsSource::LoopInfo &&
                        back.beatsFrom != loops::BeatsSource::Tag))) {
    return std::string("The copy's tags do not read back as the loop's count.");
  }
  // Only the places that a key was written to are checked. Each must hold a key that SameKey
  // accepts, and keys in other places are not looked at.
  if (writes.key && !writes.keyPlaces.empty()) {
    const TempoTags held = ReadTempoTags(format, copyFd, reading.seconds);
    for (const TagPlace place : writes.keyPlaces) {
      const bool there = std::any_of(held.keys.begin(), held.keys.end(), [&](const PlacedKey& key) {
        return key.place == place && SameKey(key, *writes.key);
      });
      if (!there) {
        return std::string("The copy's tags do not read back as the loop's key.");
      }
    }
  }
  return std::nullopt;
}

// The tagged copy made, checked and put in the file's place, step by step: empty where it
// is in place, else why not; `after` what failed once it was (its folder's flush).
std::string Replace(const Original& original, const loops::AudioFormat& format,
                    const TagWrites& writes, const loops::LoopReading& reading,
                    const TaggingOptions& options, std::string& after) {
  // The hook, if set, is given the step just done and the temporary path, so a test can stop the
  // write after any step.
  auto step = [&](TaggingStep done, const std::string& temporary) {
    if (options.afterStep) {
      options.afterStep(done, temporary);
    }
  };
  // The copy is only put in the file's place after both the byte comparison and the read-back
  // agree. Every earlier return happens before copy.Replace runs.
  Replacement copy;
  if (std::string error = copy.Create(original); !error.empty()) {
    return error;
  }
  step(TaggingStep::Created, copy.path());
  if (std::string error = WriteTaggedCopy(format, original.fd(), original.status().st_size,
                                          copy.path(), copy.fd(), writes);
      !error.empty()) {
    return error;
  }
  step(TaggingStep::Copied, copy.path());
  if (std::string error = copy.Finish(original); !error.empty()) {
    return error;
  }
  step(TaggingStep::Finished, copy.path());
  if (auto difference = CompareCopy(format, original.fd(), copy.fd(), writes)) {
    return *difference + " The file is left as it was.";
  }
  if (auto difference = ReadsBackDifferently(format, copy.path(), copy.fd(), reading, writes)) {
    return *difference + " The file is left as it was.";
  }
  step(TaggingStep::Verified, copy.path());
  // A failure before the copy is in place is returned as the error. A problem after it is in place
  // goes to `after`, and the empty return lets the caller count the file as written.
  const Placed placed = copy.Replace(original, options.flushFolder);
  if (!placed.placed) {
    return placed.problem;
  }
  step(TaggingStep::Replaced, copy.path());
  after = placed.problem;
  return {};
}

// Every tag that was to be written has `outcome`; the file's follows.
void Settle(Tagging& done, TagsOutcome outcome) {
  // Only tags still waiting to be written take the outcome; tags that were skipped or kept keep
  // theirs, and the file's outcome is worked out again from both.
  if (done.tempo == TagsOutcome::WouldWrite) {
    done.tempo = outcome;
  }
  if (done.key == TagsOutcome::WouldWrite) {
    done.key = outcome;
  }
  done.outcome = FileOutcome(done.tempo, done.key);
}

// Nothing to write, whatever the file holds: every tag skipped with its reason.
Tagging Skipped(const loops::LoopReading& reading, std::string reason) {
  Tagging done;
  done.tempo = TagsOutcome::Skipped;
  // The key gets an outcome only when a key was heard; otherwise it stays as Tagging sets it by
  // default.
  if (reading.listening && reading.listening->key) {
    done.key = TagsOutcome::Skipped;
  }
  done.outcome = TagsOutcome::Skipped;
  done.reason = std::move(reason);
  return done;
}

Tagging Failed(const loops::LoopReading& reading, std::string failure) {
  // Built on Skipped, so the key gets Failed only when a key was heard. The message is stored both
  // as the reason and as the failure.
  Tagging done = Skipped(reading, {});
  done.tempo = TagsOutcome::Failed;
  done.key = done.key ? std::optional(TagsOutcome::Failed) : std::nullopt;
  done.outcome = TagsOutcome::Failed;
  done.reason = failure;
  done.failure = std::move(failure);
  return done;
}

}  // namespace

Tagging TagLoopFile(const std::string& path, const loops::LoopReading& reading,
                    const TaggingOptions& options) {
  // Nothing to write whatever the file holds: it is not even opened.
  const std::optional<std::string> noTempo = NoTempoToWrite(reading, options.range);
  const std::optional<std::string> noKey = NoKeyToWrite(reading);
  const bool keyHeard = reading.listening && reading.listening->key;
  // The file is skipped when there is no tempo to write and either no key was heard or the key has
  // nothing to write. Each reason that is set is joined with a space: with no tempo "X" and no key
  // "Y", the reason is "X Y".
  if (noTempo && (!keyHeard || noKey)) {
    return Skipped(reading, *noTempo + (noKey ? " " + *noKey : std::string()));
  }
  Original original;
  if (std::string error = original.Open(path); !error.empty()) {
    return Failed(reading, std::move(error));
  }
  // A file another run has locked is skipped, not failed.
  if (std::string busy = original.Lock(); !busy.empty()) {
    return Skipped(reading, std::move(busy));
  }
  const TaggableFile taggable = TaggableFormatOf(original.fd());
  if (taggable.format == nullptr) {
    return Skipped(reading, taggable.error);
  }
  const TempoTags now = ReadTempoTags(*taggable.format, original.fd(), reading.seconds);
  // Only a read error stops the run here. An `unkeepable` reason goes on to the policy inside
  // `now`.
  if (!now.error.empty()) {
    return Failed(reading, now.error);
  }
  const Plan plan = PlanTags(*taggable.places, now, reading, {options.force, options.range});
  Tagging done;
  done.tempo = plan.tempo;
  done.key = plan.key;
  done.reason = plan.reason;
  done.existingTempo = plan.existingTempo;
  done.existingKey = plan.existingKey;
  done.replacedTempo = plan.replacedTempo;
  done.replacedKey = plan.replacedKey;
  done.outcome = FileOutcome(done.tempo, done.key);
  // Any outcome but WouldWrite returns before anything is written.
  if (done.outcome != TagsOutcome::WouldWrite) {
    return done;
  }
  done.note = WritesNote(plan.writes);
  // This check comes before the dry run, so a dry run also reports a file that could not be
  // replaced.
  if (std::string error = original.CannotReplace(); !error.empty()) {
    done.failure = error;
    done.reason = error;
    done.note.clear();
    Settle(done, TagsOutcome::Failed);
    return done;
  }
  if (options.dryRun) {
    return done;
  }
  std::string after;
  if (std::string error = Replace(original, *taggable.format, plan.writes, reading, options, after);
      !error.empty()) {
    done.failure = error;
    // The write's error comes before the policy's reason, so the first sentence says what failed.
    done.reason = error + (done.reason.empty() ? "" : " " + done.reason);
    done.note.clear();
    Settle(done, TagsOutcome::Failed);
    return done;
  }
  // The file counts as written even when `after` holds a problem, such as its folder not being
  // flushed; that problem is recorded as the failure.
  Settle(done, TagsOutcome::Written);
  if (!after.empty()) {
    done.failure = after;
    done.reason = after + (done.reason.empty() ? "" : " " + done.reason);
  }
  return done;
}

}  // namespace tags

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tagging.h"

#include <algorithm>
#include <vector>

#include "tags/file_replacement.h"
#include "tags/tempo_tags.h"

namespace tags {
namespace {

Tagging Failed(std::string reason) {
  return {TagsOutcome::Failed, std::move(reason), {}};
}

// What reading the copy gives must be what reading the file gave: its length, and the
// count from the places just written (the policy's prediction, confirmed on the file); and
// the key in the places it was written to.
std::optional<std::string> ReadsBackDifferently(const loops::AudioFormat& format,
                                                const std::string& copyPath, int copyFd,
                                                const loops::LoopReading& reading,
                                                const TagWrites& writes) {
  const loops::LoopResult copy = loops::ReadLoopFile(
      copyPath, {.beats = std::nullopt, .range = std::nullopt, .listen = false});
  if (!copy.reading) {
    return "The copy cannot be read back: " + copy.error;
  }
  const loops::LoopReading& back = *copy.reading;
  if (back.frames != reading.frames || back.sampleRate != reading.sampleRate) {
    return std::string("The copy reads back with another length.");
  }
  const bool countWritten = !writes.tempoPlaces.empty();
  if (countWritten && (back.beats != reading.beats || back.tempo != reading.tempo ||
                       (back.beatsFrom != loops::BeatsSource::LoopInfo &&
                        back.beatsFrom != loops::BeatsSource::Tag))) {
    return std::string("The copy's tags do not read back as the loop's count.");
  }
  if (writes.key && !writes.keyPlaces.empty()) {
    const TempoTags held = ReadTempoTags(format, copyPath, copyFd, reading.seconds);
    for (const loops::TagPlace place : writes.keyPlaces) {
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

// The tagged copy made, checked and put in the file's place, step by step.
Tagging Replace(const Original& original, const loops::AudioFormat& format, const TagWrites& writes,
                const loops::LoopReading& reading, const TaggingOptions& options) {
  auto step = [&](TaggingStep done, const std::string& temporary) {
    if (options.afterStep) {
      options.afterStep(done, temporary);
    }
  };
  Replacement copy;
  if (std::string error = copy.Create(original); !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Created, copy.path());
  if (std::string error = WriteTaggedCopy(format, original.fd(), original.status().st_size,
                                          copy.path(), copy.fd(), writes);
      !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Copied, copy.path());
  if (std::string error = copy.Finish(original); !error.empty()) {
    return Failed(std::move(error));
  }
  step(TaggingStep::Finished, copy.path());
  if (auto difference =
          CompareCopy(format, original.path(), original.fd(), copy.path(), copy.fd(), writes)) {
    return Failed(*difference + " The file is left as it was.");
  }
  if (auto difference = ReadsBackDifferently(format, copy.path(), copy.fd(), reading, writes)) {
    return Failed(*difference + " The file is left as it was.");
  }
  step(TaggingStep::Verified, copy.path());
  const Placed placed = copy.Replace(original, options.flushFolder);
  if (!placed.placed) {
    return Failed(placed.problem);
  }
  step(TaggingStep::Replaced, copy.path());
  return {TagsOutcome::Written, placed.problem, {}, {}};
}

}  // namespace

Tagging TagLoopFile(const std::string& path, const loops::LoopReading& reading,
                    const TaggingOptions& options) {
  // Without a tempo to write, a key heard may still go in.
  const std::optional<Tagging> noTempo = NothingToWrite(reading, options.range);
  const bool keyHeard =
      reading.listening && reading.listening->key && !reading.listening->keyAmbiguous;
  if (noTempo && (!keyHeard || reading.cutShort)) {
    return *noTempo;
  }
  Original original;
  if (std::string error = original.Open(path); !error.empty()) {
    return Failed(std::move(error));
  }
  const TaggableFile taggable = TaggableFormatOf(original.fd());
  if (taggable.format == nullptr) {
    return Failed(taggable.error);
  }
  const TempoTags now =
      ReadTempoTags(*taggable.format, original.path(), original.fd(), reading.seconds);
  if (!now.error.empty()) {
    return Failed(now.error);
  }
  const Plan plan = PlanTags(*taggable.format, now, reading, options.force, !noTempo);
  if (plan.outcome) {
    // The key already there, or kept: with the tempo skipped, nothing was done.
    return noTempo && plan.outcome->outcome == TagsOutcome::Unchanged ? *noTempo : *plan.outcome;
  }
  if (std::string error = original.CannotReplace(); !error.empty()) {
    return Failed(std::move(error));
  }
  Tagging done = options.dryRun
                     ? Tagging{TagsOutcome::WouldWrite, {}, {}}
                     : Replace(original, *taggable.format, plan.writes, reading, options);
  if (done.outcome == TagsOutcome::WouldWrite || done.outcome == TagsOutcome::Written) {
    done.existingTempo = plan.existingTempo;
    done.existingKey = plan.existingKey;
    if (noTempo && done.reason.empty()) {
      done.reason = "The key only: " + noTempo->reason;
    }
  }
  return done;
}

}  // namespace tags

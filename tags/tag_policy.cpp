// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_policy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/field_number.h"

namespace tags {
namespace {

Tagging Failed(std::string reason) {
  return {TagsOutcome::Failed, std::move(reason), {}};
}

std::string Article(loops::TagPlace place) {
  return place == loops::TagPlace::Vorbis ? "A " : "An ";
}

std::string Beats(double beats) {
  return core::FormatFieldNumberExactly(beats);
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
  return {};
}

std::optional<Tagging> NothingToWrite(const loops::LoopReading& reading,
                                      const std::optional<loops::TempoRange>& range) {
  if (reading.cutShort) {
    return Tagging{TagsOutcome::Skipped, reading.inexactReason + " Its length is no loop's.", {}};
  }
  if (reading.beatsFrom == loops::BeatsSource::None) {
    const bool noFit = reading.listening && reading.listening->noCountFits;
    return Tagging{TagsOutcome::Skipped,
                   noFit ? "No count fits: its hits follow a beat of which its length holds no "
                           "count of 1, 2, 4 ... beats. Give it with --beats, or the tempos it "
                           "keeps to with --range."
                         : "A one-shot has no tempo to write.",
                   {}};
  }
  const bool guessed = reading.beatsFrom == loops::BeatsSource::Guess;
  const bool rangeChose = range && loops::OnlyCountInRange(reading.candidates, *range);
  const bool heardClearly = reading.listening && !reading.listening->ambiguous;
  if (guessed && !rangeChose && !heardClearly) {
    return Tagging{TagsOutcome::Skipped,
                   "The count is a guess: no clear rhythm, or another count is nearly as "
                   "likely. Give it with --beats, or the tempos it keeps to with --range.",
                   {}};
  }
  return std::nullopt;
}

double TempoToWrite(const loops::LoopReading& reading) {
  return loops::OffGridTempo(reading).value_or(reading.tempo);
}

std::optional<std::string> CannotCarry(loops::TagPlace place, const loops::LoopReading& reading,
                                       double tempo) {
  if (place == loops::TagPlace::Acid) {
    // The chunk states the count itself, as a whole number.
    const double beats = reading.beats;
    if (beats != std::floor(beats) || beats < 1 || beats > 0xFFFFFFFFu) {
      return "An acid chunk holds a whole number of beats, not " + Beats(beats) + ".";
    }
    return std::nullopt;
  }
  const std::string text = TempoText(place, tempo);
  const std::optional<double> readBack = BeatsOfTempoText(text, reading.seconds);
  if (readBack == reading.beats) {
    return std::nullopt;
  }
  if (const auto grid = loops::OffGridTempo(reading);
      grid && *grid == tempo && loops::BeatsAtTempo(reading.seconds, tempo) != reading.beats) {
    // No place can carry it: any reader takes the grid's tempo to another count.
    const long trim = std::lround(reading.listening->trimMs.value_or(0));
    return "It is cut " + std::to_string(std::labs(trim)) + " ms " +
           (trim < 0 ? "short of" : "past") + " its grid, half a beat or more: the grid's " +
           core::FormatFieldNumber(tempo, true) + " BPM would read back as " +
           Beats(loops::BeatsAtTempo(reading.seconds, tempo)) + " beats, not " +
           Beats(reading.beats) + ".";
  }
  const std::string placed =
      Article(place) + std::string(loops::TagPlaceName(place)) + " of " + text;
  if (!readBack) {
    return placed + " is no tempo a reader takes.";
  }
  return placed + " would read back as " + Beats(*readBack) + " beats, not " +
         Beats(reading.beats) + ".";
}

namespace {

// What the places call for, for the tempo or the key alike: those to write (holding nothing
// or another value), and whether another value there is kept, with its text.
struct PlacesCall {
  std::vector<loops::TagPlace> places;
  bool kept = false;
  std::string existing;
};

// `held` lists what the file's places hold; `isLoops` tells one that is the loop's own.
template <typename Held, typename IsLoops>
PlacesCall CallOf(const loops::AudioFormat& format, const std::vector<Held>& held, IsLoops isLoops,
                  bool force) {
  PlacesCall call;
  for (const loops::TagPlace place : format.Places()) {
    bool holds = false;
    bool right = true;
    for (const Held& value : held) {
      if (value.place == place) {
        holds = true;
        if (!isLoops(value)) {
          right = false;
          call.existing = value.text;
        }
      }
    }
    call.kept = call.kept || (!right && !force);
    if (!holds || !right) {
      call.places.push_back(place);
    }
  }
  if (call.kept) {
    call.places.clear();
  }
  if (force) {
    call.existing.clear();
  }
  return call;
}

}  // namespace

Plan PlanTags(const loops::AudioFormat& format, const TempoTags& now,
              const loops::LoopReading& reading, bool force, bool withTempo) {
  Plan plan;
  plan.writes.beats = reading.beats;
  plan.writes.tempo = TempoToWrite(reading);
  PlacesCall tempo;
  if (withTempo) {
    tempo = CallOf(
        format, now.tempos,
        [&](const PlacedTempo& placed) { return placed.beats == reading.beats; }, force);
  }
  PlacesCall key;
  plan.writes.key =
      reading.listening && !reading.listening->keyAmbiguous ? reading.listening->key : std::nullopt;
  if (plan.writes.key) {
    key = CallOf(
        format, now.keys,
        [&](const PlacedKey& placed) { return SameKey(placed, *plan.writes.key); }, force);
    // No new acid chunk for a root note alone: it would say 0 beats at 0 BPM.
    const bool hasAcid =
        std::any_of(now.tempos.begin(), now.tempos.end(),
                    [](const PlacedTempo& t) { return t.place == loops::TagPlace::Acid; });
    if (!withTempo && !hasAcid) {
      std::erase(key.places, loops::TagPlace::Acid);
    }
  }
  plan.writes.tempoPlaces = tempo.places;
  plan.writes.keyPlaces = key.places;
  plan.existingTempo = tempo.existing;
  plan.existingKey = key.existing;
  if (plan.writes.tempoPlaces.empty() && plan.writes.keyPlaces.empty()) {
    plan.outcome = tempo.kept || key.kept
                       ? Tagging{TagsOutcome::Kept, {}, plan.existingTempo, plan.existingKey}
                       : Tagging{TagsOutcome::Unchanged, {}, {}};
    return plan;
  }
  for (const loops::TagPlace place : plan.writes.tempoPlaces) {
    if (auto reason = CannotCarry(place, reading, plan.writes.tempo)) {
      plan.outcome = Failed(*reason);
      return plan;
    }
  }
  return plan;
}

}  // namespace tags

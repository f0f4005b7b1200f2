// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/tag_policy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/field_number.h"

namespace tags {
namespace {

// Gives "A Vorbis comment ..." but "An ID3v2 ..." and "An acid chunk ...".
std::string Article(TagPlace place) {
  return place == TagPlace::Vorbis ? "A " : "An ";
}

std::string Beats(double beats) {
  return core::FormatFieldNumberExactly(beats);
}

// Puts a space between the two only when both are non-empty: ("", "x") gives "x".
std::string Joined(std::string a, const std::string& b) {
  if (!a.empty() && !b.empty()) {
    a += ' ';
  }
  return a + b;
}

// What the places call for, for the tempo or the key alike: those to write (holding nothing
// or another value), and whether one holds another value, with its text.
struct PlacesCall {
  // The places to write: each one that holds nothing or a value that is not the loop's.
  std::vector<TagPlace> places;
  // True when any place holds a value that is not the loop's; `existing` is the text of the last
  // such value found.
  bool other = false;
  std::string existing;
};

// `held` lists what the file's places hold; `isLoops` tells one that is the loop's own.
template <typename Held, typename IsLoops>
PlacesCall CallOf(const FormatTags& format, const std::vector<Held>& held, IsLoops isLoops) {
  // Each place of the format is checked against every held value. One wrong value among several
  // makes the place one to write. For example, a WAV whose acid chunk gives the loop's 4 beats
  // while its ID3v2 gives 8 yields places [Id3], `other` true and `existing` set to the ID3v2
  // text.
  PlacesCall call;
  for (const TagPlace place : format.Places()) {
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
    call.other = call.other || !right;
    if (!holds || !right) {
      call.places.push_back(place);
    }
  }
  return call;
}

// The outcome of a tag from its call: kept (with what the place holds) where another is
// there and not forced, unchanged where nothing is to write, else to write (replacing, when
// forced, what was there).
TagsOutcome Decide(const PlacesCall& call, bool force, std::string& existing,
                   std::string& replaced) {
  // Kept is checked before the empty list, so an unforced other value wins even when nothing else
  // is to write.
  if (call.other && !force) {
    existing = call.existing;
    return TagsOutcome::Kept;
  }
  if (call.places.empty()) {
    return TagsOutcome::Unchanged;
  }
  // What was there is recorded only when forcing actually replaces another value.
  if (call.other) {
    replaced = call.existing;
  }
  return TagsOutcome::WouldWrite;
}

std::string_view KeyPlaceName(TagPlace place) {
  switch (place) {
    case TagPlace::Id3:
      return "ID3v2 TKEY";
    case TagPlace::Vorbis:
      return "Vorbis comment INITIALKEY";
    case TagPlace::Acid:
      return "acid chunk's root note";
  }
  return {};
}

template <typename Name>
std::string PlacesText(const std::vector<TagPlace>& places, Name name) {
  std::string text;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // No separator before the first name, " and " before the last, ", " between the rest: three
    // places read "a, b and c".
    text += i == 0 ? "" : i + 1 == places.size() ? " and " : ", ";
    text += name(places[i]);
  }
  return text;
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

TagsOutcome FileOutcome(TagsOutcome tempo, std::optional<TagsOutcome> key) {
  // A `key` of nullopt equals no outcome, so only the tempo counts then.
  const auto either = [&](TagsOutcome outcome) { return tempo == outcome || key == outcome; };
  // The checks go in priority order, so one failed tag makes the whole file failed. Skipped is
  // what remains when neither tag matches any of these.
  for (const TagsOutcome outcome :
       {TagsOutcome::Failed, TagsOutcome::Written, TagsOutcome::WouldWrite, TagsOutcome::Kept,
        TagsOutcome::Unchanged}) {
    if (either(outcome)) {
      return outcome;
    }
  }
  return TagsOutcome::Skipped;
}

std::optional<std::string> NoTempoToWrite(const loops::LoopReading& reading,
                                          const std::optional<loops::TempoRange>& range) {
  // A file cut short is refused before anything else about its count is looked at.
  if (reading.cutShort) {
    return reading.inexactReason + " Its length is no loop's.";
  }
  const bool oneShot = reading.listening && reading.listening->oneShot;
  if (reading.beatsFrom == loops::BeatsSource::None || oneShot) {
    if (reading.listening && reading.listening->noCountFits) {
      return "No count fits: its hits follow a beat of which its length holds no count of 1, "
             "2, 4 ... beats. Give it with --beats, or the tempos it keeps to with --range.";
    }
    // The suffix notes a one-shot that still had a count from some source.
    return std::string("A one-shot has no tempo to write") +
           (oneShot && reading.beatsFrom != loops::BeatsSource::None ? ", whatever its count."
                                                                     : ".");
  }
  const double tempo = TempoToWrite(reading);
  if (!loops::MusicalTempo(tempo)) {
    return "Its tempo, " + core::FormatFieldNumber(tempo, true) + " BPM at " +
           Beats(reading.beats) + " beats, is none music is played at.";
  }
  const bool guessed = reading.beatsFrom == loops::BeatsSource::Guess;
  // A guess is accepted here only when the user's range leaves a single candidate count.
  const bool rangeChose = range && loops::OnlyCountInRange(reading.candidates, *range);
  const bool heardClearly = reading.listening && !reading.listening->ambiguous;
  if (guessed && !rangeChose && !heardClearly) {
    return "The count is a guess: no clear rhythm, or another count is nearly as likely. Give "
           "it with --beats, or the tempos it keeps to with --range.";
  }
  // Refused when the grid's tempo, read over the file's length, gives another count than the
  // loop's.
  if (const auto grid = loops::OffGridTempo(reading);
      grid && loops::BeatsAtTempo(reading.seconds, *grid) != reading.beats) {
    // No place can carry it: any reader takes the grid's tempo to another count.
    const long trim = std::lround(reading.listening->trimMs.value_or(0));
    return "It is cut " + std::to_string(std::labs(trim)) + " ms " +
           (trim < 0 ? "short of" : "past") + " its grid, half a beat or more: the grid's " +
           core::FormatFieldNumber(*grid, true) + " BPM would read back as " +
           Beats(loops::BeatsAtTempo(reading.seconds, *grid)) + " beats, not " +
           Beats(reading.beats) + ".";
  }
  return std::nullopt;
}

std::optional<std::string> NoKeyToWrite(const loops::LoopReading& reading) {
  if (!reading.listening || !reading.listening->key) {
    return std::nullopt;
  }
  if (reading.cutShort) {
    return std::string("Nor its key, of a file cut short.");
  }
  if (reading.listening->keyAmbiguous) {
    return std::string("Its key is doubtful: another fits its pitches nearly as well.");
  }
  return std::nullopt;
}

double TempoToWrite(const loops::LoopReading& reading) {
  return loops::OffGridTempo(reading).value_or(reading.tempo);
}

std::optional<std::string> CannotCarry(TagPlace place, const loops::LoopReading& reading,
                                       double tempo) {
  if (place == TagPlace::Acid) {
    // The chunk states the count itself, as a whole number.
    const double beats = reading.beats;
    // The acid chunk's beats field is a 32-bit whole number, so the count must be whole and within
    // 1 to 4294967295.
    if (beats != std::floor(beats) || beats < 1 || beats > 0xFFFFFFFFu) {
      return "An acid chunk holds a whole number of beats, not " + Beats(beats) + ".";
    }
    return std::nullopt;
  }
  // Round trip: the tempo is formatted as the place spells it, then parsed back over the file's
  // length. Only the exact same count passes.
  const std::string text = TempoText(place, tempo);
  const std::optional<double> readBack = BeatsOfTempoText(text, reading.seconds);
  if (readBack == reading.beats) {
    return std::nullopt;
  }
  const std::string placed = Article(place) + std::string(TagPlaceName(place)) + " of " + text;
  if (!readBack) {
    return placed + " is no tempo a reader takes.";
  }
  return placed + " would read back as " + Beats(*readBack) + " beats, not " +
         Beats(reading.beats) + ".";
}

Plan PlanTags(const FormatTags& format, const TempoTags& now, const loops::LoopReading& reading,
              const PlanOptions& options) {
  Plan plan;
  // Beats and tempo are filled in even when no place ends up getting them.
  plan.writes.beats = reading.beats;
  plan.writes.tempo = TempoToWrite(reading);
  std::string tempoReason;
  if (auto why = NoTempoToWrite(reading, options.range)) {
    tempoReason = std::move(*why);
  } else {
    // A held tempo counts as the loop's when its beats equal the loop's count.
    const PlacesCall call = CallOf(format, now.tempos, [&](const PlacedTempo& placed) {
      return placed.beats == reading.beats;
    });
    plan.tempo = Decide(call, options.force, plan.existingTempo, plan.replacedTempo);
    if (plan.tempo == TagsOutcome::WouldWrite) {
      // Only the places that read back as the count; none left, nothing is written.
      for (const TagPlace place : call.places) {
        if (auto cannot = CannotCarry(place, reading, plan.writes.tempo)) {
          tempoReason = Joined(tempoReason, *cannot);
        } else {
          plan.writes.tempoPlaces.push_back(place);
        }
      }
      // With no place left, nothing is replaced, so the forced record is cleared as well.
      if (plan.writes.tempoPlaces.empty()) {
        plan.tempo = TagsOutcome::Skipped;
        plan.replacedTempo.clear();
      }
    }
  }
  std::string keyReason;
  if (reading.listening && reading.listening->key) {
    // A heard key starts as skipped; `key` stays empty only when no key was heard.
    plan.key = TagsOutcome::Skipped;
    if (auto why = NoKeyToWrite(reading)) {
      keyReason = std::move(*why);
    } else {
      const loops::Key key = *reading.listening->key;
      PlacesCall call =
          CallOf(format, now.keys, [&](const PlacedKey& placed) { return SameKey(placed, key); });
      // A root note goes into an acid chunk the file has or gets with the tempo: a new
      // one for the key alone would say 0 beats at 0 BPM.
      const bool hasAcid =
          std::any_of(now.tempos.begin(), now.tempos.end(),
                      [](const PlacedTempo& placed) { return placed.place == TagPlace::Acid; });
      // The acid place is removed unless the file already has an acid chunk or the tempo is going
      // into a new one.
      if (!hasAcid && !plan.writes.Tempo(TagPlace::Acid)) {
        std::erase(call.places, TagPlace::Acid);
      }
      plan.key = Decide(call, options.force, plan.existingKey, plan.replacedKey);
      if (plan.key == TagsOutcome::WouldWrite) {
        plan.writes.key = key;
        plan.writes.keyPlaces = call.places;
      }
    }
  }
  // Tags a tag library would not write back as they are stay as they are.
  const bool rewritten = std::ranges::any_of(format.Places(), [&](TagPlace place) {
    return place != TagPlace::Acid && plan.writes.Any(place);
  });
  if (rewritten && !now.unkeepable.empty()) {
    plan.writes = TagWrites{};
    plan.replacedTempo.clear();
    plan.replacedKey.clear();
    if (plan.tempo == TagsOutcome::WouldWrite) {
      plan.tempo = TagsOutcome::Skipped;
    }
    if (plan.key == TagsOutcome::WouldWrite) {
      plan.key = TagsOutcome::Skipped;
    }
    plan.reason = now.unkeepable + " It is left as it is.";
    return plan;
  }
  plan.reason = Joined(tempoReason, keyReason);
  return plan;
}

// Builds text such as "the tempo 120 into the acid chunk and ID3v2 TBPM; the key F#m into ID3v2
// TKEY". It is empty when nothing is to be written.
std::string WritesNote(const TagWrites& writes) {
  std::string note;
  if (!writes.tempoPlaces.empty()) {
    note = "the tempo " + core::FormatFieldNumber(writes.tempo, true) + " into the " +
           PlacesText(writes.tempoPlaces, [](TagPlace place) { return TagPlaceName(place); });
  }
  if (writes.key && !writes.keyPlaces.empty()) {
    note += note.empty() ? "" : "; ";
    note += "the key " + KeyTagText(*writes.key) + " into the " +
            PlacesText(writes.keyPlaces, KeyPlaceName);
  }
  return note;
}

}  // namespace tags

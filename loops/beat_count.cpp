// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/beat_count.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ascii.h"
#include "core/field_number.h"
#include "core/tempo_form.h"

namespace loops {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
  return c == ' ' || c == '-' || c == '_';
}

bool StartsWithBpm(std::string_view text) {
  return core::StartsWithIgnoringAsciiCase(text, "bpm");
}

// The tempo a name's number from `start` to `end` gives, where it is one: digits, perhaps
// with decimals, without a leading zero (an index: "01"), musical.
std::optional<double> NameTempo(std::string_view name, std::size_t start, std::size_t end) {
  const std::string_view number = name.substr(start, end - start);
  if (number.empty() || !IsDigit(number.front()) || number.front() == '0') {
    return std::nullopt;
  }
  const double tempo = core::ParseFieldNumber(number);
  return MusicalTempo(tempo) ? std::optional(tempo) : std::nullopt;
}

// The end of the number that starts at `start`: its digits, and a decimal part.
std::size_t NumberEnd(std::string_view name, std::size_t start) {
  std::size_t end = start;
  while (end < name.size() && IsDigit(name[end])) {
    ++end;
  }
  if (end + 1 < name.size() && name[end] == '.' && IsDigit(name[end + 1])) {
    for (++end; end < name.size() && IsDigit(name[end]); ++end) {
    }
  }
  return end;
}

// Whether tempo a lies nearer than b to a centre, by ratio, given the centre squared. On
// a tie the faster tempo (more beats) wins.
bool Nearer(double a, double b, double centreSquared) {
  const double low = std::min(a, b);
  const double high = std::max(a, b);
  // With low below the centre and high above, low is nearer when centre / low is less
  // than high / centre, that is when low * high exceeds the centre squared; with both on
  // one side the same test picks the one nearer the centre. Outside a range, the centre
  // squared is min * max, and it works the same against the range's ends.
  const double product = low * high;
  if (product == centreSquared) {
    return a == high;
  }
  return product > centreSquared ? a == low : a == high;
}

}  // namespace

bool InRange(double tempo, TempoRange range) {
  return tempo >= range.min && tempo < range.max;
}

bool OnlyCountInRange(const Candidates& candidates, TempoRange range) {
  return std::count_if(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
           return InRange(candidate.tempo, range);
         }) == 1;
}

std::string_view BeatsSourceName(BeatsSource source) {
  switch (source) {
    case BeatsSource::Option:
      return "option";
    case BeatsSource::LoopInfo:
      return "loop-info";
    case BeatsSource::Tag:
      return "tag";
    case BeatsSource::Name:
      return "name";
    case BeatsSource::Guess:
      return "guess";
    case BeatsSource::None:
      return "none";
  }
  return "none";
}

bool MusicalTempo(double tempo) {
  return InRange(tempo, kMusicalTempos);
}

Candidates CandidatesFor(double seconds) {
  Candidates candidates;
  for (int beats = 1; beats > 0; beats *= 2) {
    const double tempo = core::ConvertBeats(seconds, beats);
    if (beats > kMostUsualBeats && !(tempo < kMusicalTempos.max)) {
      break;
    }
    candidates.push_back({beats, tempo});
  }
  return candidates;
}

int GuessBeats(const Candidates& candidates, TempoRange range) {
  // Inside the range, nearest its middle (the geometric mean); with none inside, nearest
  // the range: below it, its low end counts, above it, its high end; min * max squares
  // the middle either way.
  const double centreSquared = range.min * range.max;
  const Candidate* best = nullptr;
  for (const Candidate& candidate : candidates) {
    if (!(candidate.tempo > 0) || !std::isfinite(candidate.tempo)) {
      continue;
    }
    if (best == nullptr) {
      best = &candidate;
      continue;
    }
    const bool inside = InRange(candidate.tempo, range);
    const bool bestInside = InRange(best->tempo, range);
    if (inside != bestInside) {
      if (inside) {
        best = &candidate;
      }
      continue;
    }
    if (Nearer(candidate.tempo, best->tempo, centreSquared)) {
      best = &candidate;
    }
  }
  return best != nullptr ? best->beats : candidates.front().beats;
}

double BeatsAtTempo(double seconds, double tempo) {
  // seconds * tempo / 60 beats, to the nearest whole beat.
  const double beats = std::round(seconds * tempo / core::kSecondsPerMinute);
  return beats >= 1 ? beats : 1;
}

std::optional<double> TempoInName(std::string_view fileName) {
  const auto found = FindTempoInName(fileName);
  return found ? std::optional(found->tempo) : std::nullopt;
}

std::optional<NamedTempo> FindTempoInName(std::string_view fileName) {
  // Only the name counts, not the folders it is in.
  if (const auto slash = fileName.rfind('/'); slash != std::string_view::npos) {
    fileName.remove_prefix(slash + 1);
  }
  for (std::size_t bpm = 0; bpm + 3 <= fileName.size(); ++bpm) {
    if (!StartsWithBpm(fileName.substr(bpm))) {
      continue;
    }
    // A number before it: its end just before "bpm" or one separator before; its start
    // where the digits begin (not in the middle of another number).
    std::size_t end = bpm;
    if (end > 0 && IsSeparator(fileName[end - 1])) {
      --end;
    }
    if (end > 0 && IsDigit(fileName[end - 1])) {
      std::size_t start = end;
      while (start > 0 && (IsDigit(fileName[start - 1]) || fileName[start - 1] == '.')) {
        --start;
      }
      while (start < end && !IsDigit(fileName[start])) {
        ++start;
      }
      if (NumberEnd(fileName, start) == end) {
        if (const auto tempo = NameTempo(fileName, start, end)) {
          return NamedTempo{*tempo, start, bpm + 3};
        }
      }
    }
    // A number after it.
    std::size_t start = bpm + 3;
    if (start < fileName.size() && IsSeparator(fileName[start])) {
      ++start;
    }
    if (start < fileName.size() && IsDigit(fileName[start])) {
      const std::size_t numberEnd = NumberEnd(fileName, start);
      if (const auto tempo = NameTempo(fileName, start, numberEnd)) {
        return NamedTempo{*tempo, bpm, numberEnd};
      }
    }
  }
  return std::nullopt;
}

BeatsChoice ChooseBeats(double seconds, const BeatsEvidence& evidence, const Candidates& candidates,
                        TempoRange range) {
  if (evidence.option) {
    return {*evidence.option, BeatsSource::Option};
  }
  std::vector<BeatsSource> passedOver;
  // A stated count stands where it, and the tempo it stated, are musical.
  const auto stated = [&](std::optional<double> tempo, double beats) {
    return tempo && MusicalTempo(*tempo) && MusicalTempo(core::ConvertBeats(seconds, beats));
  };
  const auto fromTempo = [&](std::optional<double> tempo,
                             BeatsSource source) -> std::optional<BeatsChoice> {
    if (!tempo) {
      return std::nullopt;
    }
    const double beats = BeatsAtTempo(seconds, *tempo);
    if (stated(tempo, beats)) {
      return BeatsChoice{beats, source, false, passedOver};
    }
    passedOver.push_back(source);
    return std::nullopt;
  };
  if (evidence.loopBeats && *evidence.loopBeats > 0) {
    const double beats = *evidence.loopBeats;
    if (stated(core::ConvertBeats(seconds, beats), beats)) {
      return {beats, BeatsSource::LoopInfo};
    }
    passedOver.push_back(BeatsSource::LoopInfo);
  } else if (auto choice =
                 fromTempo(evidence.loopTempo ? UsableTempo(*evidence.loopTempo) : std::nullopt,
                           BeatsSource::LoopInfo)) {
    return *choice;
  }
  if (evidence.tagTempo) {
    const std::optional<double> tag = evidence.tagTempo();
    if (auto choice = fromTempo(tag ? UsableTempo(*tag) : std::nullopt, BeatsSource::Tag)) {
      return *choice;
    }
  }
  if (auto choice = fromTempo(TempoInName(evidence.name), BeatsSource::Name)) {
    return *choice;
  }
  if (evidence.heardBeats) {
    if (const HeardCount heard = evidence.heardBeats(); heard.beats) {
      return {static_cast<double>(*heard.beats), BeatsSource::Guess, heard.ambiguous, passedOver};
    }
    return {0, BeatsSource::None, false, passedOver};
  }
  return {static_cast<double>(GuessBeats(candidates, range)), BeatsSource::Guess, false,
          passedOver};
}

std::optional<double> TempoInTag(std::string_view text) {
  return UsableTempo(core::ParseFieldNumber(text));
}

std::optional<double> UsableTempo(double tempo) {
  if (std::isfinite(tempo) && tempo > 0) {
    return tempo;
  }
  return std::nullopt;
}

}  // namespace loops

// SPDX-License-Identifier: GPL-3.0-or-later
#include "conform/conform_plan.h"

#include <cmath>
#include <limits>

#include "conform/conform_constants.h"
#include "core/field_number.h"
#include "core/tempo_form.h"
#include "tags/tag_policy.h"

namespace conform {
std::string_view MethodName(Method method) {
  return method == Method::Tape ? "tape" : "stretch";
}

std::string_view OutFormatExtension(OutFormat format) {
  switch (format) {
    case OutFormat::Wav:
      return "wav";
    case OutFormat::Aiff:
      return "aiff";
    case OutFormat::Flac:
      return "flac";
  }
  return "wav";
}

std::optional<std::string> NothingToConform(const loops::LoopReading& reading,
                                            const std::optional<loops::TempoRange>& range) {
  const bool oneShot = reading.listening && reading.listening->oneShot;
  if (oneShot && reading.beatsFrom != loops::BeatsSource::None) {
    return std::string("A one-shot has no beat to conform, whatever its count.");
  }
  // A copy says its tempo in its tags: it is made only where that tempo may be written.
  if (auto why = tags::NoTempoToWrite(reading, range)) {
    return why;
  }
  if (!reading.exact) {
    return reading.inexactReason + " A copy must be made from a loop's exact length.";
  }
  if (reading.seconds > kMostSecondsConformed) {
    return "It lasts " + core::FormatFieldNumber(reading.seconds, true) +
           " s: longer than a loop to conform.";
  }
  return std::nullopt;
}

Shape ShapeOf(const loops::LoopReading& reading, const ConformOptions& options) {
  Shape shape;
  shape.rateOut = options.rate.value_or(reading.sampleRate);
  // The loop is its beats on the grid its hits follow, where the file is cut off it.
  const std::optional<double> grid = loops::OffGridTempo(reading);
  const double sourceSeconds =
      grid ? reading.beats * core::kSecondsPerMinute / *grid : reading.seconds;
  shape.sourceFrames = grid ? std::llround(sourceSeconds * reading.sampleRate) : reading.frames;
  const double sourceTempo = grid.value_or(reading.tempo);
  // The speed the copy plays the loop at, for its key on tape.
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const double factor : kCountFactors) {
    const double beats = reading.beats * factor;
    if (beats < 1 || (options.keepCount && factor != 1)) {
      continue;
    }
    const double stretch = beats / options.tempo / (reading.beats / sourceTempo);
    if (const double distance = std::abs(std::log(stretch)); distance < bestDistance) {
      bestDistance = distance;
      shape.beatsOut = beats;
    }
  }
  shape.framesOut = std::max<std::int64_t>(
      1, std::llround(shape.beatsOut * core::kSecondsPerMinute * shape.rateOut / options.tempo));
  const double secondsOut = static_cast<double>(shape.framesOut) / shape.rateOut;
  shape.tempoOut = core::ConvertBeats(secondsOut, shape.beatsOut);
  shape.stretch = secondsOut / sourceSeconds;
  if (reading.listening && reading.listening->key && !reading.listening->keyAmbiguous) {
    shape.keyOut = *reading.listening->key;
    if (options.method == Method::Tape) {
      // Slower by the stretch is lower by its octaves' twelfths, to the nearest semitone.
      const long semitones = std::lround(-12 * std::log2(shape.stretch));
      shape.keyOut->tonic = static_cast<int>(((shape.keyOut->tonic + semitones) % 12 + 12) % 12);
    }
  }
  return shape;
}

std::string CopyName(std::string_view sourceName, double tempo, OutFormat format) {
  std::string stem(sourceName);
  if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
    stem.erase(dot);
  }
  const std::string tempoText = core::FormatFieldNumberExactly(tempo) + " BPM";
  if (const auto named = loops::FindTempoInName(stem)) {
    // In the old one's place, as the name had it.
    stem.replace(named->begin, named->end - named->begin, tempoText);
  } else {
    stem += (stem.empty() ? "" : " ") + tempoText;
  }
  return stem + "." + std::string(OutFormatExtension(format));
}

}  // namespace conform

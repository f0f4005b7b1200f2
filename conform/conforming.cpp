// SPDX-License-Identifier: GPL-3.0-or-later
#include "conform/conforming.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include "conform/conform_constants.h"
#include "conform/loop_stretch.h"
#include "loops/file_bytes.h"
#include "tags/file_replacement.h"
#include "tags/tag_copying.h"
#include "tags/tag_places.h"

namespace conform {
namespace {

// Lets a unique_ptr close a libsndfile handle on every return path, so Decode and WriteAudio close
// their files even when they return early with an error.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// Takes the record by value and only sets outcome and reason, so the path, shape and method
// already filled in stay in the failed record.
Conformed Failed(Conformed conformed, std::string reason) {
  conformed.outcome = ConformOutcome::Failed;
  conformed.reason = std::move(reason);
  return conformed;
}

// The loop's first `frames` frames, planar; silence past the file's end (a file cut short
// of its grid).
std::optional<Channels> Decode(const std::string& path, std::int64_t frames, SF_INFO& info,
                               std::string& error) {
  // sf_open fills the caller's info with the source's channels, rate and sample format;
  // ConformLoopFile later reads the rate and the format from it.
  const Sndfile file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    error = std::string("The audio cannot be read: ") + sf_strerror(nullptr);
    return std::nullopt;
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  // Zero-filled first: where the file ends before `frames`, sf_readf_float reads fewer frames and
  // the rest stays silent, e.g. 88200 frames asked of a file of 88000 leaves the last 200 at zero.
  std::vector<float> interleaved(static_cast<std::size_t>(frames) * channels, 0.0f);
  const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), frames);
  // Only a read of no frames at all fails; a short read is kept, padded with the silence above.
  if (got <= 0) {
    error = "The audio cannot be read.";
    return std::nullopt;
  }
  // Interleaved to planar: channel c of frame i sits at i * channels + c, so in stereo frame 3's
  // right sample is index 7.
  Channels planar(channels, std::vector<float>(static_cast<std::size_t>(frames)));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      planar[c][i] = interleaved[i * channels + c];
    }
  }
  return planar;
}

// The copy's libsndfile format: the container, and the source's sample format where it is
// one the container takes, else 16 bits (a lossy source's), or 24 (a float source in FLAC).
int OutputFormat(const ConformOptions& options, int sourceFormat) {
  const int container = options.format == OutFormat::Aiff   ? SF_FORMAT_AIFF
                        : options.format == OutFormat::Flac ? SF_FORMAT_FLAC
                                                            : SF_FORMAT_WAV;
  // An explicit bit depth overrides the source's: 24 gives 24-bit PCM, and any other value gives
  // 16-bit.
  if (options.bits) {
    return container | (*options.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
  }
  const int sample = sourceFormat & SF_FORMAT_SUBMASK;
  const bool pcm = sample == SF_FORMAT_PCM_16 || sample == SF_FORMAT_PCM_24 ||
                   sample == SF_FORMAT_PCM_S8 || sample == SF_FORMAT_PCM_U8;
  const bool wide =
      sample == SF_FORMAT_PCM_32 || sample == SF_FORMAT_FLOAT || sample == SF_FORMAT_DOUBLE;
  if (pcm) {
    // Integer PCM keeps its width, except unsigned 8-bit, which is written as 16-bit.
    return container | (sample == SF_FORMAT_PCM_U8 ? SF_FORMAT_PCM_16 : sample);
  }
  if (wide) {
    // 32-bit PCM, float and double stay as they are in WAV and AIFF, but become 24-bit PCM in
    // FLAC.
    return container | (options.format == OutFormat::Flac ? SF_FORMAT_PCM_24 : sample);
  }
  // Any other source sample format, such as a lossy one, is written as 16-bit PCM.
  return container | SF_FORMAT_PCM_16;
}

std::string WriteAudio(int fd, const Channels& copy, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(copy.size());
  info.format = format;
  // SF_FALSE leaves the descriptor open when the handle closes, so the same fd can then be read
  // back for tagging.
  const Sndfile file(sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE));
  if (!file) {
    return std::string("The copy cannot be written: ") + sf_strerror(nullptr);
  }
  // Past full scale a stretch's peaks are clipped, never wrapped around.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Every channel is taken to hold as many frames as the first.
  const std::size_t frames = copy.front().size();
  std::vector<float> block;
  // Written in interleaved blocks of kBlockFrames: 10000 frames go as 4096, 4096 and 1808.
  for (std::size_t at = 0; at < frames; at += kBlockFrames) {
    const std::size_t count = std::min<std::size_t>(kBlockFrames, frames - at);
    block.resize(count * copy.size());
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t c = 0; c < copy.size(); ++c) {
        block[i * copy.size() + c] = copy[c][at + i];
      }
    }
    // Cleared first, so that a value left over from an earlier call is not reported as this
    // write's cause.
    errno = 0;
    if (sf_writef_float(file.get(), block.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count)) {
      // The system's own words where it refused (a full disk), else the library's.
      return errno != 0 ? loops::ErrnoSentence("The copy cannot be written", errno)
                        : std::string("The copy cannot be written: ") + sf_strerror(file.get());
    }
  }
  return {};
}

// What reading the copy gives must be what was made: its length, its count and tempo from
// its tags.
std::optional<std::string> ReadsBackDifferently(const std::string& path, const Shape& shape) {
  // No count, no range and no listening: the count and tempo can only come from the copy's own
  // tags.
  const loops::LoopResult back =
      loops::ReadLoopFile(path, {.beats = std::nullopt, .range = std::nullopt, .listen = false});
  if (!back.reading) {
    return "The copy cannot be read back: " + back.error;
  }
  const loops::LoopReading& reading = *back.reading;
  // Exact comparisons, doubles included: the tempo written must come back as the very same value.
  if (reading.frames != shape.framesOut || reading.sampleRate != shape.rateOut ||
      reading.beats != shape.beatsOut || reading.tempo != shape.tempoOut) {
    return std::string("The copy does not read back as made.");
  }
  return std::nullopt;
}

}  // namespace

std::string_view ConformOutcomeName(ConformOutcome outcome) {
  switch (outcome) {
    case ConformOutcome::Made:
      return "made";
    case ConformOutcome::WouldMake:
      return "would-make";
    case ConformOutcome::Skipped:
      return "skipped";
    case ConformOutcome::Failed:
      return "failed";
  }
  return {};
}

Conformed ConformLoopFile(const std::string& source, const loops::LoopReading& reading,
                          const std::filesystem::path& folder, const ConformOptions& options) {
  Conformed conformed;
  // The record keeps its default outcome, Skipped, with the reason why.
  if (auto why = NothingToConform(reading, options.range)) {
    conformed.reason = std::move(*why);
    return conformed;
  }
  // shaped marks the shape as filled in, including where the copy is then skipped or only a dry
  // run.
  conformed.shape = ShapeOf(reading, options);
  conformed.shaped = true;
  conformed.method = options.method;
  const Shape& shape = conformed.shape;
  const std::filesystem::path copy =
      folder /
      CopyName(std::filesystem::path(source).filename().string(), options.tempo, options.format);
  conformed.path = copy.string();
  std::error_code error;
  // With an error_code, a copy that does not exist yet gives false rather than an exception.
  if (std::filesystem::equivalent(copy, source, error)) {
    conformed.reason = "The copy would be the loop itself; give another folder with --out.";
    return conformed;
  }
  if (std::filesystem::exists(copy, error) && !options.force) {
    conformed.reason = "A copy is there already; --force makes it anew.";
    return conformed;
  }
  // A dry run stops before any folder is made or any audio is decoded.
  if (options.dryRun) {
    conformed.outcome = ConformOutcome::WouldMake;
    return conformed;
  }
  std::filesystem::create_directories(folder, error);
  if (error) {
    return Failed(conformed, "Its folder cannot be made: " + error.message() + ".");
  }
  SF_INFO info{};
  std::string problem;
  // Only the loop's grid length is decoded, which may be more or fewer frames than the file holds.
  std::optional<Channels> loop = Decode(source, shape.sourceFrames, info, problem);
  if (!loop) {
    return Failed(conformed, problem);
  }
  // Mono is the mean of all channels, put into the first channel: left 0.5 and right -0.1 give
  // 0.2.
  if (options.mono && loop->size() > 1) {
    for (std::size_t i = 0; i < loop->front().size(); ++i) {
      float sum = 0;
      for (const std::vector<float>& channel : *loop) {
        sum += channel[i];
      }
      loop->front()[i] = sum / static_cast<float>(loop->size());
    }
    loop->resize(1);
  }
  Channels made;
  // On tape, length and pitch change together in a single resampling step straight to framesOut.
  if (options.method == Method::Tape) {
    made = TapeLoop(*loop, shape.framesOut, shape.rateOut);
  } else {
    // A stretch at another rate is resampled first at the source's own rate, so that the stretcher
    // only changes timing: 88200 frames at 44100 Hz become 96000 at 48000 Hz.
    if (shape.rateOut != info.samplerate) {
      // To the copy's rate first: the same length, the same pitch.
      const auto frames =
          std::llround(static_cast<double>(shape.sourceFrames) * shape.rateOut / info.samplerate);
      *loop = TapeLoop(*loop, frames, info.samplerate);
    }
    made = StretchLoop(*loop, shape.framesOut, shape.rateOut);
  }
  // The audio into one temporary file, the tagged copy into another; the latter takes the
  // copy's name.
  tags::Replacement audio;
  tags::Replacement tagged;
  const loops::AudioFormat& format = loops::kAudioFormats[static_cast<std::size_t>(
      options.format == OutFormat::Aiff   ? loops::FormatId::Aiff
      : options.format == OutFormat::Flac ? loops::FormatId::Flac
                                          : loops::FormatId::Wav)];
  const tags::FormatTags& places = tags::TagsOf(format.id);
  // Beats and tempo go to every tag place the format has, and a known key goes to those same
  // places.
  tags::TagWrites writes{
      {places.Places().begin(), places.Places().end()}, shape.beatsOut, shape.tempoOut};
  if (shape.keyOut) {
    writes.key = shape.keyOut;
    writes.keyPlaces = writes.tempoPlaces;
  }
  // CreateBeside runs first and then WriteAudio; the first step that returns a non-empty message
  // makes the copy fail.
  for (std::string step :
       {audio.CreateBeside(conformed.path),
        WriteAudio(audio.fd(), made, shape.rateOut, OutputFormat(options, info.format))}) {
    if (!step.empty()) {
      return Failed(conformed, step);
    }
  }
  if (std::string step = tagged.CreateBeside(conformed.path); !step.empty()) {
    return Failed(conformed, step);
  }
  // The tagged copy is built from the untagged audio file's bytes, read through its descriptor up
  // to its size.
  if (std::string step = tags::WriteTaggedCopy(format, audio.fd(), loops::SizeOf(audio.fd()),
                                               tagged.path(), tagged.fd(), writes);
      !step.empty()) {
    return Failed(conformed, step);
  }
  // The check comes before flushing and renaming, so a copy that reads back differently never
  // takes the copy's name.
  if (auto difference = ReadsBackDifferently(tagged.path(), shape)) {
    return Failed(conformed, *difference);
  }
  if (std::string step = tagged.FinishNew(); !step.empty()) {
    return Failed(conformed, step);
  }
  // force lets the rename replace a copy that is already there.
  const tags::Placed placed = tagged.PlaceAs(conformed.path, options.force);
  if (!placed.placed) {
    return Failed(conformed, placed.problem);
  }
  conformed.outcome = ConformOutcome::Made;
  // A problem that comes after placing is kept here, even though the copy was made.
  conformed.reason = placed.problem;
  return conformed;
}

}  // namespace conform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "loops/loop_reading.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "core/off_grid.h"
#include "core/tempo_form.h"
#include "loops/audio_formats.h"
#include "loops/beat_grid.h"
#include "loops/declared_length.h"
#include "loops/file_bytes.h"
#include "loops/key_finding.h"
#include "loops/level_course.h"
#include "loops/listening_constants.h"
#include "loops/listening_rate.h"
#include "loops/mpeg_gapless.h"
#include "loops/onset_envelope.h"
#include "loops/tag_blocks.h"

namespace loops {
namespace {

// Beyond this a frame count is no length a file can hold (and no longer converts to a
// double exactly).
constexpr std::int64_t kMostFrames = std::int64_t{1} << 53;

// Where the bytes come from: a file open for reading, or memory.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::int64_t Size() const = 0;
  // Up to `count` bytes from `offset`; fewer at the end; -1 on an error.
  virtual std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const = 0;

  std::string Head(std::int64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    const std::int64_t got = ReadAt(bytes.data(), static_cast<std::int64_t>(count), offset);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }
};

class FileSource : public Source {
 public:
  FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  std::int64_t Size() const override { return size_; }
  std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const override {
    return loops::ReadAt(fd_, buffer, static_cast<std::size_t>(count), offset);
  }

 private:
  int fd_;
  std::int64_t size_;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const override {
    if (offset < 0 || offset >= Size()) {
      return 0;
    }
    const auto n = static_cast<std::size_t>(std::min(count, Size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string_view bytes_;
};

// libsndfile reads the source through these, so that a file and memory take one path.
struct VirtualFile {
  const Source* source;
  sf_count_t position = 0;
};

sf_count_t VioLength(void* data) {
  return static_cast<VirtualFile*>(data)->source->Size();
}
sf_count_t VioSeek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<VirtualFile*>(data);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) {
    base = file->position;
  } else if (whence == SEEK_END) {
    base = file->source->Size();
  }
  // A seek before the start stays at the start; libsndfile checks what it gets back.
  file->position = std::max<sf_count_t>(0, base + offset);
  return file->position;
}
sf_count_t VioRead(void* buffer, sf_count_t count, void* data) {
  auto* file = static_cast<VirtualFile*>(data);
  const std::int64_t got = file->source->ReadAt(buffer, count, file->position);
  if (got <= 0) {
    return 0;
  }
  file->position += got;
  return got;
}
sf_count_t VioWrite(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t VioTell(void* data) {
  return static_cast<VirtualFile*>(data)->position;
}

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// The tempo tag: an ID3v2 TBPM, or a Vorbis comment's BPM, read from the tags' bytes.
std::optional<double> TempoTag(const Source& source) {
  const AudioFormat* format = FormatOfHead(source.Head(0, kHeadBytes));
  if (format == nullptr) {
    return std::nullopt;
  }
  const FileTags tags = FindFileTags(
      format->id,
      [&](std::int64_t offset, std::size_t count) { return source.Head(offset, count); },
      source.Size());
  const std::optional<std::string> text = TempoTagText(tags);
  return text ? TempoInTag(*text) : std::nullopt;
}

// What the start of the audio sounds like: its level channel by channel, its onsets and
// key in one mix of its channels.
struct Heard {
  OnsetEnvelope envelope;
  LevelCourse level;
  KeyFinder key;
  double seconds = 0;
  bool endedEarly = false;  // the audio ended before the frames the header gives
};

// Channels are mixed each with the polarity it has against the first: a channel that is
// the first's inverse (a wiring fault, a phase trick) would otherwise cancel it to
// silence. The polarity is taken from the first block that sounds.
class Downmix {
 public:
  explicit Downmix(std::size_t channels) : signs_(channels, 1.0f) {}

  // `frames` frames of interleaved samples into `mono`.
  void Mix(const float* samples, std::size_t frames, float* mono) {
    const std::size_t channels = signs_.size();
    if (!settled_) {
      Settle(samples, frames);
    }
    // Stereo, the common case, with its count known: the same sums, a block at a time.
    if (channels == 2) {
      MixOf(std::integral_constant<std::size_t, 2>{}, samples, frames, mono);
    } else {
      MixOf(channels, samples, frames, mono);
    }
  }

 private:
  template <typename Count>
  void MixOf(Count channels, const float* samples, std::size_t frames, float* mono) const {
    const float scale = 1.0f / static_cast<float>(channels);
    const float* signs = signs_.data();
    for (std::size_t frame = 0; frame < frames; ++frame) {
      float sum = 0;
      for (std::size_t channel = 0; channel < channels; ++channel) {
        sum += signs[channel] * samples[frame * channels + channel];
      }
      mono[frame] = sum * scale;
    }
  }

  void Settle(const float* samples, std::size_t frames) {
    const std::size_t channels = signs_.size();
    std::vector<double> products(channels, 0.0);
    double energy = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
      const auto first = static_cast<double>(samples[frame * channels]);
      for (std::size_t channel = 0; channel < channels; ++channel) {
        const auto value = static_cast<double>(samples[frame * channels + channel]);
        if (std::isfinite(value) && std::isfinite(first)) {
          products[channel] += first * value;
          energy += value * value;
        }
      }
    }
    const double silence = std::pow(10.0, listening::kSilenceDb / 10);
    if (!(energy > silence * static_cast<double>(frames * channels))) {
      return;
    }
    for (std::size_t channel = 1; channel < channels; ++channel) {
      signs_[channel] = products[channel] < 0 ? -1.0f : 1.0f;
    }
    settled_ = true;
  }

  std::vector<float> signs_;
  bool settled_ = false;
};

Heard Hear(SNDFILE* audio, const SF_INFO& info) {
  const ListeningRate rate = ListeningRateFor(info.samplerate);
  Heard sound{OnsetEnvelope(rate.rate), LevelCourse(info.samplerate, info.channels),
              KeyFinder(rate.rate)};
  ToListeningRate toListeningRate(rate.halvings);
  const auto channels = static_cast<std::size_t>(std::max(1, info.channels));
  const auto most = std::min<sf_count_t>(
      info.frames, static_cast<sf_count_t>(listening::kMostSecondsHeard * info.samplerate));
  // A block of about 64 Ki samples whatever the channel count.
  const auto blockFrames = static_cast<sf_count_t>(std::max<std::size_t>(1, 65536 / channels));
  std::vector<float> block(static_cast<std::size_t>(blockFrames) * channels);
  std::vector<float> mono(static_cast<std::size_t>(blockFrames));
  Downmix downmix(channels);
  sf_count_t heard = 0;
  if (sf_seek(audio, 0, SEEK_SET) == 0) {
    while (heard < most) {
      const sf_count_t got =
          sf_readf_float(audio, block.data(), std::min(blockFrames, most - heard));
      if (got <= 0) {
        break;
      }
      const auto frames = static_cast<std::size_t>(got);
      sound.level.Add(std::span<const float>(block.data(), frames * channels));
      std::span<const float> samples(block.data(), frames);
      if (channels > 1) {
        downmix.Mix(block.data(), frames, mono.data());
        samples = std::span<const float>(mono.data(), frames);
      }
      samples = toListeningRate.Add(samples);
      sound.envelope.Add(samples);
      sound.key.Add(samples);
      heard += got;
    }
  }
  const std::span<const float> rest = toListeningRate.Finish();
  sound.envelope.Add(rest);
  sound.key.Add(rest);
  sound.envelope.Finish();
  sound.level.Finish();
  sound.seconds = static_cast<double>(heard) / info.samplerate;
  sound.endedEarly = heard < most;
  return sound;
}

// The counts listened for: those whose tempo lies in the caller's range, or else in the
// listening range. Where the caller's range leaves one count, it chose it; where it leaves
// none, the nearest is listened for, and can only be a guess.
struct CountsHeard {
  std::vector<Candidate> candidates;
  TempoRange range;
  bool rangeChose = false;
  bool outsideRange = false;
};

CountsHeard CandidatesHeard(const Candidates& candidates, const std::optional<TempoRange>& range) {
  const TempoRange allowed = range.value_or(
      TempoRange{listening::kLowestCandidateTempo, listening::kHighestCandidateTempo});
  CountsHeard heard{{}, allowed};
  for (const Candidate& candidate : candidates) {
    if (InRange(candidate.tempo, allowed)) {
      heard.candidates.push_back(candidate);
    }
  }
  if (range) {
    heard.rangeChose = heard.candidates.size() == 1;
    if (heard.candidates.empty()) {
      const int beats = GuessBeats(candidates, *range);
      heard.candidates.push_back(
          *std::find_if(candidates.begin(), candidates.end(),
                        [&](const Candidate& candidate) { return candidate.beats == beats; }));
      heard.outsideRange = true;
    }
  }
  return heard;
}

// Why libsndfile did not open the audio, in words about the file: its own words where they
// speak of it, ours where they speak of the library (an MP3 cut short is "no regular
// file", a broken AIFF "no error").
std::string OpenError(std::string_view said) {
  for (const std::string_view notOfTheFile :
       {"No Error", "File does not exist", "Unspecified internal error"}) {
    if (said.starts_with(notOfTheFile)) {
      return "The audio cannot be read: it is damaged, or cut short.";
    }
  }
  std::string error = "The audio cannot be read: " + std::string(said);
  if (!error.ends_with('.')) {
    error += '.';
  }
  return error;
}

// The audio opened through libsndfile, with what its header says, or why it cannot be.
struct OpenAudio {
  std::unique_ptr<SNDFILE, SndfileCloser> audio;
  SF_INFO info{};
  std::string error;
};

// `virtualFile` must outlive the audio opened on it.
OpenAudio Open(const Source& source, VirtualFile& virtualFile) {
  OpenAudio opened;
  if (source.Size() == 0) {
    opened.error = "The file is empty.";
    return opened;
  }
  const std::string head = source.Head(0, kHeadBytes);
  if (head.empty()) {
    opened.error = "The file cannot be read.";
  } else if (FormatOfHead(head) == nullptr) {
    opened.error = "It is not a " + FormatNames(" or ") + " file.";
  }
  if (!opened.error.empty()) {
    return opened;
  }
  SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
  {
    // libsndfile keeps the error of a failed open in one place for every thread: the open
    // and the reading of its error go together.
    static std::mutex opening;
    const std::lock_guard lock(opening);
    opened.audio.reset(sf_open_virtual(&io, SFM_READ, &opened.info, &virtualFile));
    if (!opened.audio) {
      opened.error = OpenError(sf_strerror(nullptr));
    }
  }
  const SF_INFO& info = opened.info;
  if (!opened.audio) {
    // Said above.
  } else if (info.samplerate <= 0) {
    opened.error = "The file gives no sample rate.";
  } else if (info.frames <= 0) {
    opened.error = "The file holds no audio.";
  } else if (info.frames >= kMostFrames) {
    opened.error =
        "The header claims " + std::to_string(info.frames) + " frames, more than any file holds.";
  }
  return opened;
}

// A length the header gives more frames than the file holds: cut short.
void MarkCutShort(LoopReading& reading, std::int64_t declared) {
  reading.exact = false;
  reading.cutShort = true;
  reading.inexactReason = "The header gives " + std::to_string(declared) +
                          " frames; the file holds " + std::to_string(reading.frames) +
                          ": it is cut short.";
}

// The length the header gives, exactly, and the candidate counts for it.
LoopReading LengthOf(const Source& source, const SF_INFO& info) {
  LoopReading reading;
  reading.frames = info.frames;
  reading.sampleRate = info.samplerate;
  // Both are exact doubles, so one division rounds the quotient correctly.
  reading.seconds = static_cast<double>(info.frames) / static_cast<double>(info.samplerate);
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
    const std::size_t tag = Id3v2Size(source.Head(0, 10));
    reading.exact = HasGaplessInfo(source.Head(static_cast<std::int64_t>(tag), kMpegHeadBytes));
    if (!reading.exact) {
      reading.inexactReason =
          "The MP3 does not give its encoder's delay and padding: its length is the "
          "decoder's estimate.";
    }
  } else if (const AudioFormat* format = FormatOfHead(source.Head(0, kHeadBytes))) {
    const auto declared = DeclaredFrames(format->id, [&](std::int64_t offset, std::size_t count) {
      return source.Head(offset, count);
    });
    if (declared && *declared > reading.frames) {
      MarkCutShort(reading, *declared);
    }
  }
  reading.candidates = CandidatesFor(reading.seconds);
  return reading;
}

LoopResult Read(const Source& source, std::string_view name, const LoopOptions& options) {
  VirtualFile virtualFile{&source};
  const OpenAudio opened = Open(source, virtualFile);
  if (!opened.error.empty()) {
    return {std::nullopt, opened.error};
  }
  LoopReading reading = LengthOf(source, opened.info);

  BeatsEvidence evidence{
      options.beats, std::nullopt, std::nullopt, [&source] { return TempoTag(source); }, name, {}};
  if (SF_LOOP_INFO loop{};
      sf_command(opened.audio.get(), SFC_GET_LOOP_INFO, &loop, sizeof loop) == SF_TRUE) {
    evidence.loopBeats = loop.num_beats;
    evidence.loopTempo = loop.bpm;
  }
  std::optional<BeatGrid> grid;
  Listening listening;
  if (options.listen) {
    const Heard sound = Hear(opened.audio.get(), opened.info);
    listening.secondsHeard = sound.seconds;
    // An MP3's length is an estimate either way; any other file that ends early is cut short.
    if (sound.endedEarly && reading.exact) {
      MarkCutShort(reading, reading.frames);
      reading.inexactReason = "The audio ends after " +
                              std::to_string(std::llround(sound.seconds * opened.info.samplerate)) +
                              " of the " + std::to_string(reading.frames) +
                              " frames its header gives: it is cut short.";
    }
    grid.emplace(sound.envelope.strength(), sound.envelope.breadth(),
                 sound.envelope.framesPerSecond(), reading.seconds);
    const CountsHeard counts = CandidatesHeard(reading.candidates, options.range);
    listening.oneShot = sound.level.OneShot();
    if (!listening.oneShot) {
      if (const std::optional<HeardKey> key = sound.key.FindKey()) {
        listening.key = key->key;
        listening.keyAmbiguous = key->doubtful;
      }
    }
    evidence.heardBeats = [&, counts] {
      HeardCount heard;
      if (listening.oneShot) {
        return heard;
      }
      if (counts.candidates.empty()) {
        heard.noCountFits = true;
      } else {
        heard = grid->HearCount(counts.candidates, counts.range, counts.rangeChose);
        heard.ambiguous = heard.ambiguous || counts.outsideRange;
      }
      listening.noCountFits = heard.noCountFits;
      return heard;
    };
  }
  const BeatsChoice beats = ChooseBeats(reading.seconds, evidence, reading.candidates,
                                        options.range.value_or(TempoRange{}));
  reading.beats = beats.beats;
  reading.beatsFrom = beats.from;
  reading.beatsPassedOver = beats.passedOver;
  if (beats.from != BeatsSource::None) {
    reading.tempo = core::ConvertBeats(reading.seconds, reading.beats);
  }
  if (grid) {
    listening.ambiguous = beats.ambiguous;
    if (beats.from != BeatsSource::None) {
      const GridFit fit =
          grid->Fit(reading.beats, reading.tempo, reading.frames, reading.sampleRate);
      listening.gridTempo = fit.tempo;
      listening.onGrid = fit.onGrid;
      listening.trimMs = fit.trimMs;
    }
    reading.listening = listening;
  }
  return {reading, {}};
}

}  // namespace

std::optional<double> OffGridTempo(const LoopReading& reading) {
  if (!reading.listening) {
    return std::nullopt;
  }
  const Listening& heard = *reading.listening;
  return core::OffGridTempo(
      {reading.beatsFrom != BeatsSource::None, heard.ambiguous, heard.onGrid, heard.gridTempo});
}

LoopResult ReadLoopFile(const std::string& path, const LoopOptions& options) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return {std::nullopt, ErrnoSentence("It cannot be opened", errno)};
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    return {std::nullopt, ErrnoSentence("It cannot be read", errno)};
  }
  if (S_ISDIR(status.st_mode)) {
    return {std::nullopt, "It is a folder, not a file."};
  }
  if (!S_ISREG(status.st_mode)) {
    return {std::nullopt, "It is not a regular file."};
  }
  const FileSource source(fd, status.st_size);
  return Read(source, path, options);
}

LoopResult ReadLoopBytes(std::string_view bytes, std::string_view name,
                         const LoopOptions& options) {
  const MemorySource source(bytes);
  return Read(source, name, options);
}

}  // namespace loops

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Loop files made for the tests: written with libsndfile at known frame counts, with the
// chunks and tags the reader looks for added afterwards, in a scratch folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "loops/testing/audio_writer.h"

namespace fixtures {

using loops::testing::Format;

// A fresh folder under the test's temporary directory, removed with the object.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `frames` frames of a quiet tone, mono, at `rate`; throws when it cannot.
void WriteAudio(const std::filesystem::path& path, Format format, std::int64_t frames,
                int rate = 44100);

// Writes these samples, mono, at 44100 Hz; throws when it cannot.
void WriteSound(const std::filesystem::path& path, Format format, const std::vector<float>& sound);

// Adds a WAV "acid" chunk (before the data) with a beat count and a tempo.
void AddAcidChunk(const std::filesystem::path& wav, int beats, float tempo);
// Adds an AIFF "basc" chunk (before the sound data) with a beat count.
void AddBascChunk(const std::filesystem::path& aiff, int beats);
// Sets the file's tempo tag through TagLib (ID3 TBPM, Vorbis BPM, ...).
void SetTempoTag(const std::filesystem::path& path, const std::string& bpm);

// What a person's library holds beside the audio: a title, an artist, a comment and a cover
// picture, through each format's own tag (ID3v2.3 for MP3, WAV and AIFF, with an ID3v1 tag
// for MP3 and a LIST/INFO chunk and a chunk of no known kind, "tmlt", for WAV; Vorbis
// comments for FLAC and Ogg).
void AddUserTags(const std::filesystem::path& path, Format format);
// Writes a drum loop (loops::testing::DrumLoop) at its own rate.
void WriteLoop(const std::filesystem::path& path, Format format,
               const loops::testing::DrumLoop& loop);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace fixtures

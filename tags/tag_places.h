// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What is written into each format, in one table keyed by the format's id: the places
// that keep a loop's tempo and key, how a tagged copy is shown to hold the file's very
// audio, and how the places spell what they hold. The formats themselves (names, bytes,
// extensions) are loops/audio_formats.h's. Pure; no state.
//
//   TagsOf(FormatId::Wav).Places()   -> acid chunk, ID3v2 (TBPM, TKEY)
//   TagsOf(FormatId::Caf).Tagged()   -> false: no place for a tempo
//   KeyTagText({6, Minor})           -> "F#m"   // as ID3 TKEY and INITIALKEY spell keys
//   AcidRootNote({6, Minor})         -> 66      // the tonic as a MIDI note, 60 to 71

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "loops/audio_formats.h"
#include "loops/musical_key.h"

namespace tags {

// Where a format keeps a loop's tempo and key.
enum class TagPlace { Id3, Vorbis, Acid };

// How a tagged copy is shown to hold the file's very audio: its chunks byte for byte but
// the tags' places (the audio is one of them), or its coded stream byte for byte.
enum class AudioCheck { None, Chunks, FlacFrames, MpegFrames, OggPages };

struct FormatTags {
  loops::FormatId id;
  // The places (none: the format is not tagged); an acid chunk among them makes the copy a
  // splice of the file's chunks, else the file is copied whole and its tag rewritten.
  std::array<TagPlace, 2> places = {};
  std::size_t placeCount = 0;
  AudioCheck check = AudioCheck::None;
  std::size_t oggHeaderPackets = 0;  // the codec headers before an Ogg stream's audio

  constexpr std::span<const TagPlace> Places() const { return {places.data(), placeCount}; }
  constexpr bool Tagged() const { return placeCount > 0; }
  bool Keeps(TagPlace place) const;
};

// One row for each format, in the order of its id.
inline constexpr std::array<FormatTags, loops::kFormatCount> kFormatTags = {{
    {loops::FormatId::Wav, {TagPlace::Acid, TagPlace::Id3}, 2, AudioCheck::Chunks},
    {loops::FormatId::Rf64},
    {loops::FormatId::Wave64},
    {loops::FormatId::Aiff, {TagPlace::Id3}, 1, AudioCheck::Chunks},
    {loops::FormatId::Caf},
    {loops::FormatId::Flac, {TagPlace::Vorbis}, 1, AudioCheck::FlacFrames},
    {loops::FormatId::OggVorbis, {TagPlace::Vorbis}, 1, AudioCheck::OggPages, 3},
    {loops::FormatId::OggOpus, {TagPlace::Vorbis}, 1, AudioCheck::OggPages, 2},
    {loops::FormatId::OtherOgg},
    {loops::FormatId::Mp3, {TagPlace::Id3}, 1, AudioCheck::MpegFrames},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kFormatTags.size(); ++i) {
        if (static_cast<std::size_t>(kFormatTags[i].id) != i) {
          return false;
        }
      }
      return true;
    }(),
    "every format has its row, in the order of its id");

const FormatTags& TagsOf(loops::FormatId id);

// "ID3v2 TBPM", "Vorbis comment BPM", "acid chunk".
std::string_view TagPlaceName(TagPlace place);
// What goes in it: "ID3v2 TBPM and TKEY", "Vorbis comment BPM and INITIALKEY", "acid chunk
// (tempo, root note)".
std::string_view TagPlaceContents(TagPlace place);

// The ID3v2 frames and Vorbis comment fields of the tempo and the key.
inline constexpr std::string_view kTempoFrame = "TBPM";
inline constexpr std::string_view kKeyFrame = "TKEY";
inline constexpr std::string_view kTempoField = "BPM";
inline constexpr std::string_view kKeyField = "INITIALKEY";

// A key as ID3v2 TKEY spells it, which Vorbis comments' INITIALKEY follows: sharps and
// flats as musicians spell them, "m" for minor.
std::string KeyTagText(loops::Key key);

// The tonic as an acid chunk's root note: a MIDI note from middle C up, 60 to 71.
int AcidRootNote(loops::Key key);

}  // namespace tags

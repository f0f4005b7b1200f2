// SPDX-License-Identifier: GPL-3.0-or-later
// Writes loop files whose tags and structure are damaged the ways real libraries hold them,
// for bench/damaged_tags_check.sh: for each format tags go into, a drum loop tagged as a
// person would tag it, then copies of it with a second ID3 chunk (with a tempo and a key,
// or without), ID3v2 frames of no size, of a size past the tag and with bytes after them,
// chunks of size 0, odd or past the end, a chunk twice, Vorbis comments that claim a field
// more or whose field runs past them, two comment blocks, an Opus comment with data to
// keep after it, a tag of 200,000 frames, truncations and flipped header bytes. Each file's
// pristine copy goes to FOLDER/.pristine (a hidden folder the tool does not read).
// Repeatable: the same seed gives the same files.
//
//   make_damaged_tags FOLDER [FLIPS_PER_FILE (default 24)]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "loops/tag_blocks.h"
#include "loops/testing/audio_writer.h"
#include "loops/testing/user_tags.h"

namespace {

namespace fs = std::filesystem;
using loops::testing::Format;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Little32(std::size_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) {
    bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes;
}

std::string Big32(std::size_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes;
}

// An ID3v2.3 tag of Latin-1 text frames.
std::string Id3Tag(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    body += id + Big32(text.size() + 1) + std::string(2, '\0') + std::string(1, '\0') + text;
  }
  std::string tag("ID3\x03\0\0", 6);
  for (int shift = 21; shift >= 0; shift -= 7) {
    tag += static_cast<char>(body.size() >> shift & 0x7F);
  }
  return tag + body;
}

// The file with a chunk added at its end and its container's size grown to count it.
std::string WithChunk(std::string file, const std::string& id, const std::string& data) {
  const bool big = file.compare(0, 4, "FORM") == 0;
  file += id + (big ? Big32(data.size()) : Little32(data.size())) + data +
          std::string(data.size() % 2, '\0');
  const std::string size = big ? Big32(file.size() - 8) : Little32(file.size() - 8);
  file.replace(4, 4, size);
  return file;
}

// The Ogg page at `page` with its checksum mended (RFC 3533) after a change in it.
void MendOggPage(std::string& file, std::size_t page) {
  static const auto table = [] {
    std::vector<std::uint32_t> entries(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) {
        r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
      }
      entries[i] = r;
    }
    return entries;
  }();
  const std::size_t segments = static_cast<unsigned char>(file[page + 26]);
  std::size_t size = 27 + segments;
  for (std::size_t i = 0; i < segments; ++i) {
    size += static_cast<unsigned char>(file[page + 27 + i]);
  }
  file.replace(page + 22, 4, std::string(4, '\0'));
  std::uint32_t crc = 0;
  for (std::size_t i = page; i < page + size && i < file.size(); ++i) {
    crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(file[i])) & 0xFF];
  }
  file.replace(page + 22, 4, Little32(crc));
}

// The Vorbis comment's field count: where it is in a comment that starts at `comment`.
std::size_t FieldCount(const std::string& file, std::size_t comment) {
  const std::size_t vendor = static_cast<unsigned char>(file[comment]) |
                             static_cast<unsigned char>(file[comment + 1]) << 8;
  return comment + 4 + vendor;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [FLIPS_PER_FILE]\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const int flips = argc > 2 ? std::stoi(argv[2]) : 24;
  fs::create_directories(root / ".pristine");
  std::mt19937 random(2027);
  const struct {
    Format format;
    const char* extension;
    int rate;
  } formats[] = {{Format::Wav, "wav", 44100},       {Format::Aiff, "aiff", 44100},
                 {Format::Mp3, "mp3", 44100},       {Format::Flac, "flac", 44100},
                 {Format::OggVorbis, "ogg", 44100}, {Format::OggOpus, "opus", 48000}};
  for (const auto& kind : formats) {
    const fs::path base = root / (std::string("base.") + kind.extension);
    const loops::testing::DrumLoop loop{120, 8, 0, kind.rate};
    const auto samples = loop.Samples();
    std::string error = loops::testing::WriteAudio(
        base, kind.format, loop.Frames(), kind.rate,
        [&](std::int64_t f) { return samples[static_cast<std::size_t>(f)]; });
    if (error.empty()) {
      error = loops::testing::AddUserTags(base, kind.format);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const std::string tagged = Read(base);
    fs::remove(base);
    std::vector<std::pair<std::string, std::string>> variants = {{"intact", tagged}};
    const auto variant = [&](const std::string& name, std::string bytes) {
      variants.emplace_back(name, std::move(bytes));
    };
    const bool chunks = kind.format == Format::Wav || kind.format == Format::Aiff;
    const bool id3 = chunks || kind.format == Format::Mp3;
    if (chunks) {
      variant("second-id3-tempo",
              WithChunk(tagged, "id3 ", Id3Tag({{"TBPM", "77"}, {"TKEY", "Am"}})));
      variant("second-id3-title", WithChunk(tagged, "id3 ", Id3Tag({{"TIT2", "second"}})));
      variant("unknown-chunk-twice", WithChunk(WithChunk(tagged, "tmlx", "abc"), "tmlx", "abc"));
      const bool big = kind.format == Format::Aiff;
      const std::size_t id3At = tagged.find(big ? "ID3 " : "id3 ") != std::string::npos
                                    ? tagged.find(big ? "ID3 " : "id3 ")
                                    : tagged.find("ID3 ");
      if (id3At != std::string::npos) {
        for (const auto& [name, size] :
             std::vector<std::pair<std::string, std::size_t>>{{"id3-chunk-size-0", 0},
                                                              {"id3-chunk-size-odd", 3},
                                                              {"id3-chunk-past-end", 1u << 30}}) {
          std::string bytes = tagged;
          bytes.replace(id3At + 4, 4, big ? Big32(size) : Little32(size));
          variant(name, bytes);
        }
      }
    }
    if (id3) {
      const std::size_t title = tagged.find("TIT2");
      for (const auto& [name, size] : std::vector<std::pair<std::string, std::string>>{
               {"frame-size-0", std::string(4, '\0')}, {"frame-past-tag", "\x7F\xFF\xFF\xFF"}}) {
        std::string bytes = tagged;
        bytes.replace(title + 4, 4, size);
        variant(name, bytes);
      }
      std::string garbage = tagged;
      const std::size_t padding = garbage.find(std::string(16, '\0'), title);
      if (padding != std::string::npos) {
        garbage.replace(padding + 4, 4, "junk");
        variant("bytes-after-frames", garbage);
      }
    }
    if (kind.format == Format::Mp3) {
      std::vector<std::pair<std::string, std::string>> frames(200000, {"TXXX", "x"});
      variant("tag-of-200000-frames", Id3Tag(frames) + tagged);
    }
    const std::size_t vendor =
        tagged.find("reference libFLAC") != std::string::npos    ? tagged.find("reference libFLAC")
        : tagged.find("Xiph.Org libVorbis") != std::string::npos ? tagged.find("Xiph.Org libVorbis")
                                                                 : tagged.find("libopus");
    if (vendor != std::string::npos && !id3) {
      const std::size_t count = FieldCount(tagged, vendor - 4);
      std::string more = tagged;
      more[count] = static_cast<char>(more[count] + 1);
      std::string longField = tagged;
      longField.replace(count + 4, 4, Little32(1u << 20));
      for (auto [name, bytes] : {std::pair{std::string("comment-count-plus-1"), more},
                                 std::pair{std::string("comment-field-past-end"), longField}}) {
        if (kind.format != Format::Flac) {
          MendOggPage(bytes, bytes.rfind("OggS", vendor));
        }
        variant(name, bytes);
      }
    }
    if (kind.format == Format::Flac) {
      // The comment block twice: its header (past "fLaC" and STREAMINFO) and body again.
      const std::size_t block = 4 + 4 + 34;
      const std::size_t length = static_cast<unsigned char>(tagged[block + 1]) << 16 |
                                 static_cast<unsigned char>(tagged[block + 2]) << 8 |
                                 static_cast<unsigned char>(tagged[block + 3]);
      if ((tagged[block] & 0x7F) == 4) {
        std::string twice = tagged;
        twice.insert(block, tagged.substr(block, 4 + length));
        twice[block] = static_cast<char>(twice[block] & 0x7F);
        variant("comment-block-twice", twice);
      }
    }
    if (kind.format == Format::OggOpus) {
      // Past the vendor and the fields, the padding libsndfile leaves: its first byte set,
      // it is data an editor is to keep.
      std::string bytes = tagged;
      const std::size_t tags = bytes.find("OpusTags") + 8;
      const std::size_t page = bytes.rfind("OggS", tags);
      const loops::VorbisComment comment =
          loops::ParseVorbisComment(std::string_view(bytes).substr(tags, 4096));
      const std::size_t tail = bytes.find(comment.tail.substr(0, 64), tags);
      if (!comment.tail.empty() && tail != std::string::npos) {
        bytes[tail] = '\x01';
        MendOggPage(bytes, page);
        variant("opus-tail-to-keep", bytes);
      }
    }
    for (const double share : {0.25, 0.5, 0.75, 0.95}) {
      variant(
          "cut-" + std::to_string(static_cast<int>(share * 100)),
          tagged.substr(0, static_cast<std::size_t>(static_cast<double>(tagged.size()) * share)));
    }
    std::uniform_int_distribution<std::size_t> where(
        0, std::min<std::size_t>(4096, tagged.size() - 1));
    for (int i = 0; i < flips; ++i) {
      std::string bytes = tagged;
      const std::size_t at = where(random);
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
      variant("flip-" + std::to_string(at), bytes);
    }
    for (const auto& [name, bytes] : variants) {
      const std::string file = name + "." + kind.extension;
      Write(root / file, bytes);
      Write(root / ".pristine" / file, bytes);
    }
  }
  return 0;
}

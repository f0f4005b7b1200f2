// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the MIDI files that key finding is measured on, as the MIREX key-finding
// evaluations rendered theirs: in each of the 24 keys, loops of four chords (piano), a
// bass line and an arpeggiated melody, in four progressions a key is commonly heard in,
// each with and without a drum kit; and drum-only loops, which have no key. 90 to 130
// BPM, one bar a chord. bench/key_check.sh renders them with FluidSynth and a General
// MIDI soundfont. What each file is goes to FOLDER/truth.csv (name,key), the key as
// "A minor", or empty for none. Repeatable.
//
//   make_key_corpus FOLDER

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loops/musical_key.h"

namespace {

struct Event {
  std::uint32_t tick;
  std::vector<std::uint8_t> bytes;
};

constexpr std::uint32_t kTicksPerBeat = 480;
constexpr std::uint8_t kDrums = 9;

void Note(std::vector<Event>& events, std::uint8_t channel, int note, std::uint32_t start,
          std::uint32_t length, std::uint8_t velocity) {
  events.push_back(
      {start,
       {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note), velocity}});
  events.push_back(
      {start + length,
       {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0}});
}

void PutVariable(std::string& out, std::uint32_t value) {
  std::uint8_t bytes[5];
  int count = 0;
  do {
    bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 0) {
    --count;
    out.push_back(static_cast<char>(bytes[count] | (count > 0 ? 0x80 : 0)));
  }
}

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>(value >> shift & 0xFF));
  }
}

// A format 0 Standard MIDI File of the events at `tempo` BPM.
std::string Midi(std::vector<Event> events, int tempo) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  std::string track;
  const std::uint32_t micros = 60000000u / static_cast<std::uint32_t>(tempo);
  track += std::string("\0\xFF\x51\x03", 4);
  track.push_back(static_cast<char>(micros >> 16 & 0xFF));
  track.push_back(static_cast<char>(micros >> 8 & 0xFF));
  track.push_back(static_cast<char>(micros & 0xFF));
  std::uint32_t now = 0;
  for (const Event& event : events) {
    PutVariable(track, event.tick - now);
    now = event.tick;
    track.append(event.bytes.begin(), event.bytes.end());
  }
  track += std::string("\0\xFF\x2F\0", 4);
  std::string file = "MThd";
  Put32(file, 6);
  file += std::string("\0\0\0\x01", 4);
  file.push_back(static_cast<char>(kTicksPerBeat >> 8));
  file.push_back(static_cast<char>(kTicksPerBeat & 0xFF));
  file += "MTrk";
  Put32(file, static_cast<std::uint32_t>(track.size()));
  return file + track;
}

// A chord: its root as semitones above the tonic, and whether its third is minor.
struct Chord {
  int root;
  bool minorThird;
};

void Drums(std::vector<Event>& events, int bars) {
  for (int beat = 0; beat < 4 * bars; ++beat) {
    const std::uint32_t at = static_cast<std::uint32_t>(beat) * kTicksPerBeat;
    Note(events, kDrums, beat % 2 == 0 ? 36 : 38, at, kTicksPerBeat / 2, 110);
    Note(events, kDrums, 42, at, kTicksPerBeat / 4, 70);
    Note(events, kDrums, 42, at + kTicksPerBeat / 2, kTicksPerBeat / 4, 55);
  }
}

std::vector<Event> Song(loops::Key key, const std::vector<Chord>& chords, bool drums) {
  std::vector<Event> events;
  // Acoustic grand piano, fingered bass, flute.
  events.push_back({0, {0xC0, 0}});
  events.push_back({0, {0xC1, 33}});
  events.push_back({0, {0xC2, 73}});
  const int tonic = 48 + key.tonic;  // the C below middle C, and up
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const std::uint32_t start = static_cast<std::uint32_t>(bar) * 4 * kTicksPerBeat;
    const int root = tonic + chords[bar].root;
    const int third = root + (chords[bar].minorThird ? 3 : 4);
    const int fifth = root + 7;
    for (const int note : {root, third, fifth}) {
      Note(events, 0, note, start, 4 * kTicksPerBeat - 20, 80);
    }
    Note(events, 1, root - 12 - (root - 12 >= 48 ? 12 : 0), start, 2 * kTicksPerBeat, 95);
    Note(events, 1, fifth - 24, start + 2 * kTicksPerBeat, 2 * kTicksPerBeat, 85);
    const int arpeggio[] = {root, third, fifth, third, root + 12, fifth, third, fifth};
    for (int eighth = 0; eighth < 8; ++eighth) {
      Note(events, 2, arpeggio[eighth] + 12,
           start + static_cast<std::uint32_t>(eighth) * kTicksPerBeat / 2, kTicksPerBeat / 2 - 10,
           70);
    }
  }
  if (drums) {
    Drums(events, static_cast<int>(chords.size()));
  }
  return events;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root);
  std::ofstream truth(root / "truth.csv");
  truth << "name,key,seconds\n";
  // Progressions a key is commonly heard in; the first minor one shares every chord with
  // its relative major, the trap of plain profile matching.
  const std::array<std::vector<Chord>, 4> major = {{
      {{0, false}, {9, true}, {5, false}, {7, false}},   // I vi IV V
      {{0, false}, {5, false}, {7, false}, {0, false}},  // I IV V I
      {{0, false}, {7, false}, {9, true}, {5, false}},   // I V vi IV
      {{5, false}, {0, false}, {7, false}, {0, false}},  // IV I V I: not begun on the tonic
  }};
  const std::array<std::vector<Chord>, 4> minor = {{
      {{0, true}, {8, false}, {3, false}, {10, false}},   // i VI III VII
      {{0, true}, {5, true}, {7, false}, {0, true}},      // i iv V i
      {{0, true}, {10, false}, {8, false}, {10, false}},  // i VII VI VII
      {{5, true}, {0, true}, {7, false}, {0, true}},      // iv i V i: not begun on the tonic
  }};
  int count = 0;
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (const loops::Mode mode : {loops::Mode::Major, loops::Mode::Minor}) {
      const loops::Key key{tonic, mode};
      const auto& progressions = mode == loops::Mode::Major ? major : minor;
      for (std::size_t p = 0; p < progressions.size(); ++p) {
        for (const bool drums : {false, true}) {
          const int tempo = 90 + (count++ * 7) % 41;
          const std::string name =
              loops::KeyText(key) + "-" + std::to_string(p + 1) + (drums ? "-drums" : "") + ".mid";
          std::ofstream(root / name, std::ios::binary)
              << Midi(Song(key, progressions[p], drums), tempo);
          truth << name << ',' << loops::KeyName(key) << ','
                << static_cast<double>(progressions[p].size()) * 4 * 60.0 / tempo << '\n';
        }
      }
    }
  }
  for (int i = 0; i < 24; ++i) {
    std::vector<Event> events;
    Drums(events, 2 + i % 3);
    const std::string name = "drums-" + std::to_string(i + 1) + ".mid";
    std::ofstream(root / name, std::ios::binary) << Midi(events, 90 + i * 3);
    truth << name << ",," << (2 + i % 3) * 4 * 60.0 / (90 + i * 3) << '\n';
  }
  return 0;
}

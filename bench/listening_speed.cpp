// SPDX-License-Identifier: GPL-3.0-or-later
// What listening costs against decoding alone, on one core: the same audio files decoded
// by a plain libsndfile loop that keeps nothing, read and listened to as tremlet-loop reads
// them, and read by their headers alone (--fast). Each is timed over all the files in
// turn, ROUNDS times (default 5), in CPU seconds of this process; the medians are printed,
// and the median of each round's ratio of listening to decoding (a round's two timings
// share the machine's load at the time, which on a shared machine moves by a fifth). The files are
// read once before, so that none comes from the disk.
//
//   listening_speed FOLDER [ROUNDS]

#include <sndfile.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "loops/audio_formats.h"
#include "loops/loop_reading.h"

namespace {

constexpr loops::LoopOptions kListening{.beats = {}, .range = {}, .listen = true};
constexpr loops::LoopOptions kHeaders{.beats = {}, .range = {}, .listen = false};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Every sample of the file, in blocks of 64 Ki samples, as the reader's, and dropped.
double Decode(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return 0;
  }
  const auto channels = static_cast<sf_count_t>(std::max(1, info.channels));
  std::vector<float> block(65536);
  const sf_count_t frames = static_cast<sf_count_t>(block.size()) / channels;
  float kept = 0;
  while (true) {
    const sf_count_t got = sf_readf_float(file, block.data(), frames);
    if (got <= 0) {
      break;
    }
    kept += block[0];  // that the decoding is not optimised away
  }
  sf_close(file);
  return static_cast<double>(kept);
}

template <typename Work>
double Timed(const std::vector<std::string>& files, Work work) {
  const double start = CpuSeconds();
  for (const std::string& file : files) {
    work(file);
  }
  return CpuSeconds() - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc == 3 ? std::stoi(argv[2]) : 5;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (entry.is_regular_file() && loops::HasAudioExtension(entry.path().filename().string())) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  double seconds = 0;
  for (const std::string& file : files) {
    Decode(file);
    const loops::LoopResult result = loops::ReadLoopFile(file, kHeaders);
    seconds += result.reading ? result.reading->seconds : 0;
  }
  std::vector<double> decoding;
  std::vector<double> listening;
  std::vector<double> headers;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    decoding.push_back(Timed(files, Decode));
    listening.push_back(
        Timed(files, [](const std::string& file) { loops::ReadLoopFile(file, kListening); }));
    ratios.push_back(listening.back() / decoding.back());
    headers.push_back(
        Timed(files, [](const std::string& file) { loops::ReadLoopFile(file, kHeaders); }));
  }
  const double decode = Median(decoding);
  const double listen = Median(listening);
  std::printf("%zu files, %.0f s of audio, one core, CPU seconds (median of %d):\n", files.size(),
              seconds, rounds);
  std::printf("  decoding alone   %8.3f s\n", decode);
  std::printf("  listening        %8.3f s   %.2f times decoding\n", listen, Median(ratios));
  std::printf("  headers (--fast) %8.3f s\n", Median(headers));
  return 0;
}

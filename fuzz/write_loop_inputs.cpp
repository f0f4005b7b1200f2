// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small loop files of every format the reader takes into a folder, as the loop
// fuzzer's first inputs: write_loop_inputs FOLDER

#include <cstdio>
#include <string>

#include "loops/testing/audio_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // One MPEG frame's worth: small inputs keep the fuzzer fast.
  constexpr std::int64_t kFrames = 1152;
  for (const auto& written : loops::testing::kWrittenFormats) {
    const std::string path = std::string(argv[1]) + "/loop." + std::string(written.extension);
    const std::string error = loops::testing::WriteAudio(path, written.format, kFrames, 48000);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

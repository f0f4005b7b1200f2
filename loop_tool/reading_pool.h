// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads files with a pool of threads and hands the outcomes back in the order they were
// asked for, whatever order they finish in. The caller bounds how many are in flight
// (issued and not yet taken), which bounds the memory however long the run.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loop_tool/tagging.h"
#include "loops/loop_reading.h"

namespace loop_tool {

struct Outcome {
  std::string path;
  loops::LoopResult result;
  std::optional<Tagging> tagging;  // with --write-tags, for a file that was read
  // Something to say about the walk instead of a file's record: a line for standard error.
  std::optional<std::string> notice;
};

class ReadingPool {
 public:
  // Fills in the outcome for its path.
  using Reader = std::function<void(Outcome& outcome)>;

  // `read` is called from the workers, several at a time.
  ReadingPool(unsigned jobs, Reader read);
  ~ReadingPool();
  ReadingPool(const ReadingPool&) = delete;
  ReadingPool& operator=(const ReadingPool&) = delete;

  // The file to read as number `index`; indices run 0, 1, 2... with no gaps.
  void Read(std::size_t index, std::string path);
  // An outcome known without reading (a folder that cannot be listed, a notice).
  void Settle(std::size_t index, Outcome outcome);
  // Waits for outcome number `index`.
  Outcome Take(std::size_t index);

 private:
  struct Job {
    std::size_t index;
    std::string path;
  };
  void Work();

  Reader read_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Job> waiting_;
  std::map<std::size_t, Outcome> finished_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace loop_tool

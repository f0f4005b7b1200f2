// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Does the work on each file (reading it, and with --write-tags tagging it) with a pool of
// threads, and hands the outcomes back in the order they were asked for, whatever order
// they finish in. The caller bounds how many are in flight (issued and not yet taken),
// which bounds the memory however long the run.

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

#include "conform/conforming.h"
#include "loops/loop_reading.h"
#include "tags/tag_policy.h"

namespace loop_tool {

struct FileOutcome {
  std::string path;
  std::string relative;  // its folder within the input folder it was found in
  loops::LoopResult result;
  std::optional<tags::Tagging> tagging;         // with --write-tags, for a file that was read
  std::optional<conform::Conformed> conformed;  // with --to, for a file that was read
  // Something to say about the walk instead of a file's record: a line for standard error.
  std::optional<std::string> notice;
};

class FilePool {
 public:
  // Fills in the outcome for its path.
  using Work = std::function<void(FileOutcome& outcome)>;

  // `work` is called from the workers, several at a time.
  FilePool(unsigned jobs, Work work);
  ~FilePool();
  FilePool(const FilePool&) = delete;
  FilePool& operator=(const FilePool&) = delete;

  // The file to work on as number `index`; indices run 0, 1, 2... with no gaps.
  void Add(std::size_t index, std::string path, std::string relative = {});
  // An outcome known without work (a folder that cannot be listed, a notice).
  void Settle(std::size_t index, FileOutcome outcome);
  // Waits for outcome number `index`.
  FileOutcome Take(std::size_t index);

 private:
  struct Job {
    std::size_t index;
    std::string path;
    std::string relative;
  };
  void Serve();

  Work work_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Job> waiting_;
  std::map<std::size_t, FileOutcome> finished_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace loop_tool

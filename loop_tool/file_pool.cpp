// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/file_pool.h"

namespace loop_tool {

// Each worker runs Serve until the pool closes; work_ is set before any thread starts, since the
// threads read it.
FilePool::FilePool(unsigned jobs, Work work) : work_(std::move(work)) {
  for (unsigned i = 0; i < jobs; ++i) {
    workers_.emplace_back([this] { Serve(); });
  }
}

FilePool::~FilePool() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex so a worker checking its wait condition cannot miss it; workers still
    // finish every queued job before returning, so the joins wait for them.
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void FilePool::Add(std::size_t index, std::string path, std::string relative) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back({index, std::move(path), std::move(relative)});
  }
  queued_.notify_one();
}

void FilePool::Settle(std::size_t index, FileOutcome outcome) {
  const std::lock_guard lock(mutex_);
  finished_.emplace(index, std::move(outcome));
}

FileOutcome FilePool::Take(std::size_t index) {
  std::unique_lock lock(mutex_);
  // Blocks until outcome number index is stored; extracting it leaves finished_ holding only
  // outcomes not yet taken.
  done_.wait(lock, [&] { return finished_.contains(index); });
  auto node = finished_.extract(index);
  return std::move(node.mapped());
}

void FilePool::Serve() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) {
        return;
      }
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    FileOutcome outcome;
    outcome.path = std::move(job.path);
    outcome.relative = std::move(job.relative);
    // Runs outside the lock, so several workers do their work at once.
    work_(outcome);
    {
      const std::lock_guard lock(mutex_);
      finished_.emplace(job.index, std::move(outcome));
    }
    done_.notify_all();
  }
}

}  // namespace loop_tool

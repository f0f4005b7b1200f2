// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/loop_tool.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <thread>

#include "loop_tool/file_pool.h"
#include "loop_tool/file_walk.h"
#include "loop_tool/record_format.h"
#include "loop_tool/tool_options.h"
#include "tags/file_replacement.h"
#include "tags/tagging.h"

namespace loop_tool {
namespace {

// Files in flight per worker: enough that a slow file does not starve the others, few
// enough that memory stays flat however long the run.
constexpr std::size_t kInFlightPerJob = 8;
constexpr std::size_t kInFlightExtra = 16;

// "3 written, 120 unchanged, 2 kept, 0 failed"; a dry run's "would write"; the skipped
// where there were any.
class TagsSummary {
 public:
  explicit TagsSummary(bool dryRun) : dryRun_(dryRun) {}
  void Count(tags::TagsOutcome outcome) { ++counts_[static_cast<std::size_t>(outcome)]; }
  std::size_t failed() const { return Of(tags::TagsOutcome::Failed); }
  std::string Line() const {
    std::string line = dryRun_ ? std::to_string(Of(tags::TagsOutcome::WouldWrite)) + " would write"
                               : std::to_string(Of(tags::TagsOutcome::Written)) + " written";
    line += ", " + std::to_string(Of(tags::TagsOutcome::Unchanged)) + " unchanged, " +
            std::to_string(Of(tags::TagsOutcome::Kept)) + " kept, " + std::to_string(failed()) +
            " failed";
    if (Of(tags::TagsOutcome::Skipped) > 0) {
      line += ", " + std::to_string(Of(tags::TagsOutcome::Skipped)) +
              " skipped (one-shots and guessed counts)";
    }
    return line;
  }

 private:
  std::size_t Of(tags::TagsOutcome outcome) const {
    return counts_[static_cast<std::size_t>(outcome)];
  }
  bool dryRun_;
  std::array<std::size_t, 6> counts_{};
};

}  // namespace

int RunLoopTool(const std::vector<std::string>& arguments, const ToolConsole& console) {
  const ParsedArguments parsed = ParseArguments(arguments);
  if (!parsed.options) {
    console.err << kToolName << ": " << parsed.problem << "\n"
                << UsageLine() << "Try \"" << kToolName << " --help\" for more.\n";
    return kUsageError;
  }
  const ToolOptions& options = *parsed.options;
  if (options.help) {
    console.out << HelpText();
    return kEveryFileRead;
  }
  if (options.version) {
    console.out << kToolName << " " << TREMLET_VERSION << "\n";
    return kEveryFileRead;
  }

  const unsigned jobs =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t window = kInFlightPerJob * std::size_t{jobs} + kInFlightExtra;
  RecordStyle style = options.style;
  style.tags = options.writeTags;
  console.out << HeaderLine(style);

  // Writing replaces files through temporary ones; the walk removes those a killed run left.
  FileWalk walk(options.inputs, options.recursive, options.writeTags && !options.dryRun);
  const tags::TaggingOptions tagging{options.force, options.dryRun, options.loop.range, {}};
  FilePool pool(jobs, [&](FileOutcome& outcome) {
    const std::string& path = outcome.path;
    if (path == kStandardInput) {
      const std::string bytes{std::istreambuf_iterator<char>(console.in), {}};
      outcome.result = loops::ReadLoopBytes(bytes, path, options.loop);
      if (options.writeTags && outcome.result.reading) {
        outcome.tagging =
            tags::Tagging{tags::TagsOutcome::Failed, "Standard input is no file to write.", {}};
      }
      return;
    }
    if (options.writeTags &&
        tags::IsTemporaryName(std::filesystem::path(path).filename().string())) {
      outcome.result.error = "It is a temporary file a tagging run left, not audio.";
      return;
    }
    outcome.result = loops::ReadLoopFile(path, options.loop);
    if (options.writeTags && outcome.result.reading) {
      outcome.tagging = tags::TagLoopFile(path, *outcome.result.reading, tagging);
    }
  });
  Progress progress(console.err, options.quiet ? Terminal::None : console.terminal, console.out);
  TagsSummary summary(options.dryRun);
  std::size_t issued = 0;
  std::size_t written = 0;
  bool walkOver = false;
  while (true) {
    while (!walkOver && issued - written < window) {
      std::optional<WalkItem> item = walk.Next();
      if (!item) {
        walkOver = true;
      } else if (item->kind == WalkItem::Kind::File) {
        pool.Add(issued++, std::move(item->path));
      } else {
        // Known without reading: a folder that cannot be listed, or a notice.
        FileOutcome outcome;
        outcome.path = std::move(item->path);
        if (item->kind == WalkItem::Kind::Error) {
          outcome.result.error = std::move(item->text);
        } else {
          outcome.notice = std::move(item->text);
        }
        pool.Settle(issued++, std::move(outcome));
      }
    }
    if (written == issued) {
      break;
    }
    const FileOutcome outcome = pool.Take(written++);
    const loops::LoopResult& result = outcome.result;
    // Standard output and error share the terminal: nothing goes to either while the
    // progress line shows, and records are on the screen before it comes back.
    progress.Clear();
    if (outcome.notice) {
      console.out.flush();
      console.err << ErrorMessage(outcome.path, *outcome.notice) << std::flush;
      continue;
    }
    if (result.reading) {
      const tags::Tagging* tagged = outcome.tagging ? &*outcome.tagging : nullptr;
      console.out << RecordLine(style, outcome.path, *result.reading, tagged);
      if (tagged != nullptr) {
        summary.Count(tagged->outcome);
        if (tagged->outcome == tags::TagsOutcome::Failed && style.format != RecordFormat::Json) {
          console.out.flush();
          console.err << ErrorMessage(outcome.path, tagged->reason) << std::flush;
        }
      }
    } else if (style.format == RecordFormat::Json) {
      console.out << ErrorLine(outcome.path, result.error);
    } else {
      console.out.flush();
      console.err << ErrorMessage(outcome.path, result.error) << std::flush;
    }
    if (!result.reading && options.writeTags) {
      summary.Count(tags::TagsOutcome::Failed);
    }
    progress.Count(result.reading.has_value());
  }
  progress.Clear();
  console.out.flush();
  if (options.writeTags) {
    console.err << kToolName << ": " << summary.Line() << "\n" << std::flush;
  }
  return progress.failed() == 0 && summary.failed() == 0 ? kEveryFileRead : kSomeFileNotRead;
}

}  // namespace loop_tool

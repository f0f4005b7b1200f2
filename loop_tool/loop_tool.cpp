// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/loop_tool.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include "loop_tool/file_walk.h"
#include "loop_tool/reading_pool.h"
#include "loop_tool/record_format.h"
#include "loop_tool/tool_options.h"

namespace loop_tool {
namespace {

// Files in flight per worker: enough that a slow file does not starve the others, few
// enough that memory stays flat however long the run.
constexpr std::size_t kInFlightPerJob = 8;
constexpr std::size_t kInFlightExtra = 16;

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
  const RecordStyle& style = options.style;
  console.out << HeaderLine(style);

  FileWalk walk(options.inputs, options.recursive);
  ReadingPool pool(jobs, [&](const std::string& path) {
    if (path == kStandardInput) {
      const std::string bytes{std::istreambuf_iterator<char>(console.in), {}};
      return loops::ReadLoopBytes(bytes, path, options.loop);
    }
    return loops::ReadLoopFile(path, options.loop);
  });
  Progress progress(console.err, options.quiet ? Terminal::None : console.terminal, console.out);
  std::size_t issued = 0;
  std::size_t written = 0;
  bool walkOver = false;
  while (true) {
    while (!walkOver && issued - written < window) {
      std::optional<WalkItem> item = walk.Next();
      if (!item) {
        walkOver = true;
      } else if (item->kind == WalkItem::Kind::File) {
        pool.Read(issued++, std::move(item->path));
      } else {
        // Known without reading: a folder that cannot be listed, or a notice.
        Outcome outcome;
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
    const Outcome outcome = pool.Take(written++);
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
      console.out << RecordLine(style, outcome.path, *result.reading);
    } else if (style.format == RecordFormat::Json) {
      console.out << ErrorLine(outcome.path, result.error);
    } else {
      console.out.flush();
      console.err << ErrorMessage(outcome.path, result.error) << std::flush;
    }
    progress.Count(result.reading.has_value());
  }
  progress.Clear();
  console.out.flush();
  return progress.failed() == 0 ? kEveryFileRead : kSomeFileNotRead;
}

}  // namespace loop_tool

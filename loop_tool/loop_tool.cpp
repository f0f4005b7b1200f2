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

// Each tag's outcomes counted: "tempo: 3 written, 120 unchanged, 2 kept, 9 skipped,
// 0 failed; key: ..."; a dry run's "would write".
class TagsSummary {
 public:
  explicit TagsSummary(bool dryRun) : dryRun_(dryRun) {}
  void Count(tags::TagsOutcome tempo, std::optional<tags::TagsOutcome> key) {
    ++tempo_[static_cast<std::size_t>(tempo)];
    if (key) {
      ++key_[static_cast<std::size_t>(*key)];
    }
  }
  std::string Line() const { return "tempo: " + Counts(tempo_) + "; key: " + Counts(key_); }

 private:
  using Counted = std::array<std::size_t, tags::kTagsOutcomes>;
  std::string Counts(const Counted& counts) const {
    const auto of = [&](tags::TagsOutcome outcome) {
      return std::to_string(counts[static_cast<std::size_t>(outcome)]);
    };
    using enum tags::TagsOutcome;
    return (dryRun_ ? of(WouldWrite) + " would write" : of(Written) + " written") + ", " +
           of(Unchanged) + " unchanged, " + of(Kept) + " kept, " + of(Skipped) + " skipped, " +
           of(Failed) + " failed";
  }
  bool dryRun_;
  Counted tempo_{};
  Counted key_{};
};

// "3 made, 1 skipped, 0 failed"; a dry run's "would make".
class ConformSummary {
 public:
  explicit ConformSummary(bool dryRun) : dryRun_(dryRun) {}
  void Count(conform::ConformOutcome outcome) { ++counts_[static_cast<std::size_t>(outcome)]; }
  std::string Line() const {
    using enum conform::ConformOutcome;
    const auto of = [&](conform::ConformOutcome outcome) {
      return std::to_string(counts_[static_cast<std::size_t>(outcome)]);
    };
    return (dryRun_ ? of(WouldMake) + " would make" : of(Made) + " made") + ", " + of(Skipped) +
           " skipped, " + of(Failed) + " failed";
  }

 private:
  bool dryRun_;
  std::array<std::size_t, static_cast<std::size_t>(conform::ConformOutcome::Failed) + 1> counts_{};
};

// The work on one file, in a worker: read it, and with --write-tags tag it.
void WorkOn(FileOutcome& outcome, const ToolOptions& options, std::istream& standardInput) {
  const std::string& path = outcome.path;
  if (path == kStandardInput) {
    const std::string bytes{std::istreambuf_iterator<char>(standardInput), {}};
    outcome.result = loops::ReadLoopBytes(bytes, path, options.loop);
    if (options.writeTags && outcome.result.reading) {
      tags::Tagging refused;
      refused.failure = refused.reason = "Standard input is no file to write.";
      outcome.tagging = refused;
    }
    return;
  }
  if (options.conform && path == kStandardInput) {
    outcome.result = loops::ReadLoopBytes(
        std::string{std::istreambuf_iterator<char>(standardInput), {}}, path, options.loop);
    if (outcome.result.reading) {
      conform::Conformed refused;
      refused.reason = "Standard input is no file to make a copy of.";
      outcome.conformed = refused;
    }
    return;
  }
  if (options.writeTags && tags::IsTemporaryName(std::filesystem::path(path).filename().string())) {
    outcome.result.error = "It is a temporary file a tagging run left, not audio.";
    return;
  }
  outcome.result = loops::ReadLoopFile(path, options.loop);
  if (options.writeTags && outcome.result.reading) {
    const tags::TaggingOptions tagging{
        .force = options.force, .dryRun = options.dryRun, .range = options.loop.range};
    outcome.tagging = tags::TagLoopFile(path, *outcome.result.reading, tagging);
  }
  if (options.conform && outcome.result.reading) {
    outcome.conformed = conform::ConformLoopFile(
        path, *outcome.result.reading, std::filesystem::path(options.out) / outcome.relative,
        *options.conform);
  }
}

// Writes outcomes, in order, as records and messages; counts what went wrong.
class Reporter {
 public:
  Reporter(const ToolOptions& options, const ToolConsole& console)
      : style_(StyleOf(options)),
        console_(console),
        progress_(console.err, options.quiet ? Terminal::None : console.terminal, console.out),
        summary_(options.dryRun),
        conformSummary_(options.dryRun),
        writeTags_(options.writeTags),
        conform_(options.conform.has_value()) {
    console_.out << HeaderLine(style_);
  }

  void Report(const FileOutcome& outcome) {
    // Standard output and error share the terminal: nothing goes to either while the
    // progress line shows, and records are on the screen before it comes back.
    progress_.Clear();
    if (outcome.notice) {
      Say(outcome.path, *outcome.notice);
      return;
    }
    const loops::LoopResult& result = outcome.result;
    if (!result.reading) {
      ++failures_;
      if (style_.format == RecordFormat::Json) {
        console_.out << ErrorLine(outcome.path, result.error);
      } else {
        Say(outcome.path, result.error);
      }
      if (writeTags_) {
        summary_.Count(tags::TagsOutcome::Failed, std::nullopt);
      }
      if (conform_) {
        conformSummary_.Count(conform::ConformOutcome::Failed);
      }
    } else {
      const tags::Tagging* tagged = outcome.tagging ? &*outcome.tagging : nullptr;
      const conform::Conformed* conformed = outcome.conformed ? &*outcome.conformed : nullptr;
      console_.out << RecordLine(style_, outcome.path, *result.reading, tagged, conformed);
      if (tagged != nullptr) {
        summary_.Count(tagged->tempo, tagged->key);
        failures_ += tagged->outcome == tags::TagsOutcome::Failed ? 1 : 0;
        // What failed, and what went wrong after a file was written, is said on standard
        // error too, where the JSON record does not carry it alone; why a tag was skipped
        // or kept is the record's alone.
        if (!tagged->failure.empty() && style_.format != RecordFormat::Json) {
          Say(outcome.path, tagged->failure);
        }
      }
      if (conformed != nullptr) {
        conformSummary_.Count(conformed->outcome);
        const bool failed = conformed->outcome == conform::ConformOutcome::Failed;
        failures_ += failed ? 1 : 0;
        if (failed && style_.format != RecordFormat::Json) {
          Say(outcome.path, conformed->reason);
        }
      }
    }
    progress_.Count(result.reading.has_value());
  }

  // The exit status, once every outcome is reported; the summary said.
  int Finish() {
    progress_.Clear();
    console_.out.flush();
    if (writeTags_) {
      console_.err << kToolName << ": " << summary_.Line() << "\n" << std::flush;
    }
    if (conform_) {
      console_.err << kToolName << ": " << conformSummary_.Line() << "\n" << std::flush;
    }
    return failures_ == 0 ? kEveryFileRead : kSomeFileNotRead;
  }

 private:
  static RecordStyle StyleOf(const ToolOptions& options) {
    RecordStyle style = options.style;
    style.tags = options.writeTags;
    style.conform = options.conform.has_value();
    return style;
  }
  void Say(std::string_view path, std::string_view text) {
    console_.out.flush();
    console_.err << ErrorMessage(path, text) << std::flush;
  }

  RecordStyle style_;
  const ToolConsole& console_;
  Progress progress_;
  TagsSummary summary_;
  ConformSummary conformSummary_;
  bool writeTags_;
  bool conform_;
  std::size_t failures_ = 0;  // files not read, or not tagged as asked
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
  Reporter reporter(options, console);
  const bool writing = (options.writeTags || options.conform) && !options.dryRun;
  if (writing) {
    // Interrupted, a run leaves no copy half-written behind.
    tags::RemoveCopiesOnInterrupt();
  }
  if (options.conform && !options.dryRun) {
    // The copies' folder is there before the walk, which leaves it out; the temporary files
    // a killed run left in it go.
    std::error_code ignored;  // each copy says why its folder cannot be made
    std::filesystem::create_directories(options.out, ignored);
    for (FileWalk copies({options.out}, true, true); copies.Next();) {
    }
  }
  // Writing goes through temporary files; the walk removes those a killed run left.
  FileWalk walk(options.inputs, options.recursive, options.writeTags && !options.dryRun,
                options.conform ? options.out : std::string());
  FilePool pool(jobs, [&](FileOutcome& outcome) { WorkOn(outcome, options, console.in); });
  std::size_t issued = 0;
  std::size_t reported = 0;
  bool walkOver = false;
  while (!walkOver || reported < issued) {
    while (!walkOver && issued - reported < window) {
      std::optional<WalkItem> item = walk.Next();
      if (!item) {
        walkOver = true;
      } else if (item->kind == WalkItem::Kind::File) {
        pool.Add(issued++, std::move(item->path), std::move(item->relative));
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
    if (reported < issued) {
      reporter.Report(pool.Take(reported++));
    }
  }
  return reporter.Finish();
}

}  // namespace loop_tool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/tool_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/field_number.h"
#include "loops/listening_constants.h"

namespace {

using loop_tool::ParseArguments;

// Short flags share one dash ("-rqj"), and -j takes its value either attached ("-j4", "-rj2") or
// from the next argument. A lone "-" is an input, "--" makes every later argument an input, and
// jobs left unset stay 0.
TEST(ToolOptions, ShortOptionsCombineAndTakeTheirValueAnywhere) {
  const struct {
    std::vector<std::string> arguments;
    bool recursive;
    bool quiet;
    unsigned jobs;
    std::vector<std::string> inputs;
  } cases[] = {
      {{"-rj2", "a"}, true, false, 2, {"a"}},
      {{"-rqj", "3", "a"}, true, true, 3, {"a"}},
      {{"-qr", "-j4", "a", "b"}, true, true, 4, {"a", "b"}},
      {{"--jobs=5", "--recursive", "--quiet", "a"}, true, true, 5, {"a"}},
      {{"-", "a"}, false, false, 0, {"-", "a"}},
      {{"--", "-r", "--json"}, false, false, 0, {"-r", "--json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto parsed = ParseArguments(c.arguments);
    ASSERT_TRUE(parsed.options) << parsed.problem;
    EXPECT_EQ(parsed.options->recursive, c.recursive);
    EXPECT_EQ(parsed.options->quiet, c.quiet);
    EXPECT_EQ(parsed.options->jobs, c.jobs);
    EXPECT_EQ(parsed.options->inputs, c.inputs);
  }
  // The result is dereferenced without a check, so -V and -h must parse with no input given.
  EXPECT_TRUE(ParseArguments({"-V"}).options->version);
  EXPECT_TRUE(ParseArguments({"-h"}).options->help);
}

// Numbers as the calculator's fields read them, and only when the whole argument is one.
TEST(ToolOptions, BeatsAndRangeAreReadByTheCalculatorsRules) {
  // Since 0 is itself refused, an expected 0 stands for refusal. Each refused case checks that the
  // problem quotes the whole argument followed by its closing quote.
  const struct {
    std::string beats;
    double expected;  // 0: refused
  } cases[] = {
      {"4", 4},     {"+4", 4}, {"1d2", 100}, {"1e2", 100}, {"2.5", 2.5},
      {".5", 0.5},  {"4x", 0}, {"0", 0},     {"-4", 0},    {"", 0},
      {"1e400", 0}, {"4 ", 0}, {"0x10", 0},  {"inf", 0},   {"1e+", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE('"' + c.beats + '"');
    const auto parsed = ParseArguments({"--beats", c.beats, "a.wav"});
    if (c.expected == 0) {
      EXPECT_FALSE(parsed.options);
      EXPECT_NE(parsed.problem.find(c.beats + "\""), std::string::npos);
    } else {
      ASSERT_TRUE(parsed.options) << parsed.problem;
      EXPECT_EQ(parsed.options->loop.beats, c.expected);
    }
  }
  // The range's two bounds follow the same number rules, exponents included.
  const auto range = ParseArguments({"--range=1d2-2e2", "a.wav"});
  ASSERT_TRUE(range.options);
  EXPECT_EQ(range.options->loop.range->min, 100);
  EXPECT_EQ(range.options->loop.range->max, 200);
  // Refused: bounds in the wrong order, a single number, a missing upper bound, a negative or zero
  // lower bound, trailing characters and a doubled dash.
  for (const char* refused : {"160-80", "80", "80-", "-80-160", "80-160x", "0-80", "80--160"}) {
    EXPECT_FALSE(ParseArguments({"--range", refused, "a.wav"}).options) << refused;
  }
}

// Each case gives the whole text of the problem. -j must be 1 to 1024. A short flag's message may
// name its long form, as -n is reported as --dry-run.
TEST(ToolOptions, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{}, "no file or folder to read."},
      {{"-r"}, "no file or folder to read."},
      {{"--beats"}, "--beats needs a value."},
      {{"-j"}, "-j needs a value."},
      {{"-j", "0", "a"}, "-j takes a number of threads from 1 to 1024, not \"0\"."},
      {{"-rx", "a"}, "unknown option -x."},
      {{"--frobnicate", "a"}, "unknown option --frobnicate."},
      {{"--json=yes", "a"}, "--json takes no value."},
      {{"--json", "--csv", "a"}, "--json and --csv cannot go together."},
      {{"-n", "a"}, "--dry-run goes with --write-tags or --to only."},
      {{"--to", "174", "a"}, "--to needs --out, the folder the copies go to."},
      {{"--to=400", "-o", "x", "a"}, "--to takes a tempo from 30 up to 300 BPM, not \"400\"."},
      {{"--to=120", "-ox", "--write-tags", "a"}, "--to and --write-tags go in runs of their own."},
      {{"--tape", "a"}, "--tape goes with --to only."},
      {{"-o", "x", "a"}, "-o goes with --to only."},
      {{"--to=120", "-ox", "--out-format=mp3", "a"},
       "--out-format takes wav, aiff or flac, not \"mp3\"."},
      {{"--to=120", "-ox", "--rate=4000", "a"},
       "--rate takes a whole number from 8000 to 384000, not \"4000\"."},
      {{"--to=120", "-ox", "--bits=20", "a"}, "--bits takes 16 or 24."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto parsed = ParseArguments(c.arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

// With only --to and -o, the copy uses the Stretch method and WAV output, and rate and bits stay
// unset so the source's own values can hold.
TEST(ToolOptions, ToMakesCopiesAsAsked) {
  const auto plain = ParseArguments({"--to", "174", "-o", "Song", "a"});
  ASSERT_TRUE(plain.options) << plain.problem;
  ASSERT_TRUE(plain.options->conform);
  EXPECT_EQ(plain.options->conform->tempo, 174);
  EXPECT_EQ(plain.options->out, "Song");
  EXPECT_EQ(plain.options->conform->method, conform::Method::Stretch);
  EXPECT_EQ(plain.options->conform->format, conform::OutFormat::Wav);
  EXPECT_FALSE(plain.options->conform->rate || plain.options->conform->bits);

  // "-rnoSong" is -r, -n and -o with the value "Song" attached. With --to, -n turns on the
  // conform's dryRun, --tape chooses the Tape method and --range goes into the conform options.
  const auto all =
      ParseArguments({"--to=97.5", "-rnoSong", "--tape", "--keep-count", "--out-format", "flac",
                      "--rate=48000", "--bits", "24", "--mono", "--force", "--range=80-160", "a"});
  ASSERT_TRUE(all.options) << all.problem;
  const conform::ConformOptions& conform = *all.options->conform;
  EXPECT_EQ(conform.tempo, 97.5);
  EXPECT_EQ(all.options->out, "Song");
  EXPECT_TRUE(all.options->recursive);
  EXPECT_EQ(conform.method, conform::Method::Tape);
  EXPECT_EQ(conform.format, conform::OutFormat::Flac);
  EXPECT_EQ(conform.rate, 48000);
  EXPECT_EQ(conform.bits, 24);
  EXPECT_TRUE(conform.keepCount && conform.mono && conform.force && conform.dryRun);
  EXPECT_EQ(conform.range->min, 80);
}

// The defaults a user reads in the help, the manual page and the README, written out here:
// a change of the code's defaults fails until the documents say it too.
TEST(ToolOptions, TheHelpAndTheDocumentsGiveTheDefaultsThatHold) {
  // Pins the code's defaults to the figures written in the help and the documents below; changing
  // either without the other fails here.
  EXPECT_EQ(loops::TempoRange{}.min, 80);
  EXPECT_EQ(loops::TempoRange{}.max, 160);
  EXPECT_EQ(loops::listening::kLowestCandidateTempo, 50);
  EXPECT_EQ(loops::listening::kHighestCandidateTempo, 250);
  EXPECT_EQ(loops::kMusicalTempos.min, 30);
  EXPECT_EQ(loops::kMusicalTempos.max, 300);
  const std::string help = loop_tool::HelpText();
  EXPECT_NE(help.find("(default 50-250, with --fast 80-160)"), std::string::npos) << help;
  // Every line fits a terminal of 80 columns.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    // Each find gives the end of one line; the help must end in a newline so that the last line is
    // measured and start then reaches help.size().
    end = help.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_TRUE(help.starts_with("Usage: tremlet-loop "));
  for (const char* document : {"README.md", "man/tremlet-loop.1.in"}) {
    SCOPED_TRACE(document);
    // A missing document reads as empty, so each of its finds fails.
    std::ifstream in(std::string(TREMLET_SOURCE_DIR) + "/" + document);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("from 80 up to"), std::string::npos);
    EXPECT_NE(text.find("from 50 up to 250 BPM"), std::string::npos);
    EXPECT_NE(text.find("from 30 up to 300 BPM"), std::string::npos);
  }
}

}  // namespace

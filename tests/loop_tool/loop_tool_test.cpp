// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/loop_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "core/tempo_form.h"
#include "loops/loop_reading.h"
#include "loops/testing/sounds.h"
#include "tests/loops/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Format;

// The outcome of one in-process run: exit status and everything written to standard output and
// standard error.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool in process, with string streams in place of the three standard streams; the input
// text is what a "-" argument reads.
ToolRun Tool(std::vector<std::string> arguments, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = loop_tool::RunLoopTool(arguments, {in, out, err});
  return {status, out.str(), err.str()};
}

// Splits on '\n' only, so CSV lines keep their trailing '\r', which the expected lines below
// include.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A small library: two loops and a text file at the top, a loop in a folder, a link to
// that folder and a link that loops back to the top.
class Library : public testing::Test {
 protected:
  void SetUp() override {
    // 252000 frames; at 44100 Hz, as a later test reckons, that is 5.714 s.
    fixtures::WriteAudio(folder / "b 168 bpm.wav", Format::Wav, 252000);
    fixtures::WriteAudio(folder / "a.flac", Format::Flac, 88200);
    fixtures::WriteBytes(folder / "notes.txt", "not audio");
    fs::create_directory(folder / "sub");
    fixtures::WriteAudio(folder / "sub" / "c.ogg", Format::OggVorbis, 44100);
    fs::create_directory_symlink(folder / "sub", folder / "link-to-sub");
    // A link from inside "sub" back to the top: a walker that followed links would circle forever.
    fs::create_directory_symlink(folder.path(), folder / "sub" / "loop");
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  fixtures::Folder folder;
};

TEST_F(Library, AFoldersAudioFilesComeSortedByNameAndRecursionIsAskedFor) {
  const ToolRun flat = Tool({"--csv", folder.path().string()});
  EXPECT_EQ(flat.status, 0) << flat.err;
  // The count is 1 though both "sub" and "link-to-sub" sit at the top, so a link to a folder is
  // not counted as an unread folder.
  EXPECT_EQ(flat.err, "tremlet-loop: " + folder.path().string() +
                          ": 1 folder in it was not read; -r reads them.\n");
  // The header and two loops; no text file.
  EXPECT_EQ(Lines(flat.out).size(), 3u);  // the header and two loops; no text file
  EXPECT_TRUE(Lines(flat.out)[1].starts_with(Path("a.flac") + ","));
  // The name holds spaces, so either a quoted or a bare first field is accepted.
  EXPECT_TRUE(Lines(flat.out)[2].starts_with("\"" + Path("b 168 bpm.wav")) ||
              Lines(flat.out)[2].starts_with(Path("b 168 bpm.wav") + ","));

  // Links to folders are not followed, so the loop back to the top is never walked.
  const ToolRun deep = Tool({"-r", "--json", folder.path().string()});
  // With -r, each of the two links is reported instead of being walked.
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_EQ(deep.err,
            "tremlet-loop: " + Path("link-to-sub") + ": A link to a folder, not followed.\n" +
                "tremlet-loop: " + Path("sub/loop") + ": A link to a folder, not followed.\n");
  const auto lines = Lines(deep.out);
  // JSON output has no header line, so these are the three loops; "sub" sorts after the top-level
  // files, so its loop comes last.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("sub/c.ogg"), std::string::npos);
}

TEST_F(Library, EveryInputGetsItsRecordOrItsErrorInTheOrderGiven) {
  // Files named outright are taken in the order given, not sorted, and a non-audio file gets an
  // error record instead of being skipped.
  const ToolRun run =
      Tool({"--json", Path("notes.txt"), Path("sub/c.ogg"), Path("missing.wav"), Path("a.flac")});
  // Any one failing input makes the exit status 1 while the rest are still read.
  EXPECT_EQ(run.status, 1);
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u);
  // In JSON an error is a record of its own, in the input's place among the others.
  EXPECT_EQ(lines[0],
            "{\"path\":\"" + Path("notes.txt") +
                "\",\"error\":\"It is not a WAV, W64, AIFF, CAF, FLAC, Ogg or MP3 file.\"}");
  EXPECT_NE(lines[1].find("\"frames\":44100"), std::string::npos);
  EXPECT_NE(lines[2].find("\"error\":\"It cannot be opened"), std::string::npos);
  EXPECT_NE(lines[3].find("\"frames\":88200"), std::string::npos);

  // In the table and CSV, errors go to standard error and the records stay clean.
  const ToolRun table = Tool({Path("missing.wav"), Path("a.flac")});
  EXPECT_EQ(table.status, 1);
  // The header and the one loop; the missing file's message appears only on standard error.
  EXPECT_EQ(Lines(table.out).size(), 2u);
  EXPECT_EQ(table.err, "tremlet-loop: " + Path("missing.wav") +
                           ": It cannot be opened: No such file or directory.\n");
}

TEST_F(Library, JsonNumbersReadBackAsTheVeryDoubles) {
  // The count given as 7 beats; the tempo follows from it and the file's length.
  const ToolRun run = Tool({"--json", "--beats", "7", Path("b 168 bpm.wav")});
  // 252000 frames at 44100 Hz: 5.714285714285714 s, whose doubles the calculator's
  // conversion gives: 7 beats at 73.5 BPM, and the candidates' tempos.
  const double seconds = 252000.0 / 44100;
  const auto number = [&](const std::string& key) {
    // regex_search takes the first match, so each top-level key must come before any candidate's
    // key of the same name; without a match the capture is empty and strtod gives 0.
    const std::regex pattern("\"" + key + "\":([-0-9.e+]+)");
    std::smatch match;
    EXPECT_TRUE(std::regex_search(run.out, match, pattern)) << key;
    return std::strtod(match[1].str().c_str(), nullptr);
  };
  // Exact equality: the printed number must read back to the very same double, not a rounded one.
  EXPECT_EQ(number("seconds"), seconds);
  // 7 beats over 5.714 s give 7 × 60 / 5.714 = 73.5 BPM.
  EXPECT_EQ(number("tempo"), core::ConvertBeats(seconds, 7));
  EXPECT_EQ(number("beats"), 7);
  EXPECT_NE(run.out.find("\"beats_from\":\"option\""), std::string::npos);
  EXPECT_NE(run.out.find("\"tempo_text\":\"73.500\""), std::string::npos);
  // Each candidate's tempo too.
  std::string rest = run.out;
  // One candidate object: a whole beat count and its tempo.
  const std::regex candidate("\\{\"beats\":(\\d+),\"tempo\":([-0-9.e+]+)\\}");
  int seen = 0;
  // Each pass searches the text after the last match, so every candidate is visited once, in
  // order.
  for (std::smatch match; std::regex_search(rest, match, candidate); rest = match.suffix()) {
    const int beats = std::stoi(match[1]);
    // The counts go 1, 2, 4 and on up to 64, doubling each time.
    EXPECT_EQ(beats, 1 << seen);
    EXPECT_EQ(std::strtod(match[2].str().c_str(), nullptr), core::ConvertBeats(seconds, beats))
        << beats;
    ++seen;
  }
  // Seven candidates in all, from 1 beat to 64.
  EXPECT_EQ(seen, 7);
}

TEST_F(Library, OptionsChangeTheCountTheGuessAndTheDecimals) {
  const std::string a = Path("a.flac");  // 2 s of a steady tone: no rhythm to hear
  // Four beats over 2 s give 4 × 60 / 2 = 120 BPM, the guess for a file with no rhythm.
  EXPECT_NE(Tool({"--fast", a}).out.find("120.000"), std::string::npos);
  // --full prints the same tempo with six decimals instead of three.
  EXPECT_NE(Tool({"--fast", "--full", a}).out.find("120.000000"), std::string::npos);
  // Only 60 BPM (2 beats in 2 s) lies in 40-80; the leading space is the table's padding before a
  // two-digit tempo.
  EXPECT_NE(Tool({"--fast", "--range", "40-80", a}).out.find(" 60.000"), std::string::npos);
  // A fractional count is taken: 2.5 × 60 / 2 = 75 BPM.
  EXPECT_NE(Tool({"--beats=2.5", a}).out.find(" 75.000"), std::string::npos);
  // One job gives the same result as the default.
  EXPECT_NE(Tool({"--fast", "-j1", a}).out.find("120.000"), std::string::npos);
  // Without --fast, the table marks an uncertain count with "guess?".
  EXPECT_NE(Tool({a}).out.find("guess?"), std::string::npos);
}

TEST(LoopTool, UsageErrorsExitWithTwo) {
  // Each list is a usage error: no input, a zero or malformed count, a count with no value, a
  // range reversed or with one end, zero jobs, two output formats, an unknown option, --force or
  // -n with no action, and --dry-run with a valued --write-tags.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"--beats", "0", "x.wav"},
                                             {"--beats", "4x", "x.wav"},
                                             {"--beats"},
                                             {"--range", "160-80", "x.wav"},
                                             {"--range", "80", "x.wav"},
                                             {"-j", "0", "x.wav"},
                                             {"--json", "--csv", "x.wav"},
                                             {"--frobnicate", "x.wav"},
                                             {"--force", "x.wav"},
                                             {"-n", "x.wav"},
                                             {"--dry-run", "--write-tags=1", "x.wav"}}) {
    const ToolRun run = Tool(arguments);
    SCOPED_TRACE(testing::PrintToString(arguments));
    // Status 2, nothing on standard output, and a message under the tool's name.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.starts_with("tremlet-loop: ")) << run.err;
  }
  // The version is one line: the name and a dotted number.
  EXPECT_TRUE(std::regex_match(Tool({"--version"}).out, std::regex("tremlet-loop [0-9.]+\n")));
  EXPECT_EQ(Tool({"--help"}).status, 0);
}

TEST(LoopTool, WrittenTagsAreInEveryRecordAndSummedUp) {
  fixtures::Folder folder;
  // 4 beats at 120 BPM: a 2 s loop.
  fixtures::WriteLoop(folder / "a.wav", Format::Wav, {.tempo = 120, .beats = 4});
  fixtures::WriteLoop(folder / "b.flac", Format::Flac, {.tempo = 120, .beats = 4});
  // The tag says 90, which over the same 2 s is 3 beats.
  fixtures::SetTempoTag(folder / "b.flac", "90");
  fixtures::WriteLoop(folder / "c.caf", Format::Caf, {.tempo = 120, .beats = 4});
  fixtures::WriteSound(folder / "d.wav", Format::Wav,
                       loops::testing::OneShot{loops::testing::Hit::Kick, 0.5}.Samples());
  fixtures::WriteSound(folder / "e.wav", Format::Wav,
                       loops::testing::SustainedLoop{loops::testing::Sustain::Pad, 2}.Samples());
  // The folder is named without -r; it holds no subfolder.
  const std::string dir = folder.path().string();

  // Each tag its own outcome; what would be written, and why not, apart. Nothing failed.
  const ToolRun dry = Tool({"--write-tags", "-n", "--csv", dir});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // The header ends with the tag columns, kept apart per tag so each has its own outcome and
  // reason.
  EXPECT_TRUE(Lines(dry.out).front().ends_with(
      ",key_ambiguous,no_count_fits,tags_tempo,tags_key,existing_tempo,existing_key,"
      "replaced_tempo,replaced_key,tags_note,tags_reason,tags\r"));
  const std::string guess =
      "\"The count is a guess: no clear rhythm, or another count is nearly as likely. Give it "
      "with --beats, or the tempos it keeps to with --range.\"";
  // In name order a to e: a's tempo would be written; b's tag of 90, read as 3 beats, leaves it
  // unchanged; CAF and the one-shot are skipped with a reason; e's key would be written alone.
  const std::string ends[] = {
      ",would-write,,,,,,the tempo 120.000 into the acid chunk and ID3v2 TBPM,,would-write\r",
      ",3,tag,90,90.000,,,false,,,,,false,2,,,false,false,unchanged,,,,,,,,unchanged\r",
      ",skipped,,,,,,,Tags are not written into CAF files.,skipped\r",
      ",skipped,,,,,,,A one-shot has no tempo to write.,skipped\r",
      // A pad: a loop with a key, but its count only a guess: the key alone would be written.
      ",A major,A,false,false,skipped,would-write,,,,,the key A into the ID3v2 TKEY," + guess +
          ",would-write\r",
  };
  // i + 1 skips the header line.
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    EXPECT_TRUE(Lines(dry.out)[i + 1].ends_with(ends[i])) << Lines(dry.out)[i + 1];
  }
  // Only failures are said on standard error: here, the summary alone.
  EXPECT_EQ(Lines(dry.err),
            std::vector<std::string>{
                "tremlet-loop: tempo: 1 would write, 1 unchanged, 0 kept, 3 skipped, 0 failed; "
                "key: 1 would write, 0 unchanged, 0 kept, 0 skipped, 0 failed"});
  // Without --write-tags, records carry no tag fields at all.
  EXPECT_EQ(Tool({"--fast", "--json", dir + "/a.wav"}).out.find("tags"), std::string::npos);

  // Four beats by the user's word: the file's 90 BPM gives three.
  const ToolRun run =
      Tool({"--write-tags", "--beats=4", "--json", dir + "/a.wav", dir + "/b.flac"});
  EXPECT_EQ(run.status, 0);
  // a's tempo is written for real this time.
  EXPECT_TRUE(Lines(run.out)[0].ends_with(",\"tags\":\"written\"}")) << run.out;
  EXPECT_TRUE(Lines(run.out)[1].ends_with(
      R"("tags_tempo":"kept","tags_key":null,"existing_tempo":"90","tags":"kept"})"))
      << run.out;
  EXPECT_EQ(run.err,
            "tremlet-loop: tempo: 1 written, 0 unchanged, 1 kept, 0 skipped, 0 failed; key: 0 "
            "written, 0 unchanged, 0 kept, 0 skipped, 0 failed\n");

  // Forced, the kept tempo is replaced, and the record says which it was.
  const ToolRun again =
      Tool({"--write-tags", "--force", "--beats=4", "--json", dir + "/a.wav", dir + "/b.flac"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(Lines(again.out)[0].find(R"("tags_tempo":"unchanged")"), std::string::npos);
  EXPECT_NE(Lines(again.out)[1].find(R"("tags_tempo":"written","tags_key":null,)"
                                     R"("replaced_tempo":"90",)"),
            std::string::npos)
      << again.out;
  const ToolRun table = Tool({"--write-tags", "-n", "--beats=4", dir + "/a.wav"});
  // In the table, the two tag outcomes get columns of their own before the file name.
  EXPECT_NE(Lines(table.out)[0].find("  TEMPO TAG    KEY TAG      FILE"), std::string::npos)
      << table.out;
  EXPECT_NE(Lines(table.out)[1].find("  unchanged    -            "), std::string::npos)
      << table.out;

  // A temporary file named on the command line is not taken for audio.
  fixtures::WriteBytes(folder / ".a.wav.Ab12Cd.tremlet-tmp", fixtures::ReadBytes(folder / "a.wav"));
  const ToolRun leftover = Tool({"--write-tags", dir + "/.a.wav.Ab12Cd.tremlet-tmp"});
  EXPECT_EQ(leftover.status, 1);
  // Though named outright and readable, it is refused as a leftover and the run fails.
  EXPECT_NE(leftover.err.find("a temporary file a tagging run left"), std::string::npos);
}

// Copies at a song's tempo, for a library with a folder in it: made once, kept after, the
// copies' folder never read as input though it lies within it.
TEST(LoopTool, CopiesAreMadeOnceIntoTheirFolderAndSummedUp) {
  fixtures::Folder folder;
  const fs::path library = folder / "library";
  fs::create_directories(library / "sub");
  fixtures::WriteLoop(library / "a 90 BPM.wav", Format::Wav, {.tempo = 90, .beats = 4});
  fixtures::WriteLoop(library / "sub" / "b.flac", Format::Flac, {.tempo = 120, .beats = 4});
  fixtures::WriteSound(library / "kick.wav", Format::Wav,
                       loops::testing::OneShot{loops::testing::Hit::Kick, 0.5}.Samples());
  const fs::path song = library / "Song";
  // Recursive and quiet, conforming to 174 BPM into "Song", which lies within the library being
  // read.
  const std::vector<std::string> conform = {"-rq",         "--to",   "174",           "-o",
                                            song.string(), "--json", library.string()};

  const ToolRun made = Tool(conform);
  EXPECT_EQ(made.status, 0) << made.err;
  // The two loops are made; the one-shot is skipped.
  EXPECT_EQ(made.err, "tremlet-loop: 2 made, 1 skipped, 0 failed\n");
  ASSERT_EQ(Lines(made.out).size(), 3u) << made.out;
  // 4 beats at 90 BPM become 8 at 174; 8 × 60 / 174 s at 44100 Hz is 121655.17, so 121655 frames,
  // and the copy's name takes the new tempo in place of the old.
  EXPECT_NE(Lines(made.out)[0].find(R"("conformed":")" + (song / "a 174 BPM.wav").string() +
                                    R"(","beats_out":8,"frames_out":121655,)"),
            std::string::npos)
      << Lines(made.out)[0];
  EXPECT_NE(Lines(made.out)[0].find(R"("method":"stretch",)"), std::string::npos);
  // The record ends with the copy's outcome.
  EXPECT_TRUE(Lines(made.out)[0].ends_with(R"("conform":"made"})")) << Lines(made.out)[0];
  // The second record is the kick, in name order before "sub", and says why no copy is made.
  EXPECT_NE(Lines(made.out)[1].find(R"("conform_reason":"A one-shot)"), std::string::npos)
      << Lines(made.out)[1];
  // A name without a tempo gets one appended, and the copy is a WAV in a matching subfolder.
  EXPECT_TRUE(fs::exists(song / "sub" / "b 174 BPM.wav"));

  // Run again, the copies are there and stay; asked to, it would make them anew.
  const auto before = fs::last_write_time(song / "a 174 BPM.wav");
  const ToolRun again = Tool(conform);
  EXPECT_EQ(again.status, 0);
  // The song folder is not read as input even here, so the count stays at three: two existing
  // copies and the one-shot, all skipped.
  EXPECT_EQ(again.err, "tremlet-loop: 0 made, 3 skipped, 0 failed\n");
  EXPECT_EQ(Lines(again.out).size(), 3u) << again.out;
  EXPECT_NE(again.out.find("A copy is there already; --force makes it anew."), std::string::npos);
  // The existing copy is left untouched.
  EXPECT_EQ(fs::last_write_time(song / "a 174 BPM.wav"), before);
  std::vector<std::string> forced = conform;
  forced.insert(forced.begin(), {"--force", "-n"});
  // --force would remake both, but -n only counts them.
  EXPECT_EQ(Tool(forced).err, "tremlet-loop: 2 would make, 1 skipped, 0 failed\n");

  // Where no copy can be made, each says why, and the run fails.
  fixtures::WriteBytes(folder / "not a folder", "");
  const ToolRun failed =
      Tool({"-q", "--to=174", "--out", (folder / "not a folder").string(), library.string()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("a 90 BPM.wav: Its folder cannot be made: "), std::string::npos)
      << failed.err;
  EXPECT_TRUE(failed.err.ends_with("tremlet-loop: 0 made, 1 skipped, 1 failed\n")) << failed.err;
}

// The decoders' own warnings never come between the tool's lines: standard error holds
// what the tool says alone.
TEST(LoopTool, StandardErrorHoldsTheToolsWordsAlone) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "whole.mp3", Format::Mp3, 88200);
  const fs::path cut = folder / "cut.mp3";
  // The first 400 bytes alone: a file cut short.
  fixtures::WriteBytes(cut, fixtures::ReadBytes(folder / "whole.mp3").substr(0, 400));
  // The built tool run through the shell, so anything its decoders print straight to standard
  // error would land in the file too.
  const std::string command = std::string(TREMLET_LOOP) + " '" + cut.string() + "' > '" +
                              (folder / "out").string() + "' 2> '" + (folder / "err").string() +
                              "'";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
  // Standard error holds the tool's one line and nothing else.
  EXPECT_EQ(fixtures::ReadBytes(folder / "err"),
            "tremlet-loop: " + cut.string() +
                ": The audio cannot be read: it is damaged, or cut short.\n");
}

TEST(LoopTool, CsvQuotesWhatNeedsIt) {
  fixtures::Folder folder;
  // A quote and a comma in the name, each of which forces CSV quoting.
  const auto path = folder / "say \"hi\", then loop.wav";
  fixtures::WriteAudio(path, Format::Wav, 88200);
  const ToolRun run = Tool({"--fast", "--csv", path.string()});
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "path,frames,sample_rate,seconds,exact,beats,beats_from,tempo,tempo_text,"
            "inexact_reason,beats_passed_over\r");
  std::string quoted = "\"" + path.string() + "\"";
  // Every quote in the path is doubled; the field is then wrapped in quotes below.
  quoted = std::regex_replace(quoted.substr(1, quoted.size() - 2), std::regex("\""), "\"\"");
  // Two seconds print as "2", and a tempo without decimals as "120".
  EXPECT_EQ(lines[1], "\"" + quoted + "\",88200,44100,2,true,4,guess,120,120.000,,\r");
}

TEST(LoopTool, NamesThatAreNotUtf8StayBytesInEveryFormat) {
  fixtures::Folder folder;
  // A lone byte above 0x7F that is not valid UTF-8.
  const auto path = folder / "caf\xE9 120bpm.wav";
  fixtures::WriteAudio(path, Format::Wav, 88200);
  EXPECT_NE(Tool({"--json", folder.path().string()}).out.find("caf\\udce9 120bpm.wav"),
            std::string::npos);
  EXPECT_NE(Tool({folder.path().string()}).out.find("caf\xE9 120bpm.wav"), std::string::npos);
}

// Whatever cannot be read is said, file or folder. The run goes on as a user without
// rights would, even when the tests run as root.
TEST(LoopTool, UnreadableFilesAndFoldersAreReported) {
  fixtures::Folder folder;
  // Full rights on the test folder, so the unprivileged user below can enter it.
  fs::permissions(folder.path(), fs::perms::all);
  const fs::path library = folder / "library";
  fs::create_directory(library);
  fs::permissions(library, fs::perms::all);
  fixtures::WriteAudio(library / "locked.wav", Format::Wav, 88200);
  fixtures::WriteAudio(library / "open.wav", Format::Wav, 88200);
  fs::create_directory(library / "closed");
  fixtures::WriteAudio(library / "closed" / "inside.wav", Format::Wav, 88200);
  // No rights on one file and one folder: these are the ones that must fail.
  fs::permissions(library / "locked.wav", fs::perms::none);
  fs::permissions(library / "closed", fs::perms::none);
  // A copy of the tool where the unprivileged user can reach it: the build tree may lie
  // in a folder only its owner may enter.
  const fs::path tool = folder / "tremlet-loop";
  fs::copy_file(TREMLET_LOOP, tool);
  fs::permissions(tool, fs::perms::all);
  std::string command = tool.string() + " -r --json '" + (folder / "library").string() + "' > '" +
                        (folder / "out.jsonl").string() + "'";
  // Root reads through missing rights, so as root the tool runs under user and group 65534 with no
  // extra groups.
  if (geteuid() == 0) {
    command = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c \"" + command + "\"";
  }
  const int status = std::system(command.c_str());
  const auto lines = Lines(fixtures::ReadBytes(folder / "out.jsonl"));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // In name order: the closed folder, the locked file, then the one loop read.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("closed\",\"error\":\"The folder cannot be read: Permission denied"),
            std::string::npos);
  EXPECT_NE(lines[1].find("locked.wav\",\"error\":\"It cannot be opened: Permission denied"),
            std::string::npos);
  EXPECT_NE(lines[2].find("\"frames\":88200"), std::string::npos);
}

// What a terminal shows of the bytes written to it: "\r" goes back to the line's start,
// ESC [ K erases to its end, and text overwrites what was there.
std::vector<std::string> Screen(const std::string& bytes) {
  // One line of text per '\n', with the cursor's column within the last line.
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = lines.back();
    // compare stops at the end of the string, so a short tail near the end is not read past.
    if (bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(std::min(line.size(), column));
      // Skips the two bytes of the escape after ESC.
      i += 2;
    } else if (bytes[i] == '\r') {
      column = 0;
    } else if (bytes[i] == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      // Text under the cursor is overwritten; past the line's end it is appended.
      if (column < line.size()) {
        line[column] = bytes[i];
      } else {
        line += bytes[i];
      }
      ++column;
    }
  }
  return lines;
}

// Records and progress share one terminal: each record starts its own clean line.
TEST(LoopTool, RecordsAndMessagesNeverMixWithTheProgressLine) {
  fixtures::Folder folder;
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
    fixtures::WriteAudio(folder / name, Format::Wav, 88200);
  }
  fixtures::WriteBytes(folder / "bad.wav", "not audio");
  for (const auto terminal : {loop_tool::Terminal::Capable, loop_tool::Terminal::Dumb}) {
    std::istringstream in;
    // One stream for both, so the bytes interleave as they would on a shared terminal.
    std::ostringstream screen;  // standard output and error alike
    const int status = loop_tool::RunLoopTool({"--fast", "-j1", folder.path().string()},
                                              {in, screen, screen, terminal});
    EXPECT_EQ(status, 1);
    const auto lines = Screen(screen.str());
    // The header, five lines for the five files, and the empty line after the last newline.
    ASSERT_EQ(lines.size(), 7u) << screen.str();
    EXPECT_TRUE(lines[0].starts_with("       TEMPO")) << lines[0];
    for (std::size_t i = 1; i < 6; ++i) {
      // Each of these lines is a whole record or the error for "bad.wav", with no progress text
      // left in it.
      EXPECT_TRUE(lines[i].starts_with("     120.000  ") ||
                  lines[i].starts_with("tremlet-loop: " + (folder / "bad.wav").string()))
          << lines[i];
    }
    // The progress line is gone at the end.
    EXPECT_EQ(lines[6], "");  // the progress line is gone at the end
    const bool escapes = screen.str().find('\x1b') != std::string::npos;
    // Escape sequences appear only on a capable terminal.
    EXPECT_EQ(escapes, terminal == loop_tool::Terminal::Capable);
  }
}

TEST(LoopTool, QuietShowsNoProgressLine) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "a.wav", Format::Wav, 88200);
  std::istringstream in;
  std::ostringstream out, err;
  // Even on a capable terminal, -q writes nothing to standard error when all goes well.
  EXPECT_EQ(loop_tool::RunLoopTool({"-q", folder.path().string()},
                                   {in, out, err, loop_tool::Terminal::Capable}),
            0);
  EXPECT_EQ(err.str(), "");
}

TEST(LoopTool, ADashReadsStandardInput) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "a.flac", Format::Flac, 88200);
  // The FLAC bytes are fed on standard input, and the record's path is "-".
  const ToolRun run = Tool({"--fast", "--csv", "-"}, fixtures::ReadBytes(folder / "a.flac"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).at(1), "-,88200,44100,2,true,4,guess,120,120.000,,\r");
}

TEST(LoopTool, TerminalsThatTakeNoEscapesAreTold) {
  // A false first flag gives None whatever the terminal's name.
  EXPECT_EQ(loop_tool::TerminalFor(false, false, "xterm"), loop_tool::Terminal::None);
  // A null, empty or "dumb" name gives Dumb.
  EXPECT_EQ(loop_tool::TerminalFor(true, false, nullptr), loop_tool::Terminal::Dumb);
  EXPECT_EQ(loop_tool::TerminalFor(true, false, ""), loop_tool::Terminal::Dumb);
  EXPECT_EQ(loop_tool::TerminalFor(true, false, "dumb"), loop_tool::Terminal::Dumb);
  EXPECT_EQ(loop_tool::TerminalFor(true, false, "xterm-256color"), loop_tool::Terminal::Capable);
  // Piped into head or less, whose lines reach the terminal when they will.
  EXPECT_EQ(loop_tool::TerminalFor(true, true, "xterm-256color"), loop_tool::Terminal::None);
}

TEST(LoopTool, NoProgressLineWhenStandardErrorIsNoTerminal) {
  fixtures::Folder folder;
  fixtures::WriteAudio(folder / "a.wav", Format::Wav, 88200);
  // The real tool, with standard error sent to a file instead of a terminal.
  const std::string command = std::string(TREMLET_LOOP) + " '" + folder.path().string() +
                              "' > /dev/null 2> '" + (folder / "err").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // Nothing at all is written there: no progress line and, with one good file, no messages.
  EXPECT_EQ(fixtures::ReadBytes(folder / "err"), "");
}

}  // namespace

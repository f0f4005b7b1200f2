// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/tool_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "core/field_number.h"
#include "loops/audio_formats.h"
#include "loops/listening_constants.h"
#include "tags/tag_places.h"

namespace loop_tool {
namespace {

// This is the top of the range --jobs and -j accept; the bottom is 1.
constexpr unsigned kMostJobs = 1024;

// A number that is the whole of the text, read by the calculator's rules.
std::optional<double> WholeNumber(std::string_view text) {
  // ReadFieldNumber reads a leading number. Requiring its length to be the whole text rejects
  // empty text and trailing text, such as "4x" or "120 ".
  const core::FieldNumberRead read = core::ReadFieldNumber(text);
  if (read.length == 0 || read.length != text.size()) {
    return std::nullopt;
  }
  return read.value;
}

// The tempo is written in the calculator's exact form. Messages and the help text use it for the
// bounds of tempo ranges.
std::string Tempo(double tempo) {
  return core::FormatFieldNumberExactly(tempo);
}

// The parser makes one pass over the arguments. next_ is shared by Run and Value, so an option can
// take the following argument as its value. The first problem set stops the pass. Options go into
// options_, conform_ and to_, and Run checks how they combine at the end.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  ParsedArguments Run() {
    bool onlyInputs = false;
    // The pass stops at the first problem; arguments after it are not looked at.
    for (next_ = 0; next_ < arguments_.size() && problem_.empty();) {
      const std::string& argument = arguments_[next_++];
      // After "--" every argument is an input, even one starting with a dash. The standard-input
      // name is always an input.
      if (onlyInputs || !argument.starts_with('-') || argument == kStandardInput) {
        options_.inputs.push_back(argument);
      } else if (argument == "--") {
        onlyInputs = true;
      } else if (argument.starts_with("--")) {
        // "--name=value" is split at the first '=', so "--out=a=b" gives the value "a=b". Without
        // '=' the value stays unset, and an option that needs one takes the next argument through
        // Value.
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) {
          value = argument.substr(equals + 1);
        }
        Long(name, value);
      } else {
        Shorts(argument);
      }
    }
    // The checks below run in order and only the first problem is kept. --help or --version needs
    // no input.
    if (problem_.empty() && !options_.help && !options_.version && options_.inputs.empty()) {
      problem_ = "no file or folder to read.";
    }
    const bool conforming = to_.has_value();
    // Tagging and conforming are separate runs; --to also needs a folder for its copies.
    if (problem_.empty() && conforming && options_.writeTags) {
      problem_ = "--to and --write-tags go in runs of their own.";
    }
    if (problem_.empty() && conforming && options_.out.empty()) {
      problem_ = "--to needs --out, the folder the copies go to.";
    }
    // conformOnly_ holds the name of the last conform-only option read (--out, --out-format,
    // --rate, --bits, --keep-count, --tape, --mono). Any of them without --to is a usage error.
    if (problem_.empty() && !conforming && !conformOnly_.empty()) {
      problem_ = conformOnly_ + " goes with --to only.";
    }
    // --force and --dry-run mean something only with --write-tags or --to. Where both are given
    // alone, --force is the one named.
    if (problem_.empty() && !options_.writeTags && !conforming &&
        (options_.force || options_.dryRun)) {
      problem_ = std::string(options_.force ? "--force" : "--dry-run") +
                 " goes with --write-tags or --to only.";
    }
    // The conform options take force, dry run and the loop's range from the general options only
    // here, after every argument was read, so their order on the command line does not matter.
    if (problem_.empty() && conforming) {
      conform_.tempo = *to_;
      conform_.force = options_.force;
      conform_.dryRun = options_.dryRun;
      conform_.range = options_.loop.range;
      options_.conform = conform_;
    }
    if (!problem_.empty()) {
      return {std::nullopt, problem_};
    }
    return {options_, {}};
  }

 private:
  // "-rqj2", "-j 2": flags until one that takes a value, which takes the rest or the
  // next argument.
  void Shorts(const std::string& argument) {
    // In "-rqj2", r and q are flags and j takes "2". In "-j 2" nothing follows the j, so Value
    // takes the next argument. In "-jq" the value is "q", which Jobs rejects.
    for (std::size_t i = 1; i < argument.size() && problem_.empty(); ++i) {
      const char letter = argument[i];
      if (letter == 'j' || letter == 'o') {
        std::optional<std::string> value;
        if (i + 1 < argument.size()) {
          value = argument.substr(i + 1);
        }
        // The return is needed because whatever followed j or o in the argument was its value, not
        // more flags.
        letter == 'j' ? Jobs("-j", value) : Out("-o", value);
        return;
      }
      // A short letter is looked up in Flag as "-x"; only the short names listed there match.
      if (!Flag(std::string("-") + letter)) {
        problem_ = "unknown option -" + std::string(1, letter) + ".";
      }
    }
  }

  void Long(const std::string& name, const std::optional<std::string>& value) {
    if (name == "--beats") {
      Beats(name, value);
    } else if (name == "--range") {
      Range(name, value);
    } else if (name == "--jobs") {
      Jobs(name, value);
    } else if (name == "--key-notation") {
      Notation(name, value);
    } else if (name == "--to") {
      To(name, value);
    } else if (name == "--out") {
      Out(name, value);
    } else if (name == "--out-format") {
      OutFormat(name, value);
    } else if (name == "--rate") {
      // The rate must be a whole number from 8000 to 384000.
      Whole(name, value, 8000, 384000, [&](int rate) { conform_.rate = rate; });
    } else if (name == "--bits") {
      // Whole lets through 16 to 24, and this narrows it to the two sizes: "--bits 20" passes
      // Whole and is rejected here.
      Whole(name, value, 16, 24, [&](int bits) { conform_.bits = bits; });
      if (conform_.bits && *conform_.bits != 16 && *conform_.bits != 24) {
        problem_ = name + " takes 16 or 24.";
      }
    } else if (value) {
      problem_ = Flag(name) ? name + " takes no value." : "unknown option " + name + ".";
    } else if (!Flag(name)) {
      problem_ = "unknown option " + name + ".";
    }
  }

  // Flag returns false for a name it does not know and changes nothing. A known name sets its
  // field and returns true, so a flag may be repeated.
  bool Flag(const std::string& name) {
    if (name == "-h" || name == "--help") {
      options_.help = true;
    } else if (name == "-V" || name == "--version") {
      options_.version = true;
    } else if (name == "-q" || name == "--quiet") {
      options_.quiet = true;
    } else if (name == "-r" || name == "--recursive") {
      options_.recursive = true;
    } else if (name == "--write-tags") {
      options_.writeTags = true;
    } else if (name == "--force") {
      options_.force = true;
    } else if (name == "-n" || name == "--dry-run") {
      options_.dryRun = true;
    } else if (name == "--full") {
      options_.style.full = true;
    } else if (name == "--keep-count") {
      conform_.keepCount = true;
      conformOnly_ = name;
    } else if (name == "--tape") {
      conform_.method = conform::Method::Tape;
      conformOnly_ = name;
    } else if (name == "--mono") {
      conform_.mono = true;
      conformOnly_ = name;
    } else if (name == "--fast") {
      options_.loop.listen = false;
      options_.style.listening = false;
    } else if (name == "--json" || name == "--csv") {
      // Giving the same format twice is allowed. Mixing --json and --csv sets a problem, even
      // though the field still takes the later one.
      const RecordFormat format = name == "--json" ? RecordFormat::Json : RecordFormat::Csv;
      if (options_.style.format != RecordFormat::Table && options_.style.format != format) {
        problem_ = "--json and --csv cannot go together.";
      }
      options_.style.format = format;
    } else {
      return false;
    }
    return true;
  }

  // A value given inline (after '=' or after the short letter) wins. Otherwise the next argument
  // is taken, even one starting with a dash. When no argument is left, the option is reported as
  // needing a value.
  std::optional<std::string> Value(const std::string& name,
                                   const std::optional<std::string>& given) {
    if (given) {
      return given;
    }
    if (next_ < arguments_.size()) {
      return arguments_[next_++];
    }
    problem_ = name + " needs a value.";
    return std::nullopt;
  }

  void Beats(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    const std::optional<double> beats = WholeNumber(*text);
    // The negated test also rejects NaN, and isfinite rejects infinity. Fractions pass, so "4.5"
    // is a valid count.
    if (!beats || !(*beats > 0) || !std::isfinite(*beats)) {
      problem_ = name + " takes a number of beats above zero, not \"" + *text + "\".";
      return;
    }
    options_.loop.beats = *beats;
  }

  void To(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    const std::optional<double> tempo = WholeNumber(*text);
    // The tempo must lie in loops::kMusicalTempos; the message names its bounds in exact form.
    if (!tempo || !loops::MusicalTempo(*tempo)) {
      problem_ = name + " takes a tempo from " + Tempo(loops::kMusicalTempos.min) + " up to " +
                 Tempo(loops::kMusicalTempos.max) + " BPM, not \"" + *text + "\".";
      return;
    }
    to_ = *tempo;
  }

  void Out(const std::string& name, const std::optional<std::string>& given) {
    if (const auto text = Value(name, given)) {
      // An empty folder sets a problem but is stored anyway. The set problem ends the run either
      // way.
      if (text->empty()) {
        problem_ = name + " takes a folder.";
      }
      options_.out = *text;
      conformOnly_ = name;
    }
  }

  void OutFormat(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    if (*text == "wav") {
      conform_.format = conform::OutFormat::Wav;
    } else if (*text == "aiff") {
      conform_.format = conform::OutFormat::Aiff;
    } else if (*text == "flac") {
      conform_.format = conform::OutFormat::Flac;
    } else {
      problem_ = name + " takes wav, aiff or flac, not \"" + *text + "\".";
    }
    // conformOnly_ is set even for a rejected format; the problem set above is still the one
    // reported.
    conformOnly_ = name;
  }

  // A whole number from `low` to `high`, handed to `take`.
  template <typename Take>
  void Whole(const std::string& name, const std::optional<std::string>& given, int low, int high,
             Take take) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    int number = 0;
    // from_chars takes no leading '+' or whitespace, and it reports an error on overflow. The end
    // check rejects trailing text, such as "44100hz".
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size() || number < low ||
        number > high) {
      problem_ = name + " takes a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + *text + "\".";
      return;
    }
    take(number);
    // Every option read through Whole goes with --to only.
    conformOnly_ = name;
  }

  void Notation(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    if (*text == "standard") {
      options_.style.keyNotation = loops::KeyNotation::Standard;
    } else if (*text == "camelot") {
      options_.style.keyNotation = loops::KeyNotation::Camelot;
    } else if (*text == "open-key") {
      options_.style.keyNotation = loops::KeyNotation::OpenKey;
    } else {
      problem_ = name + " takes standard, camelot or open-key, not \"" + *text + "\".";
    }
  }

  void Range(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    // For "60-180", low reads "60" (length 2), whole[2] is '-', and high must be the whole of
    // "180".
    const std::string_view whole = *text;
    const core::FieldNumberRead low = core::ReadFieldNumber(whole);
    // The length test keeps the index in bounds. "60-" gives an empty rest, which WholeNumber
    // rejects.
    const bool dashed = low.length > 0 && low.length < whole.size() && whole[low.length] == '-';
    const std::optional<double> high =
        dashed ? WholeNumber(whole.substr(low.length + 1)) : std::nullopt;
    // Since 0 < low < high and high is finite, low is finite too. The negated comparisons also
    // reject NaN.
    if (!high || !(low.value > 0) || !(*high > low.value) || !std::isfinite(*high)) {
      problem_ = name + " takes two tempos, MIN-MAX with 0 < MIN < MAX, not \"" + *text + "\".";
      return;
    }
    options_.loop.range = {low.value, *high};
  }

  void Jobs(const std::string& name, const std::optional<std::string>& given) {
    const auto text = Value(name, given);
    if (!text) {
      return;
    }
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), jobs);
    // Zero threads is rejected, and so is any count above kMostJobs (1024).
    if (error != std::errc() || end != text->data() + text->size() || jobs < 1 ||
        jobs > kMostJobs) {
      problem_ = name + " takes a number of threads from 1 to " + std::to_string(kMostJobs) +
                 ", not \"" + *text + "\".";
      return;
    }
    options_.jobs = jobs;
  }

  // This is a reference, so the parser must not outlive the vector it was built on; ParseArguments
  // uses the parser within a single call.
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  ToolOptions options_;
  std::string problem_;
  std::optional<double> to_;
  conform::ConformOptions conform_;
  std::string conformOnly_;  // an option that goes with --to, where one was given
};

}  // namespace

// The parser is a temporary, and the arguments outlive it.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::string UsageLine() {
  return "Usage: " + std::string(kToolName) + " [options] FILE|FOLDER...\n";
}

namespace {

// Where --write-tags puts the tempo, from the table of formats: the formats that keep it
// in the same places on one line each, in the table's order.
std::string TagPlacesLines() {
  // Formats that keep the tempo in the same list of places, in the same order, share a line, in
  // the order of first appearance.
  std::vector<std::pair<std::string, std::span<const tags::TagPlace>>> lines;
  for (const loops::AudioFormat& format : loops::kAudioFormats) {
    const tags::FormatTags& written = tags::TagsOf(format.id);
    if (!written.Tagged()) {
      continue;
    }
    const auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
      return std::ranges::equal(line.second, written.Places());
    });
    if (same != lines.end()) {
      // A format whose places match an earlier line is added to that line's names.
      same->first += ", " + std::string(format.name);
    } else {
      lines.emplace_back(std::string(format.name), written.Places());
    }
  }
  std::string text;
  for (const auto& [names, places] : lines) {
    std::string where;
    for (const tags::TagPlace place : places) {
      where += (where.empty() ? "" : ", ") + std::string(tags::TagPlaceContents(place));
    }
    // The names are padded to 28 columns. A list of 28 characters or more gets one space, so the
    // places never touch the names; a 9-character list gets 19 spaces.
    text +=
        "  " + names + std::string(names.size() < 28 ? 28 - names.size() : 1, ' ') + where + "\n";
  }
  return text;
}

}  // namespace

// A default-constructed TempoRange gives the range --fast keeps to, shown next to the listening
// default.
std::string HelpText() {
  const loops::TempoRange range;
  return UsageLine() + "\n" +
         "The exact tempo of audio loops from their length, frames / sample rate, and the\n"
         "beat count from the file's loop information, its tempo tag, its name, or what\n"
         "the audio says; the tempo its hits follow where a file is off that grid; and\n"
         "the key its pitches fit, where they fit one clearly (none for drums, noise).\n"
         "A FILE of \"" +
         std::string(kStandardInput) +
         "\" is read from standard input.\n"
         "\n"
         "Options:\n"
         "  --beats N         every loop holds N beats (decimals allowed: 4.5)\n"
         "  --range MIN-MAX   tempos a guessed count keeps to\n"
         "                    (default " +
         Tempo(loops::listening::kLowestCandidateTempo) + "-" +
         Tempo(loops::listening::kHighestCandidateTempo) + ", with --fast " + Tempo(range.min) +
         "-" + Tempo(range.max) +
         ")\n"
         "  --fast            read headers only: no listening to the audio (no one-shots,\n"
         "                    no grid), a guess by length alone\n"
         "  --full            six decimals instead of three\n"
         "  --key-notation N  keys as standard (F#m), camelot (11A) or open-key (4m)\n"
         "  --json            JSON Lines instead of the table\n"
         "  --csv             CSV (RFC 4180) with a header row instead of the table\n"
         "  --write-tags      write each loop's tempo and key into its file (see below)\n"
         "  --force           with --write-tags, replace a tempo or a key that differs;\n"
         "                    with --to, make a copy anew where there is one\n"
         "  -n, --dry-run     with --write-tags or --to, only say what would be done\n"
         "  --to BPM          make each loop's copy at BPM into --out (see below)\n"
         "  -o DIR, --out DIR the folder the copies go to (with -r, folders kept)\n"
         "  --keep-count      with --to, keep each loop's count, however far it stretches\n"
         "  --tape            with --to, speed and pitch together, as a sampler plays\n"
         "  --out-format F    copies as wav (the default), aiff or flac\n"
         "  --rate HZ         copies at HZ (default: each loop's own rate)\n"
         "  --bits 16|24      copies' samples (default: each loop's own, where it fits)\n"
         "  --mono            copies with one channel\n"
         "  -r, --recursive   read folders within folders (not links to folders)\n"
         "  -j N, --jobs N    read with N threads (default: the number of cores)\n"
         "  -q, --quiet       no progress line on the terminal\n"
         "  -h, --help        show this help and exit\n"
         "  -V, --version     show the version and exit\n"
         "\n"
         "A folder's audio files are read in the order of their names; hidden files and\n"
         "folders (names starting with \".\") are left out unless named. Files that cannot\n"
         "be read are reported on standard error (in JSON, as their record).\n"
         "\n"
         "--write-tags puts the tempo (the grid's where a file is off its grid) and the\n"
         "key where each format keeps them, in a copy that is verified and then renamed\n"
         "over the file:\n" +
         TagPlacesLines() +
         "A tag already there is left alone, another kept (unless --force); a tempo only\n"
         "guessed, a one-shot's, one outside 30-300 BPM, and a doubtful key are skipped,\n"
         "and tags that would not come back the same byte for byte stay as they are.\n"
         "Each record's \"tags_tempo\" and \"tags_key\" say what was done with each,\n"
         "\"tags_note\" what was written where, and \"tags_reason\" why not.\n"
         "\n"
         "--to makes each loop's copy at a song's tempo, its pitch and key kept (or with\n"
         "--tape, moved with the speed). A copy holds the loop's count times the power of\n"
         "two (1/8 to 8) that stretches it least: a 4-beat loop at 90 BPM becomes 8 beats\n"
         "at 174 BPM, 3 % longer. It is exact to the frame, round(beats x 60 x rate /\n"
         "BPM), repeats without a click, is made from the grid where a file is off it,\n"
         "tagged as --write-tags tags, and named with its tempo:\n"
         "  tremlet-loop --to 174 -o Song \"break 90 BPM.flac\"  ->  Song/break 174 BPM.wav\n"
         "One-shots and counts only guessed are skipped (give --beats), a copy already\n"
         "there is kept (unless --force), and a copy takes its name only when whole.\n"
         "Each record's \"conformed\" is the copy, with \"beats_out\", \"tempo_out\",\n"
         "\"frames_out\", \"stretch\", \"method\", \"key_out\", and \"conform_reason\".\n"
         "\n"
         "Exit status: " +
         std::to_string(kEveryFileRead) +
         " when every file was read (and, with --write-tags or --to, no\nwrite failed), " +
         std::to_string(kSomeFileNotRead) + " when some were not, " + std::to_string(kUsageError) +
         " for a usage error.\n";
}

}  // namespace loop_tool

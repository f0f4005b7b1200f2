// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/record_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>

#include "core/field_number.h"
#include "core/utf8.h"
#include "loop_tool/tool_options.h"

namespace loop_tool {
namespace {

// The shortest digits that read back as the double; JSON has no infinities: null.
std::string Number(double value) {
  if (!std::isfinite(value)) {
    return "null";
  }
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = core::Utf8SequenceLength(text, i);
    char escape[8];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", c);  // a byte that is not UTF-8
      out += escape;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out += '"';
  return out;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
  return out;
}

// What one record is made of, for the columns to pick from.
struct Record {
  std::string_view path;
  const loops::LoopReading& reading;
  bool full;
  loops::KeyNotation notation;
  const tags::Tagging* tagging;
  const conform::Conformed* conformed;
};

std::string Text(double value, bool full) {
  return core::FormatFieldNumber(value, !full);
}

// A value as JSON and CSV write it: text is quoted as each format quotes; a number or
// true/false is written bare; nothing is JSON's null and an empty CSV field; `Json` is
// already JSON (and has no CSV column); `Absent` leaves the key out of JSON and the CSV
// field empty.
struct Json {
  std::string text;
};
struct Absent {};
using Value = std::variant<std::nullptr_t, std::string, double, std::int64_t, bool, Json, Absent>;

std::string AsJson(const Value& value) {
  struct {
    std::string operator()(std::nullptr_t) { return "null"; }
    std::string operator()(const std::string& text) { return JsonString(text); }
    std::string operator()(double number) { return Number(number); }
    std::string operator()(std::int64_t number) { return std::to_string(number); }
    std::string operator()(bool flag) { return flag ? "true" : "false"; }
    std::string operator()(const Json& json) { return json.text; }
    std::string operator()(Absent) { return {}; }
  } visit;
  return std::visit(visit, value);
}

std::string AsCsv(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return CsvField(*text);
  }
  if (std::holds_alternative<std::nullptr_t>(value) || std::holds_alternative<Absent>(value)) {
    return {};
  }
  return AsJson(value);
}

template <typename T>
Value Maybe(const std::optional<T>& value) {
  if (!value) {
    return nullptr;
  }
  return *value;
}

bool HasCount(const Record& record) {
  return record.reading.beatsFrom != loops::BeatsSource::None;
}

const loops::Listening& Heard(const Record& record) {
  static const loops::Listening kNothingHeard;
  return record.reading.listening ? *record.reading.listening : kNothingHeard;
}

// Listening heard the file cut off the grid its hits follow: the table shows that grid,
// whether or not the count is sure enough for its tempo to be the loop's.
bool OffGrid(const Record& record) {
  return Heard(record).onGrid == false && Heard(record).gridTempo.has_value();
}

// "~" before a number that comes from an estimated length.
std::string Marked(const Record& record, double value) {
  std::string text = Text(value, record.full);
  if (!record.reading.exact) {
    text.insert(0, 1, '~');
  }
  return text;
}

// The file's counts passed over, by their sources' names: "loop-info tag" (a list, in CSV
// its names between spaces); null where none was.
Value PassedOver(const Record& record) {
  if (record.reading.beatsPassedOver.empty()) {
    return nullptr;
  }
  std::string names;
  for (const loops::BeatsSource source : record.reading.beatsPassedOver) {
    names += names.empty() ? "" : " ";
    names += loops::BeatsSourceName(source);
  }
  return names;
}

std::string Candidates(const Record& record) {
  const bool guessed = record.reading.beatsFrom == loops::BeatsSource::Guess;
  std::string json = "[";
  for (const loops::Candidate& candidate : record.reading.candidates) {
    json += json.size() > 1 ? ",{" : "{";
    json += "\"beats\":" + std::to_string(candidate.beats);
    json += ",\"tempo\":" + Number(candidate.tempo);
    if (guessed && candidate.beats == record.reading.beats) {
      json += ",\"chosen\":true";
    }
    json += '}';
  }
  return json + "]";
}

// The table's FROM: where the count came from, "guess?" where another was nearly as likely.
std::string From(const Record& record) {
  if (!HasCount(record)) {
    return Heard(record).noCountFits ? "no fit" : "one-shot";
  }
  std::string from(loops::BeatsSourceName(record.reading.beatsFrom));
  if (record.reading.beatsFrom == loops::BeatsSource::Guess && Heard(record).ambiguous) {
    from += '?';
  }
  return from;
}

std::string Trim(const Record& record) {
  if (!OffGrid(record) || !Heard(record).trimMs) {
    return {};
  }
  const long milliseconds = std::lround(*Heard(record).trimMs);
  std::string text = std::to_string(milliseconds);
  if (milliseconds > 0) {
    text.insert(0, 1, '+');
  }
  text += " ms";
  return text;
}

tags::TagsOutcome TagsOutcomeOf(const Record& record) {
  return record.tagging != nullptr ? record.tagging->outcome : tags::TagsOutcome::Failed;
}

// A tag's outcome; nothing where there is none of it (no key heard).
std::optional<tags::TagsOutcome> TagOutcome(const Record& record, bool key) {
  if (record.tagging == nullptr) {
    return tags::TagsOutcome::Failed;
  }
  return key ? record.tagging->key : std::optional(record.tagging->tempo);
}

Value TagOutcomeValue(const Record& record, bool key) {
  const auto outcome = TagOutcome(record, key);
  return outcome ? Value(std::string(tags::TagsOutcomeName(*outcome))) : nullptr;
}

// The table's TEMPO TAG and KEY TAG: the outcome, and what a kept place holds.
std::string TagCell(const Record& record, bool key) {
  const auto outcome = TagOutcome(record, key);
  if (!outcome) {
    return "-";
  }
  std::string text(tags::TagsOutcomeName(*outcome));
  if (*outcome == tags::TagsOutcome::Kept) {
    text += " " + (key ? record.tagging->existingKey : record.tagging->existingTempo);
  }
  return text;
}

// A text of the tagging, left out of JSON where it is empty.
Value TaggingText(const Record& record, std::string tags::Tagging::*text) {
  return record.tagging != nullptr && !(record.tagging->*text).empty()
             ? Value(record.tagging->*text)
             : Absent{};
}

// What --to made of the file: its copy's shape where it has one.
const conform::Shape* ShapeOf(const Record& record) {
  return record.conformed != nullptr && record.conformed->shaped ? &record.conformed->shape
                                                                 : nullptr;
}

template <typename Get>
Value OfShape(const Record& record, Get get) {
  const conform::Shape* shape = ShapeOf(record);
  return shape != nullptr ? Value(get(*shape)) : nullptr;
}

std::string ConformOutcomeOf(const Record& record) {
  return std::string(conform::ConformOutcomeName(
      record.conformed != nullptr ? record.conformed->outcome : conform::ConformOutcome::Failed));
}

// How a column shows in the table: its heading, its width (negative: left-aligned; 0: the
// last, as wide as it is), and its text. A column without a heading is not in the table.
struct TableCell {
  std::string_view heading;
  int width = 0;
  std::string (*text)(const Record&) = nullptr;
};

// Which records have a column: every one; those of files listened to (not with --fast);
// those of a --write-tags run.
enum class Part { Always, Heard, Tags, Conform };
// Whether a column is in CSV too, or only in JSON (a list has no CSV cell).
enum class InCsv { Yes, No };

struct Column {
  std::string_view key;  // the JSON key and the CSV heading
  Value (*value)(const Record&);
  TableCell table;
  Part part = Part::Always;
  InCsv csv = InCsv::Yes;
};

// In the order of the JSON and CSV records; the table has its own order, below.
constexpr std::array<Column, 41> kColumns = {{
    {"path",
     [](const Record& r) -> Value { return std::string(r.path); },
     {"FILE", 0, [](const Record& r) { return std::string(r.path); }}},
    {"frames", [](const Record& r) -> Value { return r.reading.frames; }, {}},
    {"sample_rate",
     [](const Record& r) -> Value { return std::int64_t{r.reading.sampleRate}; },
     {}},
    {"seconds",
     [](const Record& r) -> Value { return r.reading.seconds; },
     {"SECONDS", 14, [](const Record& r) { return Marked(r, r.reading.seconds); }}},
    {"exact", [](const Record& r) -> Value { return r.reading.exact; }, {}},
    {"beats",
     [](const Record& r) -> Value { return HasCount(r) ? Value(r.reading.beats) : nullptr; },
     {"BEATS", 6,
      [](const Record& r) { return HasCount(r) ? Number(r.reading.beats) : std::string("-"); }}},
    {"beats_from",
     [](const Record& r) -> Value {
       return std::string(loops::BeatsSourceName(r.reading.beatsFrom));
     },
     {"FROM", -9, From}},
    {"tempo",
     [](const Record& r) -> Value { return HasCount(r) ? Value(r.reading.tempo) : nullptr; },
     {"TEMPO", 12,
      [](const Record& r) { return HasCount(r) ? Marked(r, r.reading.tempo) : std::string("-"); }}},
    {"tempo_text",
     [](const Record& r) -> Value {
       return HasCount(r) ? Value(Text(r.reading.tempo, r.full)) : nullptr;
     },
     {}},
    {"inexact_reason",
     [](const Record& r) -> Value {
       return r.reading.inexactReason.empty() ? Value(nullptr) : Value(r.reading.inexactReason);
     },
     {}},
    {"beats_passed_over", [](const Record& r) -> Value { return PassedOver(r); }, {}},
    {"one_shot", [](const Record& r) -> Value { return Heard(r).oneShot; }, {}, Part::Heard},
    {"grid_tempo",
     [](const Record& r) -> Value { return Maybe(Heard(r).gridTempo); },
     {"GRID", 12,
      [](const Record& r) {
        return OffGrid(r) ? Text(*Heard(r).gridTempo, r.full) : std::string();
      }},
     Part::Heard},
    {"grid_tempo_text",
     [](const Record& r) -> Value {
       return Heard(r).gridTempo ? Value(Text(*Heard(r).gridTempo, r.full)) : nullptr;
     },
     {},
     Part::Heard},
    {"on_grid", [](const Record& r) -> Value { return Maybe(Heard(r).onGrid); }, {}, Part::Heard},
    {"trim_ms",
     [](const Record& r) -> Value { return Maybe(Heard(r).trimMs); },
     {"TRIM", 9, Trim},
     Part::Heard},
    {"ambiguous", [](const Record& r) -> Value { return Heard(r).ambiguous; }, {}, Part::Heard},
    {"seconds_heard",
     [](const Record& r) -> Value { return Heard(r).secondsHeard; },
     {},
     Part::Heard},
    {"key",
     [](const Record& r) -> Value {
       return Heard(r).key ? Value(loops::KeyName(*Heard(r).key)) : nullptr;
     },
     {},
     Part::Heard},
    {"key_text",
     [](const Record& r) -> Value {
       return Heard(r).key ? Value(loops::KeyTextIn(*Heard(r).key, r.notation)) : nullptr;
     },
     {"KEY", -4,
      [](const Record& r) {
        if (!Heard(r).key) {
          return std::string();
        }
        return loops::KeyTextIn(*Heard(r).key, r.notation) + (Heard(r).keyAmbiguous ? "?" : "");
      }},
     Part::Heard},
    {"key_ambiguous",
     [](const Record& r) -> Value { return Heard(r).keyAmbiguous; },
     {},
     Part::Heard},
    {"no_count_fits",
     [](const Record& r) -> Value { return Heard(r).noCountFits; },
     {},
     Part::Heard},
    {"candidates",
     [](const Record& r) -> Value { return Json{Candidates(r)}; },
     {},
     Part::Always,
     InCsv::No},
    {"tags_tempo",
     [](const Record& r) -> Value { return TagOutcomeValue(r, false); },
     {"TEMPO TAG", -11, [](const Record& r) { return TagCell(r, false); }},
     Part::Tags},
    {"tags_key",
     [](const Record& r) -> Value { return TagOutcomeValue(r, true); },
     {"KEY TAG", -11, [](const Record& r) { return TagCell(r, true); }},
     Part::Tags},
    {"existing_tempo",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::existingTempo); },
     {},
     Part::Tags},
    {"existing_key",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::existingKey); },
     {},
     Part::Tags},
    {"replaced_tempo",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::replacedTempo); },
     {},
     Part::Tags},
    {"replaced_key",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::replacedKey); },
     {},
     Part::Tags},
    {"tags_note",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::note); },
     {},
     Part::Tags},
    {"tags_reason",
     [](const Record& r) -> Value { return TaggingText(r, &tags::Tagging::reason); },
     {},
     Part::Tags},
    {"tags",
     [](const Record& r) -> Value { return std::string(tags::TagsOutcomeName(TagsOutcomeOf(r))); },
     {},
     Part::Tags},
    {"conformed",
     [](const Record& r) -> Value {
       return r.conformed != nullptr && !r.conformed->path.empty() ? Value(r.conformed->path)
                                                                    : nullptr;
     },
     {},
     Part::Conform},
    {"beats_out",
     [](const Record& r) -> Value { return OfShape(r, [](const conform::Shape& s) { return s.beatsOut; }); },
     {"BEATS OUT", 9,
      [](const Record& r) {
        return ShapeOf(r) != nullptr ? Number(ShapeOf(r)->beatsOut) : std::string("-");
      }},
     Part::Conform},
    {"frames_out",
     [](const Record& r) -> Value {
       return OfShape(r, [](const conform::Shape& s) { return s.framesOut; });
     },
     {},
     Part::Conform},
    {"tempo_out",
     [](const Record& r) -> Value { return OfShape(r, [](const conform::Shape& s) { return s.tempoOut; }); },
     {"TEMPO OUT", 12,
      [](const Record& r) {
        return ShapeOf(r) != nullptr ? Text(ShapeOf(r)->tempoOut, r.full) : std::string("-");
      }},
     Part::Conform},
    {"stretch",
     [](const Record& r) -> Value { return OfShape(r, [](const conform::Shape& s) { return s.stretch; }); },
     {"STRETCH", 8,
      [](const Record& r) {
        return ShapeOf(r) != nullptr ? core::FormatFieldNumber(ShapeOf(r)->stretch, true)
                                     : std::string("-");
      }},
     Part::Conform},
    {"method",
     [](const Record& r) -> Value {
       return ShapeOf(r) != nullptr ? Value(std::string(conform::MethodName(r.conformed->method))) : nullptr;
     },
     {},
     Part::Conform},
    {"key_out",
     [](const Record& r) -> Value {
       const conform::Shape* shape = ShapeOf(r);
       return shape != nullptr && shape->keyOut ? Value(loops::KeyName(*shape->keyOut)) : nullptr;
     },
     {},
     Part::Conform},
    {"conform_reason",
     [](const Record& r) -> Value {
       return r.conformed != nullptr && !r.conformed->reason.empty() ? Value(r.conformed->reason)
                                                                      : Absent{};
     },
     {},
     Part::Conform},
    {"conform",
     [](const Record& r) -> Value { return ConformOutcomeOf(r); },
     {"COPY", -10, ConformOutcomeOf},
     Part::Conform},
}};

// A column by its key; a key no column has does not compile.
consteval const Column* ColumnNamed(std::string_view key) {
  for (const Column& column : kColumns) {
    if (column.key == key) {
      return &column;
    }
  }
  throw "no column has this key";
}

// The table reads from the tempo, the one number a person looks for, and where the file
// is off its grid the grid's tempo and the trim beside it, to the file.
constexpr std::array<const Column*, 14> kTableOrder = {
    ColumnNamed("tempo"),     ColumnNamed("grid_tempo"), ColumnNamed("trim_ms"),
    ColumnNamed("beats"),     ColumnNamed("beats_from"), ColumnNamed("key_text"),
    ColumnNamed("seconds"),   ColumnNamed("tags_tempo"), ColumnNamed("tags_key"),
    ColumnNamed("beats_out"), ColumnNamed("tempo_out"),  ColumnNamed("stretch"),
    ColumnNamed("conform"),   ColumnNamed("path")};

std::string Cell(std::string_view text, int width) {
  const auto size = static_cast<int>(text.size());
  const std::size_t pad = static_cast<std::size_t>(std::max(0, std::abs(width) - size));
  return width > 0 ? std::string(pad, ' ') + std::string(text)
                   : std::string(text) + std::string(pad, ' ');
}

// Whether a column is written in this style: what listening says only where it listened.
bool Shown(const Column& column, const RecordStyle& style) {
  switch (column.part) {
    case Part::Always:
      return true;
    case Part::Heard:
      return style.listening;
    case Part::Tags:
      return style.tags;
    case Part::Conform:
      return style.conform;
  }
  return true;
}

template <typename CellText>
std::string TableLine(const RecordStyle& style, CellText cellText) {
  std::string line;
  for (const Column* listed : kTableOrder) {
    const Column& column = *listed;
    if (!Shown(column, style)) {
      continue;
    }
    const TableCell& cell = column.table;
    if (!line.empty()) {
      line += "  ";
    }
    line += Cell(cellText(cell), cell.width);
  }
  return line + "\n";
}

}  // namespace

std::string HeaderLine(const RecordStyle& style) {
  switch (style.format) {
    case RecordFormat::Json:
      return {};
    case RecordFormat::Csv: {
      std::string line;
      for (const Column& column : kColumns) {
        if (column.csv == InCsv::Yes && Shown(column, style)) {
          if (!line.empty()) {
            line += ',';
          }
          line += column.key;
        }
      }
      return line + "\r\n";
    }
    case RecordFormat::Table:
      return TableLine(style, [](const TableCell& cell) { return std::string(cell.heading); });
  }
  return {};
}

std::string RecordLine(const RecordStyle& style, std::string_view path,
                       const loops::LoopReading& reading, const tags::Tagging* tagging,
                       const conform::Conformed* conformed) {
  const Record record{path, reading, style.full, style.keyNotation, tagging, conformed};
  switch (style.format) {
    case RecordFormat::Json: {
      std::string line;
      for (const Column& column : kColumns) {
        if (!Shown(column, style)) {
          continue;
        }
        const Value value = column.value(record);
        if (std::holds_alternative<Absent>(value)) {
          continue;
        }
        line += line.empty() ? '{' : ',';
        line += '"';
        line += column.key;
        line += "\":";
        line += AsJson(value);
      }
      return line + "}\n";
    }
    case RecordFormat::Csv: {
      std::string line;
      bool first = true;
      for (const Column& column : kColumns) {
        if (column.csv == InCsv::Yes && Shown(column, style)) {
          if (!first) {
            line += ',';
          }
          line += AsCsv(column.value(record));
          first = false;
        }
      }
      return line + "\r\n";
    }
    case RecordFormat::Table:
      return TableLine(style, [&](const TableCell& cell) { return cell.text(record); });
  }
  return {};
}

std::string ErrorLine(std::string_view path, std::string_view error) {
  return "{\"path\":" + JsonString(path) + ",\"error\":" + JsonString(error) + "}\n";
}

std::string ErrorMessage(std::string_view path, std::string_view error) {
  return std::string(kToolName) + ": " + std::string(path) + ": " + std::string(error) + "\n";
}

}  // namespace loop_tool

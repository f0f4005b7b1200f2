// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_tool/record_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
};

std::string Text(double value, bool full) {
  return core::FormatFieldNumber(value, !full);
}

// A value as JSON and CSV write it: text is quoted as each format quotes; a number or
// true/false is written bare; `Json` is already JSON (and has no CSV column).
struct Json {
  std::string text;
};
using Value = std::variant<std::string, double, std::int64_t, bool, Json>;

std::string AsJson(const Value& value) {
  struct {
    std::string operator()(const std::string& text) { return JsonString(text); }
    std::string operator()(double number) { return Number(number); }
    std::string operator()(std::int64_t number) { return std::to_string(number); }
    std::string operator()(bool flag) { return flag ? "true" : "false"; }
    std::string operator()(const Json& json) { return json.text; }
  } visit;
  return std::visit(visit, value);
}

std::string AsCsv(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return CsvField(*text);
  }
  return AsJson(value);
}

// "~" before a number that comes from an estimated length.
std::string Marked(const Record& record, double value) {
  std::string text = Text(value, record.full);
  if (!record.reading.exact) {
    text.insert(0, 1, '~');
  }
  return text;
}

std::string Candidates(const Record& record) {
  std::string json = "[";
  for (const loops::Candidate& candidate : record.reading.candidates) {
    json += json.size() > 1 ? ",{" : "{";
    json += "\"beats\":" + std::to_string(candidate.beats);
    json += ",\"tempo\":" + Number(candidate.tempo) + "}";
  }
  return json + "]";
}

// How a column shows in the table: its heading, its width (negative: left-aligned; 0: the
// last, as wide as it is), and its text. A column without a heading is not in the table.
struct TableCell {
  std::string_view heading;
  int width = 0;
  std::string (*text)(const Record&) = nullptr;
};

struct Column {
  std::string_view key;  // the JSON key and the CSV heading
  Value (*value)(const Record&);
  TableCell table;
  bool inCsv = true;
};

// In the order of the JSON and CSV records; the table has its own order, below.
const std::array<Column, 10> kColumns = {{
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
     [](const Record& r) -> Value { return r.reading.beats; },
     {"BEATS", 6, [](const Record& r) { return Number(r.reading.beats); }}},
    {"beats_from",
     [](const Record& r) -> Value {
       return std::string(loops::BeatsSourceName(r.reading.beatsFrom));
     },
     {"FROM", -9,
      [](const Record& r) { return std::string(loops::BeatsSourceName(r.reading.beatsFrom)); }}},
    {"tempo",
     [](const Record& r) -> Value { return r.reading.tempo; },
     {"TEMPO", 12, [](const Record& r) { return Marked(r, r.reading.tempo); }}},
    {"tempo_text", [](const Record& r) -> Value { return Text(r.reading.tempo, r.full); }, {}},
    {"candidates", [](const Record& r) -> Value { return Json{Candidates(r)}; }, {}, false},
}};

// The table reads from the tempo, the one number a person looks for, to the file.
constexpr std::array<std::string_view, 5> kTableOrder = {"tempo", "beats", "beats_from", "seconds",
                                                         "path"};

const Column& ColumnNamed(std::string_view key) {
  for (const Column& column : kColumns) {
    if (column.key == key) {
      return column;
    }
  }
  return kColumns.front();
}

std::string Cell(std::string_view text, int width) {
  const auto size = static_cast<int>(text.size());
  const std::size_t pad = static_cast<std::size_t>(std::max(0, std::abs(width) - size));
  return width > 0 ? std::string(pad, ' ') + std::string(text)
                   : std::string(text) + std::string(pad, ' ');
}

template <typename CellText>
std::string TableLine(CellText cellText) {
  std::string line;
  for (const std::string_view key : kTableOrder) {
    const TableCell& cell = ColumnNamed(key).table;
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
        if (column.inCsv) {
          if (!line.empty()) {
            line += ',';
          }
          line += column.key;
        }
      }
      return line + "\r\n";
    }
    case RecordFormat::Table:
      return TableLine([](const TableCell& cell) { return std::string(cell.heading); });
  }
  return {};
}

std::string RecordLine(const RecordStyle& style, std::string_view path,
                       const loops::LoopReading& reading) {
  const Record record{path, reading, style.full};
  switch (style.format) {
    case RecordFormat::Json: {
      std::string line;
      for (const Column& column : kColumns) {
        line += line.empty() ? '{' : ',';
        line += '"';
        line += column.key;
        line += "\":";
        line += AsJson(column.value(record));
      }
      return line + "}\n";
    }
    case RecordFormat::Csv: {
      std::string line;
      bool first = true;
      for (const Column& column : kColumns) {
        if (column.inCsv) {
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
      return TableLine([&](const TableCell& cell) { return cell.text(record); });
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/loop_record.h"

#include <charconv>
#include <map>
#include <variant>

namespace {

// The scalar values of the record's top level; arrays and objects below it are skipped.
struct Skipped {};
using Value = std::variant<std::string, double, bool, std::nullptr_t, Skipped>;

// Reads one line from front to back: at_ only moves forward, and Take, Word and String each skip
// blanks first. Any failure makes the caller give up on the whole line rather than recover.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Succeeds only when the line is a single object with nothing but blanks after it; {"a":1} x
  // gives nothing.
  std::optional<std::map<std::string, Value>> Object() {
    std::map<std::string, Value> fields;
    if (!Take('{')) {
      return std::nullopt;
    }
    if (Take('}')) {
      // An empty object passes here, but ParseLoopRecord then refuses it for having no path.
      return AtEnd() ? std::optional(fields) : std::nullopt;
    }
    do {
      std::string key;
      if (!String(key) || !Take(':')) {
        return std::nullopt;
      }
      // Top-level values start at depth zero and Nested adds one per level, so a value nine levels
      // down fails the line.
      std::optional<Value> value = Any(0);
      if (!value) {
        return std::nullopt;
      }
      // A key given twice keeps its last value.
      fields[key] = std::move(*value);
    } while (Take(','));
    if (!Take('}') || !AtEnd()) {
      return std::nullopt;
    }
    return fields;
  }

 private:
  // Deep enough for any record; a line nested deeper is no record.
  static constexpr int kMostDepth = 8;

  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
      ++at_;
    }
  }
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Space();
    return at_ == text_.size();
  }
  // Matches the word as a prefix of the rest of the line; what follows it is left for the next
  // Take to accept or refuse.
  bool Word(std::string_view word) {
    Space();
    if (text_.substr(at_, word.size()) == word) {
      at_ += word.size();
      return true;
    }
    return false;
  }

  // A string, its escapes decoded; \udc80 to \udcff stand for single bytes.
  bool String(std::string& out) {
    if (!Take('"')) {
      return false;
    }
    while (at_ < text_.size()) {
      // Bytes are copied one at a time, so UTF-8 inside the quotes passes through unchanged.
      const char c = text_[at_++];
      if (c == '"') {
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the string unclosed, which fails it.
      if (at_ >= text_.size()) {
        return false;
      }
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          const auto [end, error] = std::from_chars(
              text_.data() + at_, text_.data() + std::min(text_.size(), at_ + 4), code, 16);
          if (error != std::errc() || end != text_.data() + at_ + 4) {
            return false;
          }
          at_ += 4;
          AppendCode(out, code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  static void AppendCode(std::string& out, unsigned code) {
    if (code >= 0xDC80 && code <= 0xDCFF) {
      out += static_cast<char>(code - 0xDC00);  // a byte of a name that is not UTF-8
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<Value> Any(int depth) {
    Space();
    // Running out of text where a value is due, or going past kMostDepth, fails the line.
    if (at_ >= text_.size() || depth > kMostDepth) {
      return std::nullopt;
    }
    const char c = text_[at_];
    if (c == '"') {
      std::string text;
      return String(text) ? std::optional<Value>(std::move(text)) : std::nullopt;
    }
    // Arrays and objects are parsed only to check and step over them; their contents are dropped.
    if (c == '[' || c == '{') {
      return Nested(depth) ? std::optional<Value>(Skipped{}) : std::nullopt;
    }
    if (Word("true")) {
      return Value(true);
    }
    if (Word("false")) {
      return Value(false);
    }
    if (Word("null")) {
      return Value(nullptr);
    }
    // Anything that is not a string, container or one of the three words is tried as a number;
    // from_chars decides how much text that takes, and at_ moves to its end.
    double number = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), number);
    if (error != std::errc()) {
      return std::nullopt;
    }
    at_ = static_cast<std::size_t>(end - text_.data());
    return Value(number);
  }

  // Called with at_ on '[' or '{'. Object keys are read and thrown away, and each value goes
  // through Any one level deeper, so the two functions recurse until kMostDepth stops them.
  bool Nested(int depth) {
    const bool array = Take('[');
    if (!array && !Take('{')) {
      return false;
    }
    const char close = array ? ']' : '}';
    if (Take(close)) {
      return true;
    }
    do {
      if (!array) {
        std::string key;
        if (!String(key) || !Take(':')) {
          return false;
        }
      }
      if (!Any(depth + 1)) {
        return false;
      }
    } while (Take(','));
    return Take(close);
  }

  // Only a view: the text passed in must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

template <typename T>
const T* Field(const std::map<std::string, Value>& fields, const std::string& key) {
  const auto it = fields.find(key);
  // Gives null both when the key is absent and when its value is of another kind.
  return it != fields.end() ? std::get_if<T>(&it->second) : nullptr;
}

// A number, null or absent (both nothing); nothing at all when it is something else.
std::optional<std::optional<double>> NumberOrNull(const std::map<std::string, Value>& fields,
                                                  const std::string& key) {
  const auto it = fields.find(key);
  // Absent and null both come back as an empty inner optional; only a value of another kind gives
  // an empty outer one.
  if (it == fields.end() || std::holds_alternative<std::nullptr_t>(it->second)) {
    return std::optional<double>();
  }
  if (const auto* number = std::get_if<double>(&it->second)) {
    return std::optional<double>(*number);
  }
  return std::nullopt;
}

}  // namespace

std::optional<LoopRecord> ParseLoopRecord(std::string_view line) {
  const auto fields = Reader(line).Object();
  if (!fields) {
    return std::nullopt;
  }
  LoopRecord record;
  // Every record, whether it carries an error or not, needs a string path.
  const auto* path = Field<std::string>(*fields, "path");
  if (path == nullptr) {
    return std::nullopt;
  }
  record.path = *path;
  // A record with an error string is returned with only path and error filled; the fields below
  // are not read.
  if (const auto* error = Field<std::string>(*fields, "error")) {
    record.error = *error;
    return record;
  }
  const auto* seconds = Field<double>(*fields, "seconds");
  const auto* exact = Field<bool>(*fields, "exact");
  const auto* from = Field<std::string>(*fields, "beats_from");
  const auto beats = NumberOrNull(*fields, "beats");
  const auto gridTempo = NumberOrNull(*fields, "grid_tempo");
  // seconds, exact and beats_from must be present with the right kinds; beats and grid_tempo may
  // be null or missing, but of no other kind.
  if (seconds == nullptr || exact == nullptr || from == nullptr || !beats || !gridTempo) {
    return std::nullopt;
  }
  record.seconds = *seconds;
  record.exact = *exact;
  record.beats = *beats;
  record.beatsFrom = *from;
  record.gridTempo = *gridTempo;
  // These three fields are optional: when absent or of the wrong kind, they keep the struct's
  // defaults.
  if (const auto* onGrid = Field<bool>(*fields, "on_grid")) {
    record.onGrid = *onGrid;
  }
  if (const auto* ambiguous = Field<bool>(*fields, "ambiguous")) {
    record.ambiguous = *ambiguous;
  }
  if (const auto* reason = Field<std::string>(*fields, "inexact_reason")) {
    record.inexactReason = *reason;
  }
  return record;
}

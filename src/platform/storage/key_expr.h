// Key expressions of index files ("accnumber", "trnacc+STR(trnamt,11,2)",
// "STR((10000+trnbatchid),6,0)+trnref", "STR(trnbank,2,0)+dateidx(trndate)"),
// compiled once from their text against a table's fields, then evaluated on
// raw record bytes. Every key of one expression has the same width, so index
// entries are fixed-size and compare as unsigned bytes.
//
// The language: field names in any case; numbers and quoted strings; + joins
// strings, adds numbers and adds days to a date; - and * on numbers (a date
// minus a date is a number of days); parentheses; the functions STR(n[,w[,d]]),
// UPPER, LOWER, SUBSTR(s,start[,len]), LEFT, RIGHT, YEAR, MONTH, DAY, DTOS,
// DATEIDX, and those registered with RegisterKeyFunction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/storage/record_layout.h"

namespace kav {

enum class KeyKind { kChar, kNumeric, kDate, kLogical };

// A value passed to, or returned by, a registered key function.
struct KeyValue {
  KeyKind kind = KeyKind::kChar;
  std::string text;
  double number = 0;
  Date date;
  bool logical = false;
};

struct KeyFunction {
  std::string name;  // as written in expressions, any case
  std::vector<KeyKind> params;
  KeyKind result = KeyKind::kChar;
  int width = 0;  // a character result is cut or padded to this width
  std::function<KeyValue(const std::vector<KeyValue>&)> call;
};

// Makes `function` usable in key expressions compiled from now on, so that a
// layer above this one can add functions of its own; it replaces a registered
// function of the same name. Built-in functions cannot be replaced.
void RegisterKeyFunction(KeyFunction function);

class KeyExpr {
 public:
  static constexpr int kMaxWidth = 250;

  // Compiles `text` for records of `layout`. A syntax error, an unknown field
  // or function, a type mismatch, a width that is not fixed, or a key longer
  // than kMaxWidth throws KavError(kIndex, `file`, what is wrong).
  static KeyExpr Compile(std::string_view text, const RecordLayout& layout,
                         const std::string& file);

  KeyExpr(KeyExpr&&) noexcept;
  KeyExpr& operator=(KeyExpr&&) noexcept;
  ~KeyExpr();

  const std::string& text() const { return text_; }
  KeyKind kind() const { return kind_; }
  int width() const { return width_; }  // bytes of every key
  bool UsesField(int field) const;

  // Writes the key of `record` (its bytes, deletion flag first) to
  // out[0, width()). Numeric keys are stored so that bytes sort as numbers;
  // date keys are "YYYYMMDD" (blanks for the empty date). A numeric field
  // whose bytes are not a number throws KavError(kDatabase, table, ...)
  // naming record `recno` and the field.
  void Evaluate(const char* record, uint32_t recno, const std::string& table, char* out) const;

  // What to search for, as this key converts the value: a text is a prefix
  // of character keys; a number or a date is converted like the field the key
  // begins with ("STR(brfbank,2,0)+brfref" turns 3 into " 3"). nullopt when
  // the key cannot take that kind of value.
  std::optional<std::string> SeekKey(std::string_view value) const;
  std::optional<std::string> SeekKey(double value) const;
  std::optional<std::string> SeekKey(Date value) const;

  struct Node;

 private:
  KeyExpr() = default;
  std::optional<std::string> SeekLeading(int field_kind, double number, Date date) const;

  std::string text_;
  std::string file_;
  KeyKind kind_ = KeyKind::kChar;
  int width_ = 0;
  int scale_ = 0;  // decimals of a numeric key
  std::unique_ptr<Node> root_;
  std::vector<int> fields_;
};

}  // namespace kav

// Where each field of a DBF record lies, with a lookup of fields by name that
// is case-insensitive and cheap enough to sit inside a scan of a million
// records, and the conversions between field bytes and values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"
#include "platform/values/date.h"
#include "platform/values/decimal.h"
#include "platform/storage/field.h"

namespace kav {

class RecordLayout {
 public:
  RecordLayout() = default;
  // `fields` must already be valid (see ValidateLayout); names are kept as given.
  explicit RecordLayout(Layout fields);

  const Layout& fields() const { return fields_; }
  size_t size() const { return fields_.size(); }
  // Bytes per record, the deletion flag included.
  size_t record_length() const { return record_length_; }
  // Offset of field i inside a record (the flag is byte 0, so the first
  // field is at 1).
  size_t offset(int i) const { return offsets_[i]; }
  const FieldDef& field(int i) const { return fields_[i]; }

  // Index of the field, case-insensitive; -1 when there is none.
  int Find(std::string_view name) const;

 private:
  int Lookup(std::string_view name) const;

  Layout fields_;
  std::vector<size_t> offsets_;
  size_t record_length_ = 1;
  std::vector<int> slots_;  // open-addressing table of field indexes, -1 empty
  // Names as the callers spell them, by where their text lies: a scan asks
  // for the same few literals a million times, and a hit costs one compare.
  struct Recent {
    const char* data = nullptr;
    std::string text;
    int index = -1;
  };
  mutable Recent recent_[16];
};

// A layout fit to be written: names 1 to 10 characters of letters, digits and
// "_", unique; widths within the format (D is 8, L is 1); decimals only for
// N and leaving room for the point. Refused with what is wrong. Names are
// upper-cased and D/L widths set in place.
Refusal ValidateLayout(Layout& fields);

// Field bytes to values. A numeric field of blanks (or NULs) reads as zero;
// nullopt means the bytes are not a number.
std::optional<Decimal> ReadNumericField(const char* bytes, int width);
Date ReadDateField(const char* bytes);  // invalid or blank: the empty date
bool ReadLogicalField(char byte);       // T, t, Y, y are true
// Whether the stored bytes are what a reader of that type expects.
bool IsValidDateBytes(const char* bytes);
bool IsValidLogicalByte(char byte);

// Values to field bytes. A number that does not fit the field's width
// returns false and leaves `dest` untouched; text is cut or padded.
bool WriteNumericField(char* dest, const FieldDef& field, Decimal value);
void WriteCharField(char* dest, int width, std::string_view text);
void WriteDateField(char* dest, Date value);
void WriteLogicalField(char* dest, bool value);

}  // namespace kav

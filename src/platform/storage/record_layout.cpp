/*
 * Turns a list of field definitions into byte offsets and a hash table of names, and converts
 * between the fixed-width bytes of a record and values. A layout is meant to pass validation
 * first, which normalises names and widths in place; the constructor then trusts those widths when
 * it adds up offsets. Name searches go through a small cache keyed by the address of the caller's
 * text and fall back to the hash table. The cache is written even from const calls, so threads
 * sharing one layout need their own locking around searches.
 */
#include "platform/storage/record_layout.h"

#include <cstring>

#include "platform/storage/dbf_format.h"
#include "platform/values/text.h"

namespace kav {

namespace {

// FNV-1a over the upper-cased bytes, so spellings that differ in ASCII case start probing at the
// same slot, as the case-insensitive compare in Lookup needs.
uint32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
  return h;
}

}  // namespace

RecordLayout::RecordLayout(Layout fields) : fields_(std::move(fields)) {
  offsets_.reserve(fields_.size());
  for (const FieldDef& f : fields_) {
    // The running length starts at 1 for the deletion flag, so widths 10 and 8 give offsets 1 and
    // 11 and a record length of 19.
    offsets_.push_back(record_length_);
    record_length_ += static_cast<size_t>(f.width);
  }
  // A power of two lets the mask replace a modulo, and at least three slots per field leaves empty
  // ones to stop each probe: 10 fields need 30, so 32 slots.
  size_t cap = 8;
  while (cap < fields_.size() * 3) cap *= 2;
  slots_.assign(cap, -1);
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    size_t s = NameHash(fields_[i].name) & (cap - 1);
    while (slots_[s] >= 0) s = (s + 1) & (cap - 1);
    slots_[s] = i;
  }
}

int RecordLayout::Find(std::string_view name) const {
  Recent& r = recent_[(reinterpret_cast<uintptr_t>(name.data()) >> 3) & 15];
  // The text is compared too: the same address may hold another name later.
  if (r.data == name.data() && r.text == name) return r.index;
  int index = Lookup(name);
  // A miss is not cached, so an unknown name is hashed again on each call.
  if (index >= 0) {
    r.data = name.data();
    r.text.assign(name);
    r.index = index;
  }
  return index;
}

int RecordLayout::Lookup(std::string_view name) const {
  // A default-constructed layout has no slots, and the mask below would wrap around.
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t s = NameHash(name) & mask;; s = (s + 1) & mask) {
    int i = slots_[s];
    if (i < 0) return -1;
    if (EqualsIgnoreCase(fields_[i].name, name)) return i;
  }
}

Refusal ValidateLayout(Layout& fields) {
  if (fields.empty()) return Refusal("a table needs at least one field");
  if (fields.size() > dbf::kMaxFields) return Refusal("too many fields");
  size_t length = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDef& f = fields[i];
    f.name = UpperAscii(f.name);
    if (f.name.empty() || f.name.size() > dbf::kMaxNameLength) {
      return Refusal("field name \"" + f.name + "\" must have 1 to 10 characters");
    }
    for (char c : f.name) {
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
        return Refusal("field name \"" + f.name +
                                    "\" may hold only letters, digits and _");
      }
    }
    // Earlier names are already upper-cased, so "Name" and "NAME" count as duplicates here.
    for (size_t j = 0; j < i; ++j) {
      if (fields[j].name == f.name) {
        return Refusal("field " + f.name + " is declared twice");
      }
    }
    switch (f.type) {
      case FieldType::kChar:
        if (f.width < 1 || f.width > dbf::kMaxCharWidth) {
          return Refusal("field " + f.name + ": bad width");
        }
        f.decimals = 0;
        break;
      case FieldType::kNumeric:
        if (f.width < 1 || f.width > dbf::kMaxNumericWidth) {
          return Refusal("field " + f.name + ": bad width");
        }
        // The point and one digit before it take two places: width 5 allows up to 3 decimals, and
        // width 2 allows none.
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2) ||
            f.decimals > Decimal::kMaxScale) {
          return Refusal("field " + f.name + ": bad number of decimals");
        }
        break;
      case FieldType::kDate:
        f.width = dbf::kDateWidth;
        f.decimals = 0;
        break;
      case FieldType::kLogical:
        f.width = dbf::kLogicalWidth;
        f.decimals = 0;
        break;
      default:
        return Refusal("field " + f.name + ": unknown type");
    }
    length += static_cast<size_t>(f.width);
  }
  if (length > dbf::kMaxRecordLength) return Refusal("record longer than 65535 bytes");
  return Refusal();
}

std::optional<Decimal> ReadNumericField(const char* bytes, int width) {
  char buf[64];
  if (width > static_cast<int>(sizeof buf)) return std::nullopt;
  bool has_nul = false;
  for (int i = 0; i < width; ++i) has_nul |= bytes[i] == '\0';
  if (!has_nul) return ParseDecimal(std::string_view(bytes, width));
  // NULs become blanks in a copy, leaving the record's own bytes as they were.
  for (int i = 0; i < width; ++i) buf[i] = bytes[i] == '\0' ? ' ' : bytes[i];
  return ParseDecimal(std::string_view(buf, width));
}

Date ReadDateField(const char* bytes) { return Date::FromDtos(std::string_view(bytes, 8)); }

bool ReadLogicalField(char byte) {
  return byte == 'T' || byte == 't' || byte == 'Y' || byte == 'y';
}

bool IsValidDateBytes(const char* bytes) {
  bool blank = true;
  for (int i = 0; i < 8; ++i) blank &= bytes[i] == ' ' || bytes[i] == '\0';
  if (blank) return true;
  // Blank and invalid dates both parse to the empty date, which is why blanks are accepted above
  // first.
  return !Date::FromDtos(std::string_view(bytes, 8)).IsEmpty();
}

// strchr also finds the string's terminator, so a NUL byte has to be ruled out separately.
bool IsValidLogicalByte(char byte) { return std::strchr("TtYyFfNn ?", byte) != nullptr && byte; }

bool WriteNumericField(char* dest, const FieldDef& field, Decimal value) {
  char buf[64];
  // Formatting into a local buffer first keeps a failed conversion from touching the record.
  if (field.width > static_cast<int>(sizeof buf) ||
      !FormatDecimalInto(value, field.width, field.decimals, buf)) {
    return false;
  }
  std::memcpy(dest, buf, static_cast<size_t>(field.width));
  return true;
}

void WriteCharField(char* dest, int width, std::string_view text) {
  size_t n = text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width);
  std::memcpy(dest, text.data(), n);
  std::memset(dest + n, ' ', width - n);
}

void WriteDateField(char* dest, Date value) {
  if (value.IsEmpty()) {
    std::memset(dest, ' ', 8);
    return;
  }
  std::string s = value.Dtos();
  WriteCharField(dest, 8, s);
}

void WriteLogicalField(char* dest, bool value) { *dest = value ? 'T' : 'F'; }

}  // namespace kav

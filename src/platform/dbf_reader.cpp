/*
 * Reads the structure of a dBase table image held in memory, and builds the header for a new one.
 * Reading has two outcomes: a header that cannot be relied on gives a reason string and no
 * structure, while damage in the records area is listed in `problems` beside a structure that can
 * still be used. The descriptors are checked first, then the lengths they imply, then the records,
 * each stage relying on the bounds the one before has proved.
 */
#include "platform/dbf_reader.h"

#include <cstring>
#include <ctime>

#include "platform/dbf_format.h"

namespace kav {

namespace {

uint16_t Get16(std::string_view s, size_t at) {
  // Low byte first. Each char goes through uint8_t because a plain char may be signed, and a byte
  // such as 0xF0 would otherwise spread its sign bits over the high byte.
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) |
                               (static_cast<uint8_t>(s[at + 1]) << 8));
}

uint32_t Get32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(Get16(s, at)) | (static_cast<uint32_t>(Get16(s, at + 2)) << 16);
}

void Put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

bool KnownVersion(uint8_t v) {
  // dBase III to V and FoxPro tables share this layout; memo-bearing
  // versions are refused later by their M fields.
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x83:
    case 0x8B:
    case 0xF5:
      return true;
    default:
      return false;
  }
}

std::string Printable(std::string_view raw) {
  std::string out;
  // `c` is unsigned so that bytes from 0x80 up fail the upper bound and print as two hex digits; a
  // NUL comes out as \x00.
  for (unsigned char c : raw) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Bad deletion flags are described one by one up to this number and only counted after it, so a
// badly damaged file does not flood the list.
constexpr size_t kMaxFlagReports = 5;

}  // namespace

// Returns an empty string when the structure is readable, otherwise why it is not. `out` is
// written only once every structural check has passed, so a refusal leaves it as the caller had
// it; an empty result can still come with entries in `problems`.
std::string ReadDbfStructure(std::string_view file, DbfStructure* out) {
  // One byte beyond the fixed header, because even the shortest table needs the terminator. The
  // fixed offsets read below are within the file from here on.
  if (file.size() < dbf::kHeaderSize + 1) return "not a valid table (file too short)";
  uint8_t version = static_cast<uint8_t>(file[dbf::kVersionOffset]);
  if (!KnownVersion(version)) return "not a valid table (unknown version byte)";
  const uint32_t count = Get32(file, dbf::kRecordCountOffset);
  const size_t header_length = Get16(file, dbf::kHeaderLengthOffset);
  const size_t record_length = Get16(file, dbf::kRecordLengthOffset);
  if (header_length == 0 || record_length == 0) {
    return "not a valid table (header or record length is 0)";
  }
  // With the header known to lie inside the file, the descriptor loop need only compare against
  // header_length to stay within `file`.
  if (header_length > file.size()) return "not a valid table (header longer than the file)";
  if (header_length < dbf::kHeaderSize + 1) return "not a valid table (header too short)";

  // Descriptors run from byte 32 to the 0x0D; the header must hold them all.
  Layout fields;
  size_t at = dbf::kHeaderSize;
  while (true) {
    if (at >= header_length) return "not a valid table (no end of field descriptors)";
    if (static_cast<uint8_t>(file[at]) == dbf::kHeaderTerminator) break;
    // Equality is refused too: a descriptor that ends exactly at header_length would leave no byte
    // for the terminator.
    if (at + dbf::kDescriptorSize >= header_length) {
      return "not a valid table (header length disagrees with the field descriptors)";
    }
    if (fields.size() == dbf::kMaxFields) return "not a valid table (too many fields)";
    std::string_view d = file.substr(at, dbf::kDescriptorSize);
    std::string_view raw_name = d.substr(dbf::kNameOffset, dbf::kNameBytes);
    // The name stops at its first NUL, and whatever follows in the slot is ignored. Without a NUL
    // the whole slot is taken and the length check below decides.
    size_t nul = raw_name.find('\0');
    std::string name = UpperAscii(raw_name.substr(0, nul));
    if (name.empty() || name.size() > dbf::kMaxNameLength) {
      return "not a valid table (field " + std::to_string(fields.size() + 1) + " has no name)";
    }
    for (unsigned char c : name) {
      if (c <= 0x20 || c == 0x7F) {
        return "not a valid table (garbage field name \"" + Printable(name) + "\")";
      }
    }
    // Names were put in upper case above, so two that differ only in case count as declared twice.
    for (const FieldDef& f : fields) {
      if (f.name == name) return "not a valid table (field " + name + " declared twice)";
    }
    FieldDef f;
    f.name = name;
    const char type = d[dbf::kTypeOffset];
    const int width = static_cast<uint8_t>(d[dbf::kWidthOffset]);
    const int decimals = static_cast<uint8_t>(d[dbf::kDecimalsOffset]);
    f.width = width;
    switch (type) {
      case 'C':
        f.type = FieldType::kChar;
        if (width < 1) return "not a valid table (field " + name + " has width 0)";
        break;
      case 'N':
        f.type = FieldType::kNumeric;
        f.decimals = decimals;
        // Decimals must be fewer than the width: 10 with 2 passes, 2 with 2 does not.
        if (width < 1 || width > dbf::kMaxNumericWidth || decimals >= width ||
            decimals > Decimal::kMaxScale) {
          return "not a valid table (field " + name + " has a bad numeric width)";
        }
        break;
      case 'D':
        f.type = FieldType::kDate;
        if (width != dbf::kDateWidth) return "not a valid table (date field " + name + ")";
        break;
      case 'L':
        f.type = FieldType::kLogical;
        if (width != dbf::kLogicalWidth) return "not a valid table (logical field " + name + ")";
        break;
      case 'M':
        return "memo fields are not supported (field " + name + ")";
      default:
        return "not a valid table (field " + name + " has unsupported type \"" +
               Printable(std::string_view(&type, 1)) + "\")";
    }
    fields.push_back(std::move(f));
    at += dbf::kDescriptorSize;
  }
  if (fields.empty()) return "not a valid table (no fields)";
  // The header ends right after the 0x0D; a NUL after it, and FoxPro's
  // 263-byte backlink, are the only padding writers add. Any other length
  // would shift every record, so it is refused rather than misread.
  const size_t end = at + 1;
  const bool fox = version == 0x30 || version == 0x31;
  // The order of the tests matters: file[end] is read only once header_length is known to be end +
  // 1, which puts that byte inside the file.
  const bool length_ok = header_length == end || (header_length == end + 1 && file[end] == '\0') ||
                         (fox && header_length == end + 263);
  if (!length_ok) return "not a valid table (header length disagrees with the field descriptors)";

  // Starts at 1 for the deletion flag that leads each record: fields of 10, 8 and 1 need a record
  // length of 20.
  size_t sum = 1;
  for (const FieldDef& f : fields) sum += static_cast<size_t>(f.width);
  if (sum != record_length) {
    return "not a valid table (record length " + std::to_string(record_length) +
           " is not 1 + the field widths, " + std::to_string(sum) + ")";
  }

  out->layout = RecordLayout(std::move(fields));
  out->header_length = header_length;
  out->header_count = count;
  out->problems.clear();

  // What the records area really holds, whatever the header claims; 64-bit
  // arithmetic so that a count of 0xFFFFFFFF cannot wrap.
  const uint64_t data = file.size() - header_length;
  const uint64_t expected = static_cast<uint64_t>(count) * record_length;
  uint64_t present = data / record_length;
  if (data < expected) {
    // Only whole records are kept. With a count of 3, records of 100 bytes and 250 bytes of data,
    // record_count becomes 2 and the torn one is reported as 50 of 100 bytes.
    out->record_count = static_cast<uint32_t>(present);
    out->problems.push_back("the header counts " + std::to_string(count) +
                            " records but the file holds " + std::to_string(present));
    if (data % record_length != 0) {
      uint64_t torn = header_length + present * record_length;
      out->problems.push_back("torn record at offset " + std::to_string(torn) + " (" +
                              std::to_string(data % record_length) + " of " +
                              std::to_string(record_length) + " bytes)");
    }
  } else {
    // The header's count stands even when more records seem to follow; they are reported below but
    // not added to record_count.
    out->record_count = count;
    uint64_t tail_at = header_length + expected;
    std::string_view tail = file.substr(tail_at);
    // An end mark, or padding of NULs and end marks, is no damage; anything
    // else past the counted records may be records the header does not know.
    bool benign = true;
    for (char c : tail) {
      if (c != static_cast<char>(dbf::kEndOfFile) && c != '\0') {
        benign = false;
        break;
      }
    }
    // An end mark straight after the counted records closes the data, so whatever bytes come after
    // it are not examined as records.
    if (!tail.empty() && static_cast<uint8_t>(tail[0]) == dbf::kEndOfFile) benign = true;
    if (!benign) {
      uint64_t extra = tail.size();
      // A closing end mark is not record data. With records of 100 bytes, a tail of 201 that ends
      // in the mark counts as two whole records and no torn one.
      if (static_cast<uint8_t>(tail.back()) == dbf::kEndOfFile) --extra;
      if (extra >= record_length) {
        out->problems.push_back("the file holds " + std::to_string(extra / record_length) +
                                " records beyond the " + std::to_string(count) +
                                " the header counts");
      }
      if (extra % record_length != 0) {
        out->problems.push_back("torn record at offset " +
                                std::to_string(tail_at + (extra / record_length) * record_length) +
                                " (" + std::to_string(extra % record_length) + " of " +
                                std::to_string(record_length) + " bytes)");
      }
    }
  }

  size_t reported = 0, bad = 0;
  // Both branches above keep record_count within what the file holds, so every flag read here is
  // in bounds. Records are numbered from 1 in the messages.
  for (uint64_t r = 0; r < out->record_count; ++r) {
    char flag = file[header_length + r * record_length];
    if (flag == dbf::kLiveFlag || flag == dbf::kDeletedFlag) continue;
    ++bad;
    if (reported < kMaxFlagReports) {
      ++reported;
      out->problems.push_back("record " + std::to_string(r + 1) + " has deletion flag \"" +
                              Printable(std::string_view(&flag, 1)) + "\"");
    }
  }
  // With 8 bad flags, five are listed and this line accounts for the other 3.
  if (bad > reported) {
    out->problems.push_back(std::to_string(bad - reported) +
                            " more records have a bad deletion flag");
  }
  return "";
}

// Gives the header alone, with no records and no end mark after it. Its length has no padding,
// which is the first of the forms ReadDbfStructure accepts.
std::string BuildDbfHeader(const RecordLayout& layout, uint32_t count) {
  const size_t n = layout.size();
  const size_t header_length = dbf::kHeaderSize + n * dbf::kDescriptorSize + 1;
  // Filled with NULs, so bytes not set below stay zero and a name shorter than its slot is ended
  // by the fill.
  std::string h(header_length, '\0');
  h[dbf::kVersionOffset] = static_cast<char>(dbf::kVersionDbase3);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900, so 2024 is stored as 124; the remainder keeps it to one byte. tm_mon
  // counts from 0, hence the 1 added to the month.
  h[dbf::kUpdateDateOffset] = static_cast<char>(tm.tm_year % 256);
  h[dbf::kUpdateDateOffset + 1] = static_cast<char>(tm.tm_mon + 1);
  h[dbf::kUpdateDateOffset + 2] = static_cast<char>(tm.tm_mday);
  PutRecordCount(h.data(), count);
  Put16(h.data() + dbf::kHeaderLengthOffset, static_cast<uint16_t>(header_length));
  Put16(h.data() + dbf::kRecordLengthOffset, static_cast<uint16_t>(layout.record_length()));
  h[dbf::kLanguageDriverOffset] = static_cast<char>(dbf::kLanguageCp437);
  for (size_t i = 0; i < n; ++i) {
    char* d = h.data() + dbf::kHeaderSize + i * dbf::kDescriptorSize;
    const FieldDef& f = layout.field(static_cast<int>(i));
    std::memcpy(d + dbf::kNameOffset, f.name.data(), f.name.size());
    // The enumerator's own value goes into the file, so FieldType's values must be the type
    // letters that ReadDbfStructure switches on.
    d[dbf::kTypeOffset] = static_cast<char>(f.type);
    d[dbf::kWidthOffset] = static_cast<char>(f.width);
    d[dbf::kDecimalsOffset] = static_cast<char>(f.decimals);
  }
  h[header_length - 1] = static_cast<char>(dbf::kHeaderTerminator);
  return h;
}

// Writes the count low byte first, whatever the machine's byte order, and touches only those four
// bytes: 300 becomes 2C 01 00 00. `header` must reach at least to the end of the count.
void PutRecordCount(char* header, uint32_t count) {
  for (int i = 0; i < 4; ++i) {
    header[dbf::kRecordCountOffset + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  }
}

}  // namespace kav

#include "platform/storage/dbf_reader.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/storage/dbf_format.h"
#include "platform/values/text.h"

namespace kav {

namespace {

uint16_t Get16(std::string_view s, size_t at) {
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

constexpr size_t kMaxFlagReports = 5;

Refusal NotValid(const std::string& detail) {
  return Refusal("not a valid table (" + detail + ")");
}

// What the fixed 32 bytes of the header claim.
struct HeaderClaims {
  uint8_t version = 0;
  uint32_t count = 0;
  size_t header_length = 0;
  size_t record_length = 0;
};

// Phase 1: the fixed header, its lengths checked against the file's size.
Refusal ReadHeader(std::string_view file, uint64_t file_size, HeaderClaims* h) {
  if (file_size < dbf::kHeaderSize + 1) return NotValid("file too short");
  h->version = static_cast<uint8_t>(file[dbf::kVersionOffset]);
  if (!KnownVersion(h->version)) return NotValid("unknown version byte");
  h->count = Get32(file, dbf::kRecordCountOffset);
  h->header_length = Get16(file, dbf::kHeaderLengthOffset);
  h->record_length = Get16(file, dbf::kRecordLengthOffset);
  if (h->header_length == 0 || h->record_length == 0) {
    return NotValid("header or record length is 0");
  }
  if (h->header_length > file_size) return NotValid("header longer than the file");
  if (h->header_length < dbf::kHeaderSize + 1) return NotValid("header too short");
  return Refusal();
}

// One field descriptor of 32 bytes, checked against the fields before it.
Refusal ReadDescriptor(std::string_view d, const Layout& before, FieldDef* f) {
  std::string_view raw_name = d.substr(dbf::kNameOffset, dbf::kNameBytes);
  size_t nul = raw_name.find('\0');
  std::string name = UpperAscii(raw_name.substr(0, nul));
  if (name.empty() || name.size() > dbf::kMaxNameLength) {
    return NotValid("field " + std::to_string(before.size() + 1) + " has no name");
  }
  for (unsigned char c : name) {
    if (c <= 0x20 || c == 0x7F) return NotValid("garbage field name \"" + Printable(name) + "\"");
  }
  for (const FieldDef& other : before) {
    if (other.name == name) return NotValid("field " + name + " declared twice");
  }
  f->name = name;
  const char type = d[dbf::kTypeOffset];
  const int width = static_cast<uint8_t>(d[dbf::kWidthOffset]);
  const int decimals = static_cast<uint8_t>(d[dbf::kDecimalsOffset]);
  f->width = width;
  switch (type) {
    case 'C':
      f->type = FieldType::kChar;
      if (width < 1) return NotValid("field " + name + " has width 0");
      break;
    case 'N':
      f->type = FieldType::kNumeric;
      f->decimals = decimals;
      if (width < 1 || width > dbf::kMaxNumericWidth || decimals >= width ||
          decimals > Decimal::kMaxScale) {
        return NotValid("field " + name + " has a bad numeric width");
      }
      break;
    case 'D':
      f->type = FieldType::kDate;
      if (width != dbf::kDateWidth) return NotValid("date field " + name);
      break;
    case 'L':
      f->type = FieldType::kLogical;
      if (width != dbf::kLogicalWidth) return NotValid("logical field " + name);
      break;
    case 'M':
      return Refusal("memo fields are not supported (field " + name + ")");
    default:
      return NotValid("field " + name + " has unsupported type \"" +
                      Printable(std::string_view(&type, 1)) + "\"");
  }
  return Refusal();
}

// Phase 2: the field descriptors from byte 32 to the 0x0D, which must fill
// the header exactly and add up to the record length.
Refusal ReadFieldDescriptors(std::string_view file, const HeaderClaims& h, Layout* fields) {
  size_t at = dbf::kHeaderSize;
  while (true) {
    if (at >= h.header_length) return NotValid("no end of field descriptors");
    if (static_cast<uint8_t>(file[at]) == dbf::kHeaderTerminator) break;
    if (at + dbf::kDescriptorSize >= h.header_length) {
      return NotValid("header length disagrees with the field descriptors");
    }
    if (fields->size() == dbf::kMaxFields) return NotValid("too many fields");
    FieldDef f;
    Refusal read = ReadDescriptor(file.substr(at, dbf::kDescriptorSize), *fields, &f);
    if (read) return read;
    fields->push_back(std::move(f));
    at += dbf::kDescriptorSize;
  }
  if (fields->empty()) return NotValid("no fields");
  // The header ends right after the 0x0D; a NUL after it, and FoxPro's
  // 263-byte backlink, are the only padding writers add. Any other length
  // would shift every record, so it is refused rather than misread.
  const size_t end = at + 1;
  const bool fox = h.version == 0x30 || h.version == 0x31;
  const bool length_ok = h.header_length == end ||
                         (h.header_length == end + 1 && file[end] == '\0') ||
                         (fox && h.header_length == end + 263);
  if (!length_ok) return NotValid("header length disagrees with the field descriptors");

  size_t sum = 1;
  for (const FieldDef& f : *fields) sum += static_cast<size_t>(f.width);
  if (sum != h.record_length) {
    return NotValid("record length " + std::to_string(h.record_length) +
                    " is not 1 + the field widths, " + std::to_string(sum));
  }
  return Refusal();
}

// Phase 3: how many whole records the file holds against the count the
// header claims. Returns the records to read; a disagreement, a torn record
// or unknown bytes past the counted records go to `problems`. What lies past
// the counted records is read in windows.
uint32_t CountRecords(const DbfSource& file, const HeaderClaims& h,
                      std::vector<std::string>* problems) {
  // 64-bit arithmetic so that a count of 0xFFFFFFFF cannot wrap.
  const uint64_t data = file.size - h.header_length;
  const uint64_t expected = static_cast<uint64_t>(h.count) * h.record_length;
  const uint64_t present = data / h.record_length;
  if (data < expected) {
    problems->push_back("the header counts " + std::to_string(h.count) +
                        " records but the file holds " + std::to_string(present));
    if (data % h.record_length != 0) {
      uint64_t torn = h.header_length + present * h.record_length;
      problems->push_back("torn record at offset " + std::to_string(torn) + " (" +
                          std::to_string(data % h.record_length) + " of " +
                          std::to_string(h.record_length) + " bytes)");
    }
    return static_cast<uint32_t>(present);
  }
  const uint64_t tail_at = h.header_length + expected;
  const uint64_t tail_size = file.size - tail_at;
  // An end mark, or padding of NULs and end marks, is no damage; anything
  // else past the counted records may be records the header does not know.
  std::string window;
  bool benign = true;
  char first = 0, last = 0;
  for (uint64_t at = tail_at; at < file.size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kDbfWindowBytes, file.size - at));
    window.resize(n);
    file.read(at, window.data(), n);
    if (at == tail_at) first = window[0];
    last = window[n - 1];
    for (char c : window) {
      if (c != static_cast<char>(dbf::kEndOfFile) && c != '\0') benign = false;
    }
    at += n;
    if (!benign && static_cast<uint8_t>(first) != dbf::kEndOfFile && at < file.size) {
      // The verdict is known; only the last byte is still needed.
      file.read(file.size - 1, &last, 1);
      break;
    }
    if (static_cast<uint8_t>(first) == dbf::kEndOfFile) break;
  }
  if (tail_size > 0 && static_cast<uint8_t>(first) == dbf::kEndOfFile) benign = true;
  if (!benign) {
    uint64_t extra = tail_size;
    if (static_cast<uint8_t>(last) == dbf::kEndOfFile) --extra;
    if (extra >= h.record_length) {
      problems->push_back("the file holds " + std::to_string(extra / h.record_length) +
                          " records beyond the " + std::to_string(h.count) + " the header counts");
    }
    if (extra % h.record_length != 0) {
      problems->push_back("torn record at offset " +
                          std::to_string(tail_at + (extra / h.record_length) * h.record_length) +
                          " (" + std::to_string(extra % h.record_length) + " of " +
                          std::to_string(h.record_length) + " bytes)");
    }
  }
  return h.count;
}

// Phase 4: every record to read starts with a blank or "*"; the first few
// that do not are named, the rest counted. The records are read a window of
// whole records at a time.
void CheckDeletionFlags(const DbfSource& file, const HeaderClaims& h, uint32_t record_count,
                        std::vector<std::string>* problems) {
  size_t reported = 0, bad = 0;
  const uint64_t per_window = std::max<uint64_t>(1, kDbfWindowBytes / h.record_length);
  std::string window;
  for (uint64_t r0 = 0; r0 < record_count; r0 += per_window) {
    const uint64_t n = std::min<uint64_t>(per_window, record_count - r0);
    window.resize(static_cast<size_t>(n * h.record_length));
    file.read(h.header_length + r0 * h.record_length, window.data(), window.size());
    for (uint64_t i = 0; i < n; ++i) {
      const char flag = window[static_cast<size_t>(i * h.record_length)];
      if (flag == dbf::kLiveFlag || flag == dbf::kDeletedFlag) continue;
      ++bad;
      if (reported < kMaxFlagReports) {
        ++reported;
        problems->push_back("record " + std::to_string(r0 + i + 1) + " has deletion flag \"" +
                            Printable(std::string_view(&flag, 1)) + "\"");
      }
    }
  }
  if (bad > reported) {
    problems->push_back(std::to_string(bad - reported) + " more records have a bad deletion flag");
  }
}

}  // namespace

Refusal ReadDbfStructure(const DbfSource& file, DbfStructure* out, bool check_flags) {
  // The header and its descriptors lie within the first 64 KiB: the header
  // length is a 16-bit number.
  std::string head(static_cast<size_t>(std::min<uint64_t>(file.size, 65536)), '\0');
  if (!head.empty()) file.read(0, head.data(), head.size());
  HeaderClaims h;
  if (Refusal header = ReadHeader(head, file.size, &h); header) return header;
  Layout fields;
  if (Refusal read = ReadFieldDescriptors(head, h, &fields); read) return read;

  out->layout = RecordLayout(std::move(fields));
  out->header_length = h.header_length;
  out->header_count = h.count;
  out->problems.clear();
  out->record_count = CountRecords(file, h, &out->problems);
  out->flags_checked = false;
  if (check_flags) CheckDbfFlags(file, out);
  return Refusal();
}

void CheckDbfFlags(const DbfSource& file, DbfStructure* out) {
  if (out->flags_checked) return;
  HeaderClaims h;
  h.header_length = out->header_length;
  h.record_length = out->layout.record_length();
  CheckDeletionFlags(file, h, out->record_count, &out->problems);
  out->flags_checked = true;
}

Refusal ReadDbfStructure(std::string_view file, DbfStructure* out) {
  DbfSource source{file.size(), [file](uint64_t at, char* to, size_t n) {
                     std::memcpy(to, file.data() + at, n);
                   }};
  return ReadDbfStructure(source, out);
}

std::string BuildDbfHeader(const RecordLayout& layout, uint32_t count) {
  const size_t n = layout.size();
  const size_t header_length = dbf::kHeaderSize + n * dbf::kDescriptorSize + 1;
  std::string h(header_length, '\0');
  h[dbf::kVersionOffset] = static_cast<char>(dbf::kVersionDbase3);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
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
    d[dbf::kTypeOffset] = static_cast<char>(f.type);
    d[dbf::kWidthOffset] = static_cast<char>(f.width);
    d[dbf::kDecimalsOffset] = static_cast<char>(f.decimals);
  }
  h[header_length - 1] = static_cast<char>(dbf::kHeaderTerminator);
  return h;
}

void PutRecordCount(char* header, uint32_t count) {
  for (int i = 0; i < 4; ++i) {
    header[dbf::kRecordCountOffset + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  }
}

}  // namespace kav

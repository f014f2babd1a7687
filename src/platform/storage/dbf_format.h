// The DBF table format as this layer reads and writes it (dBase III layout):
// a 32-byte header, 32-byte field descriptors ended by 0x0D, fixed-length
// records each led by a deletion flag, and 0x1A after the last record. All
// integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kav::dbf {

// Header (32 bytes at offset 0).
constexpr size_t kHeaderSize = 32;
constexpr size_t kVersionOffset = 0;        // 1 byte
constexpr size_t kUpdateDateOffset = 1;     // 3 bytes: year - 1900, month, day
constexpr size_t kRecordCountOffset = 4;    // uint32
constexpr size_t kHeaderLengthOffset = 8;   // uint16: bytes before the first record
constexpr size_t kRecordLengthOffset = 10;  // uint16: deletion flag + fields
constexpr size_t kLanguageDriverOffset = 29;

constexpr uint8_t kVersionDbase3 = 0x03;  // written by this layer
constexpr uint8_t kLanguageCp437 = 0x01;  // "US MS-DOS", code page 437

// Field descriptor (32 bytes each, from offset 32).
constexpr size_t kDescriptorSize = 32;
constexpr size_t kNameOffset = 0;  // 11 bytes, NUL-padded; ten significant
constexpr size_t kNameBytes = 11;
constexpr size_t kMaxNameLength = 10;
constexpr size_t kTypeOffset = 11;  // 'C', 'N', 'D', 'L'
constexpr size_t kWidthOffset = 16;
constexpr size_t kDecimalsOffset = 17;

constexpr uint8_t kHeaderTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;

// Deletion flag, the first byte of every record.
constexpr char kLiveFlag = ' ';
constexpr char kDeletedFlag = '*';

// Limits of the format as this layer accepts it.
constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumericWidth = 20;
constexpr int kDateWidth = 8;
constexpr int kLogicalWidth = 1;
constexpr size_t kMaxFields = 255;
constexpr size_t kMaxRecordLength = 65535;

}  // namespace kav::dbf

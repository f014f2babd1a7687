// The hashes of the audit trail: the seal of a posted batch, a SHA-256 over
// its lines' account, date, amount, reference and narrations in line order,
// so that a line changed afterwards by any means no longer matches; the
// digest of one line, which names the line that changed; and the chain
// value of a record, a SHA-256 over the record's own fields and the chain
// value of the record before it.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/transaction_line.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

// The chain value before the first record: 64 zeros.
inline constexpr std::string_view kChainStart =
    "0000000000000000000000000000000000000000000000000000000000000000";

// What a seal covers of one line, as the history holds it.
struct SealedFields {
  std::string_view TRNACC;  // as stored, padded to its width
  Date TRNDATE;
  Money TRNAMT;
  std::string_view TRNREF;
  std::string_view TRNNARR1;
  std::string_view TRNNARR2;
};
SealedFields SealedFieldsOf(const TransactionLine& line);

// A seal built line by line, in line order.
class BatchSeal {
 public:
  BatchSeal();
  // Adds a line; returns its own digest (LineDigest of the same fields).
  uint64_t Add(const SealedFields& line);
  int lines() const { return lines_; }
  // The seal as 64 lower-case hex digits; the seal is finished by it.
  std::string Hex();

 private:
  crypto_hash_sha256_state state_;
  int lines_ = 0;
};

// The digest of one line alone, as 8 hex digits: it tells which line of a
// batch no longer matches its seal (the seal, not the digest, is the proof).
std::string LineDigestHex(uint64_t digest);
inline constexpr size_t kDigestHexWidth = 8;
inline constexpr size_t kDigestsPerRecord = 31;

// SHA-256 of `text` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view text);

}  // namespace kav

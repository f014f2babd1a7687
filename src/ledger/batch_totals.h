// The totals of the batches in the transaction history: what the check of the
// transaction file prints and the fix screen corrects. A batch balances when
// its lines add up to zero in whole cents.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

struct BatchTotal {
  int64_t BATID = 0;
  Money total;                   // the sum of TRNAMT over the batch's lines
  std::vector<uint32_t> lines;   // their record numbers in `history`, in record order
};

// A total counts as zero when, taken times 100 and truncated to a whole
// number, it is 0. Amounts are whole cents already, so that is the total
// being exactly 0.
bool IsBalanced(Money total);

// Every batch of `batches` (each number once, in number order) whose lines in
// `history` do not balance, with its total and lines, from one pass over
// `history`. Lines of a number that is not in `batches` are not reported.
std::vector<BatchTotal> OutOfBalanceBatches(Table& batches, Table& history);

// The lines and total of batch BATID in `history`, in record order. On the
// history's batch index (opened as PostingTables does) only the batch's lines
// are read; in record order, every line.
BatchTotal TotalOfBatch(Table& history, int64_t BATID);

}  // namespace kav

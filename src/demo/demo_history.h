// The demo company's books: the chart of accounts, reporting levels and banks
// of a small production company, and the batches of its working months, made
// up from a fixed seed so that the same options always give the same ledger.
// How the batches reach the ledger is demo_posting.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

struct DemoLevel {
  std::string_view RPLID;
  std::string_view RPLDESCRIP;
};

// A record of the demo chart, in code order: a heading ("1000" "00" blanks,
// with its reporting level), a sub-heading ("1000" "10" blanks) or an
// account (with its type A, L, R, E or O).
struct DemoChartRow {
  std::string_view ACCNUMBER;  // compact, 8 characters
  std::string_view ACCDESCRIP;
  std::string_view level;  // headings: the reporting level
  std::string_view type;   // accounts: the account type
};

struct DemoBank {
  int BNKID = 0;
  std::string_view BNKDESCRIP;
  std::string_view BNKACCINT;  // an asset account of the demo chart
  std::string_view BNKACCEXT;
  std::string_view BNKSORT;
  int first_cheque = 0;  // the first number of its first cheque book
};

std::span<const DemoLevel> DemoLevels();
std::span<const DemoChartRow> DemoChart();
std::span<const DemoBank> DemoBanks();

struct DemoLineKind;  // a kind of line an entry may hold

// One line as the entry screens store it.
struct DemoLine {
  std::string TRNACC;
  Money TRNAMT;
  std::string TRNNARR1;
  std::string TRNNARR2;
  int TRNBANK = 0;
};

// The lines of one reference; they add up to zero. Deposits and cheques have
// their bank line first. `cheque` is the cheque number of a requisition.
struct DemoReference {
  std::string TRNREF;  // 6 characters
  int cheque = 0;
  std::vector<DemoLine> lines;
};

enum class DemoState { kOpen, kClosed, kPosted };

struct DemoBatch {
  int BATID = 0;
  std::string BATTYPE;  // "J", "D", "C" or "P"
  Date BATDATE;         // the day it was entered, also the date of its lines
  Date BATDATEPST;      // the day it was posted (kPosted only)
  int bank = 0;         // deposits and cheques: the batch's bank
  DemoState state = DemoState::kPosted;
  std::vector<DemoReference> refs;
};

// The made-up working life of the company. Amounts of the closed periods'
// history shrink as the history grows, so that even a history of millions of
// lines keeps every balance inside its field; other batches have amounts of
// the company's real size.
class DemoHistory {
 public:
  // For a history of `history_lines` lines in the closed periods.
  explicit DemoHistory(int64_t history_lines);

  // A batch BATID of `type` ("J", "D", "C" or "P") with exactly `lines`
  // lines (at least 1), entered on `day` and posted on `posted`. `history`
  // scales its amounts as the history's. Cheque numbers follow on from the
  // last one given to the bank.
  DemoBatch Batch(int BATID, std::string_view type, int64_t lines, Date day, Date posted,
                  DemoState state, bool history);

  // The posted batches of one closed period holding exactly `lines` lines,
  // spread over its working days from `first` to `last`, at most
  // `max_batches` of them, numbered from `next_batch` on (which is advanced);
  // each is handed to `each` in order.
  void Period(int64_t lines, Date first, Date last, int max_batches, int& next_batch,
              const std::function<void(const DemoBatch&)>& each);

 private:
  struct Due {
    Money amount;
    Date on;  // the first day it may be paid
  };
  uint64_t Next();
  int64_t Between(int64_t lo, int64_t hi);
  Money Scaled(int64_t cents, bool history) const;
  Money Amount(int64_t lo_dollars, int64_t hi_dollars, bool history);
  // Appends the line to the reference and to what its account holds.
  void Add(DemoReference& ref, DemoLine line);
  // Appends a line of one of `kinds`, a debit (sign 1) or a credit (-1);
  // empty narrations take the kind's own text.
  void AddKind(DemoReference& ref, std::span<const DemoLineKind> kinds, int sign,
               std::string_view narr1, std::string_view narr2, bool history);
  void Opening(DemoBatch& b);
  void Journal(DemoBatch& b, int size, bool history);
  void Deposit(DemoBatch& b, int size, bool history);
  void Cheque(DemoBatch& b, int size, bool history);
  void PettyCash(DemoBatch& b, int size, bool history);

  uint64_t state_ = 0x9E3779B97F4A7C15ull;
  int64_t scale_ppm_ = 1'000'000;                // history amounts, in millionths
  int counter_ = 0;                              // journal, deposit and voucher numbers
  int deposits_ = 0;                             // deposit batches so far: picks their bank
  int cheques_ = 0;                              // cheque batches so far: picks their bank
  bool opened_ = false;                          // the opening balances are written
  std::vector<int> next_cheque_;                 // per bank, in DemoBanks() order
  int largest_cheque_ = 6;                       // lines of one cheque reference at most
  std::map<std::string, Money> owed_;            // what each account holds so far
  std::map<std::string, std::deque<Due>> dues_;  // items not yet paid, oldest first
  Date day_;                                     // the day of the batch being made
};

// Shares `lines` out over `periods` periods, as evenly as can be with at
// least two lines in every period that has any (so that each reference can
// balance); later periods are left empty when there are too few.
std::vector<int64_t> SplitLines(int64_t lines, int periods);

// The working days (Monday to Friday) from `first` to `last`; just `last`
// when there are none.
std::vector<Date> WorkingDays(Date first, Date last);

}  // namespace kav

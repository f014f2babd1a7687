#include "demo/demo_history.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "ledger/formatting.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"

namespace kav {

// A line an entry may hold: its account, the range of its amount in whole
// dollars, how often it is picked, and what it says. A line that settles
// pays what is due on its account: kPaysItem the oldest item once its terms
// have run (a client's invoice, a supplier's, the week's wages), kRepays no
// more than the account still holds (the loan).
enum class Settles { kNo, kPaysItem, kRepays };
struct DemoLineKind {
  std::string_view acc;
  int64_t lo, hi;
  int weight;
  std::string_view text;
  Settles settles = Settles::kNo;
};

namespace {

// How long each item of an account waits before it is paid, and on which
// side an item is owed (debtors owe debits, creditors are owed credits).
struct Terms {
  std::string_view acc;
  int days;   // an item is paid this many days after it is booked
  int owing;  // 1: its items are debits, -1: credits
};
constexpr Terms kTerms[] = {
    {"10002001", 30, 1},   // clients pay after a month
    {"10002002", 30, 1},   // location bonds come back after a month
    {"20001001", 30, -1},  // suppliers are paid after a month
    {"20001002", 3, -1},   // wages are paid three days after the week
};

const Terms* TermsOf(std::string_view acc) {
  for (const Terms& t : kTerms) {
    if (t.acc == acc) return &t;
  }
  return nullptr;
}

// Amounts stay of real size for a history of up to this many lines; a
// longer one scales them down so that its total volume stays the same.
constexpr int64_t kRealSizeLines = 800;
constexpr int64_t kMillion = 1'000'000;
// The highest cheque number a cheque book holds (CHKLAST is N 6).
constexpr int kLastChequeNumber = 999'999;
// Up to this many lines of history a cheque pays up to five lines; a longer
// history pays more on each cheque, so that its cheques keep within the six
// digits of their numbers.
constexpr int64_t kChequeSizeLines = 5'000'000;

constexpr DemoLevel kLevels[] = {
    {"A", "CURRENT ASSETS"}, {"B", "FIXED ASSETS"},     {"C", "LIABILITIES"}, {"D", "EQUITY"},
    {"R", "REVENUE"},        {"P", "PRODUCTION COSTS"}, {"O", "OVERHEADS"},
};

constexpr DemoChartRow kChart[] = {
    {"100000  ", "Current assets", "A", ""},
    {"100010  ", "Bank and cash", "A", ""},
    {"10001001", "Operating account", "", "A"},
    {"10001002", "Production account", "", "A"},
    {"10001003", "Petty cash float", "", "A"},
    {"100020  ", "Receivables", "A", ""},
    {"10002001", "Trade debtors", "", "A"},
    {"10002002", "Location bonds paid", "", "A"},
    {"150000  ", "Fixed assets", "B", ""},
    {"15000001", "Cameras and lenses", "", "A"},
    {"15000002", "Lighting and grip", "", "A"},
    {"15000003", "Edit suite computers", "", "A"},
    {"15000009", "Accumulated depreciation", "", "A"},
    {"200000  ", "Liabilities", "C", ""},
    {"200010  ", "Current liabilities", "C", ""},
    {"20001001", "Trade creditors", "", "L"},
    {"20001002", "Wages payable", "", "L"},
    {"20001003", "Accrued expenses", "", "L"},
    {"200020  ", "Term loans", "C", ""},
    {"20002001", "Equipment finance loan", "", "L"},
    {"300000  ", "Equity", "D", ""},
    {"30000001", "Share capital", "", "L"},
    {"30000002", "Retained earnings", "", "L"},
    {"400000  ", "Revenue", "R", ""},
    {"400010  ", "Production fees", "R", ""},
    {"40001001", "Commercials", "", "R"},
    {"40001002", "Documentary commissions", "", "R"},
    {"40001003", "Corporate video", "", "R"},
    {"400020  ", "Rental income", "R", ""},
    {"40002001", "Camera rental", "", "R"},
    {"40002002", "Studio hire", "", "R"},
    {"400030  ", "Other income", "R", ""},
    {"40003001", "Royalties and licensing", "", "R"},
    {"500000  ", "Production costs", "P", ""},
    {"500010  ", "Crew", "P", ""},
    {"50001001", "Crew wages", "", "E"},
    {"50001002", "Freelance camera crew", "", "E"},
    {"50001003", "Sound recordists", "", "E"},
    {"500020  ", "Locations", "P", ""},
    {"50002001", "Location fees", "", "E"},
    {"50002002", "Permits", "", "E"},
    {"50002003", "Catering", "", "E"},
    {"50002004", "Travel and accommodation", "", "E"},
    {"500030  ", "Equipment", "P", ""},
    {"50003001", "Equipment hire", "", "E"},
    {"50003002", "Film stock and media", "", "E"},
    {"500040  ", "Post-production", "P", ""},
    {"50004001", "Editing", "", "E"},
    {"50004002", "Colour grading", "", "E"},
    {"50004003", "Music licensing", "", "E"},
    {"50004004", "Sound mix", "", "E"},
    {"600000  ", "Overheads", "O", ""},
    {"600010  ", "Premises", "O", ""},
    {"60001001", "Office rent", "", "O"},
    {"60001002", "Electricity", "", "O"},
    {"600020  ", "Administration", "O", ""},
    {"60002001", "Office salaries", "", "O"},
    {"60002002", "Insurance", "", "O"},
    {"60002003", "Accounting and legal", "", "O"},
    {"60002004", "Bank charges", "", "O"},
    {"60002005", "Telephone and internet", "", "O"},
    {"60002006", "Depreciation", "", "O"},
};

constexpr DemoBank kBanks[] = {
    {1, "Harbour Bank - Operating", "10001001", "4471203", "0320150", 100001},
    {2, "Harbour Bank - Production", "10001002", "4471211", "0320150", 500001},
};

constexpr std::string_view kPettyCash = "10001003";
constexpr std::string_view kDebtors = "10002001";
constexpr std::string_view kCreditors = "20001001";
constexpr std::string_view kWagesPayable = "20001002";
// What the petty-cash tin is brought back up to (before scaling).
constexpr int64_t kPettyFloatDollars = 1500;

constexpr DemoLineKind kRevenue[] = {
    {"40001001", 2500, 18000, 4, "Commercial production"},
    {"40001002", 4000, 16000, 2, "Documentary episode"},
    {"40001003", 1500, 9000, 3, "Corporate video"},
    {"40002001", 300, 3500, 2, "Camera package rental"},
    {"40002002", 400, 4500, 2, "Studio hire"},
    {"40003001", 150, 2500, 1, "Licence fee"},
};
constexpr DemoLineKind kSupplies[] = {
    {"50002001", 500, 6000, 2, "Location fee"},
    {"50003001", 250, 4500, 3, "Equipment hire"},
    {"50003002", 80, 1200, 2, "Media and drives"},
    {"50004001", 800, 5500, 2, "Offline edit"},
    {"50004002", 600, 4000, 1, "Colour grade"},
    {"50004003", 300, 3000, 1, "Music licence"},
    {"50004004", 500, 3500, 1, "Sound mix"},
    {"50002004", 150, 2400, 2, "Flights and hotels"},
    {"60002003", 300, 2500, 1, "Legal and accounts"},
    {"60001002", 150, 900, 1, "Power account"},
    {"60002005", 90, 450, 1, "Phones and internet"},
};
constexpr DemoLineKind kWages[] = {
    {"50001001", 1200, 7500, 4, "Crew wages"},
    {"50001002", 800, 4000, 2, "Freelance camera"},
    {"50001003", 600, 3000, 2, "Sound recordist"},
    {"60002001", 2000, 6000, 1, "Office salaries"},
};
constexpr DemoLineKind kReceipts[] = {
    {"10002001", 2000, 30000, 8, "Receipt", Settles::kPaysItem},
    {"40002001", 300, 3500, 2, "Camera rental"},
    {"40002002", 400, 4500, 2, "Studio hire"},
    {"40003001", 100, 2500, 1, "Royalties"},
    {"10002002", 500, 3000, 1, "Bond refunded", Settles::kPaysItem},
};
constexpr DemoLineKind kPayments[] = {
    {"20001001", 500, 12000, 6, "Invoice", Settles::kPaysItem},
    {"20001002", 1500, 9000, 4, "Pay run", Settles::kPaysItem},
    {"50002001", 500, 6000, 2, "Location fee"},
    {"50002002", 80, 900, 1, "Filming permit"},
    {"50003001", 250, 4500, 2, "Equipment hire"},
    {"60001001", 3800, 4200, 1, "Office rent"},
    {"60002002", 400, 2200, 1, "Insurance premium"},
    {"60002004", 10, 90, 1, "Bank fees"},
    {"20002001", 1500, 3000, 1, "Loan repayment", Settles::kRepays},
    {"10002002", 500, 3000, 1, "Location bond"},
};
constexpr DemoLineKind kPetty[] = {
    {"50002003", 8, 60, 3, "Crew coffee and lunch"}, {"50002004", 6, 45, 3, "Taxi to location"},
    {"50003002", 5, 40, 2, "Batteries and tape"},    {"60002005", 5, 30, 1, "Phone top-up"},
    {"50002002", 5, 25, 1, "Parking permit"},
};

constexpr std::string_view kClients[] = {
    "Harbour Lights Brewing", "Coastal Tourism Board", "Meridian Bank", "Greenleaf Organics",
    "Northwind Airlines",     "City Arts Festival",    "Bluegum Wines", "Summit Outdoor Gear",
    "Heritage Trust",         "Pacific Rail",          "Sunrise Dairy", "Public Broadcaster",
};
constexpr std::string_view kSuppliers[] = {
    "Lensworks Rentals", "Grip & Gaffer Co",  "Sound Stage Hire",    "Frame Post",
    "Colour Lab",        "Caterers on Set",   "Location Scouts",     "Fleet Van Hire",
    "Studio Power",      "Harbour Insurance", "Council Film Office", "Crew Payroll",
};
constexpr std::string_view kJobs[] = {
    "TVC 30s",       "Brand film",  "Doco episode", "Training video",
    "Online series", "Music video", "Launch event", "Product shoot",
};

template <typename T, size_t N>
const T& Pick(const T (&items)[N], uint64_t r) {
  return items[r % N];
}

std::string Cut(std::string_view text, size_t width) {
  return std::string(text.substr(0, std::min(text.size(), width)));
}

std::string Numbered(std::string_view prefix, int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", n % 10000);
  return std::string(prefix) + digits;
}

// The sizes of the references of a batch of `lines` lines: each from 2 to
// `largest` (drawn by `draw`), and one more where a single line would be
// left over. A batch of one line is one reference of one line.
template <typename Draw>
std::vector<int> ReferenceSizes(int64_t lines, int largest, Draw draw) {
  std::vector<int> sizes;
  int64_t left = lines;
  while (left > 0) {
    int64_t size = std::min<int64_t>(left, 2 + static_cast<int64_t>(draw() % (largest - 1)));
    if (left - size == 1) ++size;
    sizes.push_back(static_cast<int>(size));
    left -= size;
  }
  return sizes;
}

const DemoLineKind& Weighted(std::span<const DemoLineKind> kinds, uint64_t r) {
  int total = 0;
  for (const DemoLineKind& k : kinds) total += k.weight;
  int at = static_cast<int>(r % static_cast<uint64_t>(total));
  for (const DemoLineKind& k : kinds) {
    if (at < k.weight) return k;
    at -= k.weight;
  }
  return kinds.back();
}

DemoLine Line(std::string_view acc, Money amt, std::string_view narr1, std::string_view narr2,
              int bank = 0) {
  return DemoLine{std::string(acc), amt, Cut(narr1, 25), Cut(narr2, 20), bank};
}

Money Total(const std::vector<DemoLine>& lines) {
  Money sum;
  for (const DemoLine& l : lines) sum += l.TRNAMT;
  return sum;
}

}  // namespace

std::span<const DemoLevel> DemoLevels() { return kLevels; }
std::span<const DemoChartRow> DemoChart() { return kChart; }
std::span<const DemoBank> DemoBanks() { return kBanks; }

DemoHistory::DemoHistory(int64_t history_lines) {
  scale_ppm_ = history_lines > kRealSizeLines
                   ? std::max<int64_t>(1, kRealSizeLines * kMillion / history_lines)
                   : kMillion;
  for (const DemoBank& b : kBanks) next_cheque_.push_back(b.first_cheque);
  largest_cheque_ = 6 * static_cast<int>(std::max<int64_t>(
                            1, (history_lines + kChequeSizeLines - 1) / kChequeSizeLines));
}

uint64_t DemoHistory::Next() {
  // xorshift64*: fast, and the same sequence on every machine.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

int64_t DemoHistory::Between(int64_t lo, int64_t hi) {
  return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

Money DemoHistory::Scaled(int64_t cents, bool history) const {
  if (!history || scale_ppm_ >= kMillion) return Money::FromCents(cents);
  const int64_t scaled = cents * scale_ppm_ / kMillion;
  return Money::FromCents(scaled != 0 ? scaled : (cents < 0 ? -1 : 1));
}

Money DemoHistory::Amount(int64_t lo_dollars, int64_t hi_dollars, bool history) {
  const int64_t dollars = Between(lo_dollars, hi_dollars);
  // Small sums have cents; invoices are in whole dollars.
  return Scaled(dollars * 100 + (dollars < 500 ? Between(0, 99) : 0), history);
}

void DemoHistory::Add(DemoReference& ref, DemoLine line) {
  owed_[line.TRNACC] += line.TRNAMT;
  const Terms* terms = TermsOf(line.TRNACC);
  if (terms != nullptr && !line.TRNAMT.IsZero() && line.TRNAMT.IsNegative() == (terms->owing < 0)) {
    dues_[line.TRNACC].push_back(Due{line.TRNAMT.Abs(), day_ + terms->days});
  }
  ref.lines.push_back(std::move(line));
}

void DemoHistory::AddKind(DemoReference& ref, std::span<const DemoLineKind> kinds, int sign,
                          std::string_view narr1, std::string_view narr2, bool history) {
  const DemoLineKind* kind = &Weighted(kinds, Next());
  Money amt = Amount(kind->lo, kind->hi, history);
  bool settled = true;
  if (kind->settles == Settles::kPaysItem) {
    std::deque<Due>& due = dues_[std::string(kind->acc)];
    settled = !due.empty() && due.front().on <= day_;
    if (settled) {
      amt = due.front().amount;
      due.pop_front();
    }
  } else if (kind->settles == Settles::kRepays) {
    const Money owed = owed_[std::string(kind->acc)];
    settled = (sign < 0 ? owed : -owed) >= amt;
  }
  if (!settled) {
    // Nothing due yet: the line is of another kind, one that settles nothing.
    for (int tries = 0; tries < 8 && kind->settles != Settles::kNo; ++tries) {
      kind = &Weighted(kinds, Next());
    }
    if (kind->settles != Settles::kNo) {
      kind = &*std::find_if(kinds.begin(), kinds.end(),
                            [](const DemoLineKind& k) { return k.settles == Settles::kNo; });
    }
    amt = Amount(kind->lo, kind->hi, history);
  }
  Add(ref, Line(kind->acc, sign < 0 ? -amt : amt, narr1.empty() ? kind->text : narr1,
                narr2.empty() ? kind->text : narr2));
}

void DemoHistory::Opening(DemoBatch& b) {
  // The balances brought forward when the company started its books here,
  // at their real size however long the history.
  struct Opening {
    std::string_view acc;
    int64_t dollars;
    std::string_view text;
  };
  constexpr Opening kOpening[] = {
      {"10001001", 185000, "Operating account"}, {"10001002", 60000, "Production account"},
      {"10001003", 1500, "Petty cash float"},    {"15000001", 240000, "Cameras and lenses"},
      {"15000002", 85000, "Lighting and grip"},  {"15000003", 48000, "Edit suite"},
      {"20002001", -150000, "Equipment loan"},   {"30000001", -100000, "Share capital"},
  };
  DemoReference ref{"OPEN  ", 0, {}};
  for (const Opening& o : kOpening) {
    Add(ref, Line(o.acc, Money::FromCents(o.dollars * 100), o.text, "Opening balance"));
  }
  Add(ref, Line("30000002", -Total(ref.lines), "Retained earnings", "Opening balance"));
  b.refs.push_back(std::move(ref));
}

void DemoHistory::Journal(DemoBatch& b, int size, bool history) {
  DemoReference ref;
  if (size == 1) {
    // A note with no amount: the only entry one line can make balance.
    ref.TRNREF = LJUST(Numbered("MEMO", ++counter_), 6);
    Add(ref, Line(kDebtors, Money(), "Memo", "No amount"));
    b.refs.push_back(std::move(ref));
    return;
  }
  const uint64_t pattern = Next() % 11;
  if (pattern == 10) {
    ref.TRNREF = LJUST(Numbered("DP", ++counter_), 6);
    for (int i = 1; i < size; ++i) {
      Add(ref, Line("60002006", Amount(300, 1500, history), "Depreciation", "Monthly charge"));
    }
    Add(ref, Line("15000009", -Total(ref.lines), "Depreciation", "Monthly charge"));
  } else if (pattern < 5) {
    // An invoice to a client: the fees, then what the client owes.
    const int n = ++counter_;
    ref.TRNREF = LJUST(Numbered("IN", n), 6);
    const std::string_view client = Pick(kClients, Next());
    const std::string_view job = Pick(kJobs, Next());
    for (int i = 1; i < size; ++i) AddKind(ref, kRevenue, -1, client, job, history);
    Add(ref, Line(kDebtors, -Total(ref.lines), client, Numbered("Invoice IN", n)));
  } else if (pattern < 8) {
    // A supplier's invoice: the costs, then what is owed to the supplier.
    const int n = ++counter_;
    ref.TRNREF = LJUST(Numbered("SI", n), 6);
    const std::string_view supplier = Pick(kSuppliers, Next());
    for (int i = 1; i < size; ++i) AddKind(ref, kSupplies, 1, "", supplier, history);
    Add(ref, Line(kCreditors, -Total(ref.lines), supplier, Numbered("Invoice SI", n)));
  } else {
    // The week's wages, owed until the pay run's cheque.
    ref.TRNREF = LJUST(Numbered("WG", ++counter_), 6);
    const std::string_view job = Pick(kJobs, Next());
    for (int i = 1; i < size; ++i) AddKind(ref, kWages, 1, "", job, history);
    Add(ref, Line(kWagesPayable, -Total(ref.lines), "Wages owed", job));
  }
  b.refs.push_back(std::move(ref));
}

void DemoHistory::Deposit(DemoBatch& b, int size, bool history) {
  const DemoBank& bank = kBanks[static_cast<size_t>(b.bank - 1)];
  DemoReference ref;
  ref.TRNREF = LJUST(Numbered("DE", ++counter_), 6);
  const std::string banking = "Banking " + DTOC(b.BATDATE, DateStyle::kDayMonth);
  DemoReference others;
  for (int i = 1; i < size; ++i) {
    AddKind(others, kReceipts, -1, Pick(kClients, Next()), banking, history);
  }
  Add(ref, Line(bank.BNKACCINT, -Total(others.lines), banking, "Receipts", b.bank));
  for (DemoLine& l : others.lines) ref.lines.push_back(std::move(l));
  b.refs.push_back(std::move(ref));
}

void DemoHistory::Cheque(DemoBatch& b, int size, bool history) {
  const size_t bank_index = static_cast<size_t>(b.bank - 1);
  const DemoBank& bank = kBanks[bank_index];
  DemoReference ref;
  ref.cheque = next_cheque_[bank_index]++;
  if (ref.cheque > kLastChequeNumber) {
    throw KavError(ErrorKind::kDatabase, "CHK001", "no cheque numbers left for the demo");
  }
  ref.TRNREF = STR(static_cast<double>(ref.cheque), 6, 0);
  DemoReference others;
  std::string_view payee = Pick(kSuppliers, Next());
  const Money float_target = Scaled(kPettyFloatDollars * 100, history);
  const Money tin = owed_[std::string(kPettyCash)];
  if (size >= 2 && tin < Money::FromCents(float_target.cents() / 2)) {
    // The petty-cash tin is low: this cheque brings it back up.
    payee = "Petty cash";
    Add(others, Line(kPettyCash, float_target - tin, "Petty cash top-up", payee));
  }
  while (static_cast<int>(others.lines.size()) < size - 1) {
    AddKind(others, kPayments, 1, "", payee, history);
  }
  Add(ref, Line(bank.BNKACCINT, -Total(others.lines), payee, "Cheque", b.bank));
  for (DemoLine& l : others.lines) ref.lines.push_back(std::move(l));
  b.refs.push_back(std::move(ref));
}

void DemoHistory::PettyCash(DemoBatch& b, int size, bool history) {
  DemoReference ref;
  const int voucher = ++counter_;
  ref.TRNREF = "PC" + Numbered("", voucher);
  const std::string label = Numbered("Voucher ", voucher);
  for (int i = 1; i < size; ++i) AddKind(ref, kPetty, 1, "", label, history);
  Add(ref, Line(kPettyCash, -Total(ref.lines), "Petty cash paid", label));
  b.refs.push_back(std::move(ref));
}

DemoBatch DemoHistory::Batch(int BATID, std::string_view type, int64_t lines, Date day, Date posted,
                             DemoState state, bool history) {
  DemoBatch b;
  b.BATID = BATID;
  b.BATTYPE = std::string(type);
  b.BATDATE = day;
  b.BATDATEPST = posted;
  b.state = state;
  day_ = day;
  // The production account takes one deposit in two and one cheque in three.
  if (type == "D") b.bank = (deposits_++ % 2 == 1) ? 2 : 1;
  if (type == "C") b.bank = (cheques_++ % 3 == 1) ? 2 : 1;

  int64_t left = lines;
  if (type == "J" && history && !opened_ && left >= 9 && left != 10) {
    opened_ = true;
    Opening(b);
    left -= 9;
  }
  const int largest = type == "C" ? largest_cheque_ : type == "D" ? 4 : 5;
  for (int size : ReferenceSizes(left, largest, [this] { return Next(); })) {
    if (type == "J") Journal(b, size, history);
    if (type == "D") Deposit(b, size, history);
    if (type == "C") Cheque(b, size, history);
    if (type == "P") PettyCash(b, size, history);
  }
  return b;
}

void DemoHistory::Period(int64_t lines, Date first, Date last, int max_batches, int& next_batch,
                         const std::function<void(const DemoBatch&)>& each) {
  if (lines <= 0) return;
  const std::vector<Date> days = WorkingDays(first, last);
  // About thirty lines a batch and a batch of each kind where the lines
  // allow, never a batch of fewer than two lines.
  int64_t count = std::clamp<int64_t>((lines + 29) / 30, 4, std::max(4, max_batches));
  count = std::max<int64_t>(1, std::min(count, lines / 2));
  // Journals carry most of the lines, petty cash the fewest.
  constexpr std::string_view kTypes[] = {"J", "D", "C", "P"};
  constexpr int64_t kWeights[] = {4, 2, 3, 1};
  if (count == 1) {
    each(Batch(next_batch++, "J", lines, days.front(), days.front(), DemoState::kPosted, true));
    return;
  }
  // Two lines each, and the rest shared out by weight, the remainder to the
  // first batches.
  std::vector<int64_t> sizes(static_cast<size_t>(count), 2);
  int64_t total_weight = 0;
  for (int64_t i = 0; i < count; ++i) total_weight += kWeights[i % 4];
  const int64_t extra = lines - 2 * count;
  int64_t given = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t share = extra * kWeights[i % 4] / total_weight;
    sizes[static_cast<size_t>(i)] += share;
    given += share;
  }
  for (int64_t i = 0; given < extra; i = (i + 1) % count, ++given) ++sizes[static_cast<size_t>(i)];
  for (int64_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i * static_cast<int64_t>(days.size()) / count);
    const Date day = days[at];
    const Date posted = at + 1 < days.size() ? days[at + 1] : day;
    each(Batch(next_batch++, kTypes[i % 4], sizes[static_cast<size_t>(i)], day, posted,
               DemoState::kPosted, true));
  }
}

std::vector<int64_t> SplitLines(int64_t lines, int periods) {
  std::vector<int64_t> shares(static_cast<size_t>(std::max(periods, 0)), 0);
  if (lines <= 0 || periods <= 0) return shares;
  const int64_t used = std::clamp<int64_t>(lines / 2, 1, periods);
  for (int64_t p = 0; p < used; ++p) {
    shares[static_cast<size_t>(p)] = lines / used + (p < lines % used ? 1 : 0);
  }
  return shares;
}

std::vector<Date> WorkingDays(Date first, Date last) {
  std::vector<Date> days;
  for (Date d = first; !d.IsEmpty() && d <= last; d = d + 1) {
    const int dow = d.DayOfWeek();
    if (dow != 1 && dow != 7) days.push_back(d);
  }
  if (days.empty()) days.push_back(last);
  return days;
}

}  // namespace kav

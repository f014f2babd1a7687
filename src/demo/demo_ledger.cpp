#include "demo/demo_ledger.h"

#include <sodium.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "accounts/accounts.h"
#include "accounts/heading_codes.h"
#include "banking/banks.h"
#include "demo/demo_chart_size.h"
#include "demo/demo_history.h"
#include "demo/demo_posting.h"
#include "entry/batch_register.h"
#include "ledger/account_code.h"
#include "ledger/layouts.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/values/clock.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/session.h"
#include "shell/work_files.h"

// How the demo is made, in order, and what keeps it consistent:
//  - the chart, the budget chart and the banks are entered through the
//    chart and bank screens' own changes (HeadingCodes::AddHeading,
//    AccountModifications::AddAccount, BankList::AddBank);
//  - the closed periods' history is made batch by batch (DemoHistory) and
//    either entered, closed and posted through the functions of the entry
//    and posting screens, or appended in bulk with the balances posting
//    gives (demo_posting.h); each period is then closed by ClosePeriod;
//  - the open period's batches always go through the screens' functions;
//  - the whole demo is one Transaction: a failure anywhere leaves the
//    directory as kav-setup laid it down.

namespace kav {
namespace {

constexpr std::string_view kTitle = "Harbourside Pictures";
// Batch numbers the closed periods may use; the open period's follow them.
constexpr int kHistoryBatches = 8'000;

bool IsPasswordText(std::string_view pw) {
  if (pw.empty() || pw.size() > static_cast<size_t>(kPasswordLength)) return false;
  return std::all_of(pw.begin(), pw.end(),
                     [](char c) { return c >= 33 && c <= 126 && !(c >= 'a' && c <= 'z'); });
}

// The first day of the month `months` before the month of `day`.
Date MonthsBefore(Date day, int months) {
  int m = day.Year() * 12 + (day.Month() - 1) - months;
  return Date::FromYmd(m / 12, m % 12 + 1, 1);
}

class DemoBuilder {
 public:
  DemoBuilder(Session& s, const DemoOptions& o, Date today)
      : s_(s),
        o_(o),
        today_(today),
        history_(o.lines),
        extra_(ExtraChartRows(o.accounts)),
        spread_(extra_) {}

  void Run() {
    CreateLedgerTables(s_.dir, s_.files, s_.COUNTRY);
    SystemRecordAndCalendar();
    CompanyName();
    Levels();
    Chart();
    Banks();
    PasswordSlots();
    ClosedPeriods();
    OpenPeriod();
    DELFILE(s_, "temptrn.dbf");
    s_.TASKDATE = DTOC(today_, s_.date_style);
  }

 private:
  void SystemRecordAndCalendar() {
    s_.cal = Calendar(MonthsBefore(today_, kDemoClosedPeriods), 0, "M", 12);
    SystemRecord rec;
    rec.SYSID = s_.PROJID;
    rec.SYSTITLE = std::string(kTitle);
    rec.SYSMAXPER = s_.cal.MAXPERIODS;
    rec.SYSFIRSTPD = s_.cal.FIRSTDATE;
    rec.SYSPERSIZE = s_.cal.PERSIZE;
    rec.SYSPERTYPE = s_.cal.PERTYPE;
    rec.SYSUPDATE = s_.cal.FIRSTDATE - 1;
    rec.SYSLPDATE = PEREND(s_.cal, 1);
    rec.SYSMANPW = ENCRIPT(o_.manager_password);
    Table system = Table::Open(s_.dir, s_.files.SYSFILE);
    system.AppendBlank();
    rec.WriteTo(system);
    s_.TITLE = std::string(kTitle);
  }

  void CompanyName() {
    Table env = Table::Open(s_.dir, kEnvironTable);
    env.GoTop();
    if (!env.Eof()) env.SetStr("ENVCONAME", kTitle);
  }

  void Levels() {
    Table levels = Table::Open(s_.dir, s_.files.RPLFILE);
    for (const DemoLevel& l : DemoLevels()) {
      levels.AppendBlank();
      levels.SetStr("RPLID", l.RPLID);
      levels.SetStr("RPLDESCRIP", l.RPLDESCRIP);
    }
  }

  // As typed on the heading-code screen, then on the account screen: every
  // heading first, then the accounts, each taking its heading's level; the
  // records a larger chart adds follow the demo's own.
  void Chart() {
    {
      HeadingCodes headings(s_);
      auto add = [&headings](std::string_view code, std::string_view description,
                             std::string_view level) {
        headings.ACCNUM = std::string(code);
        headings.DESCRIPTIO = Padded(description, 25);
        headings.RLEVEL = std::string(level);
        headings.AddHeading();
      };
      for (const DemoChartRow& r : DemoChart()) {
        if (IFSHED(r.ACCNUMBER)) add(r.ACCNUMBER, r.ACCDESCRIP, r.level);
      }
      for (const DemoExtraRow& r : extra_) {
        if (IFSHED(r.ACCNUMBER)) add(r.ACCNUMBER, r.ACCDESCRIP, r.level);
      }
    }
    AccountModifications accounts(s_);
    auto add = [&accounts](std::string_view code, std::string_view description,
                           std::string_view type) {
      accounts.XACCNUM = std::string(code);
      accounts.DESCRIPTIO = Padded(description, 25);
      accounts.RLEVEL = LevelOf(HEDCOD(code));
      accounts.ATYPE = std::string(type);
      accounts.TACC = accounts.XACCNUM;
      accounts.AddAccount();
    };
    for (const DemoChartRow& r : DemoChart()) {
      if (!IFSHED(r.ACCNUMBER)) add(r.ACCNUMBER, r.ACCDESCRIP, r.type);
    }
    for (const DemoExtraRow& r : extra_) {
      if (!IFSHED(r.ACCNUMBER)) add(r.ACCNUMBER, r.ACCDESCRIP, r.type);
    }
  }

  static std::string LevelOf(const std::string& heading) {
    for (const DemoChartRow& r : DemoChart()) {
      if (r.ACCNUMBER == heading) return std::string(r.level);
    }
    return " ";
  }

  // The bank list as the bank screen enters it (its ledger account checked
  // the same way), and each bank's first cheque books.
  void Banks() {
    {
      BankList list(s_);
      for (const DemoBank& b : DemoBanks()) {
        list.BANKNUMBER = b.BNKID;
        list.BANKDESCRI = Padded(b.BNKDESCRIP, 25);
        list.BANKACCEXT = std::string(b.BNKACCEXT);
        list.BANKSORT = Padded(b.BNKSORT, 8);
        list.BANKACCINT = std::string(b.BNKACCINT);
        if (!list.VBNKACC(EXPACC(b.BNKACCINT))) {
          throw KavError(ErrorKind::kDatabase, s_.files.BNKFILE,
                         "demo ledger: the account of bank " + std::to_string(b.BNKID));
        }
        list.AddBank();
      }
    }
    Table books = Table::Open(s_.dir, s_.files.CHKFILE);
    for (const DemoBank& b : DemoBanks()) {
      AddChequeBook(s_, books, b.BNKID, b.first_cheque, LastOfBook(b.first_cheque));
    }
    // A second book of the operating account, not yet started.
    const DemoBank& main = DemoBanks().front();
    const int next = LastOfBook(main.first_cheque) + 1;
    AddChequeBook(s_, books, main.BNKID, next, LastOfBook(next));
  }

  // The ten user slots, all unused: only the manager can log in.
  void PasswordSlots() {
    Table pas = OpenPasswordTable(s_);
    for (int i = 0; i < kPasswordSlots; ++i) pas.AppendBlank();
  }

  bool Bulk() const {
    switch (o_.history) {
      case DemoOptions::History::kThroughPosting:
        return false;
      case DemoOptions::History::kBulk:
        return true;
      case DemoOptions::History::kAuto:
        break;
    }
    return o_.lines > kDemoPostedLines;
  }

  void ClosedPeriods() {
    std::unique_ptr<DemoSink> sink;
    if (Bulk()) {
      sink = std::make_unique<BulkSink>(s_);
    } else {
      sink = std::make_unique<PostingSink>(s_);
    }
    const std::vector<int64_t> shares = SplitLines(o_.lines, kDemoClosedPeriods);
    for (int p = 1; p <= kDemoClosedPeriods; ++p) {
      history_.Period(shares[static_cast<size_t>(p - 1)], PERBEGIN(s_.cal, p), PEREND(s_.cal, p),
                      kHistoryBatches / kDemoClosedPeriods, next_batch_,
                      [this, &sink](const DemoBatch& b) { sink->Batch(Spread(b)); });
      const Date next = PERBEGIN(s_.cal, p + 1);
      sink->EndPeriod(WorkingDays(next, PEREND(s_.cal, p + 1)).front());
    }
    sink->Finish();
  }

  // The batch with its lines moved over a larger chart's added accounts.
  DemoBatch Spread(const DemoBatch& b) {
    if (extra_.empty()) return b;
    DemoBatch spread = b;
    for (DemoReference& ref : spread.refs) {
      for (DemoLine& line : ref.lines) line.TRNACC = spread_.Spread(line.TRNACC, ++spread_lines_);
    }
    return spread;
  }

  // The month so far: batches of each kind posted (the bank has cleared the
  // early ones), a deposit closed and waiting to be posted, and one open
  // batch of each kind entered today.
  void OpenPeriod() {
    const std::vector<Date> days = WorkingDays(PERBEGIN(s_.cal, kDemoClosedPeriods + 1), today_);
    const size_t n = days.size();
    auto day = [&days, n](size_t i) { return days[std::min(i, n - 1)]; };
    struct Planned {
      std::string_view type;
      int64_t lines;
      Date on, posted;
      DemoState state;
    };
    const Planned plan[] = {
        {"J", 8, day(0), day(1), DemoState::kPosted},
        {"D", 6, day(n / 4), day(n / 4 + 1), DemoState::kPosted},
        {"P", 5, day(n / 2), day(n / 2 + 1), DemoState::kPosted},
        // Late enough in the month that the bank has not seen them yet.
        {"C", 7, day(n - 3), day(n - 2), DemoState::kPosted},
        {"D", 5, day(n - 2), day(n - 1), DemoState::kPosted},
        {"D", 4, day(n - 1), Date(), DemoState::kClosed},
        {"J", 4, today_, Date(), DemoState::kOpen},
        {"D", 3, today_, Date(), DemoState::kOpen},
        {"C", 5, today_, Date(), DemoState::kOpen},
        {"P", 4, today_, Date(), DemoState::kOpen},
    };
    std::vector<DemoBatch> open;
    {
      PostingSink sink(s_);
      for (const Planned& p : plan) {
        DemoBatch b =
            history_.Batch(next_batch_++, p.type, p.lines, p.on, p.posted, p.state, false);
        sink.Batch(b);
        if (p.state == DemoState::kOpen) open.push_back(std::move(b));
      }
    }
    s_.TASKDATE = DTOC(today_, s_.date_style);
    ClearItems(s_, today_ - kClearingDays);
    for (const DemoBatch& b : open) Remember(b);
  }

  // Leaves the batch screen of the batch's kind on it, as BATEXIT does when
  // the user quits the screen.
  void Remember(const DemoBatch& b) {
    BatchScreen::Hooks hooks;
    hooks.enter = [](BatchScreen&) {};
    BatchScreen screen(s_, b.BATTYPE, hooks);
    screen.BATCHID = b.BATID;
    screen.BATCHDATE = DTOC(b.BATDATE, s_.date_style);
    if (b.bank > 0) {
      const DemoBank& bank = DemoBanks()[static_cast<size_t>(b.bank - 1)];
      screen.BANKID = b.bank;
      screen.BANKACC = std::string(bank.BNKACCINT);
      screen.BANKDESCRI = Padded(EXPACC(bank.BNKACCINT) + " " + std::string(bank.BNKDESCRIP), 36);
    }
    screen.BATEXIT();
  }

  Session& s_;
  const DemoOptions& o_;
  Date today_;
  DemoHistory history_;
  std::vector<DemoExtraRow> extra_;
  ChartSpread spread_;
  uint64_t spread_lines_ = 0;
  int next_batch_ = 1;
};

}  // namespace

DemoResult MakeDemoLedger(const DataDir& dir, const DemoOptions& options) {
  if (options.lines < 0 || options.lines > kMaxDemoLines) {
    return {false, "the history holds 0 to " + std::to_string(kMaxDemoLines) + " lines"};
  }
  if (!IsPasswordText(options.manager_password)) {
    return {false, "the manager password must be 1 to 8 capitals, digits or signs"};
  }
  const Date today = options.today.IsEmpty() ? SystemClock().Today() : options.today;
  try {
    Session s(dir.root(), std::make_unique<HeadlessConsole>(true),
              std::make_unique<FixedClock>(today, "09:00:00"));
    s.ACCESS = std::string(34, 'W');
    s.ACTION.assign(1, 'W');
    s.READONLY = false;
    if (!s.dir.Exists(kSystemTable, ".DBF")) {
      return {false, "no data directory here: lay one down with kav-setup first"};
    }
    {
      Table system = Table::Open(s.dir, s.files.SYSFILE);
      if (LocateSystemRecord(system, s.PROJID)) return {false, "the directory holds a ledger"};
    }
    Transaction whole(s.dir);
    DemoBuilder(s, options, today).Run();
    whole.Commit();
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
  return {true, ""};
}

std::string RandomManagerPassword() {
  if (sodium_init() < 0) {
    throw KavError(ErrorKind::kDos, "libsodium", "the random generator cannot start");
  }
  constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string pw;
  for (int i = 0; i < kPasswordLength; ++i) {
    pw.push_back(kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))]);
  }
  return pw;
}

}  // namespace kav

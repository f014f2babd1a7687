/*
 * Copies the matching detail accounts to a work table, works out one amount for each from current
 * or stored period balances, and prints them with totals that pass upwards from break to break.
 * The form supplies pattern, dates and account range, and moves the dates to period ends before
 * anything is selected. SelectAccounts returns a vector ordered by reporting level and number.
 * ScanPrinter walks that vector with one account of lookahead and finds its breaks by comparing
 * neighbours, so it depends on that order. The screen route and the direct print route share both
 * steps.
 */
#include "reports/account_scan.h"

#include <vector>

#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "reports/level_groups.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {

const ReportSpec kAccountScanSpec{"ACCOUNTING: GENERAL LEDGER: REPORTS: ACCOUNT SCAN",
                                  9,
                                  "Print Accounts",
                                  true,
                                  "ACCOUNTS SCAN REPORT",
                                  8,
                                  10,
                                  ReportRanges::kNone};

namespace {

constexpr int kAmountCol = 39;
constexpr int kSubHeadingCol = 53;
constexpr int kHeadingCol = 67;  // heading totals, level and grand totals
constexpr std::string_view kWorkTable = "TEMP";

// The few chart fields the printout needs, held in memory so that Print can look at the following
// account without moving a table.
struct ScanAccount {
  std::string ACCNUMBER;
  std::string ACCDESCRIP;
  std::string ACCREPLVL;
  Money ACCBAL;
};

// The detail accounts matching the pattern whose heading part lies in the
// heading parts of SNUM to FNUM, copied to TEMP and read through the work
// index TEMP1 on "accreplvl+accnumber".
std::vector<ScanAccount> SelectAccounts(Session& s, const ScanParams& p) {
  {
    Table chart = Table::Open(s.dir, s.files.ACCFILE);
    chart.SetFilter(WILD(COMACC(p.MATCH), ChartRecord::kNumberField).Predicate());
    // Two tests apply: the filter matches the pattern, and this predicate bounds the heading part
    // and drops records for which IFSHED holds. The bounds are compared as text and both ends are
    // included. Only the heading parts of SNUM and FNUM count, so the rest of either code does not
    // narrow the selection.
    chart.CopyTo(s.work_dir, kWorkTable,
                 [from = ACCHED(p.SNUM), to = ACCHED(p.FNUM)](const Table& t) {
                   const std::string code = ChartRecord::NumberOf(t);
                   const std::string heading = ACCHED(code);
                   return !IFSHED(code) && heading >= from && heading <= to;
                 });
  }
  Table work = Table::Open(s.work_dir, kWorkTable);
  // The level comes first in the key, so the accounts of one level lie together and Print can
  // detect the end of a level from the next account alone.
  work.IndexOn(ChartRecord::kLevelNumberKey, "TEMP1");
  std::vector<ScanAccount> accounts;
  for (work.GoTop(); !work.Eof(); work.Skip()) {
    const ChartRecord r = ChartRecord::Read(work);
    accounts.push_back({r.ACCNUMBER, r.ACCDESCRIP, r.ACCREPLVL, r.ACCBAL});
  }
  return accounts;
}

// The system record's period ends: the last closed one and the open one.
struct OpenPeriod {
  Date SYSUPDATE, SYSLPDATE;
};

// Both dates stay at their default value when there is no system record for PROJID.
OpenPeriod ReadOpenPeriod(Session& s) {
  Table system = Table::Open(s.dir, s.SYSFILE);
  if (!LocateSystemRecord(system, s.PROJID)) return {};
  return {system.DateOf("SYSUPDATE"), system.DateOf("SYSLPDATE")};
}

// Prints one scan and is meant for a single Print call: the totals start at zero with the object
// and the lowest two are not cleared after the last account. It keeps a reference to the
// parameters, which must outlive it.
class ScanPrinter {
 public:
  ScanPrinter(Session& s, const ScanParams& p)
      : s_(s),
        p_(p),
        pages_(s, kAccountScanSpec),
        PERIOD1_(WHATPER(s.cal, p.SDATE)),
        PERIOD2_(WHATPER(s.cal, p.FDATE)),
        open_period_(WHATPER(s.cal, ReadOpenPeriod(s).SYSLPDATE)),
        levels_(Table::Open(s.dir, s.files.RPLFILE)),
        chart_(Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE})),
        balances_(Table::Open(s.dir, s.files.ABLFILE, {s.files.ABLFILE})) {}

  void Print(const std::vector<ScanAccount>& accounts) {
    // L is the page's own row counter, so each step down the page is seen by the next Full() test.
    int& L = pages_.LINE;
    // A placeholder whose heading and sub-heading parts differ from those of an ordinary account,
    // so the first account prints both captions.
    std::string LASTACC = "XXXXXXXXXX";
    LevelRowColumns(s_);
    for (size_t i = 0; i < accounts.size(); ++i) {
      const ScanAccount& a = accounts[i];
      // Group totals stand on the line of the group's last account, so the loop must know before
      // printing whether the next account belongs to the same group.
      const ScanAccount* next = i + 1 < accounts.size() ? &accounts[i + 1] : nullptr;
      if (pages_.Full()) NewPage();
      if (ACCHED(a.ACCNUMBER) != ACCHED(LASTACC)) {
        ++L;
        Say(s_, L, 0, ACCHED(a.ACCNUMBER));
        const std::string caption = UpperCp437(Description(HEDCOD(a.ACCNUMBER)));
        Say(s_, L, 12, s_.PGRN + caption + s_.PBLK);
        PrintLevelRow(s_, {"heading", a.ACCREPLVL, ACCHED(a.ACCNUMBER), caption, "", "", ""});
      }
      if (ACCSHD(a.ACCNUMBER) != ACCSHD(LASTACC)) {
        ++L;
        Say(s_, L, 0, ACCSHD(a.ACCNUMBER));
        const std::string caption = UpperCp437(Description(SHDCOD(a.ACCNUMBER)));
        Say(s_, L, 12, caption);
        PrintLevelRow(s_, {"subheading", a.ACCREPLVL, ACCSHD(a.ACCNUMBER), caption, "", "", ""});
        ++L;
      }
      const Money AMT = Amount(a);
      Say(s_, L, 0, EXPACC(a.ACCNUMBER));
      Say(s_, L, 12, a.ACCDESCRIP);
      SayPic(s_, L, kAmountCol, AMT, kAmountPicture);
      // The row is built here but sent only after the break tests below, which fill in its two
      // total columns.
      LevelRow row{"account", a.ACCREPLVL, EXPACC(a.ACCNUMBER), a.ACCDESCRIP, RowAmount(AMT),
                   "",        ""};
      ACCTOTAL_ += AMT;
      LASTACC = a.ACCNUMBER;
      if (next != nullptr) {
        // Amounts of 100 and 50 in one sub-heading, then 30 in the last one of the same heading,
        // give 150 in the sub-heading column on the second line. The third line shows 30 there and
        // 180 in the heading column. The sub-heading test must run first, because it adds
        // ACCTOTAL_ to the SUBTOTAL_ that the heading test prints.
        if (ACCSHD(next->ACCNUMBER) != ACCSHD(a.ACCNUMBER)) {
          SayPic(s_, L, kSubHeadingCol, ACCTOTAL_, kAmountPicture);
          row.subheading_total = RowAmount(ACCTOTAL_);
          SUBTOTAL_ += ACCTOTAL_;
          ACCTOTAL_ = Money();
        }
        if (ACCHED(next->ACCNUMBER) != ACCHED(a.ACCNUMBER)) {
          SayPic(s_, L, kHeadingCol, SUBTOTAL_, kAmountPicture);
          row.heading_total = RowAmount(SUBTOTAL_);
          HEADTOTAL_ += SUBTOTAL_;
          SUBTOTAL_ = Money();
        }
      } else {
        // The last account has nothing to compare with, so it closes its sub-heading and heading
        // unconditionally.
        SUBTOTAL_ += ACCTOTAL_;
        SayPic(s_, L, kSubHeadingCol, ACCTOTAL_, kAmountPicture);
        SayPic(s_, L, kHeadingCol, SUBTOTAL_, kAmountPicture);
        row.subheading_total = RowAmount(ACCTOTAL_);
        row.heading_total = RowAmount(SUBTOTAL_);
        HEADTOTAL_ += SUBTOTAL_;
      }
      PrintLevelRow(s_, row);
      ++L;
      if (next == nullptr || next->ACCREPLVL != a.ACCREPLVL) {
        LEVELTOTAL_ += HEADTOTAL_;
        HEADTOTAL_ = Money();
        ++L;
        const std::string caption = LevelCaption(levels_, a.ACCREPLVL, " ");
        PrintTotal(s_, L, kHeadingCol, caption, LEVELTOTAL_);
        PrintLevelRow(s_,
                      {"level-total", a.ACCREPLVL, "", caption, RowAmount(LEVELTOTAL_), "", ""});
        L += 3;
        GRANDTOTAL_ += LEVELTOTAL_;
        LEVELTOTAL_ = Money();
        // A row beyond the page length makes the next Full() test start a page. After the last
        // level the row is left alone, so the grand total can stay on the same page if there is
        // room.
        if (p_.PAGED && next != nullptr) L = s_.PAGELEN + 10;  // the next level on a new page
      }
    }
    if (!PRTIT_) return;  // nothing selected: no page, no form feed
    // The grand total takes the page test as every line does: on a full page
    // it goes to a new one, under its title, rather than past the page end.
    if (pages_.Full()) NewPage();
    ++L;
    PrintGrandTotal(s_, L, kHeadingCol, GRANDTOTAL_);
    Eject(s_);
  }

 private:
  // The balance of the account at the end of period `per`: its current
  // balance in the open period, else its period balance, 0 without one.
  Money Closing(const ScanAccount& a, int per) {
    // The open period must be tested first, since its figure comes from the chart record and not
    // from the period balances.
    if (per == open_period_) return a.ACCBAL;
    // The key is the account number followed by the period right-aligned in three characters, so
    // period 7 is sought as the account plus two blanks and "7".
    if (!balances_.Seek(a.ACCNUMBER + STR(per, 3, 0))) return Money();
    return balances_.Cents("ABLV");
  }

  Money Amount(const ScanAccount& a) {
    // Equal periods give a balance, different ones a movement. With closing balances of 200 for
    // the first period and 350 for the second the amount is 150, so movements within the first
    // period itself are not counted.
    if (PERIOD1_ == PERIOD2_) return Closing(a, PERIOD2_);
    return Closing(a, PERIOD2_) - Closing(a, PERIOD1_);
  }

  // The description of a heading or sub-heading record; blank without one.
  std::string Description(const std::string& code) {
    // Moves chart_ to the record sought. Nothing else relies on its position, as the accounts come
    // from the vector.
    return chart_.Seek(code) ? ChartRecord::Read(chart_).ACCDESCRIP : std::string();
  }

  void NewPage() {
    // Print reads this flag at its end to decide whether there is a grand total and a form feed to
    // send.
    PRTIT_ = true;
    PRTITLE(s_, kAccountScanSpec.name, pages_.PAGE);
    const std::string& b = s_.PBLU;
    const std::string& k = s_.PBLK;
    Say(s_, 4, 0,
        "Match " + b + p_.MATCH + k + " : Period " + b + DTOC(p_.SDATE, s_.date_style) + k +
            " to " + b + DTOC(p_.FDATE, s_.date_style) + k + "  : Accts " + b + EXPACC(p_.SNUM) +
            k + " to " + b + EXPACC(p_.FNUM) + k);
    PrintAccountHeads(s_);
    ++pages_.PAGE;
    // The first row for accounts, below the title, the range line and the column heads.
    pages_.LINE = 9;
  }

  Session& s_;
  const ScanParams& p_;
  ReportPages pages_;
  int PERIOD1_, PERIOD2_;
  int open_period_;  // the period SYSLPDATE ends
  Table levels_;     // RPLFILE, for the level captions
  Table chart_;      // ACCFILE by number, for the captions
  Table balances_;   // ABLFILE by account and period
  Money ACCTOTAL_;   // the current sub-heading
  Money SUBTOTAL_;   // the current heading
  Money HEADTOTAL_;  // the headings of the current level
  Money LEVELTOTAL_;
  Money GRANDTOTAL_;
  bool PRTIT_ = false;  // a page title has been printed
};

}  // namespace

ScanForm::ScanForm(Session& s) : s_(s) {
  const OpenPeriod open = ReadOpenPeriod(s);
  // Raising an earlier date to FIRSTDATE keeps the default start date from failing the lower bound
  // in VASDAT.
  ADATE_ = open.SYSUPDATE < s.cal.FIRSTDATE ? s.cal.FIRSTDATE : open.SYSUPDATE;
  BDATE_ = open.SYSLPDATE;
}

bool ScanForm::VASDAT(Date date) {
  // The calendar is tested before the open period, so a date beyond both gets the calendar
  // message.
  if (date < s_.cal.FIRSTDATE || date > PEREND(s_.cal, s_.cal.MAXPERIODS)) {
    ERRLST(s_, "Date outside accounting periods");
    return false;
  }
  // The open period's end itself is accepted.
  if (date > BDATE_) {
    ERRLST(s_, "Date must not exceed current period date");
    return false;
  }
  return true;
}

std::vector<ReportPrompt> ScanForm::Prompts(ScanParams& p) {
  const AccountFormat& f = s_.accfmt;
  p.MATCH = f.WILDACC;
  p.SDATE = ADATE_;
  p.FDATE = BDATE_;
  from_ = f.MINACC;
  to_ = f.MAXACC;
  // The bindings and checks refer to `p` and to this form, so each check sees the date as just
  // typed. The account codes go to from_ and to_ in their masked form, and SNUM and FNUM are not
  // set until Accept.
  return {
      {"Match :", 12, 31, Bind(p.MATCH), f.WLDMASK, 0, nullptr},
      {"Start Date", 14, 19, Bind(p.SDATE), "", 10, [this, &p] { return VASDAT(p.SDATE); }},
      {"Finish Date", 14, 41, Bind(p.FDATE), "", 10, [this, &p] { return VASDAT(p.FDATE); }},
      {"From account", 16, 17, Bind(from_), f.ACCMASK, 11, nullptr},
      {"to account", 16, 41, Bind(to_), f.ACCMASK, 11, nullptr},
  };
}

void ScanForm::Accept(ScanParams& p) {
  NormaliseScanDates(s_.cal, ADATE_, BDATE_, p.SDATE, p.FDATE);
  p.SNUM = COMACC(from_);
  p.FNUM = COMACC(to_);
}

bool ScanForm::Read(ScanParams& p) {
  ReportParams frame;
  // On a false return `p` may hold defaults or typed values, but its dates have not been moved and
  // its account codes are not set.
  if (!ReportForm(s_, kAccountScanSpec, frame, Prompts(p))) return false;
  ClearRow(s_, kMessageRow, 1, 78);
  Accept(p);
  SetColour(s_, s_.INFO);
  // Shows the dates as Accept moved them. Each column is one blank past its label: 19 + 10 + 1 =
  // 30 for the start and 41 + 11 + 1 = 53 for the finish.
  Say(s_, 14, 30, DTOC(p.SDATE, s_.date_style));
  Say(s_, 14, 53, DTOC(p.FDATE, s_.date_style));
  SetColour(s_, s_.NORMAL);
  ClearBoxRow(s_, kAccountScanSpec.first_row);
  return true;
}

void NormaliseScanDates(const Calendar& cal, Date ADATE, Date BDATE, Date& SDATE, Date& FDATE) {
  // With monthly periods, ADATE 31 May and BDATE 30 June, a scan from 10 to 20 June becomes 30
  // June for both dates and so prints balances. A scan from 10 April to 10 June becomes 30 April
  // to 30 June and prints the change.
  if (SDATE > ADATE) {
    SDATE = BDATE;
    FDATE = BDATE;
  }
  SDATE = PEREND(cal, WHATPER(cal, SDATE));
  if (FDATE > ADATE) FDATE = BDATE;
  FDATE = PEREND(cal, WHATPER(cal, FDATE));
}

void PrintAccountScan(Session& s, const ScanParams& p) {
  {
    const std::vector<ScanAccount> accounts = SelectAccounts(s, p);
    ScanPrinter(s, p).Print(accounts);
  }
  // The tables opened by SelectAccounts and ScanPrinter have gone out of scope by now, so the work
  // files are no longer in use when they are erased.
  DELFILE(s, "temp.dbf");
  DELFILE(s, "temp1.ntx");
}

void ACCSCAN(Session& s) {
  RunReport(s, {"temp.dbf", "temp1.ntx"}, [&] {
    ScanParams p;
    ScanForm form(s);
    if (!form.Read(p)) return;
    ReportParams frame;
    if (!ConfirmReport(s, kAccountScanSpec, frame)) return;
    // The paging answer is the one value taken from the frame; the scan's own form supplies the
    // rest.
    p.PAGED = frame.PAGED;
    s.screen.Say(10, 19, "Calculating / Printing   Please wait...");
    s.keyboard.Refresh();
    // The selection is finished before output is switched to the printer.
    const std::vector<ScanAccount> accounts = SelectAccounts(s, p);
    SetDevicePrinter(s, true);
    ScanPrinter(s, p).Print(accounts);
  });
}

}  // namespace kav

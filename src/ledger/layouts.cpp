#include "ledger/layouts.h"

#include <array>
#include <cctype>

#include "ledger/chart_record.h"
#include "platform/values/error.h"
#include "platform/storage/record_layout.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"

namespace kav {
namespace {

FieldDef C(const char* name, int width) { return {name, FieldType::kChar, width, 0}; }
FieldDef N(const char* name, int width, int decimals = 0) {
  return {name, FieldType::kNumeric, width, decimals};
}
FieldDef D(const char* name) { return {name, FieldType::kDate, 8, 0}; }
FieldDef L(const char* name) { return {name, FieldType::kLogical, 1, 0}; }

// Widths the layouts share, so that values copied between tables always fit.
constexpr int kAccWidth = 8;       // compact account number
constexpr int kAmountWidth = 11;   // amounts of lines and items, N 11.2
constexpr int kTotalWidth = 14;    // running totals over many lines, N 14.2
// Chart balances and period balances, N 15.2: they sum every line ever posted
// and are never reset, so they need room for many years of a big turnover.
constexpr int kBalanceWidth = 15;
constexpr int kBatchWidth = 4;     // batch numbers 1 to 9999
constexpr int kTitleWidth = 40;    // ledger title and company name
constexpr int kColourWidth = 20;   // "15/1,0/7,1" with room to spare
constexpr int kControlWidth = 15;  // printer control strings: 15 bytes at most
// A libsodium crypto_pwhash_str hash (crypto_pwhash_STRBYTES).
constexpr int kPasswordWidth = 128;

std::vector<TableLayout> BuildLayouts() {
  Layout accounts = {
      C("ACCNUMBER", kAccWidth), C("ACCDESCRIP", 25),       C("ACCTYPE", 1),
      C("ACCREPLVL", 1),         C("ACCBUDACC", kAccWidth), N("ACCBAL", kBalanceWidth, 2),
  };
  Layout lines = {
      C("TRNLEDGER", 2),      N("TRNBATCHID", kBatchWidth),
      C("TRNTYPE", 1),        D("TRNDATE"),
      C("TRNREF", 6),         N("TRNBANK", 2),
      C("TRNNARR1", 25),      C("TRNNARR2", 20),
      C("TRNACC", kAccWidth), N("TRNAMT", kAmountWidth, 2),
  };
  Layout suppliers = {
      C("SUPID", 6),          C("SUPDESCRIP", 30),   C("SUPADDR1", 30),     C("SUPADDR2", 30),
      C("SUPADDR3", 30),      C("SUPPHONE", 14),     C("SUPCONTACT", 25),   C("SUPTAXNO", 12),
      C("SUPACC", kAccWidth), N("SUPTERMS", 3),      N("SUPAMTOS0", 12, 2), N("SUPAMTOS1", 12, 2),
      N("SUPAMTOS2", 12, 2),  N("SUPAMTOS3", 12, 2), N("SUPAMTOS4", 12, 2),
  };
  Layout printers = {C("PRI_NAME", 40)};
  for (const char* f : {"PRI_PBLK", "PRI_PRED", "PRI_PGRN", "PRI_PBLU", "PRI_PCOM", "PRI_PEXP",
                        "PRI_PBOLD", "PRI_XPCOM", "PRI_XPEXP", "PRI_XPBOLD", "PRI_DOLLAR"}) {
    printers.push_back(C(f, kControlWidth));
  }
  Layout environ = {L("ENVBRIT"), N("ENVPRT", 3), N("ENVPAGE", 3), C("ENVCONAME", kTitleWidth),
                    C("ENVDOLLAR", 1)};
  for (const char* f : {"ENVCOL1", "ENVCOL2", "ENVCOL3", "ENVCOL4", "ENVCOL5", "ENVCOL1M",
                        "ENVCOL2M", "ENVCOL3M", "ENVCOL4M", "ENVCOL5M"}) {
    environ.push_back(C(f, kColourWidth));
  }

  return {
      // Fixed-name tables of the data directory.
      {"SYSTEM",
       {N("SYSID", 2), C("SYSTITLE", kTitleWidth), N("SYSMAXPER", 2), D("SYSFIRSTPD"),
        N("SYSPERSIZE", 3), C("SYSPERTYPE", 1), D("SYSUPDATE"), D("SYSLPDATE"), N("SYSUNPOST", 5),
        N("SYSBUDGET", 15, 2), N("SYSLBATID", kBatchWidth), C("SYSMANPW", kPasswordWidth)}},
      {"ENVIRON", environ},
      {"PRINTERS", printers},

      // Templates of the ledger's own tables.
      {"ACCTMPLT", accounts},
      {"ABLTMPLT", {C("ABLACC", kAccWidth), N("ABLPER", 3), N("ABLV", kBalanceWidth, 2)}},
      {"BATTMPLT",
       {N("BATID", kBatchWidth), C("BATTYPE", 1), D("BATDATE"), D("BATDATEPST"), L("BATPOST"),
        L("BATCLOSED")}},
      {"TRNTMPLT", lines},
      {"BKYTMPLT",
       {C("BKYTRNTYPE", 1), N("BKYBATCHID", kBatchWidth), D("BKYBDATE"), N("BKYBANKID", 2),
        C("BKYBANKACC", kAccWidth), C("BKYBANKDES", 36)}},
      {"RPLTMPLT", {C("RPLID", 1), C("RPLDESCRIP", 30)}},
      {"BNKTMPLT",
       {N("BNKID", 2), C("BNKDESCRIP", 25), C("BNKACCINT", kAccWidth), C("BNKACCEXT", 7),
        C("BNKSORT", 8), N("BNKUNPCHK", kTotalWidth, 2), N("BNKUNPDEP", kTotalWidth, 2)}},
      {"CHKTMPLT", {N("CHKBANK", 2), N("CHKFIRST", 6), N("CHKLAST", 6), C("CHKMAP", 250)}},
      {"BRFTMPLT",
       {N("BRFBANK", 2), C("BRFREF", 6), C("BRFNARR", 25), D("BRFDATE"),
        N("BRFAMT", kAmountWidth, 2), L("BRFPRESENT")}},
      {"PASTMPLT", {C("PASSWORD", kPasswordWidth), C("PASACCESSA", 34)}},

      // Payroll companion: pay history, employees, agents, standing additions
      // and deductions, timesheets, payslip line codes, pay scale classes,
      // penalty rates, crew positions, tax scales, ad hoc payments, cash
      // denominations for pay envelopes.
      {"EMTTMPLT",
       {C("EMTEMPL", 6), D("EMTDATE"), N("EMTPERIOD", 3), C("EMTPAYCODE", 4), N("EMTHOURS", 7, 2),
        N("EMTRATE", 9, 2), N("EMTAMT", kAmountWidth, 2), N("EMTTAX", kAmountWidth, 2),
        C("EMTACC", kAccWidth)}},
      {"EMPTMPLT",
       {C("EMPCODE", 6), C("EMPNAME", 30), C("EMPADDR1", 30), C("EMPADDR2", 30), C("EMPADDR3", 30),
        C("EMPPHONE", 14), C("EMPTAXNO", 11), C("EMPTAXCODE", 4), C("EMPLABCODE", 4),
        C("EMPPSCCODE", 4), N("EMPRATE", 9, 2), N("EMPBANK", 2), C("EMPBANKACC", 16), D("EMPSTART"),
        D("EMPFINISH"), C("EMPACC", kAccWidth)}},
      {"AGNTMPLT",
       {C("AGNCODE", 4), C("AGNNAME", 30), C("AGNADDR1", 30), C("AGNADDR2", 30), C("AGNPHONE", 14),
        N("AGNCOMMIS", 6, 2)}},
      {"SADTMPLT",
       {C("SADEMPL", 6), C("SADCODE", 4), C("SADDESCRIP", 25), N("SADAMT", 9, 2),
        N("SADPERCENT", 6, 2), C("SADACC", kAccWidth)}},
      {"TMSTMPLT",
       {C("TMSEMPL", 6), D("TMSDATE"), C("TMSCALL", 4), C("TMSPAYCODE", 4), N("TMSHOURS", 6, 2),
        N("TMSRATE", 9, 2), N("TMSAMT", kAmountWidth, 2), C("TMSACC", kAccWidth), C("TMSLOC", 4)}},
      {"PSLTMPLT",
       {C("PSLCODE", 4), C("PSLDESCRIP", 25), C("PSLTYPE", 1), L("PSLTAXABLE"),
        C("PSLACC", kAccWidth)}},
      {"PSCTMPLT",
       {C("PSCCODE", 4), C("PSCDESCRIP", 25), N("PSCRATE", 9, 2), N("PSCDAYHRS", 5, 2)}},
      {"PSITMPLT",
       {C("PSICODE", 4), C("PSIDESCRIP", 25), N("PSIFACTOR", 6, 3), C("PSIPSLCODE", 4)}},
      {"LABTMPLT",
       {C("LABCODE", 4), C("LABDESCRIP", 25), C("LABPSCCODE", 4), C("LABACC", kAccWidth)}},
      {"TAXTMPLT",
       {C("TAXSCALE", 2), N("TAXFROM", 10, 2), N("TAXBASE", 10, 2), N("TAXRATE", 6, 2)}},
      {"TXSTMPLT", {C("TXSCODE", 2), C("TXSDESCRIP", 30)}},
      {"ADHTMPLT",
       {C("ADHEMPL", 6), D("ADHDATE"), C("ADHPSLCODE", 4), C("ADHDESCRIP", 25),
        N("ADHAMT", kAmountWidth, 2), C("ADHACC", kAccWidth), L("ADHPAID")}},
      {"CHLTMPLT", {C("CHLCODE", 4), C("CHLDESCRIP", 20), N("CHLVALUE", 8, 2)}},
      {"TCLTMPLT", {C("TCLCODE", 4), C("TCLDESCRIP", 30), N("TCLRATE", 6, 2)}},

      // Budgeting companion: budget per period, locations, budget detail
      // lines, spreading of a budget over periods, fringes.
      {"BDSTMPLT",
       {C("BUDNUMBER", kAccWidth), N("BUDPERIOD", 3), N("BUDAMT", kTotalWidth, 2),
        N("BUDREVISED", kTotalWidth, 2)}},
      {"LOCTMPLT",
       {C("LOCCODE", 4), C("LOCDESCRIP", 30), C("LOCADDR1", 30), C("LOCADDR2", 30),
        C("LOCCONTACT", 25), C("LOCPHONE", 14), N("LOCFEE", kAmountWidth, 2)}},
      {"DLBTMPLT",
       {C("DLBACC", kAccWidth), N("DLBLINE", 4), C("DLBDESCRIP", 30), N("DLBQTY", 8, 2),
        C("DLBUNIT", 6), N("DLBRATE", kAmountWidth, 2), N("DLBAMT", kTotalWidth, 2),
        C("DLBFRGCODE", 4), C("DLBLOCCODE", 4)}},
      {"DBNTMPLT", {C("DBNACC", kAccWidth), C("DBNMETHOD", 1), N("DBNFIRST", 3), N("DBNLAST", 3)}},
      {"FRGTMPLT",
       {C("FRGCODE", 4), C("FRGDESCRIP", 25), N("FRGPERCENT", 6, 2), N("FRGCAP", kAmountWidth, 2),
        C("FRGACC", kAccWidth)}},

      // Purchasing and debtors companions: suppliers (debtors share the
      // layout), sales tax codes, order lines, invoices, standard
      // requisition lines.
      {"SUPTMPLT", suppliers},
      {"STXTMPLT",
       {C("STXCODE", 2), C("STXDESCRIP", 25), N("STXRATE", 6, 2), C("STXACC", kAccWidth)}},
      {"ORDTMPLT",
       {C("ORDNUMBER", 6), N("ORDLINE", 3), C("ORDSUPID", 6), D("ORDDATE"), C("ORDDESCRIP", 30),
        C("ORDACC", kAccWidth), N("ORDQTY", 9, 2), N("ORDPRICE", kAmountWidth, 2),
        N("ORDAMT", kAmountWidth, 2), C("ORDSTXCODE", 2), L("ORDRECVD")}},
      {"INVTMPLT",
       {C("INVNUMBER", 10), C("INVSUPID", 6), D("INVDATE"), D("INVDUEDATE"), C("INVORDER", 6),
        N("INVAMT", kAmountWidth, 2), N("INVTAX", kAmountWidth, 2), N("INVPAID", kAmountWidth, 2),
        N("INVPERIOD", 3), L("INVPOSTED")}},
      {"SRLTMPLT",
       {C("SRLCODE", 4), C("SRLDESCRIP", 30), C("SRLACC", kAccWidth), C("SRLSTXCODE", 2)}},

      // Costing companion: currency conversion rates, cost report sections
      // (account ranges), cost report items.
      {"COVTMPLT", {C("COVCODE", 3), C("COVDESCRIP", 20), N("COVRATE", 10, 4)}},
      {"CSCTMPLT",
       {C("CSCCODE", 4), C("CSCDESCRIP", 30), C("CSCFROM", kAccWidth), C("CSCTO", kAccWidth)}},
      {"CSITMPLT",
       {C("CSICSCCODE", 4), C("CSIACC", kAccWidth), N("CSIPERIOD", 3),
        N("CSIBUDGET", kTotalWidth, 2), N("CSIACTUAL", kTotalWidth, 2),
        N("CSICOMMIT", kTotalWidth, 2), N("CSIFORCAST", kTotalWidth, 2)}},

      // Staging tables of the budget import. The column order of the
      // interface text files follows these layouts. ACCBAL is as wide as in
      // the budget chart, so that appending by name never overflows.
      {"NAMPXB", {C("SYSTITLE", kTitleWidth), N("SYSBUDGET", 15, 2), C("NAMPROJNO", 8)}},
      {"BUDPXB",
       {C("ACCNUMBER", kAccWidth), C("ACCDESCRIP", 25), C("ACCREPLVL", 1),
        N("ACCBAL", kBalanceWidth, 2)}},
  };
}

constexpr std::string_view kAccKey = ChartRecord::kNumberKey;
constexpr std::string_view kBrfRefKey = "STR(brfbank,2,0)+brfref";
// Direct debits are looked up by bank and narration in upper case, so the
// index orders them without regard to case from the start.
constexpr std::string_view kBrfNarrKey = "STR(brfbank,2,0)+UPPER(brfnarr)";

// In the order of the new-ledger procedure; "061" is Australia, "064" New
// Zealand, whose tax tables only those ledgers get.
constexpr std::array<LedgerTable, 47> kLedgerTables = {{
    {"ACC", "ACCTMPLT", false, "", kAccKey},
    {"BUD", "ACCTMPLT", false, "", kAccKey},
    {"ABL", "ABLTMPLT", false, "", "ablacc+STR(ablper,3,0)"},
    {"BKY", "BKYTMPLT", false, "", ""},
    {"TRN", "TRNTMPLT", false, "", "trnbatchid"},
    {"ATN", "TRNTMPLT", false, "", ""},
    {"EFC", "TRNTMPLT", false, "", ""},
    {"AOS", "TRNTMPLT", false, "", ""},
    {"BAT", "BATTMPLT", false, "", "batid"},
    {"BNK", "BNKTMPLT", false, "", ""},
    {"CHK", "CHKTMPLT", false, "", ""},
    {"RPL", "RPLTMPLT", false, "", ""},
    {"PAS", "PASTMPLT", false, "", ""},
    {"EMT", "EMTTMPLT", false, "", ""},
    {"EMP", "EMPTMPLT", false, "", "empcode"},
    {"AGN", "AGNTMPLT", false, "", ""},
    {"SAD", "SADTMPLT", false, "", ""},
    {"TMS", "TMSTMPLT", false, "", ""},
    {"TSW", "TMSTMPLT", false, "", "tmsempl"},
    {"PSL", "PSLTMPLT", true, "", ""},
    {"PSC", "PSCTMPLT", true, "", ""},
    {"PSI", "PSITMPLT", true, "", ""},
    {"LAB", "LABTMPLT", true, "", ""},
    {"TAX", "TAXTMPLT", true, "061", ""},
    {"TXS", "TXSTMPLT", true, "", ""},
    {"ADH", "ADHTMPLT", false, "", ""},
    {"CHL", "CHLTMPLT", true, "", ""},
    {"BDS", "BDSTMPLT", false, "", "budnumber+STR(budperiod,3,0)"},
    {"LOC", "LOCTMPLT", false, "", "loccode"},
    {"DLB", "DLBTMPLT", false, "", ""},
    {"DBN", "DBNTMPLT", false, "", "dbnacc"},
    {"FRG", "FRGTMPLT", false, "", ""},
    {"SUP", "SUPTMPLT", false, "", ""},
    {"STX", "STXTMPLT", false, "", ""},
    {"ORD", "ORDTMPLT", false, "", ""},
    {"IVT", "ORDTMPLT", false, "", ""},
    {"INV", "INVTMPLT", false, "", ""},
    {"SRL", "SRLTMPLT", true, "", ""},
    {"DEB", "SUPTMPLT", false, "", ""},
    {"BRC", "BRFTMPLT", false, "", kBrfRefKey},
    {"BRD", "BRFTMPLT", false, "", kBrfRefKey},
    {"BRB", "BRFTMPLT", false, "", kBrfNarrKey},
    {"TCL", "TCLTMPLT", true, "064", ""},
    {"COV", "COVTMPLT", true, "", ""},
    {"CSC", "CSCTMPLT", true, "", ""},
    {"CSI", "CSITMPLT", false, "", ""},
    {"API", "", false, "", ""},
}};

bool IsDigits(std::string_view s) {
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return !s.empty();
}

}  // namespace

const std::vector<TableLayout>& DeliveredLayouts() {
  static const std::vector<TableLayout> kLayouts = BuildLayouts();
  return kLayouts;
}

std::span<const LedgerTable> LedgerTables() { return kLedgerTables; }

const LedgerTable* FindLedgerTable(std::string_view code) {
  for (const LedgerTable& t : kLedgerTables) {
    if (EqualsIgnoreCase(t.code, code)) return &t;
  }
  return nullptr;
}

const TableLayout* FindLayout(std::string_view name) {
  for (const TableLayout& t : DeliveredLayouts()) {
    if (EqualsIgnoreCase(t.name, name)) return &t;
  }
  // A ledger table code, alone or with its three-digit ledger suffix.
  if (name.size() == 3 || (name.size() == 6 && IsDigits(name.substr(3)))) {
    const LedgerTable* table = FindLedgerTable(name.substr(0, 3));
    if (table != nullptr && !table->template_name.empty()) {
      return FindLayout(table->template_name);
    }
  }
  return nullptr;
}

std::string_view PermanentIndexKey(std::string_view index_name) {
  if (index_name.size() != 6 || !IsDigits(index_name.substr(3))) return "";
  const LedgerTable* table = FindLedgerTable(index_name.substr(0, 3));
  return table == nullptr ? "" : table->index_key;
}

bool PermanentRunIndex(std::string_view index_name) {
  return !PermanentIndexKey(index_name).empty() && EqualsIgnoreCase(index_name.substr(0, 3), "TRN");
}

std::string DirectDebitSeek(int bank, std::string_view narration) {
  std::string seek = STR(bank, 2, 0);
  for (char c : narration) seek += UpperCp437(c);  // as UPPER in the key
  return seek;
}

const Layout& AuditLayout() {
  static const Layout kLayout = {
      N("AUDSEQ", 9),       C("AUDUTC", 19),       D("AUDDATE"),        N("AUDUSER", 2),
      C("AUDFUNC", 10),     C("AUDWHAT", 120),     C("AUDOLD", 254),    C("AUDNEW", 254),
      N("AUDBATCH", kBatchWidth), N("AUDLINES", 7), C("AUDSEAL", 64),   C("AUDCHAIN", 64),
  };
  return kLayout;
}

const Layout& SealLinesLayout() {
  // 31 line digests of 8 hex digits a record, from line AULFIRST on.
  static const Layout kLayout = {N("AULSEQ", 9), N("AULBATCH", kBatchWidth), N("AULFIRST", 7),
                                 C("AULHASH", 248)};
  return kLayout;
}

const TableLayout& LayoutOf(std::string_view name) {
  const TableLayout* layout = FindLayout(name);
  if (layout == nullptr) {
    throw KavError(ErrorKind::kDatabase, std::string(name), "no layout of that name");
  }
  return *layout;
}

}  // namespace kav

// Banks and cheque books put straight into a ledger's tables and read back as
// plain values, for the tests of the banking screens and of the deposit and
// cheque entry screens.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ledger/books.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/values/text.h"

namespace kav {

// One bank record, text fields without their trailing blanks.
struct BankRow {
  int id = 0;
  std::string description, ledger_account, own_account, sort;
  int64_t unpresented_cheques = 0;
  int64_t unpresented_deposits = 0;
  bool operator==(const BankRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BankRow& r) {
  return os << "{" << r.id << ", '" << r.description << "', '" << r.ledger_account << "', '"
            << r.own_account << "', '" << r.sort << "', " << r.unpresented_cheques << ", "
            << r.unpresented_deposits << "}";
}

// One cheque book; `used` lists the map positions (1-based) that are not blank.
struct BookRow {
  int bank = 0, first = 0, last = 0;
  std::vector<int> used;
  bool operator==(const BookRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BookRow& r) {
  os << "{" << r.bank << ", " << r.first << "-" << r.last << ", used";
  for (int u : r.used) os << " " << u;
  return os << "}";
}

inline void PutBank(const Books& s, const BankRow& b) {
  Table t = Table::Open(s.dir, s.files.BNKFILE);
  t.AppendBlank();
  t.SetInt("BNKID", b.id);
  t.SetStr("BNKDESCRIP", b.description);
  t.SetStr("BNKACCINT", b.ledger_account);
  t.SetStr("BNKACCEXT", b.own_account);
  t.SetStr("BNKSORT", b.sort);
  t.SetMoney("BNKUNPCHK", Money::FromCents(b.unpresented_cheques));
  t.SetMoney("BNKUNPDEP", Money::FromCents(b.unpresented_deposits));
}

// A book whose map has "W" at the positions in `used`.
inline void PutBook(const Books& s, int bank, int first, int last,
                    const std::vector<int>& used = {}) {
  std::string map(250, ' ');
  for (int u : used) map[static_cast<size_t>(u - 1)] = 'W';
  Table t = Table::Open(s.dir, s.files.CHKFILE);
  t.AppendBlank();
  t.SetInt("CHKBANK", bank);
  t.SetInt("CHKFIRST", first);
  t.SetInt("CHKLAST", last);
  t.SetStr("CHKMAP", map);
}

inline std::vector<BankRow> Banks(const Books& s) {
  std::vector<BankRow> rows;
  Table t = Table::Open(s.dir, s.files.BNKFILE);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    rows.push_back({static_cast<int>(t.Int("BNKID")), std::string(TrimRight(t.Str("BNKDESCRIP"))),
                    std::string(TrimRight(t.Str("BNKACCINT"))),
                    std::string(TrimRight(t.Str("BNKACCEXT"))),
                    std::string(TrimRight(t.Str("BNKSORT"))), t.Cents("BNKUNPCHK").cents(),
                    t.Cents("BNKUNPDEP").cents()});
  }
  return rows;
}

inline std::vector<BookRow> ChequeBookRows(const Books& s) {
  std::vector<BookRow> rows;
  Table t = Table::Open(s.dir, s.files.CHKFILE);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    BookRow r{static_cast<int>(t.Int("CHKBANK")),
              static_cast<int>(t.Int("CHKFIRST")),
              static_cast<int>(t.Int("CHKLAST")),
              {}};
    const std::string map = t.Str("CHKMAP");
    for (size_t i = 0; i < map.size(); ++i) {
      if (map[i] != ' ') r.used.push_back(static_cast<int>(i) + 1);
    }
    rows.push_back(r);
  }
  return rows;
}

// One reconciliation item, as posting (cheques, deposits) or the payroll
// module (direct debits) leaves it.
struct ItemRow {
  int bank = 0;
  std::string ref, narration;
  Date date;
  int64_t amount = 0;  // cents, as posted: cheques and direct debits negative
  bool presented = false;
};

// Appends `item` to the item table `table` (BRCFILE, BRDFILE or BRBFILE),
// keeping its index in step.
inline void PutItem(const Books& s, const std::string& table, const ItemRow& item) {
  Table t = Table::Open(s.dir, table, {table});
  t.AppendBlank();
  t.SetInt("BRFBANK", item.bank);
  t.SetStr("BRFREF", item.ref);
  t.SetStr("BRFNARR", item.narration);
  t.SetDate("BRFDATE", item.date);
  t.SetMoney("BRFAMT", Money::FromCents(item.amount));
  t.SetBool("BRFPRESENT", item.presented);
}

// The presented flags of the items of `table`, in record order.
inline std::vector<bool> PresentedFlags(const Books& s, const std::string& table) {
  std::vector<bool> flags;
  Table t = Table::Open(s.dir, table);
  for (t.GoTop(); !t.Eof(); t.Skip()) flags.push_back(t.Bool("BRFPRESENT"));
  return flags;
}

// Sets the balance of the chart record `code`.
inline void SetBalance(const Books& s, std::string_view code, int64_t cents) {
  Table chart = Table::Open(s.dir, s.files.ACCFILE, {s.files.ACCFILE});
  if (chart.Seek(code) && chart.Str("ACCNUMBER") == code) {
    chart.SetMoney("ACCBAL", Money::FromCents(cents));
  }
}

// The map of the book of `bank` holding `number`, as stored ("" when none).
inline std::string MapOf(const Books& s, int bank, int number) {
  Table t = Table::Open(s.dir, s.files.CHKFILE);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    if (t.Int("CHKBANK") == bank && t.Int("CHKFIRST") <= number && number <= t.Int("CHKLAST")) {
      return t.Str("CHKMAP");
    }
  }
  return "";
}

}  // namespace kav

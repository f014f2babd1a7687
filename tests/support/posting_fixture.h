// The entry fixture with what posting and end of period read and leave
// behind: chart records with types and balances, batches counted in
// SYSUNPOST, history lines, banks, reconciliation items and suppliers, and
// readers of balances, bank totals and the last printed report.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "platform/values/strval.h"
#include "support/entry_fixture.h"

namespace kav {

// "-100.00" to an exact amount.
inline Money M(std::string_view text) { return VALMONEY(text); }

// A history line: batch, type, reference, account, amount, and where given
// the bank and the narrations.
inline LineRow Trn(int batch, std::string type, std::string ref, std::string acc, Money amount,
                   int bank = 0, std::string narr1 = "", std::string narr2 = "") {
  LineRow line;
  line.batch = batch;
  line.type = std::move(type);
  line.ref = std::move(ref);
  line.acc = std::move(acc);
  line.amount = amount;
  line.bank = bank;
  line.narr1 = std::move(narr1);
  line.narr2 = std::move(narr2);
  return line;
}

class PostingFixture : public EntryFixture {
 public:
  Table Open(const std::string& name, bool indexed = false) {
    if (indexed) return Table::Open(s().dir, name, {name});
    return Table::Open(s().dir, name);
  }

  void Account(std::string_view code, std::string_view type, Money balance = {}) {
    Table chart = Open(s().files.ACCFILE, true);
    chart.AppendBlank();
    chart.SetStr("ACCNUMBER", code);
    chart.SetStr("ACCDESCRIP", code);
    chart.SetStr("ACCTYPE", type);
    chart.SetMoney("ACCBAL", balance);
  }

  // A batch as the batch register leaves it: an unposted one counts in
  // SYSUNPOST, as it did from its creation.
  void Batch(int id, const std::string& type, bool closed, bool posted = false) {
    AddBatch(id, type, closed, posted);
    if (!posted) AddUnposted(1);
  }

  // A line of a closed batch, in the history.
  void Line(const LineRow& line) { AddLine(s().files.TRNFILE, line); }

  void Bank(int id, std::string_view description, std::string_view account,
            Money unpresented_cheques = {}, Money unpresented_deposits = {}) {
    Table banks = Open(s().files.BNKFILE);
    banks.AppendBlank();
    banks.SetInt("BNKID", id);
    banks.SetStr("BNKDESCRIP", description);
    banks.SetStr("BNKACCINT", account);
    banks.SetMoney("BNKUNPCHK", unpresented_cheques);
    banks.SetMoney("BNKUNPDEP", unpresented_deposits);
  }

  // An item of BRCFILE, BRDFILE or BRBFILE (`table` is its file name).
  void Item(const std::string& table, int bank, std::string_view ref, Money amount,
            bool presented) {
    Table items = Open(table, true);
    items.AppendBlank();
    items.SetInt("BRFBANK", bank);
    items.SetStr("BRFREF", ref);
    items.SetStr("BRFNARR", "item " + std::string(ref));
    items.SetDate("BRFDATE", Date::FromYmd(2026, 1, 12));
    items.SetMoney("BRFAMT", amount);
    items.SetBool("BRFPRESENT", presented);
  }

  // A supplier with its outstanding amounts, current period first.
  void Supplier(std::string_view id, const std::array<Money, 5>& outstanding) {
    Table suppliers = Open(s().files.SUPFILE);
    suppliers.AppendBlank();
    suppliers.SetStr("SUPID", id);
    suppliers.SetStr("SUPDESCRIP", "Supplier " + std::string(id));
    for (size_t i = 0; i < outstanding.size(); ++i) {
      suppliers.SetMoney("SUPAMTOS" + std::to_string(i), outstanding[i]);
    }
  }

  void AddUnposted(int n) {
    Table system = Open(s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    system.SetInt("SYSUNPOST", system.Int("SYSUNPOST") + n);
  }

  // ---- Readers ---------------------------------------------------------------

  Money Balance(std::string_view code) {
    Table chart = Open(s().files.ACCFILE, true);
    if (!chart.Seek(code) || chart.Str("ACCNUMBER") != code) {
      ADD_FAILURE() << "no chart record " << code;
      return {};
    }
    return chart.Cents("ACCBAL");
  }

  // The unpresented cheques and deposits of a bank.
  std::pair<Money, Money> BankTotals(int id) {
    Table banks = Open(s().files.BNKFILE);
    if (!banks.Locate([id](const Table& b) { return b.Int("BNKID") == id; })) {
      ADD_FAILURE() << "no bank " << id;
      return {};
    }
    return {banks.Cents("BNKUNPCHK"), banks.Cents("BNKUNPDEP")};
  }

  int Count(const std::string& table) {
    Table t = Open(table);
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) ++n;
    return n;
  }

  bool Posted(int id) {
    Table batches = Open(s().files.BATFILE, true);
    return batches.Seek(static_cast<double>(id)) && batches.Bool("BATPOST");
  }

  // The readable copy of the last print job; empty when nothing was printed.
  std::string LastReport() {
    std::filesystem::path job = s().printer.last_job();
    if (job.empty()) return "";
    job.replace_extension(".TXT");
    std::ifstream in(job, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace kav

// A small chart in three reporting levels for the balance reports and the
// account scan: level A (captioned) holds heading 1000 with two sub-headings
// of accounts and one sub-heading without any; level L (captioned) heading
// 2000 with an account directly under it and a sub-heading; level R, which
// the reporting-level table does not know, heading 4000. Heading and
// sub-heading balances are the sums of their accounts, as posting keeps them.
#pragma once

#include <string_view>

#include "report_fixture.h"

namespace kav {

class LevelChartFixture : public ReportFixture {
 public:
  LevelChartFixture() { Build(); }
  explicit LevelChartFixture(LedgerOptions o) : ReportFixture(o) { Build(); }

  void Build() {
    Level("A", "Current assets and bank");
    Level("L", "Liabilities");
    Account("100000  ", "Current assets", "A", "1500.00");
    Account("100010  ", "Bank and cash", "A", "1200.00");
    Account("10001001", "Operating account", "A", "1000.00");
    Account("10001002", "Petty cash float", "A", "200.00");
    Account("100020  ", "Receivables", "A", "300.00");
    Account("10002001", "Trade debtors", "A", "300.00");
    Account("100030  ", "Prepayments", "A", "0.00");
    Account("200000  ", "Liabilities", "L", "-800.00");
    Account("20000001", "Trade creditors", "L", "-500.00");
    Account("200010  ", "Loans", "L", "-300.00");
    Account("20001001", "Equipment loan", "L", "-300.00");
    Account("400000  ", "Revenue", "R", "-700.00");
    Account("400010  ", "Sales", "R", "-700.00");
    Account("40001001", "Film sales", "R", "-700.00");
  }

  void Level(std::string_view id, std::string_view description) {
    Table levels = Table::Open(s().dir, s().files.RPLFILE);
    levels.AppendBlank();
    levels.SetStr("RPLID", id);
    levels.SetStr("RPLDESCRIP", description);
  }

  void Account(std::string_view code, std::string_view description, std::string_view level,
               std::string_view balance) {
    PutChart(s(), {{.code = std::string(code),
                    .description = std::string(description),
                    .level = std::string(level),
                    .balance = M(balance)}});
  }

  // A period balance: `acc`'s balance at the end of closed period `per`.
  void PeriodBalance(std::string_view acc, int per, std::string_view balance) {
    Table balances = Table::Open(s().dir, s().files.ABLFILE, {s().files.ABLFILE});
    balances.AppendBlank();
    balances.SetStr("ABLACC", acc);
    balances.SetInt("ABLPER", per);
    balances.SetMoney("ABLV", M(balance));
  }

  // The printed rows from `first` on, page heading and heads left out.
  std::vector<std::string> Body(size_t first = 9) {
    const std::vector<std::string> rows = Printed();
    if (rows.size() <= first) return {};
    return std::vector<std::string>(rows.begin() + static_cast<long>(first), rows.end());
  }
};

}  // namespace kav

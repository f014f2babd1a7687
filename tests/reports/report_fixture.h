// A ledger for the report tests: the ledger fixture with helpers that put
// chart records, batches and lines into the tables, run a report on a key
// script, and read what it printed as paper rows, compared with golden files
// under tests/reports/golden/ row by row. Used by the report tests and by the
// tests in tests/app that print reports of ledgers posted for real.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"
#include "support/chart.h"
#include "support/ledger_fixture.h"

namespace kav {

inline Money M(std::string_view text) { return VALMONEY(text); }

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The readable copy of a print job as paper shows it: one string per printed
// row, trailing blanks cut, each form feed ending its row with "[form feed]".
inline std::vector<std::string> PaperRows(const std::string& text) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\f') {
      rows.back().resize(TrimRight(rows.back()).size());
      rows.back() += "[form feed]";
      rows.emplace_back();
    } else {
      rows.back() += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  for (std::string& row : rows) row.resize(TrimRight(row).size());
  return rows;
}

// The paper rows cut into pages, each ending at its form feed (the last
// page without one when the job does not end with it).
inline std::vector<std::vector<std::string>> PaperPages(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> pages(1);
  for (const std::string& row : rows) {
    pages.back().push_back(row);
    if (row.ends_with("[form feed]")) pages.emplace_back();
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

class ReportFixture : public LedgerFixture {
 public:
  ReportFixture() : ReportFixture(LedgerOptions{}) {}
  explicit ReportFixture(LedgerOptions o) : LedgerFixture(o) {
    s().COMNAME = "Quill Films";
    s().PDOLLAR = "$";
  }

  // Marker control strings, so that the bytes show where each went and the
  // columns of the paper prove that each takes as many columns as it has
  // characters.
  void MarkControls() {
    s().PBLK = "\x1b[K";
    s().PRED = "\x1b[R";
    s().PGRN = "\x1b[G";
    s().PBLU = "\x1b[B";
  }

  void Chart(std::string_view code, std::string_view description, std::string_view type = "",
             Money balance = {}) {
    PutChart(s(), {{.code = std::string(code),
                    .description = std::string(description),
                    .type = std::string(type),
                    .balance = balance}});
  }

  void Batch(int id, std::string_view type, Date date, bool closed, bool posted) {
    Table batches = Table::Open(s().dir, s().files.BATFILE, {s().files.BATFILE});
    batches.AppendBlank();
    batches.SetInt("BATID", id);
    batches.SetStr("BATTYPE", type);
    batches.SetDate("BATDATE", date);
    batches.SetBool("BATCLOSED", closed);
    batches.SetBool("BATPOST", posted);
  }

  // A line into `table` (TRNFILE or ATNFILE).
  void Line(const std::string& table, int batch, std::string_view type, Date date,
            std::string_view ref, std::string_view acc, Money amount,
            std::string_view narr1 = "", std::string_view narr2 = "") {
    Table t = Table::Open(s().dir, table);
    TransactionLine line;
    line.TRNBATCHID = batch;
    line.TRNTYPE = std::string(type);
    line.TRNDATE = date;
    line.TRNREF = std::string(ref);
    line.TRNACC = std::string(acc);
    line.TRNAMT = amount;
    line.TRNNARR1 = std::string(narr1);
    line.TRNNARR2 = std::string(narr2);
    line.AppendTo(t);
  }

  // Runs a report on the keys. True when it returned.
  bool Run(void (*report)(Session&), std::string_view keys) {
    before_ = s().printer.last_job();
    Keys(keys);
    return RunScreen([&] { report(s()); });
  }

  // Whether the last Run printed a job.
  bool PrintedSomething() const { return s_const().printer.last_job() != before_; }

  // The rows the last Run printed (empty when it printed nothing).
  std::vector<std::string> Printed() {
    if (!PrintedSomething()) return {};
    std::filesystem::path text = s().printer.last_job();
    text.replace_extension(".TXT");
    return PaperRows(ReadBytes(text));
  }
  // The bytes of the last job as the printer received them.
  std::string Sent() { return PrintedSomething() ? ReadBytes(s().printer.last_job()) : ""; }

  // Compares the printed rows with golden/<name>.txt, row by row. With
  // KAV_UPDATE_GOLDEN set the file is written instead (to be read by eye).
  void ExpectGolden(const std::string& name) {
    const std::vector<std::string> got = Printed();
    const std::string path = std::string(KAV_SOURCE_DIR) + "/tests/reports/golden/" + name + ".txt";
    if (std::getenv("KAV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream out(path, std::ios::binary);
      for (const std::string& row : got) out << row << "\n";
      return;
    }
    const std::string golden = ReadBytes(path);
    ASSERT_FALSE(golden.empty()) << path;
    std::vector<std::string> want;
    for (size_t start = 0; start < golden.size();) {
      const size_t end = golden.find('\n', start);
      want.push_back(golden.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (!want.empty() && want.back().empty()) want.pop_back();
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
      EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<missing>")
          << name << " row " << i;
    }
  }

  // Every table of the data directory with its bytes: the ledger's data.
  // (Index files are left out: the table layer may rebuild a stale one.)
  using Tables = std::map<std::string, std::string>;
  Tables Snapshot() const {
    Tables files;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || !name.ends_with(".DBF")) continue;
      files[name] = ReadBytes(entry.path());
    }
    return files;
  }
  // The names of the tables that differ from `before`, or that came or went.
  std::vector<std::string> ChangedSince(const Tables& before) const {
    const Tables now = Snapshot();
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
      const auto it = now.find(name);
      if (it == now.end() || it->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : now) {
      if (!before.contains(name)) changed.push_back(name);
    }
    return changed;
  }

 private:
  const Session& s_const() const { return const_cast<ReportFixture*>(this)->s(); }
  std::filesystem::path before_;
};

// The chart of the profit-and-loss tests: every section, a heading without
// sub-headings, and an account of a type neither statement lists. With
// `balances`, each account holds what the month's batches of
// FilmMonthLines() give it: revenue 500.00 (stored -500.00), expenses
// 100.00, overheads 50.00.
inline void AddFilmChart(ReportFixture& fx, bool balances) {
  auto b = [balances](const char* amount) { return balances ? M(amount) : Money(); };
  fx.Chart("100000  ", "Current assets");
  fx.Chart("100010  ", "Bank and cash");
  fx.Chart("10001001", "Operating account", "A", b("400.00"));
  fx.Chart("200000  ", "Liabilities");
  fx.Chart("20000001", "Trade creditors", "L", b("-50.00"));
  fx.Chart("400000  ", "Revenue");
  fx.Chart("400010  ", "Production fees");
  fx.Chart("40001001", "Commercials", "R", b("-300.00"));
  fx.Chart("40001002", "Corporate video", "R", b("-200.00"));
  fx.Chart("500000  ", "Production costs");
  fx.Chart("500010  ", "Crew");
  fx.Chart("50001001", "Crew wages", "E", b("60.00"));
  fx.Chart("500020  ", "Locations");
  fx.Chart("50002001", "Location fees", "E", b("40.00"));
  fx.Chart("600000  ", "Overheads");
  fx.Chart("60000001", "Office rent", "O", b("50.00"));
  fx.Chart("90000001", "Suspense", "X");
}

// The month's lines on that chart: batch, reference, account, amount.
struct FilmLine {
  int batch;
  const char* ref;
  const char* acc;
  const char* amount;
};
inline std::vector<FilmLine> FilmMonthLines() {
  return {
      {1, "D1", "10001001", "300.00"},  {1, "D1", "40001001", "-300.00"},
      {1, "D2", "10001001", "200.00"},  {1, "D2", "40001002", "-200.00"},
      {2, "J1", "50001001", "60.00"},   {2, "J1", "50002001", "40.00"},
      {2, "J1", "10001001", "-100.00"}, {3, "J2", "60000001", "50.00"},
      {3, "J2", "20000001", "-50.00"},
  };
}

// The amount printed on the row whose text starts with `label` (after
// leading blanks), or "<none>".
inline std::string Figure(const std::vector<std::string>& rows, std::string_view label) {
  for (const std::string& row : rows) {
    const size_t at = row.find_first_not_of(' ');
    if (at != std::string::npos && row.compare(at, label.size(), label) == 0) {
      const size_t amount = row.find_first_not_of(' ', at + label.size() + 1);
      return row.substr(amount == std::string::npos ? row.size() : amount);
    }
  }
  return "<none>";
}

}  // namespace kav

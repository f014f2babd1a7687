// A ledger for the report tests: the ledger fixture with helpers that put
// chart records, batches and lines into the tables, run a report on a key
// script, and read what it printed as paper rows, compared with golden files
// under tests/reports/golden/ row by row.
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
#include "platform/dbf_table.h"
#include "platform/money.h"
#include "platform/strval.h"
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
      while (!rows.back().empty() && rows.back().back() == ' ') rows.back().pop_back();
      rows.back() += "[form feed]";
      rows.emplace_back();
    } else {
      rows.back() += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  return rows;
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
    Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
    chart.AppendBlank();
    chart.SetStr("ACCNUMBER", code);
    chart.SetStr("ACCDESCRIP", description);
    chart.SetStr("ACCTYPE", type);
    chart.SetMoney("ACCBAL", balance);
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
    const std::string path = std::string(KAV_TEST_DIR) + "/golden/" + name + ".txt";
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

}  // namespace kav

// The ledger the posting and audit-trail benchmarks share: 1,000,000 lines
// of history in 1,000 posted batches over a chart of 4,500 accounts, and 12
// closed batches of 1,000 lines waiting to be posted, made once in the
// benchmarks' scratch folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "shell/session.h"

namespace kav::posting_ledger {

namespace fs = std::filesystem;

constexpr int kHistoryLines = 1'000'000;
constexpr int kBatchLines = 1'000;
// Batches 1 to 1000 are posted history; the next ones wait to be posted.
constexpr int kPostedBatches = kHistoryLines / kBatchLines;
constexpr int kWaitingBatches = 12;

// Account n of the 4,500: heading 10 + n / 90, sub-heading 01 to 09, account
// 01 to 10.
inline std::string AccountCode(int n) {
  char code[9];
  std::snprintf(code, sizeof code, "%04d%02d%02d", 1000 + n / 90, 1 + (n / 10) % 9, 1 + n % 10);
  return code;
}

inline const fs::path& Dir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

inline std::unique_ptr<Session> NewSession() {
  auto s = std::make_unique<Session>(
      Dir(), std::make_unique<HeadlessConsole>(true),
      std::make_unique<FixedClock>(Date::FromYmd(2026, 1, 15), "10:30:00"));
  s->cal = Calendar{Date::FromYmd(2026, 1, 1), 0, "M", 12};
  s->TASKDATE = "15/01/26";
  s->ACCESS = std::string(34, 'W');
  s->ACTION = "W";
  return s;
}

// Line `line` of a batch: even lines are bank lines of a fresh amount, odd
// ones take it off an account, so that every reference adds up to zero.
inline void AppendLine(Table& history, int batch, int line, uint32_t& x, int64_t& amount) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  const bool bank_line = line % 2 == 0;
  history.AppendBlank();
  history.SetStr("TRNLEDGER", "GL");
  history.SetInt("TRNBATCHID", batch);
  history.SetStr("TRNTYPE", "D");
  history.SetDate("TRNDATE", Date::FromYmd(2026, 1, 1 + line % 28));
  history.SetStr("TRNREF", std::to_string(100000 + line / 2));
  history.SetInt("TRNBANK", bank_line ? 1 : 0);
  history.SetStr("TRNNARR1", "Takings of the day");
  history.SetStr("TRNNARR2", "Box office");
  if (bank_line) amount = static_cast<int64_t>(x % 100000) + 1;
  history.SetStr("TRNACC", bank_line ? "10000101" : AccountCode(static_cast<int>(x % 4500)));
  history.SetMoney("TRNAMT", Money::FromCents(bank_line ? amount : -amount));
}

// The ledger, made once: chart, banks, batches and history.
inline void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  if (!LayDownDataDirectory(Dir()).ok) std::abort();
  auto s = NewSession();
  CreateLedgerTables(s->dir, s->files, s->COUNTRY);
  {
    Table system = Table::Open(s->dir, s->files.SYSFILE);
    SystemRecord rec;
    rec.SYSID = s->PROJID;
    rec.SYSTITLE = "Bench Productions";
    rec.SYSMAXPER = 12;
    rec.SYSFIRSTPD = s->cal.FIRSTDATE;
    rec.SYSPERSIZE = 0;
    rec.SYSPERTYPE = "M";
    rec.SYSUPDATE = PERBEGIN(s->cal, 1) - 1;
    rec.SYSLPDATE = PEREND(s->cal, 1);
    rec.SYSUNPOST = kWaitingBatches;
    system.AppendBlank();
    rec.WriteTo(system);
  }
  {
    Table chart = Table::Open(s->dir, s->files.ACCFILE, {s->files.ACCFILE});
    auto add = [&chart](const std::string& code, const char* type) {
      chart.AppendBlank();
      chart.SetStr("ACCNUMBER", code);
      chart.SetStr("ACCDESCRIP", "Account " + code);
      chart.SetStr("ACCTYPE", type);
    };
    for (int h = 0; h < 50; ++h) {
      const std::string heading = std::to_string(1000 + h);
      add(heading + "00  ", "E");
      for (int sub = 1; sub <= 9; ++sub) add(heading + "0" + std::to_string(sub) + "  ", "E");
    }
    for (int n = 0; n < 4500; ++n) add(AccountCode(n), n % 3 == 0 ? "R" : "E");
  }
  {
    Table banks = Table::Open(s->dir, s->files.BNKFILE);
    banks.AppendBlank();
    banks.SetInt("BNKID", 1);
    banks.SetStr("BNKDESCRIP", "Main account");
    banks.SetStr("BNKACCINT", "10000101");
  }
  {
    Table batches = Table::Open(s->dir, s->files.BATFILE, {s->files.BATFILE});
    for (int b = 1; b <= kPostedBatches + kWaitingBatches; ++b) {
      batches.AppendBlank();
      batches.SetInt("BATID", b);
      batches.SetStr("BATTYPE", "D");
      batches.SetDate("BATDATE", Date::FromYmd(2026, 1, 10));
      batches.SetBool("BATCLOSED", true);
      batches.SetBool("BATPOST", b <= kPostedBatches);
    }
  }
  {
    // The waiting batches lie among the posted history, as they would after
    // a month of work, so finding one takes the whole pass.
    Table history = Table::Open(s->dir, s->files.TRNFILE);
    uint32_t x = 2463534242u;
    int64_t amount = 0;
    int waiting = 0;
    for (int b = 1; b <= kPostedBatches; ++b) {
      for (int i = 0; i < kBatchLines; ++i) AppendLine(history, b, i, x, amount);
      if (b % (kPostedBatches / kWaitingBatches) == 0 && waiting < kWaitingBatches) {
        ++waiting;
        for (int i = 0; i < kBatchLines; ++i)
          AppendLine(history, kPostedBatches + waiting, i, x, amount);
      }
    }
  }
}

}  // namespace kav::posting_ledger

// A closed batch waiting to be posted, added to a benchmark's ledger: bank
// lines of bank 1 against the accounts of the history's first lines, for the
// benchmarks that post one batch and measure what follows.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav::bench {

// A closed batch of `lines` lines waiting to be posted, dated today: bank
// lines of bank 1 against the accounts of the history's first lines, each
// pair adding up to zero. Returns its number.
inline int AddWaitingBatch(Session& s, int lines) {
  Table batches = Table::Open(s.dir, s.files.BATFILE, {s.files.BATFILE});
  batches.GoBottom();
  const int batch = static_cast<int>(batches.Int("BATID")) + 1;
  Table system = Table::Open(s.dir, s.files.SYSFILE);
  LocateSystemRecord(system, s.PROJID);
  SystemRecord rec = SystemRecord::Read(system);
  rec.SYSLBATID = batch;
  ++rec.SYSUNPOST;
  rec.WriteTo(system);

  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  if (!banks.Locate([](const Table& b) { return b.Int("BNKID") == 1; })) std::abort();
  const std::string bank_account = banks.Str("BNKACCINT");
  batches.AppendBlank();
  batches.SetInt("BATID", batch);
  batches.SetStr("BATTYPE", "D");
  batches.SetDate("BATDATE", s.clock->Today());
  batches.SetBool("BATCLOSED", true);

  Table history = Table::Open(s.dir, s.files.TRNFILE);
  std::vector<std::string> accounts;
  for (history.GoTop(); !history.Eof() && accounts.size() < static_cast<size_t>(lines / 2);
       history.Skip()) {
    accounts.push_back(history.Str("TRNACC"));
  }
  for (int line = 0; line < lines; ++line) {
    const bool bank_line = line % 2 == 0;
    const int64_t cents = 100 + line / 2;
    history.AppendBlank();
    history.SetStr("TRNLEDGER", "GL");
    history.SetInt("TRNBATCHID", batch);
    history.SetStr("TRNTYPE", "D");
    history.SetDate("TRNDATE", s.clock->Today());
    history.SetStr("TRNREF", std::to_string(100000 + line / 2));
    history.SetInt("TRNBANK", bank_line ? 1 : 0);
    history.SetStr("TRNNARR1", "Takings of the day");
    history.SetStr("TRNACC", bank_line ? bank_account : accounts[(line / 2) % accounts.size()]);
    history.SetMoney("TRNAMT", Money::FromCents(bank_line ? cents : -cents));
  }
  return batch;
}

}  // namespace kav::bench

// e2e_half_change DIR TABLE: leaves in the data directory DIR the journal of
// a change to TABLE that was never committed, as a program killed in the
// middle of it leaves it; the table itself is as before the change. The next
// program to open DIR rolls it back.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: e2e_half_change DIR TABLE\n", stderr);
    return 2;
  }
  try {
    const kav::DataDir dir(argv[1]);
    const std::filesystem::path journal = dir.root() / kav::kJournalFileName;
    std::string bytes;
    {
      kav::Transaction change(dir);
      kav::Table table = kav::Table::Open(dir, argv[2]);
      table.AppendBlank();
      table.Flush();  // journaled: the journal now holds what the table was
      std::ifstream in(journal, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }  // rolled back, and the journal removed
    std::ofstream(journal, std::ios::binary) << bytes;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_half_change: %s\n", e.what());
    return 1;
  }
  return 0;
}

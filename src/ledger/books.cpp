#include "ledger/books.h"

#include <utility>

#include "ledger/layouts.h"

namespace kav {

Books::Books(std::filesystem::path data_dir)
    : dir(std::move(data_dir)), work_dir(dir.root()), files(FALIASES(PROJID)), accfmt(ACCFMT()) {
  // A missing or damaged index of the ledger is built again from its key.
  dir.KnowIndexKeys(&PermanentIndexKey, &PermanentRunIndex);
}

}  // namespace kav

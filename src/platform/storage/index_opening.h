// Opening and building a table's index in its form: an entry index
// (index_file.h) or, for a permanent index the directory keeps as runs, a run
// index (run_index.h). The table handles need not know which form they hold.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/storage/table_index.h"

namespace kav {

// Opens the index file `path` (canonical) of `table` in the form its file
// holds, or, for a permanent index (`known_key` given) whose file is missing
// or unreadable, in the form `runs` asks for. See IndexImage::Open.
std::shared_ptr<TableIndex> OpenTableIndex(const std::filesystem::path& path,
                                           std::shared_ptr<TableImage> table,
                                           std::string_view known_key, bool runs);
// Builds an index on `key_text` over `table` into `path`, as a run index
// when `runs`. See IndexImage::Build.
std::shared_ptr<TableIndex> BuildTableIndex(const std::filesystem::path& path,
                                            std::shared_ptr<TableImage> table,
                                            std::string_view key_text, bool runs);

}  // namespace kav

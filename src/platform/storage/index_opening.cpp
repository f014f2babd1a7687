/*
 * Picks between two index classes, RunIndex and IndexImage, and hands the path, table and key on,
 * so that callers hold a TableIndex without knowing which one they got.
 */
#include "platform/storage/index_opening.h"

#include "platform/storage/index_file.h"
#include "platform/storage/run_index.h"

namespace kav {

std::shared_ptr<TableIndex> OpenTableIndex(const std::filesystem::path& path,
                                           std::shared_ptr<TableImage> table,
                                           std::string_view known_key, bool runs) {
  // The run form is opened only with a key in hand; an empty `known_key` leads to IndexImage even
  // when `runs` is set.
  if (runs && !known_key.empty()) return RunIndex::Open(path, std::move(table), known_key);
  return IndexImage::Open(path, std::move(table), known_key);
}

std::shared_ptr<TableIndex> BuildTableIndex(const std::filesystem::path& path,
                                            std::shared_ptr<TableImage> table,
                                            std::string_view key_text, bool runs) {
  if (runs) return RunIndex::Build(path, std::move(table), key_text);
  return IndexImage::Build(path, std::move(table), key_text);
}

}  // namespace kav

/*
 * Erases work files by bare name and names them for tables to use.
 */
#include "shell/work_files.h"

#include <string>

#include "platform/values/text.h"

namespace kav {

void DELFILE(Session& s, std::string_view name) {
  // "." and ".." hold no separator, so the character search alone would pass them.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string_view::npos) {
    return;
  }
  std::string file(name);
  // "temp.ntx" becomes "temp.IDX"; the stem keeps its case.
  if (EndsWithIgnoringCase(file, ".ntx")) file.replace(file.size() - 4, 4, ".IDX");
  s.work_dir.Erase(file);
}

std::string WorkFileName(const Session& s, std::string_view name) {
  if (s.work_dir.root() == s.dir.root()) return std::string(name);
  return (s.work_dir.root() / std::string(name)).string();
}

}  // namespace kav

#include "shell/work_files.h"

#include <cctype>
#include <string>

namespace kav {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) !=
        std::tolower(static_cast<unsigned char>(tail[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void DELFILE(Session& s, std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string_view::npos) {
    return;
  }
  std::string file(name);
  if (EndsWithNoCase(file, ".ntx")) file.replace(file.size() - 4, 4, ".IDX");
  s.work_dir.Erase(file);
}

std::string WorkFileName(const Session& s, std::string_view name) {
  if (s.work_dir.root() == s.dir.root()) return std::string(name);
  return (s.work_dir.root() / std::string(name)).string();
}

}  // namespace kav

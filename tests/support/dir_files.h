// The files of a folder with their bytes, for tests that compare a data
// directory, or a copy of it, byte for byte. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace kav {

// Every regular file under `root` by its path relative to it ("HELP/L.HLP"
// when `recursive`; only the folder's own files otherwise), with its bytes.
inline std::map<std::string, std::string> FilesOf(const std::filesystem::path& root,
                                                  bool recursive = false) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  auto add = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  };
  if (recursive) {
    for (const auto& e : fs::recursive_directory_iterator(root)) add(e);
  } else {
    for (const auto& e : fs::directory_iterator(root)) add(e);
  }
  return files;
}

}  // namespace kav

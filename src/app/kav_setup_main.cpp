// kav-setup DIR [--demo] [--lines N]: lays down a new data directory with the
// files delivered with the system. It never writes into a ledger.
#include <cstdio>
#include <string>
#include <string_view>

#include "ledger/delivered.h"

namespace {

int Usage() {
  std::fputs("usage: kav-setup DIR [--demo] [--lines N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--lines") {
      if (++i >= argc) return Usage();
      demo = true;
    } else if (arg.starts_with("--") || !dir.empty()) {
      return Usage();
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) return Usage();

  kav::LayDownResult result = kav::LayDownDataDirectory(dir);
  if (!result.ok) {
    std::fprintf(stderr, "kav-setup: %s\n", result.message.c_str());
    return 1;
  }
  std::printf("kav-setup: laid down the data directory %s\n", dir.c_str());
  if (demo) std::puts("kav-setup: --demo and --lines are not available yet; no demo ledger made");
  return 0;
}

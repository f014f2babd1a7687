// kav-setup DIR [--demo] [--lines N] [--accounts M]: lays down a new data
// directory with the files delivered with the system; --demo also makes the
// demo ledger in it (--lines N sizing its history, --accounts M its chart)
// and prints its manager password once. It never writes into a directory
// that holds a ledger, nor into one a KAV session is working in.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "demo/demo_chart_size.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/reader_lock.h"
#include "platform/values/error.h"
#include "shell/password_hash.h"

namespace {

int Usage() {
  std::fputs("usage: kav-setup DIR [--demo] [--lines N] [--accounts M]\n", stderr);
  return 2;
}

int InUse(const kav::DataDirLock& lock) {
  std::fprintf(stderr, "%s\n", lock.InUseMessage().c_str());
  return 1;
}

bool ParseCount(std::string_view text, int64_t& count, int64_t most) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  return ec == std::errc() && end == text.data() + text.size() && count <= most;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  bool demo = false;
  kav::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--lines") {
      if (++i >= argc || !ParseCount(argv[i], options.lines, kav::kMaxDemoLines)) {
        std::fprintf(stderr, "kav-setup: --lines takes a number of lines from 0 to %lld\n",
                     static_cast<long long>(kav::kMaxDemoLines));
        return 2;
      }
      demo = true;
    } else if (arg == "--accounts") {
      if (++i >= argc || !ParseCount(argv[i], options.accounts, kav::kMaxDemoAccounts)) {
        std::fprintf(stderr, "kav-setup: --accounts takes a number of chart records up to %lld\n",
                     static_cast<long long>(kav::kMaxDemoAccounts));
        return 2;
      }
      demo = true;
    } else if (arg.starts_with("--") || !dir.empty()) {
      return Usage();
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) return Usage();

  std::error_code ec;
  const bool existed = std::filesystem::exists(dir, ec);
  // A directory a KAV session is working in is left alone; one this run
  // lays down is locked as soon as it exists, for the demo ledger.
  kav::DataDirLock lock = kav::DataDirLock::TryLock(dir);
  if (lock.in_use()) return InUse(lock);
  kav::LayDownResult result = kav::LayDownDataDirectory(dir);
  if (!result.ok) {
    std::fprintf(stderr, "kav-setup: %s\n", result.message.c_str());
    return 1;
  }
  kav::ReaderLock::MakeLockFile(dir);
  std::printf("kav-setup: laid down the data directory %s\n", dir.c_str());
  if (!demo) return 0;
  if (!lock.held()) {
    lock = kav::DataDirLock::TryLock(dir);
    if (lock.in_use()) return InUse(lock);
  }

  try {
    options.manager_password = kav::RandomManagerPassword();
  } catch (const kav::KavError& e) {
    std::fprintf(stderr, "kav-setup: no demo ledger made: %s\n", e.what());
    return 1;
  }
  const kav::DemoResult made = kav::MakeDemoLedger(kav::DataDir(dir), options);
  if (!made.ok) {
    kav::WipePassword(options.manager_password);
    std::fprintf(stderr, "kav-setup: no demo ledger made: %s\n", made.message.c_str());
    // A folder this run made holds nothing of anyone else's.
    if (!existed) std::filesystem::remove_all(dir, ec);
    return 1;
  }
  std::printf("kav-setup: made the demo ledger with %lld lines of history\n",
              static_cast<long long>(options.lines));
  std::printf("Manager password: %s\n", options.manager_password.c_str());
  std::fflush(stdout);
  kav::WipePassword(options.manager_password);
  return 0;
}

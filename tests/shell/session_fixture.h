// A Session for tests: the headless console, a fixed clock (15 January 2026,
// 10:30:00), a temporary data directory removed afterwards, and a key script.
// Header-only so that the tests of every layer can use it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/values/clock.h"
#include "platform/values/date.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/text.h"
#include "shell/session.h"

namespace kav {

class SessionFixture {
 public:
  explicit SessionFixture(Date today = Date::FromYmd(2026, 1, 15),
                          std::string time_of_day = "10:30:00", bool colour = true) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-session-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    auto console = std::make_unique<HeadlessConsole>(colour);
    console_ = console.get();
    session_ = std::make_unique<Session>(
        dir_, std::move(console), std::make_unique<FixedClock>(today, std::move(time_of_day)));
    // Only the test's own folder: texts delivered with the program stay out of the way.
    session_->text_dirs = {dir_};
    // and no interface file of the machine's own budgeting product either.
    session_->interface_root = dir_;
  }
  ~SessionFixture() {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SessionFixture(const SessionFixture&) = delete;
  SessionFixture& operator=(const SessionFixture&) = delete;

  Session& s() { return *session_; }
  HeadlessConsole& console() { return *console_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Appends keys to the script (see ParseKeyScript: "A{Enter}{F10}Y").
  void Keys(std::string_view script) { console_->Type(script); }
  // Runs `action` once the keys typed so far have been read (HeadlessConsole::Then).
  void Then(std::function<void()> action) { console_->Then(std::move(action)); }
  // A row of the screen, or `len` cells from (row, col), as UTF-8.
  std::string Row(int row) const { return session_->screen.RowText(row); }
  std::string Text(int row, int col, int len) const { return session_->screen.Text(row, col, len); }
  // A stretch of the screen and the message line, trailing blanks removed.
  std::string At(int row, int col, int len) const { return TrimmedRight(Text(row, col, len)); }
  std::string Message() const { return TrimmedRight(Row(23)); }

  // Runs a screen on the keys typed so far. True when it returned; false when
  // the keys ran out first, leaving the screen as it was at that moment.
  bool RunScreen(const std::function<void()>& screen) {
    try {
      screen();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // Writes a file under the data directory (folders made as needed).
  void WriteFile(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  static std::string TrimmedRight(std::string_view text) { return std::string(TrimRight(text)); }

  std::filesystem::path dir_;
  HeadlessConsole* console_ = nullptr;
  std::unique_ptr<Session> session_;
};

}  // namespace kav

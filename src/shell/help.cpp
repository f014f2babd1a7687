#include "shell/help.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/storage/data_dir.h"

namespace kav {
namespace {

constexpr uint8_t kFrameAttr = 4;    // red on black
constexpr uint8_t kTextAttr = 7;     // light grey on black
constexpr uint8_t kPromptAttr = 14;  // yellow on black
constexpr size_t kBufferSize = 2000;

// Writes every cell, blanks included, so nothing of the screen underneath shows through.
void DrawHelpFrame(Screen& screen) {
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const bool top = r == 0, bottom = r == Screen::kRows - 1;
      const bool left = c == 0, right = c == Screen::kCols - 1;
      uint8_t ch = ' ';
      if (top || bottom) {
        ch = left ? (top ? 0xDA : 0xC0) : right ? (top ? 0xBF : 0xD9) : 0xC4;
      } else if (left || right) {
        ch = 0xB3;
      }
      screen.Put(r, c, ch, (top || bottom || left || right) ? kFrameAttr : kTextAttr);
    }
  }
}

}  // namespace

std::optional<std::filesystem::path> FindText(const Session& s, std::string_view name) {
  const std::string relative(name);  // "\" separates folders, as DataDir reads it
  if (relative.empty()) return std::nullopt;
  for (const auto& folder : s.text_dirs) {
    // The folders are tried in order, so a text in an earlier one hides its namesake in a later
    // one. With the error code, a folder that cannot be examined counts as a miss instead of
    // throwing.
    const std::filesystem::path path = DataDir(folder).Resolve(relative);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

void GETHELP(Session& s, std::string& FILE_NAME, std::string& STATUS) {
  if (STATUS.size() < 2) STATUS.resize(2, ' ');
  // Without a zero byte find gives npos, and min then falls back to the full length.
  const std::string_view name(FILE_NAME.data(), std::min(FILE_NAME.find('\0'), FILE_NAME.size()));
  std::string bytes;
  const std::optional<std::filesystem::path> path = FindText(s, name);
  std::ifstream in;
  if (path) in.open(*path, std::ios::binary);
  if (!path || !in) {
    STATUS[0] = '\x01';
    STATUS[1] = '\x00';
    return;
  }
  bytes.resize(kBufferSize);
  in.read(bytes.data(), static_cast<std::streamsize>(kBufferSize));
  // Cut to what was really read, or a short file would be followed by the buffer's zero bytes.
  bytes.resize(static_cast<size_t>(in.gcount()));

  // Cells are written straight into the buffer, so the screen's cursor and
  // colour stay as the caller had them.
  DrawHelpFrame(s.screen);
  int row = 1, col = 1;
  for (char byte : bytes) {
    const auto code = static_cast<uint8_t>(byte);
    bool line_end = false;
    if (code >= 32 && code <= 127) {
      s.screen.Put(row, col, code, kTextAttr);
      ++col;
    } else if (code == 13) {
      line_end = true;
    } else {
      // A line feed ends up here, so a CR LF pair ends one line, not two.
      continue;
    }
    if (col > 78 || line_end) {
      // Text fills columns 1 to 78 and rows 1 to 23. A longer line wraps, and whatever would reach
      // row 24, the bottom border, is dropped.
      ++row;
      col = 1;
      if (row == 24) break;
    }
  }
  const std::string prompt = " Press any key to continue ";
  for (size_t i = 0; i < prompt.size(); ++i) {
    s.screen.Put(24, 50 + static_cast<int>(i), static_cast<uint8_t>(prompt[i]), kPromptAttr);
  }
  STATUS[0] = '\x00';
  STATUS[1] = '\x00';
}

void HELP(Session& s, std::string_view CALL_PRG, int LINE_NUM, std::string_view INPUT_VAR) {
  (void)LINE_NUM;
  (void)INPUT_VAR;
  if (CALL_PRG == "HELP") return;
  // Saved before the corner cell and cursor are touched, so the restore undoes those as well when
  // no help text was found.
  const Screen::Image saved = s.screen.Save();
  s.screen.Say(24, 79, " ");
  s.screen.MoveCursor(24, 79);
  std::string name = "HELP\\";
  name.append(s.SCNID).append(".HLP").push_back('\0');
  std::string status = "  ";
  GETHELP(s, name, status);
  if (status[0] == '\x00') s.keyboard.Inkey(true);
  s.screen.Restore(saved);
}

}  // namespace kav

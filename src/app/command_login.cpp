#include "app/command_login.h"

#include "app/main_menu.h"
#include "platform/values/text.h"
#include "shell/access_window.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/system_table.h"

namespace kav {

std::string AsTypedAtLogIn(std::string_view given) {
  std::string typed;
  for (char c : given) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 33 || u > 126) continue;
    if (typed.size() >= static_cast<size_t>(kPasswordLength)) break;
    typed.push_back(UpperAscii(c));
  }
  return PadPassword(typed);
}

std::optional<std::string> ReadCommandPassword(
    bool from_stdin, std::istream& in, const std::function<std::optional<std::string>()>& ask,
    std::string& why) {
  std::string line;
  if (from_stdin) {
    if (!std::getline(in, line)) {
      why = "no password on standard input";
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else {
    std::optional<std::string> asked = ask ? ask() : std::nullopt;
    if (!asked) {
      why = "no terminal to ask the password on; give it with --password-stdin";
      return std::nullopt;
    }
    line = std::move(*asked);
    WipePassword(*asked);
  }
  std::string typed = AsTypedAtLogIn(line);
  WipePassword(line);
  return typed;
}

std::optional<PasswordCheck> CheckCommandPassword(Session& s, std::string typed) {
  PasswordCheck who;
  {
    Table system = OPENSYS(s);
    Table pas = OpenPasswordTable(s);
    who = CheckPassword(system, pas, typed);
  }
  WipePassword(typed);
  if (who.REQ_ACT == ' ') return std::nullopt;
  return who;
}

void LoadCommandLogIn(Session& s, const PasswordCheck& who) {
  Table system = OPENSYS(s);
  s.PWORD = who.slot;
  LoadLedger(s, system);
  s.ACCESS = AccessOf(s, who);
}

bool LogInWithPassword(Session& s, std::string typed) {
  const std::optional<PasswordCheck> who = CheckCommandPassword(s, std::move(typed));
  if (!who) return false;
  LoadCommandLogIn(s, *who);
  return true;
}

char MenuAccess(Session& s, char menu, char letter, int offset) {
  int menu_position = 0;
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.letter == menu) menu_position = e.access;
  }
  char result = ' ';
  auto access = [&s](char l, int off) {
    std::string OPT(1, l);
    std::string ACTION;
    GETACTION(s, OPT, ACTION, off);
    return OPT == " " ? ' ' : (ACTION.empty() ? ' ' : ACTION[0]);
  };
  const char outer = access(menu, menu_position - (menu - 'A'));
  if (outer != 'R' && outer != 'W') return ' ';
  // As in the menus, the submenu's letter decides what its function may do.
  result = access(letter, offset);
  return result == 'R' || result == 'W' ? result : ' ';
}

}  // namespace kav

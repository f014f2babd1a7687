#include "app/ledger_reader.h"

#include <system_error>

#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/text.h"
#include "shell/access_window.h"
#include "shell/password_hash.h"
#include "shell/system_table.h"

namespace kav {

namespace {

std::string AsTypedAtLogIn(const std::string& given) {
  std::string typed;
  for (char c : given) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 33 || u > 126) continue;
    // A ninth character is ignored, as on the screen.
    if (typed.size() >= static_cast<size_t>(kPasswordLength)) break;
    typed.push_back(UpperAscii(c));
  }
  return PadPassword(typed);
}

}  // namespace

std::string ReadLogInPassword(bool from_stdin, std::istream& in,
                              const std::function<std::optional<std::string>()>& ask) {
  std::string line;
  if (from_stdin) {
    if (!std::getline(in, line)) throw LogInRefusal("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else {
    std::optional<std::string> asked = ask ? ask() : std::nullopt;
    if (!asked) {
      throw LogInRefusal("no terminal to ask the password on; give it with --password-stdin");
    }
    line = std::move(*asked);
    WipePassword(*asked);
  }
  std::string typed = AsTypedAtLogIn(line);
  WipePassword(line);
  return typed;
}

PasswordCheck CheckLogIn(Session& s, std::string typed) {
  PasswordCheck who;
  {
    Table system = OPENSYS(s);
    Table pas = OpenPasswordTable(s);
    who = CheckPassword(system, pas, typed);
  }
  WipePassword(typed);
  if (who.REQ_ACT == ' ') throw LogInRefusal("Invalid password");
  return who;
}

void LogIn(Session& s, const PasswordCheck& who) {
  Table system = OPENSYS(s);
  s.PWORD = who.slot;
  LoadLedger(s, system);
  s.ACCESS = AccessOf(s, who);
}

void CheckReportAccess(Session& s, const ReportCommand& c) {
  auto allowed = [&s](char letter, int offset) {
    std::string OPT(1, letter);
    std::string ACTION;
    GETACTION(s, OPT, ACTION, offset);
    return OPT != " " && (ACTION == "R" || ACTION == "W");
  };
  const int menu_position = MenuAccessPosition(c);
  const int report_position = ReportAccessPosition(c);
  if (!allowed(c.menu, menu_position - (c.menu - 'A')) ||
      !allowed(c.letter, report_position - (c.letter - 'A'))) {
    throw LogInRefusal("No access allowed");
  }
}

bool HasJournal(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
    if (EqualsIgnoreCase(e.path().filename().string(), kJournalFileName)) return true;
  }
  return false;
}

}  // namespace kav

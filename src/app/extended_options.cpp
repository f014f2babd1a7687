/*
 * Runs the extended options menu from one table that holds each option's letter, place, label,
 * procedure and need for the manager password. KAVEXTOP draws the menu from that table, finds the
 * chosen letter in it, asks for the password where needed and calls the procedure. The date format
 * and company name options are written here; both change the session's own fields and store the
 * new value in the settings table only when it differs.
 */
#include "app/extended_options.h"

#include "app/printer_list.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "repair/repair_menu.h"
#include "shell/console_io.h"
#include "shell/environ.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/password_hash.h"
#include "shell/passwords.h"
#include "shell/passwords_manager.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/session_date.h"
#include "shell/system_table.h"
#include "shell/audited_change.h"

namespace kav {
namespace {

// DATE takes a second argument, so this gives it the one-argument form the option table calls.
void ChangeSessionDate(Session& s) { DATE(s, false); }

// Letter, row, column, label, procedure, manager password.
constexpr ExtendedOption kOptions[] = {
    {'A', 8, 4, "Change TASKID Date", ChangeSessionDate, false},
    {'B', 10, 4, "Change Date Format", DATEFMT, false},
    {'C', 12, 4, "Select printer", SPRINT, false},
    {'D', 14, 4, "Modify printer list", MPRINT, false},
    {'E', 8, 38, "Change Screen Currency Symbol", CHGENV, true},
    {'F', 10, 38, "Change Company Name", CHGCNAME, true},
    {'G', 12, 38, "Manager Menu", MANAGER, true},
    {'H', 14, 38, "Repair Menu", KAVREPAI, true},
};

constexpr std::string_view kTaskWord = "TASKID";

// Asks for the manager password on row 20; false, after "Invalid password",
// when it is not the ledger's.
bool ManagerPasswordGiven(Session& s) {
  ClearBoxRow(s, 20);
  Table system = OPENSYS(s);
  s.screen.Say(20, 12, "Please enter Manager password");
  std::string typed;
  GETPW(s, typed);
  const bool given = PasswordMatches(system.Str("SYSMANPW"), typed);
  WipePassword(typed);
  if (!given) ERRLST(s, "Invalid password");
  return given;
}

// TASKDATE with its first and second two digits exchanged: 05/11/87 and
// 11/05/87 are one date in the two styles.
std::string ExchangeDayAndMonth(std::string date) {
  // Padding to eight characters keeps substr from throwing on a short or empty date; an empty one
  // comes out as blanks around the two slashes.
  date.resize(8, ' ');
  return date.substr(3, 2) + "/" + date.substr(0, 2) + "/" + date.substr(6, 2);
}

void SetStyle(Session& s, bool brit) {
  // Exchanged only when the style really changes: choosing the current style again would otherwise
  // turn 05/11/87 into 11/05/87 without a change of format.
  if (s.BRIT != brit) s.TASKDATE = ExchangeDayAndMonth(s.TASKDATE);
  s.BRIT = brit;
  s.date_style = brit ? DateStyle::kDayMonth : DateStyle::kMonthDay;
}

}  // namespace

std::span<const ExtendedOption> ExtendedOptions() { return kOptions; }

std::string ExtendedOptionLabel(const Session& s, const ExtendedOption& option) {
  return FillPlaceholder(option.label, kTaskWord, s.TASKID);
}

void KAVEXTOP(Session& s) {
  const std::string entered = s.SCNID;
  for (;;) {
    // Reset on each pass, because the chosen letter is appended below and would otherwise pile up
    // from one option to the next.
    s.SCNID = entered;
    MENUT(s, "EXTENDED OPTIONS MENU");
    DrawMenuEntries(s, ExtendedOptions(),
                    [&s](const ExtendedOption& o) { return ExtendedOptionLabel(s, o); });
    GETOPD(s, s.OPT, MenuMask(ExtendedOptions()), 8, 4, 38, "E", "MAIN");
    if (s.OPT == "Q") break;
    s.SCNID = entered + s.OPT;
    const ExtendedOption* o = FindByLetter(ExtendedOptions(), s.OPT);
    if (o == nullptr) continue;
    // The password is asked each time such an option is chosen; a wrong one leads back to the
    // menu.
    if (o->manager_only && !ManagerPasswordGiven(s)) continue;
    o->run(s);
  }
  s.SCNID = entered;
}

void DATEFMT(Session& s) {
  MENUT(s, "DATE FORMAT SELECTION MENU");
  for (;;) {
    s.screen.Say(8, 26, "A" + s.PROMPT + "DD/MM/YY Format");
    s.screen.Say(10, 26, "B" + s.PROMPT + "MM/DD/YY Format");
    s.screen.SetColour(s.INFO);
    s.screen.Say(24, 1, s.BRIT ? "Current Date Format - DD/MM/YY" : "Current Date Format - MM/DD/YY");
    s.screen.SetColour(s.NORMAL);
    std::string op;
    GETOP(s, op, "ABQ", 8, "EXTENDED OPTIONS");
    if (op == "Q") break;
    // Takes effect in the session at once, and the loop then shows the new format on the status
    // row. Storing it waits until Quit.
    SetStyle(s, op == "A");
  }
  ClearLineRow(s, kStatusRow);
  Table env = Table::Open(s.dir, s.ENVIRON);
  // Skipped when the table has no record or already holds this format, so leaving the menu
  // unchanged writes nothing.
  if (!env.Eof() && env.Bool("ENVBRIT") != s.BRIT && CanStoreSettings(s, s.ENVIRON)) {
    AuditedWrite(s, env, "the settings", [&] { env.SetBool("ENVBRIT", s.BRIT); });
  }
}

void CHGCNAME(Session& s) {
  Table env = Table::Open(s.dir, s.ENVIRON);
  const bool has_record = !env.Eof();
  ClearBoxRow(s, 20);
  const std::string label = "Change company name ";
  s.screen.Say(20, 5, label);
  std::string name = env.Str("ENVCONAME");
  const int at = env.FieldIndex("ENVCONAME");
  // Padded to the field's full width, so that the form offers all of it for typing and the later
  // comparison with `old` is between strings padded alike.
  if (at >= 0) name.resize(static_cast<size_t>(env.fields()[at].width), ' ');
  const std::string old = name;
  Form form = NewForm(s);
  form.Get(20, 5 + static_cast<int>(label.size()), name);
  form.Read();
  // Esc drops whatever was typed, which also makes the comparison below find nothing to store.
  if (form.last_key() == kKeyEsc) name = old;
  if (has_record && name != old && CanStoreSettings(s, s.ENVIRON)) {
    AuditedWrite(s, env, "the settings", [&] { env.SetStr("ENVCONAME", name); });
  }
  s.COMNAME = TrimRight(name);
  s.TITLE = s.COMNAME;
}

}  // namespace kav

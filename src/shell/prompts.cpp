/*
 * Turns key presses into menu choices, each handed back as a one-character string. XINKEY is the
 * base: it waits for a key, answers F1 itself and reports other function keys through the
 * session's FUNCTIONKE, with a blank as its result. The letter prompts, the option bar and GETKEY
 * loop on it until the character is one they accept, and each decides what function keys do
 * meanwhile. Yes/no questions use a one-character form field instead. Prompts that wait on XINKEY
 * hide the cursor first and turn it on again once a choice is made.
 */
#include "shell/prompts.h"

#include <algorithm>

#include "platform/terminal/keys.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/native_console.h"
#include "shell/printouts_screen.h"
#include "shell/screen_rows.h"
#include "shell/terminate.h"

namespace kav {
namespace {

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The common part of GETOP and GETOPD: prompt, quit line, the wait for a
// letter of MASK (F9 and F10 act on the way), then rows 23 and 24 blanked.
void LetterPrompt(Session& s, std::string& OP, std::string_view MASK, std::string_view QMES) {
  CURSOROFF(s);
  s.screen.SetColour(s.NORMAL);
  std::string prompt = "Enter your selection (A-";
  // The last but one character of MASK is shown as the highest choice, so "ABCDQ" gives "A-D or
  // Q". The prompt reads correctly only when the letters are in order and Q comes last.
  if (MASK.size() >= 2) prompt += MASK[MASK.size() - 2];
  prompt += " or Q)";
  s.screen.Say(20, 6, prompt);

  const int half = static_cast<int>(QMES.size()) / 2;
  s.screen.SetColour(s.HILITE);
  // A QMES that is empty or starts with a blank is put in as it stands, without the word "menu".
  // Half its length is taken off the column to centre the line: "MAIN" starts it at column 26.
  if (!QMES.empty() && QMES.front() != ' ') {
    std::string line = "QUIT to return to ";
    line.append(QMES).append(" menu");
    s.screen.Say(21, std::max(0, 28 - half), line);
  } else {
    std::string line = "QUIT to return to";
    line.append(QMES);
    s.screen.Say(21, std::max(0, 31 - half), line);
  }
  s.screen.SetColour(s.NORMAL);

  std::string choice;
  for (;;) {
    choice = XINKEY(s);
    // Function keys are dealt with before the mask is tested, and the wait goes on. F8 puts the
    // screen back itself, so the prompt needs no redrawing.
    if (s.FUNCTIONKE < 0) {
      std::string xop;
      FUNCKEY(s, xop);
      continue;
    }
    if (choice != " " && Contains(MASK, choice)) break;
  }
  ClearLineRow(s, kMessageRow);
  // Also removes the period window that F9 may have left on row 24.
  ClearLineRow(s, kStatusRow);
  CURSORON(s);
  OP = choice;
}

void ShowChoice(Session& s, char letter, int row, int col) {
  s.screen.SetColour(s.HILITE);
  std::string entry(1, letter);
  entry += s.PROMPT;
  s.screen.Say(row, col, entry);
  s.screen.SetColour(s.NORMAL);
}

}  // namespace

bool VALIDYN(std::string_view YN) { return YN == "Y" || YN == "N"; }

bool GETYN(Session& s, std::string_view QUES) {
  ClearBoxRow(s, kQuitRow);
  std::string question(QUES);
  question += "? (Y/N) ";
  s.screen.Say(21, 2, question);
  const int field_col = 2 + static_cast<int>(question.size());
  std::string answer = " ";
  Form form = NewForm(s);
  form.Get(21, field_col, answer, "!").Valid([&answer] { return VALIDYN(answer); });
  form.Read();
  if (form.last_key() == kKeyEsc) {
    // Esc counts as "N" whatever was typed, and the field is rewritten to show it.
    answer.assign(1, 'N');
    s.screen.Say(21, field_col, answer);
  }
  return answer == "Y";
}

std::string XINKEY(Session& s) {
  // Cleared on each call, so a value left from an earlier key cannot be mistaken for a new one.
  // Callers need it to tell a function key from a typed space, as both return " ".
  s.FUNCTIONKE = 0;
  for (;;) {
    const int key = s.keyboard.Inkey(true);
    if (key == kKeyF1) {
      HELP(s, "XINKEY", 0, "KEY");
      continue;
    }
    // Codes -1 to -9 stand for F2 to F10; the caller acts on them.
    if (key <= -1 && key >= -9) {
      s.FUNCTIONKE = key;
      return " ";
    }
    switch (key) {
      case kKeyEsc:
        return "Q";
      case kKeyUp:
      case kKeyPgUp:
        return "P";
      case kKeyDown:
      case kKeyPgDn:
        return "N";
      default:
        break;
    }
    if (key > 0 && key <= 255) {
      // Lower-case letters a to z become capitals, 97 to 65 for example, so masks need only
      // capitals. Codes outside 1 to 255 are passed over and the wait goes on.
      const char c = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
      return std::string(1, c);
    }
  }
}

void GETKEY(Session& s, std::string& OPT, std::string_view MASK) {
  CURSOROFF(s);
  std::string choice;
  do {
    choice = XINKEY(s);
  } while (s.FUNCTIONKE != 0 || !Contains(MASK, choice));
  OPT = choice;
  CURSORON(s);
}

void GETOP(Session& s, std::string& OP, std::string_view MASK, int SPOS, std::string_view QMES) {
  LetterPrompt(s, OP, MASK, QMES);
  if (OP == "Q") return;
  // Menu entries stand two rows apart from SPOS: "C" with SPOS 6 is on row 10. A row off the
  // screen is not highlighted, but the choice is still returned.
  const int row = (OP[0] - 'A') * 2 + SPOS;
  if (row >= 0 && row < 25) ShowChoice(s, OP[0], row, 26);
}

void GETOPD(Session& s, std::string& OP, std::string_view MASK, int SPOS, int LSIDE, int RSIDE,
            std::string_view SPLIT, std::string_view QMES) {
  LetterPrompt(s, OP, MASK, QMES);
  if (OP == "Q") return;
  const char letter = OP[0];
  // Without a SPLIT the dividing character is the one after "Z", so capital letters all fall in
  // the left column. With SPLIT "E" and SPOS 7, "F" is the second entry on the right, on row 9.
  const char split = SPLIT.empty() ? 'Z' + 1 : SPLIT[0];
  const bool left = letter < split;
  const int row = (letter - (left ? 'A' : split)) * 2 + SPOS;
  const int col = left ? LSIDE : RSIDE;
  if (row >= 0 && row < 25 && col < 70) ShowChoice(s, letter, row, col);
}

void GETOPT(Session& s, std::string& OPT, std::string_view SELLINE, std::string_view QMESS) {
  CURSOROFF(s);
  const bool quit_line = !QMESS.empty() && QMESS.front() != ' ';
  const int bar_row = quit_line ? 20 : 21;
  if (quit_line) {
    s.screen.SetColour(s.NORMAL);
    ClearBoxRow(s, kQuitRow);
    // A QMESS starting with "X" clears the quit row and moves the bar up to row 20, but no quit
    // line is written.
    if (QMESS.front() != 'X') {
      s.screen.SetColour(s.HILITE);
      std::string line = "QUIT to return to ";
      line.append(QMESS);
      s.screen.Say(21, std::max(0, 31 - static_cast<int>(QMESS.size()) / 2), line);
    }
  }
  // Centres the words: the 22 characters of "Enquire/Next/Prev/Quit" get 28 blanks before and 27
  // after, 77 in all, which also covers an earlier bar.
  const int oset = 39 - static_cast<int>(SELLINE.size()) / 2;
  s.screen.SetColour(s.NORMAL);
  std::string bar(static_cast<size_t>(std::max(oset, 0)), ' ');
  bar.append(SELLINE).append(static_cast<size_t>(std::max(oset - 1, 0)), ' ');
  s.screen.Say(bar_row, 1, bar);

  // The added slashes let a choice match only the first letter of a word. "N" is looked up as "/N"
  // and found at 8, where "Next" begins in SELLINE. When two words share a first letter the
  // earlier one is taken.
  std::string words = "/";
  words.append(SELLINE).append("/");
  std::string choice;
  size_t at = std::string::npos;
  for (;;) {
    choice = XINKEY(s);
    // F8 is the one function key that acts here; the others are ignored.
    if (s.FUNCTIONKE == KeyF(8)) ShowPrintouts(s);
    if (s.FUNCTIONKE != 0) continue;
    std::string needle = "/";
    needle += choice;
    at = words.find(needle);
    if (at != std::string::npos && choice != "/") break;
  }
  // `at` is where the word's "/" stands in words, so the word starts at `at` in SELLINE.
  const size_t end = SELLINE.find('/', at);
  const std::string word =
      UpperAscii(SELLINE.substr(at, end == std::string_view::npos ? end : end - at));
  s.screen.SetColour(s.HILITE);
  s.screen.Say(bar_row, 1 + std::max(oset, 0) + static_cast<int>(at), word);
  s.screen.SetColour(s.NORMAL);

  if (quit_line && QMESS.front() != 'X') ClearBoxRow(s, kQuitRow);
  ClearLineRow(s, kMessageRow);
  CURSORON(s);
  OPT = choice;
}

void GETOPT8(Session& s, std::string& OPT, std::string_view RET) {
  // Without "W" in ACTION the changing words are left off the bar, and since GETOPT accepts only
  // letters on the bar, they cannot be chosen either.
  GETOPT(s, OPT,
         s.ACTION == "W" ? "Add/Change/Delete/Enquire/Next/Prev/Quit" : "Enquire/Next/Prev/Quit",
         RET);
}

void GETOPT13(Session& s, std::string& OPT, std::string_view QMESS) {
  GETOPT(s, OPT, s.ACTION == "W" ? "Add/Delete/Enquire/Quit" : "Enquire/Quit", QMESS);
}

void FUNCKEY(Session& s, std::string& XOP) {
  if (s.FUNCTIONKE == KeyF(8)) {  // F8: the printouts
    ShowPrintouts(s);
  } else if (s.FUNCTIONKE == -8) {  // F9: the period window
    s.screen.SetColour(s.INFO);
    s.screen.Say(24, 0, s.WINDOW);
    s.screen.SetColour(s.NORMAL);
  } else if (s.FUNCTIONKE == -9) {  // F10: leave the program
    ClearLineRow(s, kMessageRow);
    CURSORON(s);
    const std::string question = "QUIT to DOS? (Y/N)";
    s.screen.Say(23, 1, question);
    std::string answer = "N";
    Form form = NewForm(s);
    form.Get(23, 1 + static_cast<int>(question.size()) + 1, answer, "!").Valid([&answer] {
      return VALIDYN(answer);
    });
    form.Read();
    if (answer == "Y") TERMINATE(s);
    // The letter prompt that called is still waiting with the cursor hidden, so it is hidden again
    // after the question.
    CURSOROFF(s);
    ClearLineRow(s, kMessageRow);
  }
  // Always a blank, so that a function key never counts as a menu letter.
  XOP.assign(1, ' ');
}

}  // namespace kav

// The prompts of every screen: the key reader, the yes/no question, the letter
// prompts of the menus, the option bars, and the function keys F8 (the
// printouts, at letter prompts and option bars alike), F9 and F10.
// Parameters passed by reference receive the result.
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

// True when YN is "Y" or "N".
bool VALIDYN(std::string_view YN);
// Asks QUES + "? (Y/N) " on row 21; true for "Y", false for "N" or Esc.
bool GETYN(Session& s, std::string_view QUES);
// Waits for one key: F1 shows help and waits on; F2-F10 give " " with
// FUNCTIONKE set; Esc "Q"; Up and PgUp "P"; Down and PgDn "N"; any other key
// its character in upper case.
std::string XINKEY(Session& s);
// Waits, cursor hidden, for a key whose XINKEY result is in MASK.
void GETKEY(Session& s, std::string& OPT, std::string_view MASK);
// The letter prompt of the menus: "Enter your selection (A-x or Q)" (x the
// letter before the "Q" that ends MASK) on row 20, the quit line naming
// QMES on row 21, then the wait for a letter of MASK (F8, F9 and F10 act on
// the way); rows 23 and 24 are blanked and OP is the letter. Nothing is
// marked: GETOP and GETOPD mark it where their layouts put it.
void LetterPrompt(Session& s, std::string& OP, std::string_view MASK, std::string_view QMES);
// The chosen entry marked: `letter` and PROMPT at (row, col) in HILITE.
void ShowChoice(Session& s, char letter, int row, int col);
// Letter prompt of a one-column menu whose entries are at column 26, rows
// SPOS, SPOS+2, ...; MASK ends with "Q"; QMES names the menu to return to.
void GETOP(Session& s, std::string& OP, std::string_view MASK, int SPOS, std::string_view QMES);
// Letter prompt of a two-column menu: letters before SPLIT at column LSIDE,
// the others at column RSIDE.
void GETOPD(Session& s, std::string& OP, std::string_view MASK, int SPOS, int LSIDE, int RSIDE,
            std::string_view SPLIT, std::string_view QMES);
// Option bar of words separated by "/", picked by first letter. F8 shows
// the printouts; other function keys do nothing there.
void GETOPT(Session& s, std::string& OPT, std::string_view SELLINE, std::string_view QMESS);
// The record-browsing bar, Add/Change/Delete only when ACTION is "W".
void GETOPT8(Session& s, std::string& OPT, std::string_view RET);
// The short bar, Add/Delete only when ACTION is "W".
void GETOPT13(Session& s, std::string& OPT, std::string_view QMESS);
// Acts on FUNCTIONKE: F8 shows the printouts (printouts_screen.h) and puts
// the screen back, F9 shows WINDOW on row 24, F10 asks "QUIT to DOS? (Y/N)"
// and ends the program on "Y". Sets XOP to " ".
void FUNCKEY(Session& s, std::string& XOP);

}  // namespace kav

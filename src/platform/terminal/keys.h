// The PC key codes the ledger's screens read: printable characters are their
// code-page-437 codes, the keys below have fixed codes, 0 means no key.
#pragma once

namespace kav {

constexpr int kKeyNone = 0;
constexpr int kKeyHome = 1;
constexpr int kKeyPgDn = 3;
constexpr int kKeyRight = 4;
constexpr int kKeyUp = 5;
constexpr int kKeyEnd = 6;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyPgUp = 18;
constexpr int kKeyLeft = 19;
constexpr int kKeyIns = 22;
constexpr int kKeyCtrlW = 23;  // ends a form read like PgDn
constexpr int kKeyDown = 24;
constexpr int kKeyCtrlY = 25;  // blanks the rest of an entry field
constexpr int kKeyEsc = 27;
constexpr int kKeyF1 = 28;
constexpr int kKeyDel = 127;

// F2 is -1 ... F10 is -9.
constexpr int KeyF(int n) { return n == 1 ? kKeyF1 : 1 - n; }
constexpr bool IsFunctionKey(int key) { return key == kKeyF1 || (key <= -1 && key >= -9); }

}  // namespace kav

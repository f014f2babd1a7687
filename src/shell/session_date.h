// The session date: the date screen of the start-up and of the extended
// options, and the date entry that checks month and day as it is typed.
// TASKDATE holds the date as text in the session's date style.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/refusal.h"
#include "platform/values/date.h"
#include "shell/session.h"

namespace kav {

// The screen TASKID + " DATE SETTING": asks for the session date, starting
// from TASKDATE, and stores it in TASKDATE in the current style. With TERMOK
// true, Esc ends the program (TERMINATE).
void DATE(Session& s, bool TERMOK);

// Reads a date in the current style at (ROW, COL), mask "99/99/99", until its
// month and day are valid, and returns it in DAT. Esc with TOK true ends the
// program; with TOK false it undoes the keys typed, and that text is checked
// like any other. Returns false when the accepted read ended with Esc.
bool GETDATE(Session& s, int ROW, int COL, Date& DAT, bool TOK);

// The check of GETDATE on "DD/MM/YY" or "MM/DD/YY" text: accepted, or refused
// with "Invalid Month" or "Invalid Day". February has 29 days when the
// two-digit year is divisible by 4 (00 included); blanks read as 0.
Refusal CheckDateText(std::string_view text, DateStyle style);

}  // namespace kav

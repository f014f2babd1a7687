// The frame every screen shares: the header box with the product title,
// version and screen id (rows 0-2), the centred title and the company line
// (rows 3-5), the lower box (rows 19-22), the message line (row 23) and the
// quit hints of the lower box.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace kav {

// Draws the frame in HILITE and blanks rows 3 to 22; rows 23 and 24 stay.
// Returns with NORMAL set and the cursor shown.
void CLRSCN(Session& s);
// CLRSCN, then the title `T` centred on row 3 and underlined on row 4, TITLE
// in double quotes on row 5 in TITCOL, and the screen id.
void MENUT(Session& s, std::string_view T);
// SCNID in the box at row 1, columns 73-78 (the last 6 characters of a longer id).
void UPSCNID(Session& s);
// The message on row 23 in ERRCOL, after blanking the row; a message longer
// than 79 characters is cut there (every message is worded to fit). Does not
// wait.
void ERRLST(Session& s, std::string_view ERRSTR);
// "ESC to QUIT" at row 21, column 32 in HILITE, after blanking row 21.
void ESCQUIT(Session& s);
// The navigation hint at row 21, column 15 in HILITE; leaves EXITCOL set.
void NAVQUIT(Session& s, std::string_view EXITCOL);

}  // namespace kav

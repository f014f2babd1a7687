// What goes on the message line, in its 79 columns: a line cut to them, and a
// failure said so that its point survives, the fixed words short and the
// cause after them whole, the kind of error given up first when the line
// would otherwise run past column 79.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "shell/screen_rows.h"
#include "shell/session.h"

namespace kav {

// `line` cut to kMessageWidth.
std::string Fit79(std::string line);

// `what` ("Batch not posted: ") followed by the failure: its whole line when
// that fits in 79 columns; for a KavError, else its file and detail without
// the kind of error; cut only when even that does not fit.
std::string FailureLine(std::string_view what, const std::exception& e);

// FailureLine on the message line.
void ReportFailure(Session& s, std::string_view what, const std::exception& e);

}  // namespace kav

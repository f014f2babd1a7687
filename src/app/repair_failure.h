// A repair that failed, said in one message line whose point survives: the
// fixed words are short and the cause follows them whole, its kind of error
// left out when the line would otherwise run past column 79.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/error.h"
#include "shell/session.h"

namespace kav {

// `what` ("Fix stopped: ") followed by the error: its whole line when that
// fits in 79 columns, else its file and detail without the kind of error,
// cut only when even that does not fit.
std::string RepairFailureLine(std::string_view what, const KavError& e);

// RepairFailureLine on the message line.
void ReportRepairFailure(Session& s, std::string_view what, const KavError& e);

}  // namespace kav

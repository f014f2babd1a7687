// A report's parameter form filled from a command line instead of the
// keyboard: each option names one prompt of the form, its value is taken as
// if typed into that field over the value the field offers (through the
// field's picture, so that a short code keeps the rest of the offered one;
// a date in the ledger's date style or as YYYY-MM-DD), and the form is then
// accepted as the screen accepts it (ReportFormPrompts::Accept): ranges
// entered backwards are turned round and account codes compacted. Prompts
// not named keep the report's defaults.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

// The option names of the prompts of a layout, in the form's order: "start"
// and "finish" for dates, "from" and "to" for codes, "from-batch" and
// "to-batch", "match".
std::vector<std::string> ReportRangeOptions(ReportRanges ranges);

// A date given on a command line: YYYY-MM-DD, or text in the ledger's date
// style ("31/01/26"); the empty date when it is neither a valid day.
Date ParseReportDate(std::string_view text, DateStyle style);

// Fills the form of `spec` (its layout's prompts named by
// ReportRangeOptions, then `extra` named by `extra_options`) from `typed`
// (option name without "--" to the text given) and accepts it into `p`.
// A value the field would refuse leaves `p` unspecified and is refused:
// "Invalid date" as the screen says, the message a field's own check shows
// (ReportPrompt::valid), or that the text does not fit the field's picture.
// An option that names no prompt is refused too.
Refusal FillReportForm(const Session& s, const ReportSpec& spec, ReportParams& p,
                       const std::map<std::string, std::string>& typed,
                       const std::vector<ReportPrompt>& extra = {},
                       const std::vector<std::string>& extra_options = {});

}  // namespace kav

// What a PDF of a printout (platform/printing/printout_pdf.h) takes from the
// session: the chosen printer's control strings by what they do, and the
// paper of the ledger's date style (day-month: A4, month-day: US Letter).
#pragma once

#include "platform/printing/printout_pdf.h"
#include "shell/session.h"

namespace kav {

PrinterCodes PrinterCodesOf(const Session& s);
Paper PaperOf(const Session& s);

}  // namespace kav

#include "shell/printout_pdf_settings.h"

namespace kav {

PrinterCodes PrinterCodesOf(const Session& s) {
  PrinterCodes c;
  c.PBLK = s.PBLK;
  c.PRED = s.PRED;
  c.PGRN = s.PGRN;
  c.PBLU = s.PBLU;
  c.PCOM = s.PCOM;
  c.XPCOM = s.XPCOM;
  c.PEXP = s.PEXP;
  c.XPEXP = s.XPEXP;
  c.PBOLD = s.PBOLD;
  c.XPBOLD = s.XPBOLD;
  // The printer list has no underline strings: nothing asks for it.
  return c;
}

Paper PaperOf(const Session& s) {
  return s.date_style == DateStyle::kMonthDay ? Paper::kLetter : Paper::kA4;
}

}  // namespace kav

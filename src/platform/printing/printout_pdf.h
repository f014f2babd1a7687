// A print job's pages as PDF: the bytes of its ".PRN" file read as
// the readable copy reads them (readable_copy.h: the printer's control
// strings taken out, a row struck over after a bare carriage return read as
// the one row the paper shows, a form feed ending the page), each printed
// page one PDF page in Courier, so that the PDF's text is the readable
// copy's line for line. The control strings are acted on as the printer
// would: bold, underline, colour. A job with a line wider than 96 columns
// (a 132-column report, the detail transactions in compressed pitch) goes on
// landscape pages at 17 characters to the inch, any other on portrait pages
// at 10 (the page heading, 90 wide, a little smaller); a line too wide for
// its pitch makes the characters smaller until it fits.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// The chosen printer's control strings by what they do (empty: none).
struct PrinterCodes {
  std::string PBLK, PRED, PGRN, PBLU;  // black, red, green, blue
  std::string PCOM, XPCOM;             // compressed pitch on, off
  std::string PEXP, XPEXP;             // expanded print on, off
  std::string PBOLD, XPBOLD;           // bold on, off
  std::string PUND, XPUND;             // underline on, off
};

enum class Paper { kA4, kLetter };

// "a4" or "letter" (any case) into `paper`; false for anything else.
bool ParsePaper(std::string_view text, Paper& paper);

// Writes the pages of the jobs `prns`, one after the other, as one PDF to
// `pdf`. Throws KavError (kDos) when a job cannot be read or the PDF cannot
// be written; no file is left at `pdf` then.
void WritePrintoutPdf(const std::vector<std::filesystem::path>& prns, const PrinterCodes& codes,
                      Paper paper, const std::filesystem::path& pdf);

}  // namespace kav

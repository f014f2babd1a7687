// Renders arbitrary bytes as a print job's pages (a .PRN file read with an
// Epson printer's control strings, then with none) and checks the PDF has a
// page for every page of the job's readable copy. Nothing may crash; a
// failure must be KavError.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "platform/printing/printout_pdf.h"
#include "platform/printing/printout_text.h"
#include "platform/printing/readable_copy.h"
#include "platform/values/error.h"

namespace {

kav::PrinterCodes Epson() {
  kav::PrinterCodes c;
  c.PBLK = "\x1br0";
  c.PRED = "\x1br5";
  c.PGRN = "\x1br6";
  c.PBLU = "\x1br2";
  c.PCOM = "\x0f";
  c.XPCOM = "\x12";
  c.PEXP = "\x1bW1";
  c.XPEXP = "\x1bW0";
  c.PBOLD = "\x1b" "E";
  c.XPBOLD = "\x1b" "F";
  c.PUND = "\x1b-1";
  c.XPUND = "\x1b-0";
  return c;
}

std::vector<std::string> Strings(const kav::PrinterCodes& c) {
  return {c.PBLK, c.PRED, c.PGRN, c.PBLU, c.PCOM, c.XPCOM, c.PEXP,
          c.XPEXP, c.PBOLD, c.XPBOLD, c.PUND, c.XPUND};
}

// The number of "/Type /Page" objects of the PDF (not "/Type /Pages"): its
// pages.
int PdfPages(const std::filesystem::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  const std::string page = "/Type /Page";
  for (size_t at = bytes.find(page); at != std::string::npos; at = bytes.find(page, at + 1)) {
    if (at + page.size() < bytes.size() && bytes[at + page.size()] != 's') ++pages;
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path prn = kav::fuzz::WorkDir() / "FUZZ.PRN";
  const std::filesystem::path txt = kav::fuzz::WorkDir() / "FUZZ.TXT";
  const std::filesystem::path pdf = kav::fuzz::WorkDir() / "FUZZ.PDF";
  kav::fuzz::WriteBytes(prn, std::string_view(reinterpret_cast<const char*>(data), size));
  for (const kav::PrinterCodes& codes : {Epson(), kav::PrinterCodes{}}) {
    try {
      kav::WritePrintoutPdf({prn}, codes, kav::Paper::kA4, pdf);
    } catch (const kav::KavError&) {
      continue;
    }
    if (!kav::WriteReadableCopy(prn, txt, Strings(codes))) std::abort();
    const kav::PrintoutText text(txt);
    if (size > 0 && PdfPages(pdf) != text.pages()) {
      std::fprintf(stderr, "%d PDF pages, %d printed\n", PdfPages(pdf), text.pages());
      std::abort();
    }
  }
  return 0;
}

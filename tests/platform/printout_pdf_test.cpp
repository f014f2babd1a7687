// A print job's pages as PDF, read back by poppler (pdftotext, pdffonts,
// pdfinfo): the text a reader takes from it, its fonts and pages, the
// characters PDF strings must escape, and a document that cannot be written.
#include "platform/printing/printout_pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class PrintoutPdfTest : public testing::TempDirTest {
 protected:
  fs::path Pdf(const std::string& job) {
    WriteFile("KAV00001.PRN", job);
    const fs::path pdf = root() / "KAV00001.PDF";
    PrinterCodes codes;
    codes.PBOLD =
        "\x1b"
        "E";
    codes.XPBOLD =
        "\x1b"
        "F";
    WritePrintoutPdf({root() / "KAV00001.PRN"}, codes, Paper::kA4, pdf);
    return pdf;
  }
};

TEST_F(PrintoutPdfTest, ReadersTakeTheJobsTextFontsAndPagesFromIt) {
  // Brackets and a backslash are PDF's own string characters; a bold word
  // brings in the second font, on the page that uses it only.
  const fs::path pdf =
      Pdf("Fees (net) \\ rebates\r\n\x1b"
          "ETOTAL\x1b"
          "F 1,234.56\r\n\f"
          "page two\r\n\fpage three\r\n");
  EXPECT_EQ(Output("pdfinfo " + pdf.string() + " | grep -E '^Pages:'"), "Pages:           3\n");
  EXPECT_EQ(Output("pdftotext -layout -f 1 -l 1 " + pdf.string() + " - | sed 's/ *$//'"),
            "Fees (net) \\ rebates\nTOTAL 1,234.56\n\f");
  EXPECT_EQ(Output("pdftotext -layout -f 3 -l 3 " + pdf.string() + " - | sed 's/ *$//'"),
            "page three\n\f");
  EXPECT_EQ(Output("pdffonts -l 1 " + pdf.string() + " | tail -n +3 | cut -d' ' -f1"),
            "Courier\nCourier-Bold\n");
  EXPECT_EQ(Output("pdffonts -f 2 -l 3 " + pdf.string() + " | tail -n +3 | cut -d' ' -f1"),
            "Courier\n");
}

TEST_F(PrintoutPdfTest, ADocumentThatCannotBeWrittenIsRefusedAndLeavesNoFile) {
  WriteFile("KAV00001.PRN", "text\r\n");
  const fs::path pdf = root() / "missing" / "KAV00001.PDF";
  EXPECT_THROW(WritePrintoutPdf({root() / "KAV00001.PRN"}, {}, Paper::kA4, pdf), KavError);
  EXPECT_FALSE(fs::exists(pdf));
  // A job that cannot be read leaves no half-made document either.
  const fs::path other = root() / "KAV00002.PDF";
  EXPECT_THROW(WritePrintoutPdf({root() / "NONE.PRN"}, {}, Paper::kA4, other), KavError);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace kav

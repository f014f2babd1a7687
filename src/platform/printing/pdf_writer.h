// A PDF file written a page at a time: each page's content goes to the file,
// compressed, as soon as the page is whole, and only the objects' offsets are
// kept until the end, so that a document of any length costs the memory of
// one page. The pages are text in the standard Courier and Courier-Bold
// fonts (WinAnsi encoding, nothing embedded) and straight lines, which is all
// a printout needs.
//
//   PdfWriter pdf(path);
//   PdfContent page;
//   page.Font(false, 12).Fill(0, 0, 0).Text(36, 800, "TRIAL BALANCE");
//   pdf.AddPage(595.276f, 841.89f, page);
//   pdf.Finish();  // or the file is removed when `pdf` ends
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// The drawing operators of one page, in PDF's own coordinates (points from
// the bottom left corner).
class PdfContent {
 public:
  // The font for the text that follows: Courier, or Courier-Bold when `bold`.
  PdfContent& Font(bool bold, float size);
  // The colour text is filled with, and lines are stroked with.
  PdfContent& Fill(float r, float g, float b);
  PdfContent& Stroke(float r, float g, float b);
  // `text` in WinAnsi bytes, its baseline starting at (x, y).
  PdfContent& Text(float x, float y, std::string_view text);
  // A straight line `width` thick.
  PdfContent& Line(float x0, float y0, float x1, float y1, float width);

  const std::string& ops() const { return ops_; }
  // Which fonts the page uses: bit 0 Courier, bit 1 Courier-Bold.
  unsigned fonts() const { return fonts_; }
  void Clear() {
    ops_.clear();
    fonts_ = 0;
  }

 private:
  void Number(float v);
  // The three components and the operator that sets them ("rg", "RG").
  PdfContent& Colour(float r, float g, float b, const char* op);
  std::string ops_;
  unsigned fonts_ = 0;
};

class PdfWriter {
 public:
  // Creates `file` (replacing one there) and writes the document's start.
  // Throws KavError (kDos) when it cannot be written.
  explicit PdfWriter(const std::filesystem::path& file);
  // A document not finished is removed.
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Appends a page `width` by `height` points drawn by `content`. Throws
  // KavError (kDos) when it cannot be written.
  void AddPage(float width, float height, const PdfContent& content);
  // Writes the page tree, the cross-reference table and the trailer, and
  // closes the file. Throws KavError (kDos), the file removed, when any
  // write of the document failed.
  void Finish();

 private:
  // Starts object `number` at the current offset.
  void BeginObject(uint32_t number);
  void Write(std::string_view bytes);
  [[noreturn]] void Fail(const char* why);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  uint64_t offset_ = 0;
  bool failed_ = false;
  std::vector<uint64_t> offsets_;  // of object n at n - 1
  std::vector<uint32_t> pages_;    // the page objects, in order
  std::string deflated_;           // reused for each page's stream
};

}  // namespace kav

// The objects: 1 the catalog, 2 the page tree (written last, when its pages
// are known), 3 and 4 the two fonts, 5 to 7 the resources a page can have
// (Courier, Courier-Bold, both: a page names only the fonts it uses, as a
// reader listing a document's fonts expects); then each page's content
// stream and the page itself. Numbers are written by
// to_chars, so the document never depends on the process's locale.
#include "platform/printing/pdf_writer.h"

#include <zlib.h>

#include <charconv>
#include <system_error>

#include "platform/values/error.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kCatalog = 1, kPageTree = 2, kCourier = 3, kCourierBold = 4;
constexpr uint32_t kResources = 5;  // + fonts - 1, for the fonts bits 1 to 3
constexpr uint32_t kFirstPageObject = 8;

std::string Decimal(uint64_t n) { return std::to_string(n); }

// `v` to five decimals and a blank, trailing zeros dropped: "12.5 ", "3 ".
void AppendNumber(std::string& out, float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  char* p = end;
  if (ec == std::errc{}) {
    while (p > buf && p[-1] == '0') --p;
    if (p > buf && p[-1] == '.') --p;
  }
  if (ec != std::errc{} || p == buf || (p == buf + 1 && buf[0] == '-')) {
    out += '0';
  } else {
    out.append(buf, p);
  }
  out += ' ';
}

}  // namespace

void PdfContent::Number(float v) { AppendNumber(ops_, v); }

PdfContent& PdfContent::Font(bool bold, float size) {
  ops_ += bold ? "/F2 " : "/F1 ";
  fonts_ |= bold ? 2u : 1u;
  Number(size);
  ops_ += "Tf\n";
  return *this;
}

PdfContent& PdfContent::Fill(float r, float g, float b) { return Colour(r, g, b, "rg\n"); }

PdfContent& PdfContent::Stroke(float r, float g, float b) { return Colour(r, g, b, "RG\n"); }

PdfContent& PdfContent::Colour(float r, float g, float b, const char* op) {
  Number(r);
  Number(g);
  Number(b);
  ops_ += op;
  return *this;
}

PdfContent& PdfContent::Text(float x, float y, std::string_view text) {
  // Each run placed by its own text matrix, inside its own text object, so
  // the runs can come in any order and between lines.
  ops_ += "BT 1 0 0 1 ";
  Number(x);
  Number(y);
  ops_ += "Tm (";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') ops_ += '\\';
    if (c == '\r' || c == '\n') c = ' ';
    ops_ += c;
  }
  ops_ += ") Tj ET\n";
  return *this;
}

PdfContent& PdfContent::Line(float x0, float y0, float x1, float y1, float width) {
  Number(width);
  ops_ += "w ";
  Number(x0);
  Number(y0);
  ops_ += "m ";
  Number(x1);
  Number(y1);
  ops_ += "l S\n";
  return *this;
}

PdfWriter::PdfWriter(const fs::path& file) : path_(file) {
  file_ = std::fopen(file.c_str(), "wb");
  if (file_ == nullptr) Fail("cannot write the PDF");
  // The binary comment tells readers the file holds 8-bit bytes.
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  BeginObject(kCatalog);
  Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  BeginObject(kCourier);
  Write(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\n"
      "endobj\n");
  BeginObject(kCourierBold);
  Write(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>\n"
      "endobj\n");
  BeginObject(kResources);
  Write("<< /Font << /F1 3 0 R >> >>\nendobj\n");
  BeginObject(kResources + 1);
  Write("<< /Font << /F2 4 0 R >> >>\nendobj\n");
  BeginObject(kResources + 2);
  Write("<< /Font << /F1 3 0 R /F2 4 0 R >> >>\nendobj\n");
}

PdfWriter::~PdfWriter() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

void PdfWriter::BeginObject(uint32_t number) {
  if (offsets_.size() < number) offsets_.resize(number, 0);
  offsets_[number - 1] = offset_;
  Write(Decimal(number) + " 0 obj\n");
}

void PdfWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  offset_ += bytes.size();
}

void PdfWriter::AddPage(float width, float height, const PdfContent& content) {
  const uint32_t stream = kFirstPageObject + 2 * static_cast<uint32_t>(pages_.size());
  const uint32_t page = stream + 1;
  const std::string& ops = content.ops();
  uLongf size = compressBound(static_cast<uLong>(ops.size()));
  deflated_.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(deflated_.data()), &size,
                reinterpret_cast<const Bytef*>(ops.data()), static_cast<uLong>(ops.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    Fail("cannot compress a page of the PDF");
  }
  BeginObject(stream);
  Write("<< /Length " + Decimal(size) + " /Filter /FlateDecode >>\nstream\n");
  Write(std::string_view(deflated_.data(), size));
  Write("\nendstream\nendobj\n");

  BeginObject(page);
  std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  AppendNumber(dict, width);
  AppendNumber(dict, height);
  const uint32_t resources = kResources + (content.fonts() == 0 ? 0 : content.fonts() - 1);
  dict += "] /Resources " + Decimal(resources) + " 0 R /Contents " + Decimal(stream) +
          " 0 R >>\nendobj\n";
  Write(dict);
  pages_.push_back(page);
  if (failed_) Fail("cannot write the PDF");
}

void PdfWriter::Finish() {
  BeginObject(kPageTree);
  Write("<< /Type /Pages /Count " + Decimal(pages_.size()) + " /Kids [");
  std::string kids;
  for (size_t i = 0; i < pages_.size(); ++i) {
    kids += (i % 10 == 0) ? "\n" : " ";
    kids += Decimal(pages_[i]) + " 0 R";
    if (kids.size() >= 64 * 1024) {
      Write(kids);
      kids.clear();
    }
  }
  Write(kids);
  Write("\n] >>\nendobj\n");

  const uint64_t xref = offset_;
  Write("xref\n0 " + Decimal(offsets_.size() + 1) + "\n0000000000 65535 f \n");
  std::string table;
  char entry[24];
  for (uint64_t at : offsets_) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += entry;
    if (table.size() >= 64 * 1024) {
      Write(table);
      table.clear();
    }
  }
  Write(table);
  Write("trailer\n<< /Size " + Decimal(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        Decimal(xref) + "\n%%EOF\n");
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !flushed || !closed) {
    std::error_code ec;
    fs::remove(path_, ec);
    Fail("cannot write the PDF");
  }
}

void PdfWriter::Fail(const char* why) {
  failed_ = true;
  throw KavError(ErrorKind::kDos, path_.string(), why);
}

}  // namespace kav

// Each job is read twice, a piece at a time: once to measure it (its widest
// line and its longest page), which chooses the page and the size of the
// characters, and once to draw it. A page is drawn when its form feed is
// read, and written to the file (pdf_writer.h): only that page is held.
#include "platform/printing/printout_pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <system_error>

#include "platform/printing/pdf_writer.h"
#include "platform/values/cp437.h"
#include "platform/values/error.h"
#include "platform/values/pause_point.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr float kMargin = 24;          // points, on every side
constexpr float kCourierWidth = 0.6f;  // of the size, every character
constexpr float kNormalSize = 12;      // 10 characters to the inch
constexpr float kCompressedSize = 7;   // 17.1 characters to the inch
constexpr float kLinePitch = 12;       // 6 lines to the inch at most
// Wider than this is a 132-column page; the heading of a page is 90 wide.
constexpr size_t kNormalColumns = 96;

enum Colour : uint8_t { kBlack, kRed, kGreen, kBlue };

struct Style {
  bool bold = false;
  bool underline = false;
  Colour colour = kBlack;
  bool operator==(const Style&) const = default;
};

struct Cell {
  char c = ' ';
  Style style;
};
using Row = std::vector<Cell>;
using Page = std::vector<Row>;

enum class Action {
  kBlack,
  kRed,
  kGreen,
  kBlue,
  kCompressed,
  kNormalPitch,
  kNone,
  kBold,
  kBoldOff,
  kUnderline,
  kUnderlineOff
};

struct Control {
  std::string bytes;
  Action action;
};

// The job's bytes as rows of styled cells, a page at a time, by the rules of
// the readable copy.
class PageReader {
 public:
  PageReader(const PrinterCodes& codes, std::function<void(Page&)> page_done)
      : page_done_(std::move(page_done)) {
    const std::pair<const std::string*, Action> all[] = {
        {&codes.PBLK, Action::kBlack},      {&codes.PRED, Action::kRed},
        {&codes.PGRN, Action::kGreen},      {&codes.PBLU, Action::kBlue},
        {&codes.PCOM, Action::kCompressed}, {&codes.XPCOM, Action::kNormalPitch},
        {&codes.PEXP, Action::kNone},       {&codes.XPEXP, Action::kNone},
        {&codes.PBOLD, Action::kBold},      {&codes.XPBOLD, Action::kBoldOff},
        {&codes.PUND, Action::kUnderline},  {&codes.XPUND, Action::kUnderlineOff}};
    for (const auto& [bytes, action] : all) {
      if (!bytes->empty()) controls_.push_back({*bytes, action});
    }
    std::stable_sort(controls_.begin(), controls_.end(), [](const Control& a, const Control& b) {
      return a.bytes.size() > b.bytes.size();
    });
    if (!controls_.empty()) longest_ = controls_.front().bytes.size();
    for (const Control& c : controls_) may_begin_[static_cast<uint8_t>(c.bytes[0])] = true;
  }

  void Add(std::string_view bytes) {
    carry_.append(bytes);
    carry_.erase(0, Convert(carry_, false));
  }

  void Finish() {
    Convert(carry_, true);
    carry_.clear();
    if (page_has_bytes_) {
      EndRow();
      page_done_(page_);
    }
  }

 private:
  size_t Convert(std::string_view bytes, bool last) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (may_begin_[static_cast<uint8_t>(bytes[i])]) {
        if (!last && bytes.size() - i < longest_) return i;
        const auto control = std::find_if(
            controls_.begin(), controls_.end(),
            [&](const Control& c) { return bytes.compare(i, c.bytes.size(), c.bytes) == 0; });
        if (control != controls_.end()) {
          Act(control->action);
          i += control->bytes.size();
          continue;
        }
      }
      Put(bytes[i++]);
    }
    return i;
  }

  void Act(Action a) {
    switch (a) {
      case Action::kBlack:
        style_.colour = kBlack;
        break;
      case Action::kRed:
        style_.colour = kRed;
        break;
      case Action::kGreen:
        style_.colour = kGreen;
        break;
      case Action::kBlue:
        style_.colour = kBlue;
        break;
      case Action::kCompressed:  // the page's pitch is chosen by its widest line
      case Action::kNormalPitch:
      case Action::kNone:
        break;
      case Action::kBold:
        style_.bold = true;
        break;
      case Action::kBoldOff:
        style_.bold = false;
        break;
      case Action::kUnderline:
        style_.underline = true;
        break;
      case Action::kUnderlineOff:
        style_.underline = false;
        break;
    }
  }

  void Put(char c) {
    // A page starts, as in the readable copy, with a byte the copy keeps:
    // not a control string, nor a carriage return still waiting to be
    // read as a line end.
    if (c != '\f' && c != '\r') page_has_bytes_ = true;
    if (pending_cr_) {
      pending_cr_ = false;
      if (c == '\n') {
        EndRow();
        return;
      }
      col_ = 0;
    }
    if (c == '\r') {
      pending_cr_ = true;
    } else if (c == '\n') {
      EndRow();
    } else if (c == '\f') {
      EndRow();
      page_done_(page_);
      page_.clear();
      page_has_bytes_ = false;
    } else {
      if (col_ == row_.size()) {
        row_.push_back({c, style_});
      } else if (c != ' ') {
        row_[col_] = {c, style_};
      }
      ++col_;
    }
  }

  void EndRow() {
    page_.push_back(std::move(row_));
    row_.clear();
    col_ = 0;
  }

  std::function<void(Page&)> page_done_;
  std::vector<Control> controls_;
  size_t longest_ = 0;
  std::array<bool, 256> may_begin_{};
  std::string carry_;
  Row row_;
  Page page_;
  size_t col_ = 0;
  bool pending_cr_ = false;
  bool page_has_bytes_ = false;  // a page has been started since the last form feed
  Style style_;
};

void ReadJob(const fs::path& prn, PageReader& reader) {
  std::ifstream in(prn, std::ios::binary);
  if (!in) throw KavError(ErrorKind::kDos, prn.string(), "cannot read the printout");
  std::string buffer(kChunk, '\0');
  bool any = false;
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())), in.gcount() > 0) {
    any = true;
    reader.Add(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
  }
  if (in.bad()) throw KavError(ErrorKind::kDos, prn.string(), "cannot read the printout");
  if (any) reader.Finish();
}

// A character of code page 437 in the fonts' WinAnsi encoding; a question
// mark for those it has not (the box-drawing characters).
char WinAnsi(char c) {
  const auto code = static_cast<uint8_t>(c);
  if (code >= 32 && code < 127) return c;
  if (code < 128) return ' ';
  const char32_t u = Cp437ToUnicode(code);
  if (u >= 0xA0 && u <= 0xFF) return static_cast<char>(u);
  return '?';
}

struct Measure {
  size_t widest = 0;
  size_t rows = 0;
  bool landscape = false;  // a 132-column job, at 17 characters to the inch
};

// Points of the paper, portrait.
struct PaperSize {
  float width, height;
};
PaperSize SizeOf(Paper paper) {
  return paper == Paper::kA4 ? PaperSize{595.276f, 841.89f} : PaperSize{612, 792};
}

void SetColour(PdfContent& content, Colour c, bool fill) {
  float r = 0, g = 0, b = 0;
  if (c == kRed) r = 0.75f;
  if (c == kGreen) g = 0.5f;
  if (c == kBlue) b = 0.75f;
  if (fill) {
    content.Fill(r, g, b);
  } else {
    content.Stroke(r, g, b);
  }
}

class Document {
 public:
  explicit Document(const fs::path& file) : pdf_(file) {}

  void Draw(Page& page, const Measure& m, Paper paper) {
    PausePoint();  // a long job's pages take seconds to draw, and read no table
    PaperSize sheet = SizeOf(paper);
    if (m.landscape) std::swap(sheet.width, sheet.height);
    const float width = sheet.width - 2 * kMargin;
    const float height = sheet.height - 2 * kMargin;
    float size = m.landscape ? kCompressedSize : kNormalSize;
    if (m.widest > 0) size = std::min(size, width / (kCourierWidth * static_cast<float>(m.widest)));
    const float pitch =
        std::min(kLinePitch, height / static_cast<float>(std::max<size_t>(m.rows, 1)));
    size = std::min(size, pitch);
    const float advance = kCourierWidth * size;
    const float top = sheet.height - kMargin;
    // The left margin a whole number of characters, so that a reader that
    // puts text on a grid of the characters' pitch (pdftotext) finds every
    // column where the printout has it.
    const float left = std::max(1.0f, std::round(kMargin / advance)) * advance;

    struct Line {
      float x0, x1, y;
      Colour colour;
    };
    std::vector<Line> underlines;
    content_.Clear();
    std::string run;
    bool first_run = true;
    Style shown;
    for (size_t r = 0; r < page.size(); ++r) {
      const Row& row = page[r];
      const float y = top - static_cast<float>(r) * pitch - size;
      size_t i = 0;
      while (i < row.size()) {
        if (row[i].c == ' ' && !row[i].style.underline) {
          ++i;
          continue;
        }
        // One string per run of a style, its blanks inside it, so that a
        // line's words go out together.
        const Style style = row[i].style;
        size_t end = i;
        while (end < row.size() && row[end].style == style) ++end;
        size_t last = end;
        if (!style.underline) {
          while (last > i && row[last - 1].c == ' ') --last;
        }
        run.clear();
        for (size_t k = i; k < last; ++k) run += WinAnsi(row[k].c);
        const float x = left + static_cast<float>(i) * advance;
        // The font and the colour are set only when they change: most of a
        // page is one of each.
        if (first_run || style.bold != shown.bold) content_.Font(style.bold, size);
        if (first_run || style.colour != shown.colour) SetColour(content_, style.colour, true);
        first_run = false;
        shown = style;
        content_.Text(x, y, run);
        if (style.underline) {
          underlines.push_back(
              {x, x + static_cast<float>(last - i) * advance, y - size * 0.15f, style.colour});
        }
        i = end;
      }
    }
    for (const Line& l : underlines) {
      SetColour(content_, l.colour, false);
      content_.Line(l.x0, l.y, l.x1, l.y, size * 0.06f);
    }
    pdf_.AddPage(sheet.width, sheet.height, content_);
  }

  void Save() { pdf_.Finish(); }

 private:
  PdfWriter pdf_;
  PdfContent content_;  // reused, page after page
};

size_t Width(const Row& row) {
  size_t n = row.size();
  while (n > 0 && row[n - 1].c == ' ' && !row[n - 1].style.underline) --n;
  return n;
}

}  // namespace

bool ParsePaper(std::string_view text, Paper& paper) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "a4") {
    paper = Paper::kA4;
  } else if (lower == "letter") {
    paper = Paper::kLetter;
  } else {
    return false;
  }
  return true;
}

void WritePrintoutPdf(const std::vector<fs::path>& prns, const PrinterCodes& codes, Paper paper,
                      const fs::path& pdf) {
  Document doc(pdf);
  for (const fs::path& prn : prns) {
    Measure m;
    {
      PageReader measure(codes, [&m](Page& page) {
        m.rows = std::max(m.rows, page.size());
        for (const Row& row : page) m.widest = std::max(m.widest, Width(row));
      });
      ReadJob(prn, measure);
      // The heading prints parts of itself compressed: the width decides.
      m.landscape = m.widest > kNormalColumns;
    }
    PageReader draw(codes, [&](Page& page) { doc.Draw(page, m, paper); });
    ReadJob(prn, draw);
  }
  doc.Save();
}

}  // namespace kav

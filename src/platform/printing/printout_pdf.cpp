// Each job is read twice, a piece at a time: once to measure it (its widest
// line and its longest page), which chooses the page and the size of the
// characters, and once to draw it. A page is drawn when its form feed is
// read; only that page is held (libharu keeps the drawn pages until the
// document is saved).
#include "platform/printing/printout_pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <system_error>

#include "platform/values/cp437.h"
#include "platform/values/error.h"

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

void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* status = static_cast<std::pair<HPDF_STATUS, HPDF_STATUS>*>(user);
  if (status->first == 0) *status = {error, detail};
}

class Document {
 public:
  explicit Document(const fs::path& file) : file_(file) {
    doc_ = HPDF_New(OnError, &status_);
    if (doc_ == nullptr) Fail();
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
    regular_ = HPDF_GetFont(doc_, "Courier", "WinAnsiEncoding");
    bold_ = HPDF_GetFont(doc_, "Courier-Bold", "WinAnsiEncoding");
    Check();
  }
  ~Document() {
    if (doc_ != nullptr) HPDF_Free(doc_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  void Draw(Page& page, const Measure& m, Paper paper) {
    HPDF_Page p = HPDF_AddPage(doc_);
    HPDF_Page_SetSize(p, paper == Paper::kA4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_LETTER,
                      m.landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    const float width = HPDF_Page_GetWidth(p) - 2 * kMargin;
    const float height = HPDF_Page_GetHeight(p) - 2 * kMargin;
    float size = m.landscape ? kCompressedSize : kNormalSize;
    if (m.widest > 0) size = std::min(size, width / (kCourierWidth * static_cast<float>(m.widest)));
    const float pitch =
        std::min(kLinePitch, height / static_cast<float>(std::max<size_t>(m.rows, 1)));
    size = std::min(size, pitch);
    const float advance = kCourierWidth * size;
    const float top = HPDF_Page_GetHeight(p) - kMargin;
    // The left margin a whole number of characters, so that a reader that
    // puts text on a grid of the characters' pitch (pdftotext) finds every
    // column where the printout has it.
    const float left = std::max(1.0f, std::round(kMargin / advance)) * advance;

    struct Line {
      float x0, x1, y;
      Colour colour;
    };
    std::vector<Line> underlines;
    HPDF_Page_BeginText(p);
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
        // page is one of each, and libharu holds every page until it saves.
        if (first_run || style.bold != shown.bold) {
          HPDF_Page_SetFontAndSize(p, style.bold ? bold_ : regular_, size);
        }
        if (first_run || style.colour != shown.colour) SetColour(p, style.colour, true);
        first_run = false;
        shown = style;
        HPDF_Page_TextOut(p, x, y, run.c_str());
        if (style.underline) {
          underlines.push_back(
              {x, x + static_cast<float>(last - i) * advance, y - size * 0.15f, style.colour});
        }
        i = end;
      }
    }
    HPDF_Page_EndText(p);
    for (const Line& l : underlines) {
      SetColour(p, l.colour, false);
      HPDF_Page_SetLineWidth(p, size * 0.06f);
      HPDF_Page_MoveTo(p, l.x0, l.y);
      HPDF_Page_LineTo(p, l.x1, l.y);
      HPDF_Page_Stroke(p);
    }
    Check();
  }

  void Save() {
    HPDF_SaveToFile(doc_, file_.c_str());
    if (status_.first != 0) {
      std::error_code ec;
      fs::remove(file_, ec);
      Fail();
    }
  }

 private:
  static void SetColour(HPDF_Page p, Colour c, bool fill) {
    float r = 0, g = 0, b = 0;
    if (c == kRed) r = 0.75f;
    if (c == kGreen) g = 0.5f;
    if (c == kBlue) b = 0.75f;
    if (fill) {
      HPDF_Page_SetRGBFill(p, r, g, b);
    } else {
      HPDF_Page_SetRGBStroke(p, r, g, b);
    }
  }
  void Check() {
    if (status_.first != 0) Fail();
  }
  [[noreturn]] void Fail() {
    char detail[64];
    std::snprintf(detail, sizeof detail, "cannot write the PDF (libharu error %04X)",
                  static_cast<unsigned>(status_.first));
    throw KavError(ErrorKind::kDos, file_.string(), detail);
  }

  fs::path file_;
  std::pair<HPDF_STATUS, HPDF_STATUS> status_{0, 0};
  HPDF_Doc doc_ = nullptr;
  HPDF_Font regular_ = nullptr;
  HPDF_Font bold_ = nullptr;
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

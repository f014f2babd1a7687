#include "shell/report_arguments.h"

#include <charconv>

#include "platform/terminal/edit_mask.h"
#include "platform/values/text.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

// `text` typed into a text field of `picture` and `width` over the value it
// offers, as the form types it: each character replaces the one at its
// position and the rest of the offered value stays ("4" over "ZZZZ-99-99"
// gives "4ZZZ-99-99"). The fixed characters of the template may be typed or
// left out; each other character must be one the position accepts. False
// when it does not fit.
bool TypeText(std::string_view text, std::string_view picture, int width, std::string_view offered,
              std::string& out) {
  EditMask mask = EditMask::Parse(picture);
  mask.SetDefaultTemplate(width > 0 ? width : static_cast<int>(text.size()), 'X');
  const std::string& tmpl = mask.tmpl();
  out.assign(tmpl.size(), ' ');
  for (size_t pos = 0; pos < out.size() && pos < offered.size(); ++pos) out[pos] = offered[pos];
  if (mask.upper()) out = UpperCp437(out);
  size_t at = 0;
  for (int pos = 0; pos < mask.width(); ++pos) {
    if (!mask.Editable(pos)) {
      out[static_cast<size_t>(pos)] = tmpl[static_cast<size_t>(pos)];
      if (at < text.size() && text[at] == tmpl[static_cast<size_t>(pos)]) ++at;
      continue;
    }
    if (at >= text.size()) continue;  // the offered value stays, as on the screen
    const char c = mask.Accept(pos, text[at]);
    if (c == 0 && text[at] != ' ') return false;
    out[static_cast<size_t>(pos)] = c == 0 ? ' ' : c;
    ++at;
  }
  if (mask.upper()) out = UpperCp437(out);
  return at == text.size();
}

// A whole number typed into a numeric field: digits with an optional
// leading minus, no wider than the picture.
bool TypeNumber(std::string_view text, std::string_view picture, double& out) {
  // The minus counts towards the width: a picture of "99999" takes "-9999" but not "-99999".
  if (text.empty() || text.size() > EditMask::Parse(picture).tmpl().size()) return false;
  long long value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [stop, ec] = std::from_chars(begin, end, value);
  // Trailing characters, a leading plus or blank, and a number too large for long long all fail
  // here.
  if (ec != std::errc() || stop != end) return false;
  out = static_cast<double>(value);
  return true;
}

Refusal Refuse(std::string message) { return Refusal(std::move(message)); }

}  // namespace

Date ParseReportDate(std::string_view text, DateStyle style) {
  // Only this exact shape is read as year first; "31-01-2026" has its dashes elsewhere and goes to
  // CTOD. Each part must be used up to its end, so "20x6-01-31" gives the empty date.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    int y = 0, m = 0, d = 0;
    const char* p = text.data();
    if (std::from_chars(p, p + 4, y).ptr != p + 4 ||
        std::from_chars(p + 5, p + 7, m).ptr != p + 7 ||
        std::from_chars(p + 8, p + 10, d).ptr != p + 10) {
      return Date();
    }
    return Date::FromYmd(y, m, d);
  }
  return CTOD(text, style);
}

// The names pair with prompts by index, so each case must keep the order of RangePrompts in
// report_frame.cpp. For kAccountScan that is match, start, finish, from, to.
std::vector<std::string> ReportRangeOptions(ReportRanges ranges) {
  const std::vector<std::string> dates = {"start", "finish"};
  const std::vector<std::string> codes = {"from", "to"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  switch (ranges) {
    case ReportRanges::kNone:
      return {};
    case ReportRanges::kAccounts:
    case ReportRanges::kHeadings:
    case ReportRanges::kSubHeadings:
    case ReportRanges::kAccountCodes:
      return codes;
    case ReportRanges::kBatches:
    case ReportRanges::kBatchStatus:
      return join(dates, {"from-batch", "to-batch"});
    case ReportRanges::kDatedAccounts:
      return join(dates, codes);
    case ReportRanges::kAccountScan:
      return join({"match"}, join(dates, codes));
  }
  return {};
}

Refusal FillReportForm(const Session& s, const ReportSpec& spec, ReportParams& p,
                       const std::map<std::string, std::string>& typed,
                       const std::vector<ReportPrompt>& extra,
                       const std::vector<std::string>& extra_options) {
  ReportFormPrompts form(s, spec, p, extra);
  std::vector<std::string> names = ReportRangeOptions(spec.ranges);
  names.insert(names.end(), extra_options.begin(), extra_options.end());
  const std::vector<ReportPrompt>& prompts = form.prompts();

  for (const auto& [option, text] : typed) {
    size_t i = 0;
    while (i < names.size() && i < prompts.size() && names[i] != option) ++i;
    if (i >= names.size() || i >= prompts.size()) return Refuse("unknown option --" + option);
    const ReportPrompt& prompt = prompts[i];
    const std::string shown = "--" + option + " " + text;
    switch (prompt.value.kind) {
      case ValueKind::kText: {
        std::string value;
        const FieldValue offered = prompt.value.get();
        const std::string* offered_text = std::get_if<std::string>(&offered);
        if (!TypeText(text, prompt.picture, prompt.value.width,
                      offered_text != nullptr ? *offered_text : std::string(), value)) {
          return Refuse(shown + ": does not fit the field " + prompt.picture);
        }
        prompt.value.set(value);
        break;
      }
      case ValueKind::kNumber: {
        double value = 0;
        if (!TypeNumber(text, prompt.picture, value)) {
          return Refuse(shown + ": not a number of the field " + prompt.picture);
        }
        prompt.value.set(value);
        break;
      }
      case ValueKind::kDate: {
        const Date value = ParseReportDate(text, s.date_style);
        if (value.IsEmpty()) return Refuse(shown + ": Invalid date");
        prompt.value.set(value);
        break;
      }
      case ValueKind::kMoney:
      case ValueKind::kLogical:
        return Refuse(shown + ": not an option of this report");
    }
    // The field's own check says why on the message line, as on the screen.
    if (prompt.valid && !prompt.valid()) {
      return Refuse(shown + ": " + std::string(Trim(s.screen.RowText(kMessageRow))));
    }
  }
  form.Accept();
  return {};
}

}  // namespace kav

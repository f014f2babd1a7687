#include "shell/report_frame.h"

#include <optional>
#include <utility>

#include "ledger/account_code.h"
#include "ledger/periods.h"
#include "platform/values/error.h"
#include "platform/terminal/keys.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/report_page.h"
#include "shell/screen_rows.h"
#include "shell/work_files.h"

namespace kav {
namespace {

constexpr int kInfoCol = 21;
constexpr std::string_view kInfoText = "Please enter the following information";

// The range prompts of a layout. Account codes are typed expanded, through
// the mask, and held in `from` and `to` until the form is accepted.
std::vector<ReportPrompt> DatePrompts(ReportParams& p) {
  return {{"Start Date", 14, 19, Bind(p.SDATE), "", 1},
          {"Finish Date", 14, 41, Bind(p.EDATE), "", 1}};
}

std::vector<ReportPrompt> RangePrompts(const Session& s, ReportRanges ranges, ReportParams& p,
                                       std::string& from, std::string& to) {
  const AccountFormat& f = s.accfmt;
  auto code_pair = [&from, &to](std::string from_label, int from_col, std::string to_label,
                                int to_col, const std::string& picture) {
    return std::vector<ReportPrompt>{{std::move(from_label), 16, from_col, Bind(from), picture, 2},
                                     {std::move(to_label), 16, to_col, Bind(to), picture, 2}};
  };
  auto join = [](std::vector<ReportPrompt> a, std::vector<ReportPrompt> b) {
    for (ReportPrompt& x : b) a.push_back(std::move(x));
    return a;
  };
  switch (ranges) {
    case ReportRanges::kNone:
      return {};
    case ReportRanges::kAccounts:
      return code_pair("From Code", 20, "to Code", 42, f.ACCMASK);
    case ReportRanges::kBatches:
      return join(DatePrompts(p), {{"From batch  ", 16, 23, Bind(p.BFROM), "99999", 3},
                                   {"to batch  ", 16, 43, Bind(p.BTO), "99999", 3}});
    case ReportRanges::kBatchStatus:
      return join(DatePrompts(p), {{"From  batch ", 16, 24, Bind(p.BFROM), "9999", 3},
                                   {"to  batch ", 16, 43, Bind(p.BTO), "9999", 3}});
    case ReportRanges::kHeadings:
      return code_pair("From Heading Code ", 17, "to Heading Code ", 42, f.ACCHEDMSK);
    case ReportRanges::kSubHeadings:
      return code_pair("From Heading Code ", 15, "to Heading Code ", 43, f.SHDMASK);
    case ReportRanges::kAccountCodes:
      return code_pair("From Account Code ", 13, "to Account Code ", 43, f.ACCMASK);
    case ReportRanges::kDatedAccounts:
      return join(DatePrompts(p), code_pair("From account", 17, "to account", 41, f.ACCMASK));
    case ReportRanges::kAccountScan:
      return join({{"Match :", 12, 31, Bind(p.MATCH), f.WLDMASK, 0}},
                  join(DatePrompts(p), code_pair("From account", 17, "to account", 41, f.ACCMASK)));
  }
  return {};
}

bool TypesAccountCodes(ReportRanges ranges) {
  return ranges == ReportRanges::kAccounts || ranges == ReportRanges::kAccountCodes ||
         ranges == ReportRanges::kDatedAccounts || ranges == ReportRanges::kAccountScan;
}

int FieldCol(const ReportPrompt& prompt) {
  return prompt.col + static_cast<int>(prompt.label.size()) + 1;
}

// Swaps each pair whose start lies above its finish. Both ends of a pair hold
// values of one kind, so the comparison is that of the kind (text by
// unsigned character code, numbers, dates).
void SwapReversedRanges(const std::vector<ReportPrompt>& prompts) {
  for (size_t i = 0; i < prompts.size(); ++i) {
    if (prompts[i].pair == 0) continue;
    for (size_t j = i + 1; j < prompts.size(); ++j) {
      if (prompts[j].pair != prompts[i].pair) continue;
      const FieldValue start = prompts[i].value.get();
      const FieldValue finish = prompts[j].value.get();
      if (finish < start) {
        prompts[i].value.set(finish);
        prompts[j].value.set(start);
      }
      break;
    }
  }
}

// The value of a field as the form shows it, for the redisplay in INFO.
void ShowValue(Session& s, const ReportPrompt& prompt) {
  const FieldValue v = prompt.value.get();
  const int col = FieldCol(prompt);
  if (const auto* text = std::get_if<std::string>(&v)) {
    SayPic(s, prompt.row, col, *text, prompt.picture);
  } else if (const auto* number = std::get_if<double>(&v)) {
    SayPic(s, prompt.row, col, *number, prompt.picture);
  } else if (const auto* money = std::get_if<Money>(&v)) {
    SayPic(s, prompt.row, col, *money, prompt.picture);
  } else if (const auto* date = std::get_if<Date>(&v)) {
    Say(s, prompt.row, col, DTOC(*date, s.date_style));
  }
}

}  // namespace

ReportParams DefaultReportParams(const Session& s, ReportRanges ranges) {
  const AccountFormat& f = s.accfmt;
  ReportParams p;
  p.SDATE = s.cal.FIRSTDATE;
  p.EDATE = PEREND(s.cal, s.cal.MAXPERIODS);
  p.MATCH = f.WILDACC;
  switch (ranges) {
    case ReportRanges::kHeadings:
      p.CODESTART = f.ACCHEDMIN;
      p.CODEFINISH = f.ACCHEDMAX;
      break;
    case ReportRanges::kSubHeadings:
      p.CODESTART = f.ACCHEDMIN + "-" + f.ACCSUBMIN;
      p.CODEFINISH = f.ACCHEDMAX + "-" + f.ACCSUBMAX;
      break;
    default:
      p.CODESTART = COMACC(f.MINACC);
      p.CODEFINISH = COMACC(f.MAXACC);
      break;
  }
  if (ranges == ReportRanges::kBatchStatus) {
    p.BFROM = 0;
    p.BTO = 9999;
  } else {
    p.BFROM = -9999;
    p.BTO = 99999;
  }
  return p;
}

ReportFormPrompts::ReportFormPrompts(const Session& s, const ReportSpec& spec, ReportParams& p,
                                     const std::vector<ReportPrompt>& extra)
    : p_(p),
      expanded_(TypesAccountCodes(spec.ranges)),
      from_(expanded_ ? EXPACC(p.CODESTART) : p.CODESTART),
      to_(expanded_ ? EXPACC(p.CODEFINISH) : p.CODEFINISH),
      prompts_(RangePrompts(s, spec.ranges, p, from_, to_)) {
  for (const ReportPrompt& e : extra) prompts_.push_back(e);
}

void ReportFormPrompts::Accept() {
  SwapReversedRanges(prompts_);
  p_.CODESTART = expanded_ ? COMACC(from_) : from_;
  p_.CODEFINISH = expanded_ ? COMACC(to_) : to_;
}

bool ReportForm(Session& s, const ReportSpec& spec, ReportParams& p,
                const std::vector<ReportPrompt>& extra) {
  if (NOPRINTER(s)) return false;
  MENUT(s, spec.screen_title);
  ESCQUIT(s);
  SetColour(s, s.NORMAL);

  ReportFormPrompts form_prompts(s, spec, p, extra);
  const std::vector<ReportPrompt>& prompts = form_prompts.prompts();

  s.screen.Say(spec.first_row, kInfoCol, kInfoText);
  Form form = NewForm(s);
  for (const ReportPrompt& prompt : prompts) {
    s.screen.Say(prompt.row, prompt.col, prompt.label);
    FormField& field = form.Get(prompt.row, FieldCol(prompt), prompt.value, prompt.picture);
    if (prompt.valid) field.Valid(prompt.valid);
  }
  const int key = form.Read();
  ClearBoxRow(s, kQuitRow);
  if (key == kKeyEsc) return false;

  form_prompts.Accept();
  SetColour(s, s.INFO);
  for (const ReportPrompt& prompt : prompts) ShowValue(s, prompt);
  SetColour(s, s.NORMAL);
  return true;
}

bool ConfirmReport(Session& s, const ReportSpec& spec, ReportParams& p) {
  if (!GETYN(s, spec.question)) return false;
  if (spec.paged_question) p.PAGED = GETPC(s);
  return true;
}

bool AskReport(Session& s, const ReportSpec& spec, ReportParams& p,
               const std::vector<ReportPrompt>& extra) {
  return ReportForm(s, spec, p, extra) && ConfirmReport(s, spec, p);
}

void PleaseWait(Session& s, bool on) {
  s.screen.Say(10, 30, on ? std::string("Please wait...") : std::string(14, ' '));
  s.keyboard.Refresh();
}

void RunReport(Session& s, const std::vector<std::string>& work_files,
               const std::function<void()>& report) {
  std::optional<std::string> failure;
  // The first damaged table the report opens, whichever part of it opens it.
  Refusal damage;
  try {
    const DamageWatch watch([&damage](const Table& table) {
      if (!damage) damage = DamageNotice({&table});
    });
    report();
  } catch (const KavError& e) {
    failure = e.what();
  }
  // Ending the job writes the rest of its file and its readable copy and
  // names the job on the message line; an error that stopped the report is
  // the line to leave there. Otherwise a damaged table the report read takes
  // the job's place: what was printed may lack records, which matters more
  // than where it went, and the job stays listed under F8.
  try {
    SetDevicePrinter(s, false);
  } catch (const KavError& e) {
    if (!failure) failure = e.what();
  }
  for (const std::string& file : work_files) DELFILE(s, file);
  if (failure) {
    ERRLST(s, *failure);
  } else if (damage) {
    ERRLST(s, damage.message);
  }
  SetColour(s, s.NORMAL);
}

}  // namespace kav

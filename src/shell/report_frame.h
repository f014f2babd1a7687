// The frame every printed report shares: the printer test, the parameter
// form with its range prompts, the confirmation, the paged-or-continuous
// question, "Please wait...", the page counter, and output on the printer
// with the work files erased however the report ends.
//
// A report screen runs, in this order:
//
//   ReportParams p = DefaultReportParams(s, ReportRanges::kAccounts);
//   RunReport(s, {"temp.ntx"}, [&] {
//     if (!AskReport(s, kSpec, p)) return;   // steps 1 to 9; false: nothing to print
//     PleaseWait(s, true);  ...select...  PleaseWait(s, false);
//     SetDevicePrinter(s, true);              // output on the printer from here
//     ReportPages pages(s, kSpec);            // PAGE 1, LINE beyond the page
//     ...print...
//   });
//
// The parameters are a plain structure, so that a program without screens
// can fill it and call the printing part of a report itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/values/date.h"
#include "platform/terminal/form_binding.h"
#include "shell/session.h"

namespace kav {

// What a report is run on. Account codes are compact (COMACC applied) once
// the form is read; heading ranges hold the heading codes as typed.
struct ReportParams {
  std::string CODESTART, CODEFINISH;
  Date SDATE, EDATE;
  int BFROM = 0, BTO = 0;
  std::string MATCH;   // an account pattern with "?" wildcards (account scan)
  bool PAGED = false;  // the answer to GETPC
  // Which statements the profit and loss report prints: "P" profit and
  // loss, "B" balance sheet, "A" both, anything else neither.
  std::string ANS = "A";
};

// The range prompts of the general-ledger reports, one set per layout.
enum class ReportRanges {
  kNone,            // the report declares its own prompts only
  kAccounts,        // "From Code" / "to Code" (chart, trial balance, P&L)
  kBatches,         // dates and "From batch  " / "to batch  " (batch report)
  kBatchStatus,     // dates and "From  batch " / "to  batch " (batch status)
  kHeadings,        // "From Heading Code " / "to Heading Code ", ACCHEDMSK
  kSubHeadings,     // the same labels further out, SHDMASK
  kAccountCodes,    // "From Account Code " / "to Account Code "
  kDatedAccounts,   // dates and "From account" / "to account"
  kAccountScan,     // kDatedAccounts and "Match :"
};

// The defaults of a layout: codes MINACC to MAXACC (the heading forms for
// heading ranges), dates FIRSTDATE to PEREND(MAXPERIODS), batches -9999 to
// 99999 (kBatches) or 0 to 9999 (kBatchStatus), the pattern WILDACC.
ReportParams DefaultReportParams(const Session& s, ReportRanges ranges);

// One entry field of a parameter form: the label at (row, col), the field
// one blank after it. Prompts that share a non-zero `pair` are a range, the
// first its start: a range entered backwards is swapped. The layouts of
// ReportRanges use pairs 1 to 9; a report's own prompts number theirs from 10.
// A `valid` check, run on leaving the field, shows its own message and keeps
// the cursor there when it returns false.
struct ReportPrompt {
  ReportPrompt(std::string label_, int row_, int col_, Binding value_, std::string picture_ = "",
               int pair_ = 0, std::function<bool()> valid_ = nullptr)
      : label(std::move(label_)),
        row(row_),
        col(col_),
        value(std::move(value_)),
        picture(std::move(picture_)),
        pair(pair_),
        valid(std::move(valid_)) {}

  std::string label;
  int row = 0;
  int col = 0;
  Binding value;
  std::string picture;
  int pair = 0;
  std::function<bool()> valid;
};

// The frame values of one report.
struct ReportSpec {
  std::string_view screen_title;  // MENUT
  int first_row = 14;             // "Please enter the following information"
  std::string_view question;      // GETYN, "? (Y/N) " added
  bool paged_question = false;    // GETPC after the confirmation
  std::string_view name;          // the printed report name (PRTITLE)
  int break_margin = 4;           // a new page once LINE > PAGELEN - break_margin
  int first_line = 1;             // LINE starts at PAGELEN + first_line
  ReportRanges ranges = ReportRanges::kNone;
};

// The prompts of a report's form: those of spec.ranges bound to `p`, the
// account codes among them held in their typed (expanded) form, followed by
// `extra`. Filled by the screen (ReportForm) or by the command line
// (report_arguments.h); Accept then turns round each range entered
// backwards and compacts the account codes into `p`, the same way for both.
class ReportFormPrompts {
 public:
  ReportFormPrompts(const Session& s, const ReportSpec& spec, ReportParams& p,
                    const std::vector<ReportPrompt>& extra = {});
  ReportFormPrompts(const ReportFormPrompts&) = delete;  // the bindings point into it
  ReportFormPrompts& operator=(const ReportFormPrompts&) = delete;

  const std::vector<ReportPrompt>& prompts() const { return prompts_; }
  // Steps 5 and 7.
  void Accept();

 private:
  ReportParams& p_;
  bool expanded_;
  std::string from_, to_;  // account codes as typed
  std::vector<ReportPrompt> prompts_;
};

// Steps 1 to 7: NOPRINTER (false at once when the printer is not ready, its
// message shown), the title and "ESC to QUIT", the prompts of spec.ranges
// bound to `p` followed by `extra`, one form, row 21 cleared; Esc gives
// false. Then ranges entered backwards are swapped, the values shown again in
// INFO over their fields, and account codes compacted with COMACC.
bool ReportForm(Session& s, const ReportSpec& spec, ReportParams& p,
                const std::vector<ReportPrompt>& extra = {});

// Steps 8 and 9: GETYN with spec.question (false for No or Esc), then GETPC
// into p.PAGED when spec.paged_question.
bool ConfirmReport(Session& s, const ReportSpec& spec, ReportParams& p);

// ReportForm, then ConfirmReport.
bool AskReport(Session& s, const ReportSpec& spec, ReportParams& p,
               const std::vector<ReportPrompt>& extra = {});

// "Please wait..." at row 10, column 30 (on), or 14 blanks there (off).
void PleaseWait(Session& s, bool on);

// Runs a report: `report` from its first prompt to its last line. However it
// ends (printed, No, Esc, or a table error, whose text goes to the message
// line), output is switched back to the screen, which ends the print job and
// names it on the message line (a spool that cannot be written is reported
// instead), and each work file ("temp.dbf", "temp.ntx", ...) is erased with
// DELFILE. The error that stopped a report outlasts the job's name; else a
// damaged table the report opened (DamageNotice) is named in its place, once,
// the report having printed what it could read.
void RunReport(Session& s, const std::vector<std::string>& work_files,
               const std::function<void()>& report);

// The page model: PAGE from 1, LINE beyond the page end so that the first
// line starts a page, and the break test against the report's threshold.
struct ReportPages {
  ReportPages(const Session& s, const ReportSpec& spec)
      : PAGE(1), LINE(s.PAGELEN + spec.first_line), threshold(s.PAGELEN - spec.break_margin),
        start(LINE) {}
  bool Full() const { return LINE > threshold; }
  // True once a page has been started (LINE has left its starting value).
  bool Started() const { return LINE != start; }

  int PAGE;
  int LINE;
  int threshold;
  int start;
};

}  // namespace kav

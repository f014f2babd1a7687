/*
 * Prints the audit table in its stored order, limited to a range of UTC days, and prints the
 * findings of a trail check. Both printouts hand every entry to the row output whole, then wrap
 * the same text to the page width with Pieces. Pages are started only when a line is about to be
 * printed, and the closing form feed depends on that, so an empty result prints nothing.
 */
#include "reports/audit_trail_report.h"

#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/text.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_rows.h"

namespace kav {

const ReportSpec kAuditTrailSpec{
    "AUDIT TRAIL", 14, "Print the audit trail", false, "AUDIT TRAIL", 4, 1, ReportRanges::kNone};
const ReportSpec kAuditVerifySpec{
    "AUDIT TRAIL CHECK", 14, "Check the audit trail", false, "AUDIT TRAIL CHECK", 4, 1,
    ReportRanges::kNone};

namespace {

constexpr size_t kTextWidth = 70;  // from column 8 to column 77

// `text` in pieces of at most kTextWidth, cut at a blank where there is one.
std::vector<std::string> Pieces(std::string_view text) {
  std::vector<std::string> out;
  while (text.size() > kTextWidth) {
    // The search includes position 70, so a piece of exactly 70 characters followed by a blank
    // stays whole. A text of 100 characters whose last blank in reach is at 64 gives a piece of
    // 64, and the remaining 35 follow once that blank is trimmed. Without a usable blank the cut
    // falls at 70, which also guarantees that the loop advances.
    size_t cut = text.rfind(' ', kTextWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kTextWidth;
    out.emplace_back(text.substr(0, cut));
    text = TrimLeft(text.substr(cut));
  }
  if (!text.empty()) out.emplace_back(text);
  return out;
}

std::string UserOf(int64_t slot) { return slot == 0 ? "manager" : "user " + std::to_string(slot); }

// The UTC day of a record's "YYYY-MM-DD HH:MM:SS".
Date UtcDay(const std::string& utc) {
  // Text too short to hold a day gives the empty date, and the substr calls below stay within
  // range. "2024-03-05 10:00:00" becomes "20240305".
  if (utc.size() < 10) return {};
  return Date::FromDtos(utc.substr(0, 4) + utc.substr(5, 2) + utc.substr(8, 2));
}

}  // namespace

void PrintAuditTrail(Session& s, const AuditTrailParams& p) {
  ReportPages pages(s, kAuditTrailSpec);
  int& LINE = pages.LINE;
  RowColumns(s, {"record", "utc", "session_date", "user", "function", "what", "old", "new", "batch",
                 "seal", "chain"});
  const std::string name = AuditTableName(s.PROJID);
  // The column names have already gone to the row output, so a missing table gives a row listing
  // with no rows.
  if (!s.dir.Exists(name, ".DBF")) return;
  Table audit = Table::Open(s.dir, name);
  auto heading = [&] {
    PRTITLE(s, kAuditTrailSpec.name, pages.PAGE);
    Say(s, 5, 0, "Record  When (UTC)           Date      User     Function");
    Say(s, 6, 0, "------  -------------------  --------  -------  ----------");
    ++pages.PAGE;
    LINE = 7;
  };
  // Prints an indented line with its own page test, so a long record carries on under a fresh
  // heading.
  auto line = [&](const std::string& text) {
    if (pages.Full()) heading();
    Say(s, LINE++, 8, text);
  };
  for (audit.GoTop(); !audit.Eof(); audit.Skip()) {
    const std::string utc(TrimRight(audit.Str("AUDUTC")));
    const Date day = UtcDay(utc);
    if (!p.start.IsEmpty() && day < p.start) continue;
    if (!p.finish.IsEmpty() && day > p.finish) continue;
    const int64_t seq = audit.Int("AUDSEQ");
    const Date session_date = audit.DateOf("AUDDATE");
    const std::string function(TrimRight(audit.Str("AUDFUNC")));
    const std::string what(TrimRight(audit.Str("AUDWHAT")));
    const std::string old_value(TrimRight(audit.Str("AUDOLD")));
    const std::string new_value(TrimRight(audit.Str("AUDNEW")));
    const int64_t batch = audit.Int("AUDBATCH");
    const std::string seal(TrimRight(audit.Str("AUDSEAL")));
    RowOut(s, {std::to_string(seq), utc, RowDate(session_date), UserOf(audit.Int("AUDUSER")),
               RowText(function), RowText(what), RowText(old_value), RowText(new_value),
               batch == 0 ? "" : std::to_string(batch), seal,
               std::string(TrimRight(audit.Str("AUDCHAIN")))});
    // Keeps a record's first line from standing alone at the foot of a page. With a threshold of
    // 60, row 58 still has room for two lines, while row 59 starts a new page.
    if (pages.Full() || LINE + 2 > pages.threshold) heading();
    // Right-aligns the number in six characters: 42 gets four blanks. The min stops the unsigned
    // subtraction from wrapping round when the number has more than six digits.
    const std::string first =
        std::string(6 - std::min<size_t>(6, std::to_string(seq).size()), ' ') +
        std::to_string(seq) + "  " + Padded(utc, 19) + "  " +
        Padded(session_date.IsEmpty() ? "" : DTOC(session_date, s.date_style), 8) + "  " +
        Padded(UserOf(audit.Int("AUDUSER")), 7) + "  " + function;
    Say(s, LINE++, 0, first);
    for (const std::string& piece : Pieces(what)) line(piece);
    if (!old_value.empty()) {
      for (const std::string& piece : Pieces("old: " + old_value)) line(piece);
    }
    if (!new_value.empty()) {
      for (const std::string& piece : Pieces("new: " + new_value)) line(piece);
    }
    if (batch != 0) line("seal of batch " + std::to_string(batch) + ": " + seal);
  }
  if (pages.Started()) Eject(s);
}

void PrintAuditVerdict(Session& s, const TrailVerdict& v) {
  ReportPages pages(s, kAuditVerifySpec);
  int& LINE = pages.LINE;
  RowColumns(s, {"finding"});
  for (const std::string& finding : VerdictLines(v)) {
    RowOut(s, {finding});
    for (const std::string& piece : Pieces(finding)) {
      // The test is made for each piece, so one long finding may run over a page end.
      if (pages.Full()) {
        PRTITLE(s, kAuditVerifySpec.name, pages.PAGE);
        ++pages.PAGE;
        LINE = 5;
      }
      Say(s, LINE++, 2, piece);
    }
  }
  if (pages.Started()) Eject(s);
}

}  // namespace kav

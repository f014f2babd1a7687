// The audit trail printed (kav-report audit-trail): every record made from
// `start` to `finish` (UTC days, both included), who, in which function and
// what, with the old and new values and the seal where a record has them;
// and the check of the trail printed (kav-report verify), its findings one
// line each.
#pragma once

#include "ledger/audit_verify.h"
#include "platform/values/date.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kAuditTrailSpec;
extern const ReportSpec kAuditVerifySpec;

struct AuditTrailParams {
  Date start;   // empty: from the first record
  Date finish;  // empty: to the last
};

// Prints the trail on the printer (or hands its rows to Session::rows).
void PrintAuditTrail(Session& s, const AuditTrailParams& p);

// Prints the findings of `v` (VerdictLines), its summary last.
void PrintAuditVerdict(Session& s, const TrailVerdict& v);

}  // namespace kav

#include "shell/damaged_tables.h"

#include "ledger/audit_trail.h"
#include "shell/frame.h"

namespace kav {

bool ReportDamage(Session& s, const std::vector<const Table*>& tables) {
  // A change would also add to the audit trail, which must be sound too.
  Refusal damage = DamageNotice(tables);
  if (!damage) damage = AuditDamage(s);
  if (damage) ERRLST(s, damage.message);
  return static_cast<bool>(damage);
}

}  // namespace kav

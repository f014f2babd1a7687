#include "shell/damaged_tables.h"

#include "shell/frame.h"

namespace kav {

bool ReportDamage(Session& s, const std::vector<const Table*>& tables) {
  const Refusal damage = DamageNotice(tables);
  if (damage) ERRLST(s, damage.message);
  return static_cast<bool>(damage);
}

}  // namespace kav

#include "repair/repair_damage.h"

#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"

namespace kav {

bool RefusedForDamage(Session& s, const std::vector<std::string>& tables) {
  for (const std::string& name : tables) {
    if (!s.dir.Exists(name, ".DBF")) continue;
    try {
      const Table table = Table::Open(s.dir, name);
      if (const Refusal damage = DamageNotice({&table}, kUseReindexFirst)) {
        ERRLST(s, damage.message);
        return true;
      }
    } catch (const KavError&) {
      // Not a table at all: the repair's own open reports it.
    }
  }
  return false;
}

}  // namespace kav

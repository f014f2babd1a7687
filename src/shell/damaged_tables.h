// The damage of a table that a screen reads, named on the message line: the
// line DamageNotice (ledger/damage_notice.h) gives.
#pragma once

#include <vector>

#include "ledger/damage_notice.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// DamageNotice shown on the message line. True when a table is damaged: a
// change then goes no further; a screen that only shows the tables reads on.
bool ReportDamage(Session& s, const std::vector<const Table*>& tables);

}  // namespace kav

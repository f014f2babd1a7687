// The check the typed records of the ledger's tables make before writing: a
// number too wide for its field is refused with the table layer's own error
// before any field of the record changes.
#pragma once

#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

// Throws the KavError that storing `value` in the N field `field` of `t`
// throws when the value does not fit it; nothing is written either way.
inline void RequireFits(Table& t, std::string_view field, Money value) {
  if (!t.Fits(field, value)) t.SetMoney(field, value);
}
inline void RequireFits(Table& t, std::string_view field, int value) {
  if (!t.Fits(field, Money::FromCents(int64_t{value} * 100))) t.SetInt(field, value);
}

}  // namespace kav

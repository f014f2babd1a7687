// Entry fields on the fields of a table's current record: the binding reads
// and replaces the field through the table, whatever its type.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/terminal/form_binding.h"

namespace kav {

// `table` must outlive the read; the record is the one current when the
// field is entered and left. An N field with more than two decimals is read
// as a plain number.
inline Binding BindField(Table& table, std::string_view field_name) {
  Binding b;
  const std::string field(field_name);
  b.name = field;
  const int index = table.FieldIndex(field);
  const FieldDef def = index >= 0 ? table.fields()[index] : FieldDef{field, FieldType::kChar, 1, 0};
  Table* t = &table;
  switch (def.type) {
    case FieldType::kChar:
      b.kind = ValueKind::kText;
      b.width = def.width;
      b.get = [t, field] { return FieldValue(t->Str(field)); };
      b.set = [t, field](const FieldValue& v) { t->SetStr(field, std::get<std::string>(v)); };
      break;
    case FieldType::kNumeric:
      if (def.decimals <= 2) {
        b.kind = ValueKind::kMoney;
        b.get = [t, field] { return FieldValue(t->Cents(field)); };
        b.set = [t, field](const FieldValue& v) { t->SetMoney(field, std::get<Money>(v)); };
      } else {
        b.kind = ValueKind::kNumber;
        b.get = [t, field] { return FieldValue(t->Num(field)); };
        b.set = [t, field](const FieldValue& v) { t->SetNum(field, std::get<double>(v)); };
      }
      break;
    case FieldType::kDate:
      b.kind = ValueKind::kDate;
      b.get = [t, field] { return FieldValue(t->DateOf(field)); };
      b.set = [t, field](const FieldValue& v) { t->SetDate(field, std::get<Date>(v)); };
      break;
    case FieldType::kLogical:
      b.kind = ValueKind::kLogical;
      b.get = [t, field] { return FieldValue(t->Bool(field)); };
      b.set = [t, field](const FieldValue& v) { t->SetBool(field, std::get<bool>(v)); };
      break;
  }
  return b;
}

// The numeric picture an N field of this width and decimals shows in.
inline std::string NumericPicture(int width, int decimals) {
  if (decimals <= 0) return std::string(width > 0 ? width : 1, '9');
  const int whole = width - decimals - 1;
  return std::string(whole > 0 ? whole : 1, '9') + "." + std::string(decimals, '9');
}

}  // namespace kav

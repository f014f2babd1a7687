/*
 * Each overload wraps a reference to the caller's variable in a getter and a setter, so code that
 * edits a field works on one FieldValue whatever the variable's type. Both closures capture by
 * reference, so the variable has to stay in place while the binding is used. A setter accepts just
 * the alternative its own getter produces; std::get throws std::bad_variant_access for another.
 */
#include "platform/terminal/form_binding.h"

#include <cmath>

namespace kav {

Binding Bind(std::string& var) {
  Binding b;
  b.kind = ValueKind::kText;
  b.width = static_cast<int>(var.size());
  b.get = [&var] { return FieldValue(var); };
  b.set = [&var](const FieldValue& v) { var = std::get<std::string>(v); };
  return b;
}

Binding Bind(Money& var) {
  Binding b;
  b.kind = ValueKind::kMoney;
  b.get = [&var] { return FieldValue(var); };
  b.set = [&var](const FieldValue& v) { var = std::get<Money>(v); };
  return b;
}

Binding Bind(double& var) {
  Binding b;
  b.kind = ValueKind::kNumber;
  b.get = [&var] { return FieldValue(var); };
  b.set = [&var](const FieldValue& v) { var = std::get<double>(v); };
  return b;
}

Binding Bind(int& var) {
  Binding b;
  b.kind = ValueKind::kNumber;
  b.get = [&var] { return FieldValue(static_cast<double>(var)); };
  b.set = [&var](const FieldValue& v) {
    // std::llround takes halves away from zero, so 2.5 is stored as 3 and -2.5 as -3.
    var = static_cast<int>(std::llround(std::get<double>(v)));
  };
  return b;
}

Binding Bind(int64_t& var) {
  Binding b;
  b.kind = ValueKind::kNumber;
  b.get = [&var] { return FieldValue(static_cast<double>(var)); };
  b.set = [&var](const FieldValue& v) { var = std::llround(std::get<double>(v)); };
  return b;
}

Binding Bind(Date& var) {
  Binding b;
  b.kind = ValueKind::kDate;
  b.get = [&var] { return FieldValue(var); };
  b.set = [&var](const FieldValue& v) { var = std::get<Date>(v); };
  return b;
}

Binding Bind(bool& var) {
  Binding b;
  b.kind = ValueKind::kLogical;
  b.get = [&var] { return FieldValue(var); };
  b.set = [&var](const FieldValue& v) { var = std::get<bool>(v); };
  return b;
}

}  // namespace kav

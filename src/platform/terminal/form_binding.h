// What an entry field edits: a variable of one of five kinds reached through a
// getter and a setter, so a field can sit on a C++ variable or a table field
// (form_table.h) alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

enum class ValueKind { kText, kMoney, kNumber, kDate, kLogical };

using FieldValue = std::variant<std::string, Money, double, Date, bool>;

struct Binding {
  ValueKind kind = ValueKind::kText;
  std::function<FieldValue()> get;
  std::function<void(const FieldValue&)> set;
  int width = 0;     // text: the variable's length, the field's width without a template
  std::string name;  // handed to the help hook on F1
};

// Bindings on variables, which must outlive the form read.
Binding Bind(std::string& var);
Binding Bind(Money& var);
Binding Bind(double& var);
Binding Bind(int& var);  // rounded to the nearest whole number when set
Binding Bind(int64_t& var);
Binding Bind(Date& var);
Binding Bind(bool& var);

}  // namespace kav

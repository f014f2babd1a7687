// A field of a DBF table as a layout declares it: name, type, width, decimals.
#pragma once

#include <string>
#include <vector>

namespace kav {

enum class FieldType : char {
  kChar = 'C',
  kNumeric = 'N',
  kDate = 'D',
  kLogical = 'L',
};

struct FieldDef {
  std::string name;  // upper case, at most ten characters
  FieldType type = FieldType::kChar;
  int width = 1;     // D fields are always 8 wide, L fields 1
  int decimals = 0;  // N fields only
};

using Layout = std::vector<FieldDef>;

}  // namespace kav

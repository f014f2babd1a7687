/*
 * Turns numbers, labels and references into text of fixed width, PrintedReference leaning on
 * ZeroFilled for references that are plain numbers.
 */
#include "banking/item_text.h"

#include <cctype>

#include "platform/values/strval.h"
#include "platform/values/text.h"

namespace kav {

std::string ZeroFilled(int64_t n, int width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // The minus sign takes one of the columns: -7 in 3 gives "-07". A number too long for `width` is
  // kept whole.
  const size_t room = static_cast<size_t>(width - (n < 0 ? 1 : 0));
  if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

std::string RightAligned(std::string_view text, int width) {
  const size_t w = static_cast<size_t>(width < 0 ? 0 : width);
  std::string shown(text.substr(0, w));
  shown.insert(0, w - shown.size(), ' ');
  return shown;
}

std::string ChequeColumn(std::string_view CHK_ID) { return Padded(CHK_ID, 6); }

std::string PrintedReference(std::string_view ref) {
  const size_t first = ref.find_first_not_of(' ');
  const size_t last = ref.find_last_not_of(' ');
  bool digits = first != std::string_view::npos;
  // Only the part between the outer blanks is tested, so "10 1" fails on its inner blank and stays
  // as stored.
  for (size_t i = first; digits && i <= last; ++i) {
    digits = std::isdigit(static_cast<unsigned char>(ref[i])) != 0;
  }
  std::string shown = digits ? ZeroFilled(static_cast<int64_t>(VAL(ref)), 6) : std::string(ref);
  shown.resize(6, ' ');
  return shown;
}

}  // namespace kav

/*
 * Cuts blanks by narrowing a view, without copying, so a result is usable only while the caller's
 * text lives.
 */
#include "platform/trim.h"

namespace kav {

std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return TrimRight(text.substr(first));
}

}  // namespace kav

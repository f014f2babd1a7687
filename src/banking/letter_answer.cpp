/*
 * Reads one letter through a form with a single field whose check refuses other characters;
 * AskLetter adds the question before it.
 */
#include "banking/letter_answer.h"

#include <string>

#include "platform/terminal/keys.h"
#include "shell/console_io.h"

namespace kav {

char ReadLetter(Session& s, int row, int col, std::string_view letters) {
  std::string answer = " ";
  Form form = NewForm(s);
  form.Get(row, col, answer, "!").Valid([&answer, letters] {
    // The blank the field starts with is refused even if `letters` contains one.
    return answer != " " && letters.find(answer[0]) != std::string_view::npos;
  });
  if (form.Read() == kKeyEsc) return 0;
  return answer[0];
}

char AskLetter(Session& s, int row, int col, std::string_view question, std::string_view letters) {
  Say(s, row, col, question);
  return ReadLetter(s, row, col + static_cast<int>(question.size()) + 1, letters);
}

}  // namespace kav

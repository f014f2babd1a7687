// Entry forms: fields declared at a row and column on a variable, with a
// picture and a range or a validation, then read together.
//
// A read edits the fields in order. Enter, Down and Tab go to the next field,
// Up to the previous; leaving the last field ends the read, and so do PgUp,
// PgDn and Ctrl-W (after the field is checked) and Esc (the field's edit is
// undone). A field is left only with those keys, never by typing past its
// end. Leaving checks, in order: a date must be valid ("Invalid date"), a
// value must lie in its range ("RANGE is " and the bounds), then the
// validation runs with the new value assigned; any failure keeps the cursor
// in the field. F1 calls the help hook. Inside a field: Left, Right, Home,
// End, Backspace, Del, Ctrl-Y and Ins (insert mode, a block cursor).
// Numbers are typed as people type them: the first digit replaces the old
// value, "." moves to the decimals, "-" makes it negative, and the value is
// right-aligned when the field is left.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/colour.h"
#include "platform/values/date.h"
#include "platform/terminal/edit_mask.h"
#include "platform/terminal/form_binding.h"
#include "platform/terminal/keyboard.h"
#include "platform/values/money.h"
#include "platform/terminal/screen.h"

namespace kav {

struct FormHooks {
  std::function<void(std::string_view field_name)> help;  // F1; nothing when empty
  // Shows one line of the form's own refusals; "" clears it. Without a hook
  // the text goes to row 23 in the standard colour.
  std::function<void(std::string_view text)> message;
  DateStyle date_style = DateStyle::kDayMonth;
};

class FormField {
 public:
  // Bounds for a numeric or date field (inclusive).
  FormField& Range(double low, double high);
  FormField& Range(Money low, Money high);
  FormField& Range(Date low, Date high);
  // Called on leaving, with the new value already assigned; false keeps the
  // cursor in the field (the condition shows its own message).
  FormField& Valid(std::function<bool()> condition);
  // The name passed to the help hook.
  FormField& Name(std::string name);
  // A secret: every non-blank character shows as `mask` (a blank mask shows
  // nothing), before and while it is edited, and the first key that edits
  // the field replaces its whole value, so a secret is retyped, never patched.
  FormField& Masked(char mask);

 private:
  friend class Form;
  int row_ = 0;
  int col_ = 0;
  Binding binding_;
  EditMask mask_;
  Colour colour_;
  std::optional<std::pair<FieldValue, FieldValue>> range_;
  std::function<bool()> valid_;
  std::optional<char> masked_;
};

class Form {
 public:
  // Both must outlive the form.
  Form(Screen& screen, Keyboard& keyboard, FormHooks hooks = {});

  // Declares a field and shows its value in the current colour's standard
  // attribute; while being edited it shows in the enhanced attribute. The
  // returned field stays valid until the read ends or Clear().
  FormField& Get(int row, int col, Binding binding, std::string_view picture = "");
  template <typename T>
  FormField& Get(int row, int col, T& var, std::string_view picture = "") {
    return Get(row, col, Bind(var), picture);
  }

  // Reads the declared fields, then discards them. Returns the key that
  // ended the read (also last_key()): 27 for Esc, 3 PgDn, 18 PgUp, 13 Enter,
  // 24 Down on the last field. With no field declared, returns at once.
  int Read();
  int last_key() const { return last_key_; }
  // True when the last read changed any field's value.
  bool updated() const { return updated_; }
  // Discards the declared fields without reading them.
  void Clear() { fields_.clear(); }
  size_t size() const { return fields_.size(); }

 private:
  enum class Exit { kNext, kPrev, kEnd, kEscape };
  class Editor;

  Exit EditField(FormField& field);
  void Show(const FormField& field, const std::string& buffer, bool active);
  void Message(std::string_view text);

  Screen* screen_;
  Keyboard* keyboard_;
  FormHooks hooks_;
  std::vector<std::unique_ptr<FormField>> fields_;
  int last_key_ = 0;
  bool updated_ = false;
  bool insert_ = false;
};

}  // namespace kav

/*
 * Reads a group of entry fields from the keyboard and stores accepted values in the variables
 * bound to them. Get adds a field and draws it, the FormField setters attach its conditions, and
 * Read runs EditField on one field at a time, moving by the Exit it returns. EditField loads the
 * variable into an Editor, feeds it keys, and on leaving checks the date, the range and the
 * condition in that order. The Editor works on its own buffer only; the form changes a variable
 * through its binding. Read empties the field list at the end, so the next Read needs new Get
 * calls.
 */
#include "platform/terminal/form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/keys.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"
#include "platform/values/text.h"

namespace kav {
namespace {

bool IsNumeric(ValueKind kind) { return kind == ValueKind::kMoney || kind == ValueKind::kNumber; }

// Decimals of a numeric template: the editable positions after its ".".
int Decimals(const EditMask& mask) {
  const size_t point = mask.tmpl().find('.');
  if (point == std::string::npos) return 0;
  int n = 0;
  for (int p = static_cast<int>(point) + 1; p < mask.width(); ++p) n += mask.Editable(p);
  return n;
}

// The sign is written apart because the whole part of -50 cents is 0 and would lose it; the result
// is "-0.50". Cents beyond the template's decimals are cut, not rounded: 1257 cents gives "12.5"
// with one decimal and "12" with none, while three decimals give "12.570".
std::string FormatMoney(Money m, int decimals) {
  const int64_t cents = m.cents();
  const int64_t whole = std::llabs(cents) / 100;
  const int64_t part = std::llabs(cents) % 100;
  std::string out;
  if (cents < 0) out += '-';
  out += std::to_string(whole);
  if (decimals > 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, "%02lld", static_cast<long long>(part));
    out += '.';
    out += frac;
    if (decimals == 1) out.pop_back();
    if (decimals > 2) out.append(static_cast<size_t>(decimals - 2), '0');
  }
  return out;
}

std::string FormatNumber(double n, int decimals) {
  char text[64];
  // A whole bound is shown without decimals: with two decimals 10 reads "10", but 2.5 reads
  // "2.50".
  if (n == std::floor(n) && std::fabs(n) < 1e15) decimals = 0;
  std::snprintf(text, sizeof text, "%.*f", decimals, n);
  return text;
}

// Range bounds may be of another type than the field, such as doubles on a money field, and are
// converted when the field is left. A bound that is neither money nor a number counts as zero.
Money AsMoney(const FieldValue& v) {
  if (const Money* m = std::get_if<Money>(&v)) return *m;
  if (const double* d = std::get_if<double>(&v)) return Money::FromDouble(*d);
  return Money();
}

double AsNumber(const FieldValue& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const Money* m = std::get_if<Money>(&v)) return m->ToDouble();
  return 0;
}

}  // namespace

// The edit buffer of the field being read: its text as shown, the cursor
// position (width() means "past the end": the field is full), and whether the
// user changed it.
class Form::Editor {
 public:
  // The mask is held by reference and must outlive the editor. Here it belongs to a FormField,
  // which stays alive while the local editors use it.
  Editor(const EditMask& mask, ValueKind kind, DateStyle style)
      : mask_(mask), kind_(kind), style_(style) {}

  // Shows the value through the mask and puts the cursor at the start. The value must hold the
  // type that kind_ names, or std::get throws. `changed` is left as it was, so an edit refused by
  // the field's condition is still assigned at the next attempt to leave.
  void Load(const FieldValue& value) {
    switch (kind_) {
      case ValueKind::kText: {
        const std::string& text = std::get<std::string>(value);
        // With a field of 5 positions, "ABCDEFG" is edited as "ABCDE" and keeps "FG" here; Value
        // joins the two again, so editing does not cut a long variable short.
        tail_ = text.size() > buf_width() ? text.substr(buf_width()) : "";
        buffer = Padded(text, static_cast<size_t>(mask_.width()));
        for (int p = 0; p < mask_.width(); ++p) {
          if (!mask_.Editable(p)) {
            // A fixed character replaces whatever the variable has in that place. This touches the
            // buffer only; the variable stays as it is unless the user edits the field.
            buffer[p] = mask_.tmpl()[p];
          } else if (mask_.upper() || mask_.tmpl()[p] == '!') {
            buffer[p] = UpperCp437(buffer[p]);
          }
        }
        break;
      }
      case ValueKind::kMoney:
        buffer = Padded(TRANSFORM(std::get<Money>(value), mask_.tmpl()),
                        static_cast<size_t>(mask_.width()));
        break;
      case ValueKind::kNumber:
        buffer = Padded(TRANSFORM(std::get<double>(value), mask_.tmpl()),
                        static_cast<size_t>(mask_.width()));
        break;
      case ValueKind::kDate:
        buffer = Padded(DTOC(std::get<Date>(value), style_), static_cast<size_t>(mask_.width()));
        break;
      case ValueKind::kLogical: {
        const bool yes = std::get<bool>(value);
        const bool true_false = mask_.tmpl() == "L";
        buffer.assign(1, true_false ? (yes ? 'T' : 'F') : (yes ? 'Y' : 'N'));
        break;
      }
    }
    Home();
    fresh = true;
  }

  // The value the buffer holds; nullopt for a date that is not a valid day.
  std::optional<FieldValue> Value() const {
    switch (kind_) {
      case ValueKind::kText:
        return FieldValue(buffer + tail_);
      case ValueKind::kMoney:
        return FieldValue(VALMONEY(NumberText()));
      case ValueKind::kNumber:
        return FieldValue(VAL(NumberText()));
      case ValueKind::kDate: {
        // A blank field is a legal empty date. Without this test it could not be told from a
        // mistyped one, since CTOD's empty result is taken as an error below.
        if (AllBlank()) return FieldValue(Date());
        const Date d = CTOD(buffer, style_);
        if (d.IsEmpty()) return std::nullopt;
        return FieldValue(d);
      }
      case ValueKind::kLogical:
        return FieldValue(buffer[0] == 'Y' || buffer[0] == 'T');
    }
    return std::nullopt;
  }

  void Home() {
    const int first = mask_.First();
    // A mask without editable positions puts the cursor past the end, where typing is ignored.
    pos = first < 0 ? mask_.width() : first;
  }
  void End() {
    // Goes behind the last character that is not blank, so gaps inside the text are passed over:
    // "AB C  " puts the cursor at 4. A full field gives width().
    int last_filled = -1;
    for (int p = 0; p < mask_.width(); ++p) {
      if (mask_.Editable(p) && buffer[p] != ' ') last_filled = p;
    }
    if (last_filled < 0) return Home();
    const int next = mask_.Next(last_filled);
    pos = next < 0 ? mask_.width() : next;
  }
  void Left() {
    const int p = pos >= mask_.width() ? mask_.Last() : mask_.Prev(pos);
    if (p >= 0) pos = p;
  }
  void Right() {
    // At the last editable position the cursor stays put; only typing, End or a mask with nothing
    // to edit brings it to width().
    const int p = mask_.Next(pos);
    if (p >= 0) pos = p;
  }
  void Backspace() {
    // From past the end the character to remove is the last editable one. Prev steps over fixed
    // characters, so Backspace just after a "-" deletes the character before it.
    const int p = pos >= mask_.width() ? mask_.Last() : mask_.Prev(pos);
    if (p < 0) return;
    pos = p;
    DeleteAt(p);
  }
  void Delete() {
    if (mask_.Editable(pos)) DeleteAt(pos);
  }
  // Blanks the whole field (a secret about to be retyped).
  void Blank() {
    for (int p = 0; p < mask_.width(); ++p) {
      if (mask_.Editable(p) && buffer[p] != ' ') {
        buffer[p] = ' ';
        changed = true;
      }
    }
    Home();
  }
  void ClearToEnd() {
    for (int p = pos; p < mask_.width(); ++p) {
      if (mask_.Editable(p)) buffer[p] = ' ';
    }
    changed = true;
  }

  void Type(char c, bool insert) {
    if (IsNumeric(kind_)) return TypeNumber(c, insert);
    if (pos >= mask_.width()) return;  // full: confirm asks for Enter
    char stored = mask_.Accept(pos, c);
    if (stored == 0) return;
    if (kind_ == ValueKind::kLogical && mask_.tmpl() == "L") {
      // The mask "L" also accepts Y and N. They are turned into T and F so that the field shows
      // the same letters Load uses.
      stored = stored == 'Y' ? 'T' : stored == 'N' ? 'F' : stored;
    }
    Put(stored, insert);
  }

  std::string buffer;
  int pos = 0;
  bool fresh = true;  // no key yet since the field was entered
  bool changed = false;

 private:
  size_t buf_width() const { return static_cast<size_t>(mask_.width()); }

  int Point() const {
    // Without a decimal point every position belongs to the whole part, so width() serves as the
    // place of the point.
    const size_t p = mask_.tmpl().find('.');
    return p == std::string::npos ? mask_.width() : static_cast<int>(p);
  }

  bool AllBlank() const {
    for (int p = 0; p < mask_.width(); ++p) {
      if (mask_.Editable(p) && buffer[p] != ' ') return false;
    }
    return true;
  }

  // The buffer of a numeric field as VAL reads it: sign, digits, point, digits.
  std::string NumberText() const {
    // Blanks and fixed characters, separators included, are skipped, so "1,234.50" in "9,999.99"
    // gives "1234.50". An empty side becomes "0": a blank field reads as "0.0".
    std::string whole, part;
    bool negative = false;
    const int point = Point();
    for (int p = 0; p < mask_.width(); ++p) {
      if (!mask_.Editable(p)) continue;
      const char c = buffer[p];
      if (c == '-') negative = true;
      if (c >= '0' && c <= '9') (p < point ? whole : part) += c;
    }
    std::string text;
    if (negative) text += '-';
    text += whole.empty() ? std::string("0") : whole;
    text += '.';
    text += part.empty() ? std::string("0") : part;
    return text;
  }

  void ClearNumber() {
    for (int p = 0; p < mask_.width(); ++p) {
      // Separators go too, or the old commas would stand among the new digits. Load brings back
      // the template's formatting once the field is left.
      if (mask_.Editable(p) || mask_.tmpl()[p] == ',') buffer[p] = ' ';
    }
    Home();
  }

  // Digits and the sign do not pass through EditMask::Accept, so a "-" can stand in a "9"
  // position. The first key that counts in an untouched field replaces the old number; after a
  // cursor key `fresh` is false and the number is edited in place.
  void TypeNumber(char c, bool insert) {
    const int point = Point();
    if (c == '.') {
      if (point >= mask_.width()) return;
      if (fresh) ClearNumber();
      AlignWhole();
      const int first_decimal = mask_.Next(point);
      pos = first_decimal < 0 ? mask_.width() : first_decimal;
      fresh = false;
      changed = true;
      return;
    }
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-') return;
    if (c == '-') {
      // Tested before ClearNumber, so a refused sign does not wipe the old value. "9.99" has one
      // whole place and takes no sign; "99.99" does.
      int whole_places = 0;
      for (int p = 0; p < point; ++p) whole_places += mask_.Editable(p);
      if (whole_places < 2) return;  // no room for a sign and a digit
    }
    if (fresh) ClearNumber();
    if (pos >= mask_.width()) return;
    if (c == '-') {
      if (pos >= point) return;
      for (int p = 0; p < pos; ++p) {
        if (mask_.Editable(p) && buffer[p] != ' ') return;  // a sign leads the number
      }
    }
    Put(c, insert);
  }

  // Right-aligns what was typed before the decimal point.
  void AlignWhole() {
    // In "9999999.99", typing 1, 2 and "." moves "12" from the first two places to the two just
    // before the point. Only editable places are collected, so a separator between them is stepped
    // over, and the copy runs from the right.
    const int point = Point();
    std::string typed;
    std::vector<int> places;
    for (int p = 0; p < point; ++p) {
      if (!mask_.Editable(p)) continue;
      places.push_back(p);
      if (buffer[p] != ' ') typed += buffer[p];
      buffer[p] = ' ';
    }
    for (size_t i = 0; i < typed.size() && i < places.size(); ++i) {
      buffer[places[places.size() - 1 - i]] = typed[typed.size() - 1 - i];
    }
  }

  void Put(char stored, bool insert) {
    if (insert) {
      // The shift stays within the run of editable positions, so fixed characters keep their place
      // and the run's last character drops out. In "NNNN-99", inserting X at 1 turns "ABCD-12"
      // into "AXBC-12". The cursor position must be editable, which both callers make sure of.
      const int end = mask_.SegmentEnd(pos);
      for (int p = end - 1; p > pos; --p) buffer[p] = buffer[p - 1];
    }
    buffer[pos] = stored;
    const int next = mask_.Next(pos);
    pos = next < 0 ? mask_.width() : next;
    fresh = false;
    changed = true;
  }

  void DeleteAt(int p) {
    // Only the run up to the next fixed character closes up: deleting at 1 turns "ABCD-12" into
    // "ACD -12". Position p must be editable, so that end - 1 is not before it.
    const int end = mask_.SegmentEnd(p);
    for (int q = p; q + 1 < end; ++q) buffer[q] = buffer[q + 1];
    buffer[end - 1] = ' ';
    changed = true;
  }

  const EditMask& mask_;
  ValueKind kind_;
  DateStyle style_;
  std::string tail_;  // the part of a text variable beyond the field, kept as it was
};

FormField& FormField::Range(double low, double high) {
  range_ = std::make_pair(FieldValue(low), FieldValue(high));
  return *this;
}

FormField& FormField::Range(Money low, Money high) {
  range_ = std::make_pair(FieldValue(low), FieldValue(high));
  return *this;
}

FormField& FormField::Range(Date low, Date high) {
  range_ = std::make_pair(FieldValue(low), FieldValue(high));
  return *this;
}

FormField& FormField::Valid(std::function<bool()> condition) {
  valid_ = std::move(condition);
  return *this;
}

FormField& FormField::Name(std::string name) {
  binding_.name = std::move(name);
  return *this;
}

FormField& FormField::Masked(char mask) {
  masked_ = mask;
  return *this;
}

Form::Form(Screen& screen, Keyboard& keyboard, FormHooks hooks)
    : screen_(&screen), keyboard_(&keyboard), hooks_(std::move(hooks)) {}

FormField& Form::Get(int row, int col, Binding binding, std::string_view picture) {
  // Each field has its own allocation, so the reference returned stays valid while further fields
  // are added. It ends when Read clears the list.
  auto field = std::make_unique<FormField>();
  field->row_ = row;
  field->col_ = col;
  // The colours are taken now, so a later change of the screen's colour does not alter this field.
  field->colour_ = screen_->colour();
  field->mask_ = EditMask::Parse(picture);
  switch (binding.kind) {
    case ValueKind::kText: {
      // A width of 0 means the length of the present text; SetDefaultTemplate raises an empty one
      // to a single position. A template in the picture takes precedence over either.
      if (binding.width == 0)
        binding.width = static_cast<int>(std::get<std::string>(binding.get()).size());
      field->mask_.SetDefaultTemplate(binding.width, 'X');
      break;
    }
    case ValueKind::kMoney:
      if (field->mask_.tmpl().empty()) field->mask_ = EditMask::Parse("9999999.99");
      break;
    case ValueKind::kNumber:
      if (field->mask_.tmpl().empty()) field->mask_ = EditMask::Parse("9999999999");
      break;
    case ValueKind::kDate:
      // The picture is ignored for dates; they have one fixed layout of eight positions.
      field->mask_ = EditMask::Parse("99/99/99");
      break;
    case ValueKind::kLogical:
      if (field->mask_.tmpl() != "L") field->mask_ = EditMask::Parse("Y");
      break;
  }
  field->binding_ = std::move(binding);
  Editor editor(field->mask_, field->binding_.kind, hooks_.date_style);
  editor.Load(field->binding_.get());
  Show(*field, editor.buffer, false);
  fields_.push_back(std::move(field));
  return *fields_.back();
}

void Form::Show(const FormField& field, const std::string& buffer, bool active) {
  std::string shown = buffer;
  if (field.masked_) {
    for (char& c : shown) {
      if (c != ' ') c = *field.masked_;
    }
  }
  screen_->Write(field.row_, field.col_, shown,
                 active ? field.colour_.enhanced : field.colour_.standard);
}

void Form::Message(std::string_view text) {
  if (hooks_.message) return hooks_.message(text);
  // The line is blanked first, or the end of a longer message would remain behind a shorter one.
  screen_->Write(23, 0, std::string(79, ' '), screen_->colour().standard);
  screen_->Write(23, 0, text, screen_->colour().standard);
}

int Form::Read() {
  updated_ = false;
  if (fields_.empty()) return last_key_;
  const CursorShape shape = screen_->cursor_shape();
  size_t i = 0;
  for (bool reading = true; reading;) {
    switch (EditField(*fields_[i])) {
      case Exit::kNext:
        if (++i == fields_.size()) reading = false;
        break;
      case Exit::kPrev:
        // On the first field there is nowhere to go back to, so the same field is entered again.
        if (i > 0) --i;
        break;
      case Exit::kEnd:
      case Exit::kEscape:
        reading = false;
        break;
    }
  }
  // A field's condition may have changed the variables of other fields, so all of them are drawn
  // again from what they hold now.
  for (const auto& field : fields_) {
    Editor editor(field->mask_, field->binding_.kind, hooks_.date_style);
    editor.Load(field->binding_.get());
    Show(*field, editor.buffer, false);
  }
  fields_.clear();
  screen_->SetCursorShape(shape);
  return last_key_;
}

Form::Exit Form::EditField(FormField& f) {
  Editor ed(f.mask_, f.binding_.kind, hooks_.date_style);
  // Kept for Esc, which restores this field alone; fields already left keep their new values.
  const FieldValue original = f.binding_.get();
  ed.Load(original);
  bool assigned = false;      // the variable holds an edit not yet accepted
  bool said_message = false;  // a refusal of ours is on the message line
  const bool cursor_shown = screen_->cursor_shape() != CursorShape::kHidden;
  bool secret_untouched = f.masked_.has_value();  // the next edit retypes it whole
  // The old secret cannot be seen, so it is not edited piecemeal. The first edit blanks it and
  // moves to the start, wherever the cursor was; Backspace on an untouched secret therefore clears
  // it whole. Cursor keys do not count as an edit.
  auto retype_secret = [&] {
    if (!secret_untouched) return;
    ed.Blank();
    secret_untouched = false;
  };

  // Checks the value and, when it passes, assigns it; false keeps the cursor.
  auto leave = [&]() -> bool {
    const std::optional<FieldValue> value = ed.Value();
    if (!value) {
      Message("Invalid date");
      said_message = true;
      ed.Home();
      return false;
    }
    // The range is checked even when nothing was typed, so a value that was outside it on entry
    // holds the cursor too. Text and logical fields have no range test.
    if (f.range_) {
      const auto& [low, high] = *f.range_;
      bool inside = true;
      std::string bounds;
      const int decimals = Decimals(f.mask_);
      switch (f.binding_.kind) {
        case ValueKind::kMoney: {
          const Money v = std::get<Money>(*value);
          inside = v >= AsMoney(low) && v <= AsMoney(high);
          bounds =
              FormatMoney(AsMoney(low), decimals) + " - " + FormatMoney(AsMoney(high), decimals);
          break;
        }
        case ValueKind::kNumber: {
          const double v = std::get<double>(*value);
          inside = v >= AsNumber(low) && v <= AsNumber(high);
          bounds = FormatNumber(AsNumber(low), decimals) + " - " +
                   FormatNumber(AsNumber(high), decimals);
          break;
        }
        case ValueKind::kDate: {
          const Date v = std::get<Date>(*value);
          const Date* lo = std::get_if<Date>(&low);
          const Date* hi = std::get_if<Date>(&high);
          if (lo && hi) {
            inside = v >= *lo && v <= *hi;
            bounds = DTOC(*lo, hooks_.date_style) + " - " + DTOC(*hi, hooks_.date_style);
          }
          break;
        }
        default:
          break;
      }
      if (!inside) {
        Message("RANGE is " + bounds);
        said_message = true;
        ed.Home();
        return false;
      }
    }
    // The condition takes no argument and reads the variable itself, so the edit must be stored
    // before it is called. If it refuses, the variable keeps the edit while the user corrects it,
    // and `assigned` lets Esc undo that.
    if (ed.changed) {
      f.binding_.set(*value);
      assigned = true;
    }
    if (f.valid_ && !f.valid_()) {
      // The condition may have changed the variable; show what it holds.
      ed.Load(f.binding_.get());
      ed.fresh = true;
      Show(f, ed.buffer, true);
      return false;
    }
    if (said_message) Message("");
    if (ed.changed) updated_ = true;
    ed.Load(f.binding_.get());
    Show(f, ed.buffer, false);
    return true;
  };

  Show(f, ed.buffer, true);
  for (;;) {
    const int width = f.mask_.width();
    // In a full field the position is one past the end; the cursor is then shown on the last
    // column.
    screen_->MoveCursor(f.row_, f.col_ + std::min(ed.pos, width - 1));
    // The shape tells insert (block) from overtype (line). A cursor the caller had hidden stays
    // hidden.
    if (cursor_shown) screen_->SetCursorShape(insert_ ? CursorShape::kBlock : CursorShape::kLine);
    const int key = keyboard_->Inkey(true);
    // Recorded before the key is handled, because Read returns the key that ended it.
    last_key_ = key;
    switch (key) {
      case kKeyF1:
        if (hooks_.help) hooks_.help(f.binding_.name);
        break;
      case kKeyEsc:
        if (assigned) f.binding_.set(original);
        if (said_message) Message("");
        ed.Load(original);
        Show(f, ed.buffer, false);
        return Exit::kEscape;
      case kKeyEnter:
      case kKeyDown:
      case kKeyTab:
        if (leave()) return Exit::kNext;
        break;
      case kKeyUp:
        if (leave()) return Exit::kPrev;
        break;
      case kKeyPgUp:
      case kKeyPgDn:
      case kKeyCtrlW:
        if (leave()) return Exit::kEnd;
        break;
      case kKeyLeft:
        ed.Left();
        ed.fresh = false;
        break;
      case kKeyRight:
        ed.Right();
        ed.fresh = false;
        break;
      case kKeyHome:
        ed.Home();
        ed.fresh = false;
        break;
      case kKeyEnd:
        ed.End();
        ed.fresh = false;
        break;
      case kKeyIns:
        insert_ = !insert_;
        break;
      case kKeyBackspace:
        retype_secret();
        ed.Backspace();
        ed.fresh = false;
        break;
      case kKeyDel:
        retype_secret();
        ed.Delete();
        ed.fresh = false;
        break;
      case kKeyCtrlY:
        retype_secret();
        ed.ClearToEnd();
        ed.fresh = false;
        break;
      default:
        // Codes below 32 are control keys and those above 255 do not fit in a character. The rest
        // go to the editor, which may still refuse them.
        if (key >= 32 && key <= 255) {
          retype_secret();
          ed.Type(static_cast<char>(key), insert_);
        }
        break;
    }
    Show(f, ed.buffer, true);
  }
}

}  // namespace kav

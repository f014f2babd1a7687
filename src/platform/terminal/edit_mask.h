// Edit masks of entry fields: a picture such as "@! NNNN-99-99", "99/99/99"
// or "9999999.99" split into its function ("@!": every letter upper case) and
// its template, one character per position of the field:
//   "9" a digit, "#" a digit, blank or sign, "A" a letter, "N" a letter or a
//   digit, "X" any character, "!" any character with letters upper-cased,
//   "L" T/F/Y/N, "Y" Y/N; any other character is fixed: shown in place,
//   skipped by the cursor and part of the value. In a numeric template "."
//   is the decimal point and "," a separator, both fixed.
#pragma once

#include <string>
#include <string_view>

namespace kav {

class EditMask {
 public:
  EditMask() = default;
  // Splits a picture: a leading "@" function runs to the first blank; the rest
  // is the template. A picture without "@" is all template.
  static EditMask Parse(std::string_view picture);

  bool upper() const { return upper_; }
  const std::string& tmpl() const { return tmpl_; }
  int width() const { return static_cast<int>(tmpl_.size()); }
  // An empty template is replaced by `width` positions of `fill` ("X" for text).
  void SetDefaultTemplate(int width, char fill);

  // True when the cursor stops at `pos` and typing may change it.
  bool Editable(int pos) const;
  // The character stored when `c` is typed at `pos` (upper-cased where the
  // mask asks), or 0 when the position refuses it.
  char Accept(int pos, char c) const;
  // First and last editable positions, and the next/previous from `pos`;
  // -1 when there is none.
  int First() const { return Next(-1); }
  int Last() const { return Prev(width()); }
  int Next(int pos) const;
  int Prev(int pos) const;
  // The end of the run of editable positions containing `pos` (one past it).
  int SegmentEnd(int pos) const;

 private:
  bool upper_ = false;
  std::string tmpl_;
};

// Letters of code page 437: A-Z, a-z and the accented letters of the upper half.
bool IsLetterCp437(char c);

}  // namespace kav

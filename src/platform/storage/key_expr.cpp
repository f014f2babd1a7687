/*
 * Turns the text of an index key into a tree of nodes and computes the fixed-width key bytes of a
 * record from it. Compile runs Parser over the text, and nodes settle their kind, width and scale
 * as they are built, so type and length errors surface before a record is read. Evaluate walks the
 * tree with a Ctx that names the record. SeekKey makes bytes of the same form from a search value,
 * for a character key by running its leading part with the value in place of a field. A function
 * must be registered before a key that calls it is compiled.
 */
#include "platform/storage/key_expr.h"

#include <cstring>
#include <map>
#include <set>

#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {

namespace {

// Counts grammar levels, not parentheses. One pair of parentheses passes through Expr, Term, Unary
// and Primary and so costs four: the innermost operand of 15 nested pairs is at depth 4 * 15 + 3 =
// 63, and a sixteenth pair fails. A function call costs five.
constexpr int kMaxDepth = 64;
// Also bounds what the depth does not: a chain such as 1+1+1 is read in a loop at one depth, yet
// each operator puts another node on top of the tree, which evaluation and destruction then walk
// recursively.
constexpr size_t kMaxTextLength = 1024;

// What nodes read while they are evaluated. A default Ctx has no record, so it suits only a
// constant tree, or one whose every field is the overridden one.
struct Ctx {
  const char* record = nullptr;
  uint32_t recno = 0;
  const std::string* table = nullptr;
  // While converting a search value: this field reads as the value given.
  int override_field = -1;
  Decimal override_number;
  Date override_date;
};

// A static inside the function is made at its first use, so a registration made while other static
// objects are being set up still finds the map. The map has no lock: registering must not overlap
// with compiling on another thread.
std::map<std::string, KeyFunction>& Registry() {
  static std::map<std::string, KeyFunction> registry;
  return registry;
}

// The small letter of each capital UpperCp437 makes.
unsigned char LowerCp437(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  switch (c) {
    case 0x9A:
      return 0x81;
    case 0x90:
      return 0x82;
    case 0x8E:
      return 0x84;
    case 0x8F:
      return 0x86;
    case 0x80:
      return 0x87;
    case 0x92:
      return 0x91;
    case 0x99:
      return 0x94;
    case 0xA5:
      return 0xA4;
    default:
      return c;
  }
}

[[noreturn]] void Overflow(const Ctx& ctx) {
  throw KavError(ErrorKind::kIndex, ctx.table ? *ctx.table : "",
                 "numeric overflow computing the key of record " + std::to_string(ctx.recno));
}

}  // namespace

// A value in the expression. `kind` says which one of Str, Num, Dat and Log has a meaning; the
// others keep these empty defaults, so asking a node for the wrong kind gives an empty result
// rather than an error. The parser checks kinds before it joins nodes, which is what rules that
// out. Str appends to its output, so neighbouring parts build up one buffer.
struct KeyExpr::Node {
  KeyKind kind = KeyKind::kChar;
  int width = 0;  // character results
  int scale = 0;  // numeric results: decimals
  virtual ~Node() = default;
  virtual void Str(const Ctx&, std::string&) const {}
  virtual Decimal Num(const Ctx&) const { return {}; }
  virtual Date Dat(const Ctx&) const { return {}; }
  virtual bool Log(const Ctx&) const { return false; }
  virtual void Fields(std::vector<int>&) const {}
  virtual bool Constant() const { return false; }
};

namespace {

using Node = KeyExpr::Node;
using NodePtr = std::unique_ptr<Node>;

// Holds its own copy of the field's definition and its offset, so a compiled key does not refer
// back to the RecordLayout it was compiled with.
struct FieldNode : Node {
  int index;
  FieldDef def;
  size_t offset;
  FieldNode(int i, const FieldDef& d, size_t off) : index(i), def(d), offset(off) {
    switch (d.type) {
      case FieldType::kChar:
        kind = KeyKind::kChar;
        break;
      case FieldType::kNumeric:
        kind = KeyKind::kNumeric;
        break;
      case FieldType::kDate:
        kind = KeyKind::kDate;
        break;
      case FieldType::kLogical:
        kind = KeyKind::kLogical;
        break;
    }
    width = d.width;
    scale = d.decimals;
  }
  void Str(const Ctx& c, std::string& out) const override {
    out.append(c.record + offset, static_cast<size_t>(def.width));
  }
  Decimal Num(const Ctx& c) const override {
    // Must come before the record is touched: during a seek there is no record, only the override.
    if (c.override_field == index) return c.override_number;
    std::optional<Decimal> v = ReadNumericField(c.record + offset, def.width);
    if (!v) {
      throw KavError(ErrorKind::kDatabase, c.table ? *c.table : "",
                     "record " + std::to_string(c.recno) + ", field " + def.name +
                         ": not a number (\"" + std::string(c.record + offset, def.width) + "\")");
    }
    // Brings the value to the field's declared decimals whatever the text in the record shows.
    // With two decimals, 1.5 becomes mantissa 150, so that it compares rightly with 1.25, mantissa
    // 125, once only mantissas are stored in the key.
    std::optional<Decimal> r = v->Rescaled(def.decimals);
    if (!r) Overflow(c);
    return *r;
  }
  Date Dat(const Ctx& c) const override {
    if (c.override_field == index) return c.override_date;
    return ReadDateField(c.record + offset);
  }
  bool Log(const Ctx& c) const override { return ReadLogicalField(c.record[offset]); }
  void Fields(std::vector<int>& out) const override { out.push_back(index); }
};

struct StrLit : Node {
  std::string text;
  explicit StrLit(std::string t) : text(std::move(t)) {
    kind = KeyKind::kChar;
    width = static_cast<int>(text.size());
  }
  void Str(const Ctx&, std::string& out) const override { out += text; }
  bool Constant() const override { return true; }
};

struct NumLit : Node {
  Decimal value;
  explicit NumLit(Decimal v) : value(v) {
    kind = KeyKind::kNumeric;
    scale = v.scale;
  }
  Decimal Num(const Ctx&) const override { return value; }
  bool Constant() const override { return true; }
};

struct Concat : Node {
  std::vector<NodePtr> parts;
  Concat() { kind = KeyKind::kChar; }
  void Str(const Ctx& c, std::string& out) const override {
    for (const NodePtr& p : parts) p->Str(c, out);
  }
  void Fields(std::vector<int>& out) const override {
    for (const NodePtr& p : parts) p->Fields(out);
  }
  bool Constant() const override {
    for (const NodePtr& p : parts) {
      if (!p->Constant()) return false;
    }
    return true;
  }
};

struct Binary : Node {
  NodePtr a, b;
  void Fields(std::vector<int>& out) const override {
    a->Fields(out);
    b->Fields(out);
  }
  bool Constant() const override { return a->Constant() && b->Constant(); }
};

struct Arith : Binary {
  char op;
  Arith(char o, NodePtr x, NodePtr y) : op(o) {
    a = std::move(x);
    b = std::move(y);
    kind = KeyKind::kNumeric;
    // The scale is fixed here from the operands, not from the values met later, so every record's
    // result has the same one. Two decimals times one decimal gives three, up to kMaxScale; a sum
    // or difference takes the larger, so 2 and 1 give 2.
    scale = op == '*' ? std::min(a->scale + b->scale, Decimal::kMaxScale)
                      : std::max(a->scale, b->scale);
  }
  Decimal Num(const Ctx& c) const override {
    Decimal x = a->Num(c), y = b->Num(c);
    std::optional<Decimal> r = op == '+' ? Add(x, y) : op == '-' ? Subtract(x, y) : Multiply(x, y);
    if (!r) Overflow(c);
    std::optional<Decimal> s = r->Rescaled(scale);
    if (!s) Overflow(c);
    return *s;
  }
};

// date + days, date - days, date - date.
struct DateArith : Binary {
  char op;
  DateArith(char o, NodePtr x, NodePtr y) : op(o) {
    a = std::move(x);
    b = std::move(y);
    // Two dates make a number of days, whose scale stays 0; a date and a number make a date. Num
    // serves the first case and Dat the second.
    kind = (a->kind == KeyKind::kDate && b->kind == KeyKind::kDate) ? KeyKind::kNumeric
                                                                    : KeyKind::kDate;
  }
  // Drops any fraction and clamps the count to four million either way before narrowing it, so
  // that a huge number cannot wrap around in the cast to int.
  static int Days(const Decimal& d) {
    int64_t n = d.Truncated();
    if (n > 4000000) return 4000000;
    if (n < -4000000) return -4000000;
    return static_cast<int>(n);
  }
  Decimal Num(const Ctx& c) const override { return Decimal::FromInt(a->Dat(c) - b->Dat(c)); }
  Date Dat(const Ctx& c) const override {
    if (a->kind == KeyKind::kDate) {
      int days = Days(b->Num(c));
      return op == '+' ? a->Dat(c) + days : a->Dat(c) - days;
    }
    // The number stands first only in a sum, since Minus refuses a number less a date; `op` need
    // not be looked at here.
    return b->Dat(c) + Days(a->Num(c));
  }
};

struct Negate : Node {
  NodePtr a;
  explicit Negate(NodePtr x) : a(std::move(x)) {
    kind = KeyKind::kNumeric;
    scale = a->scale;
  }
  Decimal Num(const Ctx& c) const override {
    std::optional<Decimal> r = Subtract(Decimal{0, 0}, a->Num(c));
    if (!r) Overflow(c);
    return *r->Rescaled(scale);
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

struct StrFn : Node {
  NodePtr a;
  int decimals;
  StrFn(NodePtr x, int w, int d) : a(std::move(x)), decimals(d) {
    kind = KeyKind::kChar;
    width = w;
  }
  void Str(const Ctx& c, std::string& out) const override {
    // When FormatDecimal gives no text, asterisks fill the width instead, so the parts that follow
    // still start at the same column. All such values then share the same key text.
    std::optional<std::string> s = FormatDecimal(a->Num(c), width, decimals);
    if (s) {
      out += *s;
    } else {
      out.append(static_cast<size_t>(width), '*');
    }
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

struct CaseFn : Node {
  NodePtr a;
  bool upper;
  CaseFn(NodePtr x, bool up) : a(std::move(x)), upper(up) {
    kind = KeyKind::kChar;
    width = a->width;
  }
  void Str(const Ctx& c, std::string& out) const override {
    // `out` may already hold earlier parts of the key, whose case must stay as it is; only the
    // bytes appended from here on are changed.
    size_t from = out.size();
    a->Str(c, out);
    for (size_t i = from; i < out.size(); ++i) {
      out[i] = upper ? UpperCp437(out[i])
                     : static_cast<char>(LowerCp437(static_cast<unsigned char>(out[i])));
    }
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

// A fixed slice [start, start + length) of a character value (0-based).
struct SliceFn : Node {
  NodePtr a;
  int start;
  SliceFn(NodePtr x, int s, int length) : a(std::move(x)), start(s) {
    kind = KeyKind::kChar;
    width = length;
  }
  void Str(const Ctx& c, std::string& out) const override {
    // Works in place on what the operand appended. SUBSTR(NAME, 3, 4) has start 2 and width 4:
    // "abcdefgh" loses its first 2 bytes, then "cdefgh" is cut to "cdef". Both steps are limited
    // to the bytes there are, so a text that ends early gives a shorter slice, not a read past its
    // end.
    size_t from = out.size();
    a->Str(c, out);
    size_t have = out.size() - from;
    size_t s = std::min(static_cast<size_t>(start), have);
    out.erase(from, s);
    out.resize(from + std::min(static_cast<size_t>(width), have - s));
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

struct DatePartFn : Node {
  NodePtr a;
  char part;  // 'Y', 'M', 'D'
  DatePartFn(NodePtr x, char p) : a(std::move(x)), part(p) { kind = KeyKind::kNumeric; }
  Decimal Num(const Ctx& c) const override {
    Date d = a->Dat(c);
    return Decimal::FromInt(part == 'Y' ? d.Year() : part == 'M' ? d.Month() : d.Day());
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

struct DateTextFn : Node {
  NodePtr a;
  bool dateidx;  // DATEIDX; otherwise DTOS
  DateTextFn(NodePtr x, bool idx) : a(std::move(x)), dateidx(idx) {
    kind = KeyKind::kChar;
    width = 8;
  }
  void Str(const Ctx& c, std::string& out) const override {
    Date d = a->Dat(c);
    std::string s = dateidx ? DATEIDX(d) : d.Dtos();
    // Holds the part to the 8 bytes promised by `width`, with blanks where the date's text is
    // shorter.
    s.resize(8, ' ');
    out += s;
  }
  void Fields(std::vector<int>& out) const override { a->Fields(out); }
  bool Constant() const override { return a->Constant(); }
};

// A call of a registered function. Numbers go in and come out as double, and a numeric result is
// brought to four decimals, as the function declares no scale. Constant() is left false even when
// all arguments are constant, so such a call cannot serve as a width or position in STR() or
// SUBSTR().
struct ExtFn : Node {
  KeyFunction fn;
  std::vector<NodePtr> args;
  ExtFn(KeyFunction f, std::vector<NodePtr> a) : fn(std::move(f)), args(std::move(a)) {
    kind = fn.result;
    width = fn.width;
    scale = 4;
  }
  KeyValue Call(const Ctx& c) const {
    std::vector<KeyValue> values;
    values.reserve(args.size());
    for (const NodePtr& a : args) {
      KeyValue v;
      v.kind = a->kind;
      switch (a->kind) {
        case KeyKind::kChar:
          a->Str(c, v.text);
          break;
        case KeyKind::kNumeric:
          v.number = a->Num(c).ToDouble();
          break;
        case KeyKind::kDate:
          v.date = a->Dat(c);
          break;
        case KeyKind::kLogical:
          v.logical = a->Log(c);
          break;
      }
      values.push_back(std::move(v));
    }
    return fn.call(values);
  }
  void Str(const Ctx& c, std::string& out) const override {
    std::string s = Call(c).text;
    // The function may return text of any length; it is padded or cut here to the width it was
    // registered with.
    s.resize(static_cast<size_t>(width), ' ');
    out += s;
  }
  Decimal Num(const Ctx& c) const override {
    std::optional<Decimal> d = Decimal::FromDouble(Call(c).number);
    if (!d) Overflow(c);
    std::optional<Decimal> r = d->Rescaled(scale);
    if (!r) Overflow(c);
    return *r;
  }
  Date Dat(const Ctx& c) const override { return Call(c).date; }
  bool Log(const Ctx& c) const override { return Call(c).logical; }
  void Fields(std::vector<int>& out) const override {
    for (const NodePtr& a : args) a->Fields(out);
  }
};

const char* KindName(KeyKind k) {
  switch (k) {
    case KeyKind::kChar:
      return "character";
    case KeyKind::kNumeric:
      return "numeric";
    case KeyKind::kDate:
      return "date";
    case KeyKind::kLogical:
      return "logical";
  }
  return "?";
}

// A recursive descent parser: Expr reads sums and differences, Term products, Unary signs, and
// Primary literals, fields, calls and parentheses. It keeps a view of the text and references to
// the layout and file name, so all three must outlive it. Any error ends in Fail, which throws, so
// no half-built tree is handed back.
class Parser {
 public:
  Parser(std::string_view text, const RecordLayout& layout, const std::string& file)
      : text_(text), layout_(layout), file_(file) {}

  NodePtr Parse() {
    NodePtr n = Expr(0);
    Blank();
    // Expr stops at the first character it cannot use; without this test a key such as "A B" would
    // compile as just A.
    if (pos_ < text_.size()) Fail("unexpected \"" + std::string(1, text_[pos_]) + "\"");
    return n;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw KavError(ErrorKind::kIndex, file_, "key \"" + std::string(text_) + "\": " + what);
  }

 private:
  void Blank() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool Take(char c) {
    Blank();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("\"") + c + "\" expected");
  }
  void Enter(int depth) const {
    if (depth > kMaxDepth) Fail("nested too deeply");
  }

  NodePtr Expr(int depth) {
    Enter(depth);
    NodePtr left = Term(depth + 1);
    // Looping, rather than recursing on the right side, groups operators from the left: 10 - 3 - 2
    // is (10 - 3) - 2 = 5. Recursion would give 10 - (3 - 2) = 9.
    while (true) {
      if (Take('+')) {
        left = Plus(std::move(left), Term(depth + 1));
      } else if (Take('-')) {
        left = Minus(std::move(left), Term(depth + 1));
      } else {
        return left;
      }
    }
  }

  NodePtr Term(int depth) {
    Enter(depth);
    NodePtr left = Unary(depth + 1);
    while (Take('*')) {
      NodePtr right = Unary(depth + 1);
      RequireKind(*left, KeyKind::kNumeric, "*");
      RequireKind(*right, KeyKind::kNumeric, "*");
      left = std::make_unique<Arith>('*', std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr Unary(int depth) {
    Enter(depth);
    // A sign binds tighter than any operator, so -A*B is (-A)*B, and it may be repeated, at one
    // level of depth each time.
    if (Take('-')) {
      NodePtr a = Unary(depth + 1);
      RequireKind(*a, KeyKind::kNumeric, "-");
      return std::make_unique<Negate>(std::move(a));
    }
    if (Take('+')) {
      NodePtr a = Unary(depth + 1);
      RequireKind(*a, KeyKind::kNumeric, "+");
      return a;
    }
    return Primary(depth + 1);
  }

  NodePtr Primary(int depth) {
    Enter(depth);
    Blank();
    if (pos_ >= text_.size()) Fail("unexpected end");
    char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      NodePtr n = Expr(depth + 1);
      Expect(')');
      return n;
    }
    if (c == '"' || c == '\'') {
      // The string ends at the next quote of the kind that opened it. There is no escape, so a
      // text holding one kind of quote has to be written within the other.
      size_t end = text_.find(c, pos_ + 1);
      if (end == std::string_view::npos) Fail("unterminated string");
      std::string s(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return std::make_unique<StrLit>(std::move(s));
    }
    if ((c >= '0' && c <= '9') || c == '.') return Number();
    if (IsIdentStart(c)) {
      std::string name = Ident();
      // An opening parenthesis decides for a function, even when a field has the same name. Take
      // skips blanks first, so "STR (N)" is a call too.
      if (Take('(')) return Call(name, depth + 1);
      Blank();
      if (text_.substr(pos_, 2) == "->") Fail("fields of other tables cannot be part of a key");
      int i = layout_.Find(name);
      if (i < 0) Fail("field " + UpperAscii(name) + " does not exist");
      return std::make_unique<FieldNode>(i, layout_.field(i), layout_.offset(i));
    }
    Fail("unexpected \"" + std::string(1, c) + "\"");
  }

  static bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }

  std::string Ident() {
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (IsIdentStart(text_[pos_]) || (text_[pos_] >= '0' && text_[pos_] <= '9'))) {
      ++pos_;
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  NodePtr Number() {
    size_t start = pos_;
    while (pos_ < text_.size() &&
           ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) {
      ++pos_;
    }
    // All digits and points in a row are taken as one number, so a malformed one is reported whole
    // rather than as a good number followed by something unexpected.
    std::optional<Decimal> v = ParseDecimal(text_.substr(start, pos_ - start));
    if (!v) Fail("bad number \"" + std::string(text_.substr(start, pos_ - start)) + "\"");
    return std::make_unique<NumLit>(*v);
  }

  void RequireKind(const Node& n, KeyKind want, const std::string& where) const {
    if (n.kind != want) {
      Fail(std::string("type mismatch: ") + KindName(n.kind) + " value where " + where +
           " needs a " + KindName(want) + " one");
    }
  }

  NodePtr Plus(NodePtr a, NodePtr b) {
    if (a->kind == KeyKind::kChar && b->kind == KeyKind::kChar) {
      auto cat = std::make_unique<Concat>();
      int width = a->width + b->width;
      if (width > KeyExpr::kMaxWidth) Fail("key longer than 250 characters");
      // Joined texts are flattened: A+B+C becomes one Concat of three parts, not a Concat within
      // another. SeekLeading relies on this when it takes the first part as the leading one.
      for (NodePtr* side : {&a, &b}) {
        if (auto* inner = dynamic_cast<Concat*>(side->get())) {
          for (NodePtr& p : inner->parts) cat->parts.push_back(std::move(p));
        } else {
          cat->parts.push_back(std::move(*side));
        }
      }
      cat->width = width;
      return cat;
    }
    if (a->kind == KeyKind::kNumeric && b->kind == KeyKind::kNumeric) {
      return std::make_unique<Arith>('+', std::move(a), std::move(b));
    }
    if ((a->kind == KeyKind::kDate && b->kind == KeyKind::kNumeric) ||
        (a->kind == KeyKind::kNumeric && b->kind == KeyKind::kDate)) {
      return std::make_unique<DateArith>('+', std::move(a), std::move(b));
    }
    Fail(std::string("type mismatch: ") + KindName(a->kind) + " + " + KindName(b->kind));
  }

  NodePtr Minus(NodePtr a, NodePtr b) {
    if (a->kind == KeyKind::kNumeric && b->kind == KeyKind::kNumeric) {
      return std::make_unique<Arith>('-', std::move(a), std::move(b));
    }
    if (a->kind == KeyKind::kDate && (b->kind == KeyKind::kNumeric || b->kind == KeyKind::kDate)) {
      return std::make_unique<DateArith>('-', std::move(a), std::move(b));
    }
    Fail(std::string("type mismatch: ") + KindName(a->kind) + " - " + KindName(b->kind));
  }

  // A whole number known when the key is compiled (a width, a position).
  int ConstantInt(const Node& n, const std::string& what, int lo, int hi) const {
    // Constant() must be tested before Num is called, since the empty Ctx below has no record for
    // a field to read. A fraction is dropped, so 2.9 counts as 2, and both bounds are allowed. The
    // range is checked on the 64-bit value, before it is narrowed to int.
    if (n.kind != KeyKind::kNumeric || !n.Constant()) {
      Fail(what + " must be a constant number");
    }
    Ctx none;
    Decimal d = n.Num(none);
    int64_t v = d.Truncated();
    if (v < lo || v > hi) Fail(what + " out of range");
    return static_cast<int>(v);
  }

  std::vector<NodePtr> Args(int depth) {
    std::vector<NodePtr> args;
    if (Take(')')) return args;
    while (true) {
      args.push_back(Expr(depth + 1));
      if (Take(')')) return args;
      Expect(',');
      // Tested only after a comma, so a tenth argument is never parsed.
      if (args.size() > 8) Fail("too many arguments");
    }
  }

  NodePtr Call(const std::string& raw_name, int depth) {
    std::string name = UpperAscii(raw_name);
    // Arguments are parsed before the name is looked at, so a mistake inside them is reported
    // ahead of an unknown function name.
    std::vector<NodePtr> args = Args(depth);
    auto arity = [&](size_t lo, size_t hi) {
      if (args.size() < lo || args.size() > hi)
        Fail(name + "() takes the wrong number of arguments");
    };
    if (name == "STR") {
      arity(1, 3);
      RequireKind(*args[0], KeyKind::kNumeric, "STR()");
      // STR(N) alone gives 10 characters and no decimals.
      int width =
          args.size() > 1 ? ConstantInt(*args[1], "STR() width", 1, KeyExpr::kMaxWidth) : 10;
      int decimals =
          args.size() > 2 ? ConstantInt(*args[2], "STR() decimals", 0, Decimal::kMaxScale) : 0;
      return std::make_unique<StrFn>(std::move(args[0]), width, decimals);
    }
    if (name == "UPPER" || name == "LOWER") {
      arity(1, 1);
      RequireKind(*args[0], KeyKind::kChar, name + "()");
      return std::make_unique<CaseFn>(std::move(args[0]), name == "UPPER");
    }
    if (name == "SUBSTR") {
      arity(2, 3);
      RequireKind(*args[0], KeyKind::kChar, "SUBSTR()");
      int w = args[0]->width;
      int start = ConstantInt(*args[1], "SUBSTR() start", 0, KeyExpr::kMaxWidth);
      if (start == 0) start = 1;
      // Positions count from 1, and 0 is taken as 1. The length is held to what is left of the
      // operand: for a width of 10, start 8 leaves 10 - 8 + 1 = 3 bytes, so a length of 5 becomes
      // 3. A start past the end leaves a part of width 0, which is accepted here and adds nothing
      // to the key.
      int rest = start > w ? 0 : w - start + 1;
      int length =
          args.size() > 2
              ? std::min(ConstantInt(*args[2], "SUBSTR() length", 0, KeyExpr::kMaxWidth), rest)
              : rest;
      return std::make_unique<SliceFn>(std::move(args[0]), start - 1, length);
    }
    if (name == "LEFT" || name == "RIGHT") {
      arity(2, 2);
      RequireKind(*args[0], KeyKind::kChar, name + "()");
      int w = args[0]->width;
      int n = std::min(ConstantInt(*args[1], name + "() length", 0, KeyExpr::kMaxWidth), w);
      // RIGHT of 3 on a width of 10 starts at 7. It counts from the end of the fixed width,
      // trailing blanks included, not from the last letter.
      return std::make_unique<SliceFn>(std::move(args[0]), name == "LEFT" ? 0 : w - n, n);
    }
    if (name == "YEAR" || name == "MONTH" || name == "DAY") {
      arity(1, 1);
      RequireKind(*args[0], KeyKind::kDate, name + "()");
      return std::make_unique<DatePartFn>(std::move(args[0]), name[0]);
    }
    if (name == "DTOS" || name == "DATEIDX") {
      arity(1, 1);
      RequireKind(*args[0], KeyKind::kDate, name + "()");
      return std::make_unique<DateTextFn>(std::move(args[0]), name == "DATEIDX");
    }
    // Refused before the registry is searched, so registering a function under one of these names
    // does not make it usable in a key.
    if (name == "TRIM" || name == "RTRIM" || name == "LTRIM" || name == "ALLTRIM") {
      Fail(name + "() gives keys of varying length");
    }
    auto it = Registry().find(name);
    if (it == Registry().end()) Fail("unknown function " + name + "()");
    const KeyFunction& fn = it->second;
    if (args.size() != fn.params.size()) Fail(name + "() takes the wrong number of arguments");
    for (size_t i = 0; i < args.size(); ++i) RequireKind(*args[i], fn.params[i], name + "()");
    // The node takes a copy of the function, so registering another under the same name later
    // leaves keys already compiled as they are.
    return std::make_unique<ExtFn>(fn, std::move(args));
  }

  std::string_view text_;
  const RecordLayout& layout_;
  const std::string& file_;
  size_t pos_ = 0;
};

// Writes the mantissa so that comparing unsigned bytes orders numbers: flipping the sign bit puts
// negatives below positives, and the highest byte goes first. -1 becomes 7F FF .. FF, 0 becomes 80
// 00 .. 00 and 1 becomes 80 00 .. 01. The scale is not stored, so the caller must have brought all
// values of one key to the same scale.
void PutNumericKey(Decimal d, char* out) {
  uint64_t u = static_cast<uint64_t>(d.mantissa) ^ (uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((u >> (56 - 8 * i)) & 0xFF);
}

}  // namespace

void RegisterKeyFunction(KeyFunction function) {
  std::string name = UpperAscii(function.name);
  static const std::set<std::string> kBuiltIn = {"STR",  "UPPER", "LOWER",  "SUBSTR",
                                                 "LEFT", "RIGHT", "YEAR",   "MONTH",
                                                 "DAY",  "DTOS",  "DATEIDX"};
  // A built-in name, or a function with nothing to call, is ignored without an error. Any other
  // name replaces an earlier registration of the same name.
  if (kBuiltIn.count(name) || !function.call) return;
  if (function.result == KeyKind::kChar) {
    // A width of at least 1 and at most a whole key, since ExtFn pads or cuts every result to it.
    function.width = std::clamp(function.width, 1, KeyExpr::kMaxWidth);
  }
  function.name = name;
  Registry()[name] = std::move(function);
}

// Defaulted here because key_expr.h only declares Node, and destroying a tree of nodes needs the
// full type.
KeyExpr::KeyExpr(KeyExpr&&) noexcept = default;
KeyExpr& KeyExpr::operator=(KeyExpr&&) noexcept = default;
KeyExpr::~KeyExpr() = default;

KeyExpr KeyExpr::Compile(std::string_view text, const RecordLayout& layout,
                         const std::string& file) {
  KeyExpr k;
  k.text_ = std::string(text);
  k.file_ = file;
  Parser parser(text, layout, file);
  // Has to come before Parse, which counts on the text being of bounded length.
  if (text.size() > kMaxTextLength) parser.Fail("expression too long");
  k.root_ = parser.Parse();
  k.kind_ = k.root_->kind;
  switch (k.kind_) {
    case KeyKind::kChar:
      k.width_ = k.root_->width;
      // Reached by a key that is well formed but has no bytes, such as a SUBSTR() that starts past
      // the end of its field.
      if (k.width_ <= 0) parser.Fail("the key is empty");
      // Plus checks only joined texts; this catches a single field or literal that is too wide by
      // itself.
      if (k.width_ > kMaxWidth) parser.Fail("key longer than 250 characters");
      break;
    case KeyKind::kNumeric:
      k.width_ = 8;
      k.scale_ = k.root_->scale;
      break;
    case KeyKind::kDate:
      k.width_ = 8;
      break;
    case KeyKind::kLogical:
      k.width_ = 1;
      break;
  }
  // A field used twice is listed twice, and a key made only of constants leaves the list empty.
  k.root_->Fields(k.fields_);
  return k;
}

bool KeyExpr::UsesField(int field) const {
  for (int f : fields_) {
    if (f == field) return true;
  }
  return false;
}

// Writes exactly width_ bytes to `out`, with no terminator. The expression is computed in full
// before the first byte is written, so when it throws, for an overflow or a field that is not a
// number, `out` is as it was.
void KeyExpr::Evaluate(const char* record, uint32_t recno, const std::string& table,
                       char* out) const {
  Ctx c;
  c.record = record;
  c.recno = recno;
  c.table = &table;
  switch (kind_) {
    case KeyKind::kChar: {
      std::string s;
      s.reserve(static_cast<size_t>(width_));
      root_->Str(c, s);
      // Index entries have one fixed size, so the text is cut or filled with blanks to width_
      // whatever the nodes produced.
      size_t n = std::min(s.size(), static_cast<size_t>(width_));
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', static_cast<size_t>(width_) - n);
      break;
    }
    case KeyKind::kNumeric: {
      std::optional<Decimal> d = root_->Num(c).Rescaled(scale_);
      if (!d) Overflow(c);
      PutNumericKey(*d, out);
      break;
    }
    case KeyKind::kDate: {
      Date d = root_->Dat(c);
      // Blanks are lower than any digit, so records with an empty date come before all dated ones.
      if (d.IsEmpty()) {
        std::memset(out, ' ', 8);
      } else {
        std::memcpy(out, d.Dtos().data(), 8);
      }
      break;
    }
    // 'F' is the lower byte, so false comes before true.
    case KeyKind::kLogical:
      *out = root_->Log(c) ? 'T' : 'F';
      break;
  }
}

std::optional<std::string> KeyExpr::SeekKey(std::string_view value) const {
  if (kind_ != KeyKind::kChar) return std::nullopt;
  // Neither padded nor cut: a text shorter than the key serves as a prefix, as "SM" does for every
  // key that begins with it.
  return std::string(value);
}

std::optional<std::string> KeyExpr::SeekKey(double value) const {
  if (kind_ == KeyKind::kNumeric) {
    // A value the key cannot hold exactly (2.5 for an integer field) matches
    // no key: one byte longer than any.
    std::optional<Decimal> exact = Decimal::FromDouble(value);
    std::optional<Decimal> d = exact ? exact->Rescaled(scale_) : std::nullopt;
    if (!d || CompareDecimal(*d, *exact) != 0) {
      return std::string(static_cast<size_t>(width_) + 1, '\xFF');
    }
    std::string key(8, '\0');
    PutNumericKey(*d, key.data());
    return key;
  }
  if (kind_ != KeyKind::kChar) return std::nullopt;
  // A number sought in a character key is turned into the text its leading part would have: for
  // STR(N,5)+NAME, 42 becomes the five characters STR gives for it.
  return SeekLeading(static_cast<int>(KeyKind::kNumeric), value, Date());
}

std::optional<std::string> KeyExpr::SeekKey(Date value) const {
  // An empty date must become the same eight blanks that Evaluate stores for one.
  if (kind_ == KeyKind::kDate) return value.IsEmpty() ? std::string(8, ' ') : value.Dtos();
  if (kind_ != KeyKind::kChar) return std::nullopt;
  return SeekLeading(static_cast<int>(KeyKind::kDate), 0, value);
}

// Computes the first part of a character key as though its field held the value sought. It gives
// nullopt when the value cannot be placed: the part has no field, has several different ones, or
// has one of another kind. A value that fits the field's kind but cannot be computed gives a key
// that matches nothing instead.
std::optional<std::string> KeyExpr::SeekLeading(int field_kind, double number, Date date) const {
  const Node* lead = root_.get();
  if (auto* cat = dynamic_cast<const Concat*>(lead)) lead = cat->parts.front().get();
  std::vector<int> used;
  lead->Fields(used);
  if (used.empty()) return std::nullopt;
  // The same field may occur more than once, since one override serves all its uses; a second
  // field would have no value to read.
  for (int f : used) {
    if (f != used.front()) return std::nullopt;
  }
  // The one field of the leading part must be of the value's kind.
  const Node* probe = lead;
  // Looks for the field node itself, as its kind and decimals are needed below. A node class not
  // listed in this loop hides the field under it, and the seek then gives nullopt, so a new class
  // with operands needs a line here.
  std::vector<const Node*> stack = {probe};
  const FieldNode* field = nullptr;
  while (!stack.empty() && !field) {
    const Node* n = stack.back();
    stack.pop_back();
    if (auto* fn = dynamic_cast<const FieldNode*>(n)) field = fn;
    if (auto* b = dynamic_cast<const Binary*>(n)) {
      stack.push_back(b->a.get());
      stack.push_back(b->b.get());
    }
    if (auto* s = dynamic_cast<const StrFn*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const CaseFn*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const SliceFn*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const DatePartFn*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const DateTextFn*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const Negate*>(n)) stack.push_back(s->a.get());
    if (auto* s = dynamic_cast<const ExtFn*>(n)) {
      for (const NodePtr& a : s->args) stack.push_back(a.get());
    }
  }
  if (!field || static_cast<int>(field->kind) != field_kind) return std::nullopt;
  // The record stays null. That holds because the leading part uses just this one field, which is
  // numeric or a date, and FieldNode's Num and Dat return the override before they look at the
  // record.
  Ctx c;
  c.override_field = field->index;
  c.table = &file_;
  if (field_kind == static_cast<int>(KeyKind::kNumeric)) {
    std::optional<Decimal> d = Decimal::FromDouble(number);
    if (d) d = d->Rescaled(field->def.decimals);
    // One byte longer than any key of this index, so it can equal none.
    if (!d) return std::string(static_cast<size_t>(width_) + 1, '\xFF');
    c.override_number = *d;
  } else {
    c.override_date = date;
  }
  std::string out;
  try {
    lead->Str(c, out);
  } catch (const KavError&) {
    // The value fits the field but overflows further on, as in STR(N*1000,12) for a very large N.
    // No record can have such a key, so this is a search without a match, not an error.
    return std::string(static_cast<size_t>(width_) + 1, '\xFF');
  }
  // Only as long as the leading part, so it matches keys with anything in the parts after it.
  return out;
}

}  // namespace kav

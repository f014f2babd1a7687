#include "banking/statement_ofx.h"

#include <algorithm>
#include <string>
#include <vector>

#include "banking/statement_text.h"
#include "banking/statement_xml.h"
#include "platform/values/text.h"

namespace kav {
namespace {

// An element of the document; a leaf has a value and no children.
struct OfxNode {
  std::string tag;  // upper case
  std::string value;
  int line = 1;
  bool closed = false;  // by its end tag (an XML element always is)
  std::vector<OfxNode> children;
};

// Aggregates nest a dozen deep in any real statement; a document nested
// deeper is not OFX and is refused rather than followed.
constexpr size_t kMaxDepth = 64;

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  return text;
}

bool IsXml(std::string_view bytes) { return SkipBlanks(WithoutBom(bytes)).substr(0, 5) == "<?xml"; }

// The character set the SGML header names; nullopt when it names none.
std::optional<Charset> HeaderCharset(std::string_view header) {
  std::optional<Charset> charset;
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = TrimSpace(header.substr(at, end - at));
    at = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = UpperAscii(TrimSpace(line.substr(0, colon)));
    const std::string value = UpperAscii(TrimSpace(line.substr(colon + 1)));
    if (key == "ENCODING" && value == "UTF-8") charset = Charset::kUtf8;
    if (key == "CHARSET" && !charset) {
      if (value == "1252" || value == "WINDOWS-1252" || value == "CP1252") {
        charset = Charset::kWindows1252;
      } else if (value == "8859-1" || value == "ISO-8859-1" || value == "ISO8859-1" ||
                 value == "LATIN1") {
        charset = Charset::kLatin1;
      } else if (value == "UTF-8") {
        charset = Charset::kUtf8;
      }
    }
  }
  return charset;
}

std::string DecodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},
      {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool done = false;
    if (text[i] == '&') {
      for (const auto& [name, ch] : kEntities) {
        if (text.substr(i, name.size()) == name) {
          out.push_back(ch);
          i += name.size() - 1;
          done = true;
          break;
        }
      }
    }
    if (!done) out.push_back(text[i]);
  }
  return out;
}

// The SGML body as a tree. A leaf is closed by the next tag when its value
// has been seen; a closing tag closes its element and every leaf inside it.
// No aggregate holds one of its own name, so a tag that opens one while one
// is open closes the first (an exporter that leaves STMTTRN open). A closing
// tag of nothing open is a damaged tag name, and refused.
OfxNode ParseSgml(std::string_view body, int first_line, Charset charset) {
  OfxNode root;
  root.tag = "#ROOT";
  std::vector<OfxNode*> stack{&root};
  int line = first_line;
  size_t at = 0;
  auto count_lines = [&line, body](size_t from, size_t to) {
    line += static_cast<int>(std::count(body.begin() + from, body.begin() + to, '\n'));
  };
  while (at < body.size()) {
    const size_t open = body.find('<', at);
    const size_t text_end = open == std::string_view::npos ? body.size() : open;
    const std::string_view text = TrimSpace(body.substr(at, text_end - at));
    if (!text.empty() && stack.size() > 1 && stack.back()->children.empty()) {
      stack.back()->value = ToCp437(DecodeEntities(text), charset);
      if (stack.back()->value.empty()) stack.back()->value = " ";
    }
    count_lines(at, text_end);
    if (open == std::string_view::npos) break;
    const size_t close = body.find('>', open);
    if (close == std::string_view::npos) RefuseStatement(line, "unterminated tag");
    std::string_view tag = TrimSpace(body.substr(open + 1, close - open - 1));
    const int tag_line = line;
    count_lines(open, close);
    at = close + 1;
    if (tag.empty() || tag.front() == '!' || tag.front() == '?') continue;
    const bool closing = tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const std::string name = UpperAscii(TrimSpace(tag.substr(0, tag.find(' '))));
    if (name.empty()) RefuseStatement(tag_line, "empty tag");
    if (stack.size() > 1 && !stack.back()->value.empty() && stack.back()->tag != name) {
      stack.pop_back();  // an unclosed leaf
    }
    const auto open_one = std::find_if(stack.rbegin(), stack.rend() - 1,
                                       [&name](const OfxNode* n) { return n->tag == name; });
    const bool is_open = open_one != stack.rend() - 1;
    if (closing) {
      if (!is_open) RefuseStatement(tag_line, "</" + name.substr(0, 20) + "> closes no open tag");
      (*open_one)->closed = true;
      stack.erase(open_one.base() - 1, stack.end());
      continue;
    }
    if (is_open) stack.erase(open_one.base() - 1, stack.end());
    if (stack.size() > kMaxDepth) RefuseStatement(tag_line, "tags nested too deep");
    OfxNode& child = stack.back()->children.emplace_back();
    child.tag = name;
    child.line = tag_line;
    stack.push_back(&child);
  }
  return root;
}

OfxNode FromXml(const xmlNode* node) {
  OfxNode out;
  out.tag = UpperAscii(XmlName(node));
  out.line = XmlLine(node);
  out.closed = true;
  bool has_elements = false;
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      out.children.push_back(FromXml(c));
      has_elements = true;
    }
  }
  if (!has_elements) out.value = ToCp437(XmlText(node), Charset::kUtf8);
  return out;
}

const OfxNode* Child(const OfxNode* node, std::string_view tag) {
  if (!node) return nullptr;
  for (const OfxNode& c : node->children) {
    if (c.tag == tag) return &c;
  }
  return nullptr;
}

const OfxNode* Path(const OfxNode* node, std::initializer_list<std::string_view> path) {
  for (std::string_view step : path) node = Child(node, step);
  return node;
}

std::string Value(const OfxNode* node) { return node ? std::string(TrimSpace(node->value)) : ""; }

void FindAll(const OfxNode& node, std::string_view tag, std::vector<const OfxNode*>& out) {
  for (const OfxNode& c : node.children) {
    if (c.tag == tag) {
      out.push_back(&c);
    } else {
      FindAll(c, tag, out);
    }
  }
}

// DTPOSTED and DTASOF: YYYYMMDD, then a time and a zone that are not needed.
Date OfxDate(const OfxNode* node, std::string_view what) {
  const std::string text = Value(node);
  const int line = node ? node->line : 1;
  if (text.size() < 8) RefuseStatement(line, std::string(what) + " missing or not a date");
  const int year = DigitsValue(std::string_view(text).substr(0, 4));
  const int month = DigitsValue(std::string_view(text).substr(4, 2));
  const int day = DigitsValue(std::string_view(text).substr(6, 2));
  const std::optional<Date> date = CheckedDate(year, month, day);
  if (!date) RefuseStatement(line, std::string(what) + " " + text.substr(0, 8) + " is no date");
  return *date;
}

Money OfxAmount(const OfxNode* node, std::string_view what) {
  const std::string text = Value(node);
  const int line = node ? node->line : 1;
  // Some banks write a decimal comma where the standard has a point.
  const char decimal =
      text.find('.') == std::string::npos && text.find(',') != std::string::npos ? ',' : '.';
  const std::optional<Money> amount = ParseAmount(text, decimal);
  if (!amount)
    RefuseStatement(line, std::string(what) + " \"" + text.substr(0, 20) + "\" is not an amount");
  return *amount;
}

// The digits of a cheque number; none when they are all zeros, which some
// banks write for "no cheque".
std::string DigitsOf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  if (out.find_first_not_of('0') == std::string::npos) out.clear();
  return out;
}

Statement ReadStatement(const OfxNode& rs) {
  // A file cut short ends inside its statement, whose end tag never came.
  if (!rs.closed) RefuseStatement(rs.line, "statement cut short: no </" + rs.tag + ">");
  Statement st;
  const OfxNode* from = Child(&rs, "BANKACCTFROM");
  if (!from) from = Child(&rs, "CCACCTFROM");
  st.account = Value(Child(from, "ACCTID"));
  st.bank_code = Value(Child(from, "BANKID"));
  if (const OfxNode* bal = Child(&rs, "LEDGERBAL")) {
    st.closing = OfxAmount(Child(bal, "BALAMT"), "BALAMT");
    if (const OfxNode* asof = Child(bal, "DTASOF")) st.closing_date = OfxDate(asof, "DTASOF");
  }
  for (const OfxNode& t : Path(&rs, {"BANKTRANLIST"}) ? Path(&rs, {"BANKTRANLIST"})->children
                                                      : std::vector<OfxNode>{}) {
    if (t.tag != "STMTTRN") continue;
    StatementLine l;
    l.source_line = t.line;
    l.date = OfxDate(Child(&t, "DTPOSTED"), "DTPOSTED");
    l.amount = OfxAmount(Child(&t, "TRNAMT"), "TRNAMT");
    l.bank_id = Value(Child(&t, "FITID"));
    l.cheque = DigitsOf(Value(Child(&t, "CHECKNUM")));
    l.reference = Value(Child(&t, "REFNUM"));
    std::string name = Value(Child(&t, "NAME"));
    if (name.empty()) name = Value(Path(&t, {"PAYEE", "NAME"}));
    l.text = JoinText(name, Value(Child(&t, "MEMO")));
    st.lines.push_back(std::move(l));
  }
  // Every statement names its account; one that does not would be taken for
  // any bank's.
  if (st.account.empty()) RefuseStatement(rs.line, "statement without its ACCTID");
  return st;
}

}  // namespace

bool LooksLikeOfx(std::string_view bytes) {
  const std::string head = UpperAscii(SkipBlanks(WithoutBom(bytes)).substr(0, 4096));
  if (head.rfind("OFXHEADER", 0) == 0) return true;
  if (head.rfind("<?XML", 0) == 0) {
    return head.find("<?OFX") != std::string::npos || head.find("<OFX>") != std::string::npos;
  }
  return head.rfind("<OFX>", 0) == 0;
}

StatementFile ReadOfx(std::string_view bytes) {
  bytes = WithoutBom(bytes);
  OfxNode root;
  if (IsXml(bytes)) {
    const XmlDocument doc = XmlDocument::Parse(bytes);
    root.tag = "#ROOT";
    root.children.push_back(FromXml(doc.root()));
  } else {
    const size_t body = bytes.find('<');
    if (body == std::string_view::npos) RefuseStatement(1, "no statement in the file");
    const std::string_view header = bytes.substr(0, body);
    // Files that say 1252 in the header and are written in UTF-8 are common;
    // text in 1252 is seldom valid UTF-8, so valid UTF-8 wins.
    const Charset guessed = GuessCharset(bytes);
    const Charset charset =
        guessed == Charset::kUtf8 ? guessed : HeaderCharset(header).value_or(guessed);
    root = ParseSgml(bytes.substr(body), LineAt(bytes, body), charset);
  }
  std::vector<const OfxNode*> found;
  FindAll(root, "STMTRS", found);
  FindAll(root, "CCSTMTRS", found);
  if (found.empty()) RefuseStatement(1, "no statement in the file");
  StatementFile file;
  file.format = StatementFormat::kOfx;
  for (const OfxNode* rs : found) file.statements.push_back(ReadStatement(*rs));
  return file;
}

}  // namespace kav

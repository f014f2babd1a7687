/*
 * Parses XML statements with libxml2 and gives the readers small helpers to walk the tree.
 * XmlDocument::Parse sets the library up once, refuses document type and entity declarations
 * before the parser sees them, and turns a parse failure into a StatementError with its line. The
 * helpers accept a null node and answer with an empty result, so lookups can be chained without a
 * test at each step. Nodes and names point into the tree and must not outlive the XmlDocument.
 */
#include "banking/statement_xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <mutex>

#include "banking/statement_text.h"
#include "platform/values/text.h"

namespace kav {
namespace {

void Silent(void*, const char*, ...) {}

// No external resource is ever loaded, whatever a document names.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// The entity loader is a process-wide libxml2 setting, so it holds for other uses of the library
// in this program too. It must be in place before the first parse.
void ShutTheDoors() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, Silent);
    xmlSetExternalEntityLoader(RefuseExternal);
  });
}

// The first "<!DOCTYPE" or "<!ENTITY", in any case, or npos.
size_t FindDeclaration(std::string_view bytes) {
  // Searches raw bytes, not parsed markup, so the same words inside a comment or a CDATA section
  // count as well.
  for (size_t at = bytes.find("<!"); at != std::string_view::npos; at = bytes.find("<!", at + 2)) {
    const std::string_view word = bytes.substr(at + 2, 7);
    if (EqualsIgnoreCase(word, "DOCTYPE") || EqualsIgnoreCase(word.substr(0, 6), "ENTITY")) {
      return at;
    }
  }
  return std::string_view::npos;
}

// libxml2's message as a few printable words: its first clause when the
// whole is too long for the message line ("Excessive depth in document: 256
// use XML_PARSE_HUGE option" gives "Excessive depth in document").
std::string Printable(const char* message) {
  constexpr size_t kLongest = 44;
  std::string out;
  for (const char* p = message ? message : ""; *p && out.size() < 200; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) out.push_back(*p);
  }
  // The line of the opening tag libxml2 adds is not the line refused.
  if (const size_t line = out.find(" line "); line != std::string::npos) out.resize(line);
  if (out.size() > kLongest) {
    size_t clause = std::string::npos;
    // The later of the two marks wins, which keeps as much of the message as fits. With no mark in
    // reach the message stays long, up to the 200 characters collected.
    for (const char* mark : {": ", ", "}) {
      const size_t at = out.rfind(mark, kLongest);
      if (at != std::string::npos && at > 0 && (clause == std::string::npos || at > clause)) {
        clause = at;
      }
    }
    if (clause != std::string::npos) out.resize(clause);
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '!')) out.pop_back();
  return out.empty() ? "bad XML" : "bad XML: " + out;
}

}  // namespace

void XmlDocument::Free::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

XmlDocument XmlDocument::Parse(std::string_view bytes) {
  ShutTheDoors();
  if (const size_t at = FindDeclaration(bytes); at != std::string_view::npos) {
    RefuseStatement(LineAt(bytes, at), "XML with a DOCTYPE or entities is not read");
  }
  // xmlCtxtReadMemory takes its length as an int, so a larger size must be stopped before the cast
  // below.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) RefuseStatement(1, "file too large");
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(),
                                                                  xmlFreeParserCtxt);
  if (!ctxt) RefuseStatement(1, "out of memory reading XML");
  // BIG_LINES lets line numbers go past 65535, and NOCDATA turns CDATA into plain text nodes.
  // Without XML_PARSE_HUGE libxml2's depth limit stays in force, which also bounds recursive walks
  // such as FromXml.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                           XML_PARSE_BIG_LINES | XML_PARSE_NOCDATA;
  XmlDocument d;
  d.doc_.reset(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                 nullptr, kOptions));
  if (!d.doc_) {
    const xmlError* e = xmlCtxtGetLastError(ctxt.get());
    // The error belongs to `ctxt`, which is freed as the exception leaves, so Printable copies the
    // message first.
    RefuseStatement(e && e->line > 0 ? e->line : 1, Printable(e ? e->message : nullptr));
  }
  // A declaration the scan above could not see (another encoding).
  if (d.doc_->intSubset || d.doc_->extSubset) {
    // In UTF-16, for instance, a zero byte stands between '<' and '!', so only the parsed document
    // shows the declaration.
    RefuseStatement(1, "XML with a DOCTYPE or entities is not read");
  }
  if (!d.root()) RefuseStatement(1, "no statement in the file");
  return d;
}

xmlNode* XmlDocument::root() const { return xmlDocGetRootElement(doc_.get()); }

std::string_view XmlName(const xmlNode* node) {
  return node && node->name ? std::string_view(reinterpret_cast<const char*>(node->name))
                            : std::string_view();
}

// Looks at direct children only, in document order, and compares names with their case.
std::vector<xmlNode*> XmlChildren(const xmlNode* node, std::string_view name) {
  std::vector<xmlNode*> out;
  if (!node) return out;
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && XmlName(c) == name) out.push_back(c);
  }
  return out;
}

xmlNode* XmlChild(const xmlNode* node, std::string_view name) {
  if (!node) return nullptr;
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && XmlName(c) == name) return c;
  }
  return nullptr;
}

// Takes the first match at each step and does not go back: if the first A has no B, a second A is
// not tried. An empty path returns `node` itself.
xmlNode* XmlPath(const xmlNode* node, std::initializer_list<std::string_view> path) {
  xmlNode* at = const_cast<xmlNode*>(node);
  for (std::string_view step : path) {
    at = XmlChild(at, step);
    if (!at) return nullptr;
  }
  return at;
}

// For an element with children this is the text of all its descendants run together. libxml2 hands
// over a UTF-8 copy that must be released with xmlFree.
std::string XmlText(const xmlNode* node) {
  if (!node) return {};
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return std::string(TrimSpace(text));
}

int XmlLine(const xmlNode* node) {
  const long line = node ? xmlGetLineNo(node) : 0;
  return line > 0 && line < INT32_MAX ? static_cast<int>(line) : 1;
}

}  // namespace kav

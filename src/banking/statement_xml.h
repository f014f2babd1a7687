// XML of the statement readers, parsed by libxml2 with every door to the
// outside shut: no DTD is loaded, no entity is substituted, nothing is
// fetched from the network, and a document that declares a DOCTYPE or an
// entity is refused before it is parsed (billion laughs, external entities).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

class XmlDocument {
 public:
  // Parses `bytes`; throws StatementError naming the line of the first fault
  // (ill-formed XML, a DOCTYPE or an entity declaration).
  static XmlDocument Parse(std::string_view bytes);

  xmlNode* root() const;

 private:
  struct Free {
    void operator()(xmlDoc* doc) const;
  };
  std::unique_ptr<xmlDoc, Free> doc_;
};

// The element children of `node` whose local name is `name` (any namespace).
std::vector<xmlNode*> XmlChildren(const xmlNode* node, std::string_view name);
// The first such child, or null.
xmlNode* XmlChild(const xmlNode* node, std::string_view name);
// Follows `path` of local names from `node` through first children; null
// when a step is missing.
xmlNode* XmlPath(const xmlNode* node, std::initializer_list<std::string_view> path);
// The text content of `node` (UTF-8), trimmed; empty for null.
std::string XmlText(const xmlNode* node);
// The local name of an element.
std::string_view XmlName(const xmlNode* node);
// The line `node` starts on (at least 1).
int XmlLine(const xmlNode* node);

}  // namespace kav

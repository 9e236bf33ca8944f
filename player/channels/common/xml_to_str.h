// XMLToStr: the compact text of a TinyXML node: no declaration added, no
// line breaks, no indentation, nothing around the node's own markup. Text
// and attribute values are escaped exactly as the library escapes them when
// it prints. Every call appends to out; none clears it or fails.
#pragma once

#include <string>

#include <tinyxml.h>

// The library's string type (std::string in its STL build).
using TiXmlString = TIXML_STRING;

void XMLToStr(const TiXmlNode& node, TiXmlString& out);
void XMLToStr(const TiXmlAttribute& attribute, TiXmlString& out);

// A document type the XML record classes derive from, so every record
// carries the operation.
class CQVXXmlDocument : public TiXmlDocument {
 public:
  using TiXmlDocument::TiXmlDocument;
  void XMLToStr(TiXmlString& out) const { ::XMLToStr(static_cast<const TiXmlNode&>(*this), out); }
};

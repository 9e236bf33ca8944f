/*
 * Writes a node by recursion: documents and elements pass their children back to XMLToStr, and the
 * other node types append their markup directly. Everything goes into the one output string in
 * document order, so recursion is as deep as the tree.
 */
#include "player/channels/common/xml_to_str.h"

namespace {

TiXmlString Escaped(const TiXmlString& raw) {
  TiXmlString out;
  TiXmlBase::EncodeString(raw, &out);
  return out;
}

void ElementToStr(const TiXmlElement& e, TiXmlString& out) {
  out += '<';
  out += e.ValueStr();
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
    out += ' ';
    XMLToStr(*a, out);
  }
  const TiXmlNode* first = e.FirstChild();
  // An element without children takes the short form, so "<a></a>" is written as "<a />".
  if (!first) {
    out += " />";
    return;
  }
  out += '>';
  // One text child or many children: the same markup either way.
  for (const TiXmlNode* c = first; c; c = c->NextSibling()) XMLToStr(*c, out);
  out += "</";
  out += e.ValueStr();
  out += '>';
}

void DeclarationToStr(const TiXmlDeclaration& d, TiXmlString& out) {
  out += "<?xml ";
  // Each part present brings its own trailing space, and an absent one leaves nothing: a version
  // alone gives `<?xml version="1.0" ?>`.
  auto part = [&out](const char* key, const char* value) {
    if (!value || !*value) return;
    out += key;
    out += "=\"";
    out += value;
    out += "\" ";
  };
  part("version", d.Version());
  part("encoding", d.Encoding());
  part("standalone", d.Standalone());
  out += "?>";
}

}  // namespace

void XMLToStr(const TiXmlAttribute& a, TiXmlString& out) {
  TiXmlString name = Escaped(a.NameTStr());
  TiXmlString value = Escaped(a.ValueStr());
  // The raw value is tested because escaping has already turned its double quotes into &quot;. A
  // value such as say "hi" is put between apostrophes, any other between double quotes.
  if (a.ValueStr().find('"') != TiXmlString::npos) {
    out += name;
    out += "='";
    out += value;
    out += '\'';
  } else {
    out += name;
    out += "=\"";
    out += value;
    out += '"';
  }
}

void XMLToStr(const TiXmlNode& node, TiXmlString& out) {
  switch (node.Type()) {
    case TiXmlNode::TINYXML_DOCUMENT:
      for (const TiXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) XMLToStr(*c, out);
      break;
    case TiXmlNode::TINYXML_ELEMENT:
      ElementToStr(*node.ToElement(), out);
      break;
    case TiXmlNode::TINYXML_TEXT: {
      const TiXmlText& t = *node.ToText();
      if (t.CDATA()) {
        out += "<![CDATA[";
        // CDATA content goes out unescaped, since a reader would take an entity there as literal
        // characters.
        out += t.ValueStr();
        out += "]]>";
      } else {
        out += Escaped(t.ValueStr());
      }
      break;
    }
    case TiXmlNode::TINYXML_COMMENT:
      out += "<!--";
      out += node.ValueStr();
      out += "-->";
      break;
    case TiXmlNode::TINYXML_DECLARATION:
      DeclarationToStr(*node.ToDeclaration(), out);
      break;
    // The value holds what stood between the angle brackets, for example "!DOCTYPE x", so only the
    // brackets are added.
    case TiXmlNode::TINYXML_UNKNOWN:
      out += '<';
      out += node.ValueStr();
      out += '>';
      break;
    default:
      break;
  }
}

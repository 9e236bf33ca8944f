// Writes chat payloads (XML records of every type and binary name and
// message records) into a fuzz target's corpus folder, with our writers.
#include <fstream>
#include <string>

#include <tinyxml.h>

#include "player/channels/chat/tnd_chat_xml.h"

namespace {

void Write(const std::string& dir, int n, const std::string& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary).write(bytes.data(),
                                                                          static_cast<std::streamsize>(bytes.size()));
}

// Builds a chat element with mtype first and then the children in the order given. The flag turns
// the children's text into CDATA, never that of mtype.
std::string ChatXml(int type, std::initializer_list<std::pair<const char*, std::string>> children, bool cdata = false) {
  TiXmlDocument doc;
  // Linking hands each node to its parent, so the document frees the whole tree.
  auto* chat = new TiXmlElement("chat");
  doc.LinkEndChild(chat);
  auto add = [&](const char* name, const std::string& text, bool asCdata) {
    auto* e = new TiXmlElement(name);
    auto* t = new TiXmlText(text.c_str());
    t->SetCDATA(asCdata);
    e->LinkEndChild(t);
    chat->LinkEndChild(e);
  };
  add("mtype", std::to_string(type), false);
  for (auto& [name, text] : children) add(name, text, cdata);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  // The returned string is a copy, made before the printer and its buffer go away.
  return printer.CStr();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  int n = 0;
  Write(dir, n++, ChatXml(1, {{"grouphandle", "104"}, {"groupname", "Team"}}));
  Write(dir, n++, ChatXml(2, {{"sendid", "4097"}, {"recid", "8193"}, {"message", "hi www.x.org"}}));
  // As CDATA the text "a & b <c>" keeps its markup characters unescaped.
  Write(dir, n++, ChatXml(3, {{"sendid", "4096"}, {"groupid", "104"}, {"message", "a & b <c>"}}, true));
  // No children: a record with nothing but its type.
  Write(dir, n++, ChatXml(4, {}));
  // The tree has no declaration, so it is put in front by hand; the last letter of the message is
  // two UTF-8 bytes, which exercises the byte conversion.
  Write(dir, n++, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ChatXml(2, {{"message", "caf\xc3\xa9"}}));
  Write(dir, n++, chat_record::WriteNameRecord(4096, "Ann", 8192, "Bob"));
  Write(dir, n++, chat_record::WriteMessageRecord("hello http://a.b"));
  Write(dir, n++, chat_record::WriteMessageRecord("sub-kind", true));
  // A name of 120 characters beside an empty one.
  Write(dir, n++, chat_record::WriteNameRecord(1, std::string(120, 'n'), 2, ""));
  return 0;
}

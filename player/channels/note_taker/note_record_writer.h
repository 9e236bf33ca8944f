// Writers of notes records for tests, the seed tool and the recording tool,
// the way a sender writes them: "]]>" coded as "abc" with its offsets listed.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "player/channels/note_taker/tnd_note_xml.h"

struct NoteSeg {
  std::string text;  // as the author typed it
  bool endnewline = false;
  bool special = false;
};

inline std::string NoteXml(long uniqueId, const std::vector<NoteSeg>& segs, int mtype = 3,
                           const char* ver = "1.0") {
  CTndNoteBaseXML doc;
  auto* root = new TiXmlElement("notecom");
  doc.LinkEndChild(root);
  root->SetAttribute("ver", ver);
  root->SetAttribute("mtype", mtype);
  root->SetAttribute("useruniqueid", std::to_string(uniqueId).c_str());
  root->SetAttribute("offset", "0");
  root->SetAttribute("offsetlast", "0");
  for (const NoteSeg& s : segs) {
    CNoteSegInfo seg;
    std::string coded = s.text;
    std::vector<int> positions;
    CTndNoteBaseXML::strToSafe(coded, positions);
    seg.SetMsgPos(positions);
    seg.SetEndln(s.endnewline);
    seg.SetSpecial(s.special);
    auto* e = new TiXmlElement("seginfo");
    e->SetAttribute("endnewline", seg.GetEndlnStr().c_str());
    e->SetAttribute("special", seg.GetSpecialStr().c_str());
    e->SetAttribute("posnotemsg", seg.GetPosStr().c_str());
    auto* t = new TiXmlText(coded.c_str());
    t->SetCDATA(true);
    e->LinkEndChild(t);
    root->LinkEndChild(e);
  }
  TiXmlString out;
  doc.XMLToStr(out);
  return out;
}

inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// P, S and the stored bytes; compressed unless told otherwise.
inline std::vector<uint8_t> NoteCachePayload(const std::string& xml, bool compress = true) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> stored(xml.begin(), xml.end());
  if (compress) {
    CCompressEngine engine;
    unsigned long room = xml.size() + xml.size() / 100 + 64;
    stored.assign(room, 0);
    engine.Compress(reinterpret_cast<const unsigned char*>(xml.data()), stored.data(), xml.size(), room);
    stored.resize(room);
  }
  PutLe32(out, static_cast<uint32_t>(xml.size()));
  PutLe32(out, static_cast<uint32_t>(stored.size()));
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

// Sender id, second id, text length, change kind and the text, little-endian.
inline std::vector<uint8_t> NoteRawPayload(int32_t sender, const std::string& text, int16_t kind = 0,
                                           int32_t length = INT32_MIN) {
  std::vector<uint8_t> out;
  PutLe32(out, static_cast<uint32_t>(sender));
  PutLe32(out, 7);
  PutLe32(out, static_cast<uint32_t>(length == INT32_MIN ? static_cast<int32_t>(text.size()) : length));
  out.push_back(static_cast<uint8_t>(kind));
  out.push_back(static_cast<uint8_t>(kind >> 8));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// Writes the seeds of the document's session fuzz target with our own PDU
// writers: page changes, a viewport, slide status, build steps, an
// animation context and recording information.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_session_fuzz.h"

namespace {

// Turns PDU objects into input files for the session fuzz target. Each group fills its own byte
// vector through Append, which puts the wire form of one PDU behind the last, so the order of the
// calls is the order in which the target applies them. Save then puts the control byte in front of
// the vector and writes the file. The groups share nothing but the document ID, which they take
// from the target's header so that the PDUs name the document the target opens.
void Append(std::vector<unsigned char>& out, CPDNetworkPDU& pdu) {
  CPDMemArchive ar;
  // A PDU that does not serialize adds nothing, so the seed is still written, just shorter.
  if (!pdu.SerializeToArchive(ar, nullptr, 3)) return;
  out.insert(out.end(), ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

void Save(const std::string& dir, const std::string& name, unsigned char control,
          const std::vector<unsigned char>& pdus) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&control, 1, 1, f);
  std::fwrite(pdus.data(), 1, pdus.size(), f);
  std::fclose(f);
}

uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const unsigned long doc = pddocsessionfuzz::kDocID;

  std::vector<unsigned char> pages;
  for (unsigned long param : {0ul, 1ul, 2ul, 3ul}) {
    CPDPagePDU p;
    p.SetAction(8);
    // The third PDU asks for page 65537, which does not fit in 16 bits, while the others ask for
    // page 3.
    p.SetDocumentID(doc).SetPageID(param == 2 ? 65537 : 3).SetParam(param);
    p.SetQVXFlag(0x0302);
    Append(pages, p);
  }
  // 0x05 sets only the page bits: 5 + 1 gives six pages.
  Save(dir, "pages", 0x05, pages);

  std::vector<unsigned char> views;
  for (unsigned char action : {0, 1, 2, 3}) {
    CPDViewingPDU v;
    v.SetAction(action);
    v.SetDocumentID(doc);
    v.SetPageID(1);
    // The parameter is an integer field, so the float travels as its bit pattern: 1.5f becomes
    // 0x3FC00000 and -2.0f becomes 0xC0000000.
    v.SetParam(BitsOf(action == 1 ? -2.0f : 1.5f));
    Append(views, v);
  }
  Save(dir, "views", 0x03, views);

  std::vector<unsigned char> slides;
  {
    CPDSlideStatusPdu s;
    s.SetDocID(doc);
    s.SetSlideCount(6);
    s.SetRecordProperty(CPDSlideStatusPdu::kHideSlide | CPDSlideStatusPdu::kSimpleEncode);
    // With a slide count of 6, the entry 9 lies past the last slide.
    const unsigned short hidden[] = {1, 2, 9};
    s.SetSlideStatus(hidden, 3);
    s.SetRecordCount(3);
    Append(slides, s);
    CPDPagePDU next;
    next.SetAction(8);
    next.SetPageID(0).SetParam(1);
    Append(slides, next);
  }
  // 0x25 is 0x20 + 5: a presentation of six pages.
  Save(dir, "slides", 0x25, slides);

  std::vector<unsigned char> steps;
  const tagPDAnimationEventPDU records[] = {
      {5, 1, static_cast<uint32_t>(doc), 0x30, 2, 0xFFFFFFFF}, {7, 1, static_cast<uint32_t>(doc), 0x31, 1, 0xFFFFFFFF},
      {10, 1, static_cast<uint32_t>(doc), 0x31, 1, 0xFFFFFFFF}, {12, 2, static_cast<uint32_t>(doc), 0x32, 3, 5},
      {13, 1, static_cast<uint32_t>(doc), 0xFFFFFFFF, 0, 13}, {13, 1, static_cast<uint32_t>(doc), 0xFFFFFFFF, 0, 0},
  };
  for (const tagPDAnimationEventPDU& r : records) {
    CPDAnimationEventPDU e(r);
    Append(steps, e);
  }
  CPDAnimContext context;
  context.SetPageNumber(1);
  for (unsigned char type : {133, 135}) {
    CPDAnimEventPDU e;
    e.SetPDAnimEventPDUStru(tagPDAnimEventPDU{type, 1, static_cast<uint32_t>(doc), 1, 0});
    e.SetAnimContext(&context);
    Append(steps, e);
  }
  // 0x64 is 0x40 + 0x20 + 4: a presentation of five pages in which the local user presents.
  Save(dir, "steps", 0x64, steps);

  std::vector<unsigned char> recording;
  for (unsigned long kind : {0xFul, 16ul, 1ul}) {
    CPDQvxInfo q;
    q.SetType(kind);
    q.SetFlag(kind == 1 ? 0x1102 : 0x2002);
    q.SetDocID(doc);
    q.SetPageID(1);
    q.SetParam0(0);
    q.SetParam1(0xFFFFFFFF);
    Append(recording, q);
  }
  // 0x47 is 0x40 + 7: eight pages, the local user presents, and the presentation bit is clear.
  Save(dir, "recording", 0x47, recording);
  return 0;
}

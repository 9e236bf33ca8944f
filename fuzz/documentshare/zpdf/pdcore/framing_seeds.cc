// Writes the framing fuzz target's seed corpus with our own writers.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/pdcore/framing_fuzz_records.h"

namespace {

// The leading byte carries the layout: 1 for PDSER_EARLY, 0 for any other mode, with the archive's
// bytes straight after it. A file that cannot be opened is passed over in silence, so main still
// returns 0.
void Save(const std::string& dir, const char* name, unsigned char mode, CPDMemArchive& ar) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  const unsigned char first = mode == PDSER_EARLY ? 1 : 0;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// Appends one framed record to whatever ar already holds, so repeated calls on one archive build a
// run of records. The frame is written by SerializeToArchive; only type, id, body and size code
// are chosen here.
void Record(CPDArchive& ar, CPDDocument& doc, unsigned short type, unsigned long id,
            std::vector<unsigned char> body, unsigned char mode, unsigned char sizeCode = 1) {
  PDTestRecord r(&doc);
  r.SetObjectType(type);
  r.SetObjectID(id);
  r.body = std::move(body);
  r.sizeCode = sizeCode;
  r.SerializeToArchive(ar, mode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  // The same mode must reach both the record writer and Save, since the leading byte is what
  // announces the layout of the bytes behind it.
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    const char* suffix = mode == PDSER_EARLY ? "early" : "current";
    CPDMemArchive seq;
    Record(seq, doc, 4, 3, {1, 2, 3, 4, 5, 6}, mode);
    Record(seq, doc, 6, 0x12345, std::vector<unsigned char>(40, 7), mode, 2);
    Record(seq, doc, 201, 0xC0040005, {9, 9, 9}, mode, 4);  // unknown type
    Record(seq, doc, 300, 1, {}, mode, 3);
    Save(dir, (std::string("sequence_") + suffix).c_str(), mode, seq);

    CPDMemArchive variants;
    {
      PDTestRecord r(&doc);
      r.SetObjectType(pdfuzz::kVariantType);
      CPDMemArchive body;
      tagPDColor back{192, 192, 192}, fore{1, 2, 3};
      // The colour writer puts its bytes into the body and returns the flag, so the body starts
      // with the colours and the flag is set before the record is framed.
      r.SetObjectFlag(body.WriteBackandForeColor(back, fore, 0));
      static uint16_t units[] = {0x61, 0x62};
      tagPDVariantEx v;
      PDVariantInit(&v);
      v.type = 12;
      v.strW = {2, units};
      body << v;
      // The second variant reuses v, so both its type and its value are set before it is written.
      v.type = 6;
      v.i32 = -9;
      body << v;
      // This copies the buffer, so it has to come after the last write to body.
      r.body.assign(body.GetBuffer(), body.GetBuffer() + body.GetArchiveSize());
      r.SerializeToArchive(variants, mode);
    }
    Save(dir, (std::string("variants_") + suffix).c_str(), mode, variants);
  }
  // Extra header bytes and a nested container (current form only).
  CPDMemArchive extra;
  // These 13 bytes go in through Write as they stand; no record writer frames them.
  const unsigned char withExtra[] = {9, 0x08, 5, 13, 0x45, 0x23, 0x01, 0xE1, 0xE2, 1, 2, 3, 4};
  extra.Write(withExtra, sizeof withExtra);
  Save(dir, "extra_header", PDSER_CURRENT, extra);

  CPDMemArchive inner;
  Record(inner, doc, 4, 1, {1, 2}, PDSER_CURRENT);
  Record(inner, doc, 7, 2, {3, 4, 5}, PDSER_CURRENT);
  PDTestRecord outer(&doc);
  outer.SetObjectType(pdfuzz::kContainerType);
  // The container's body is the whole inner archive, that is, two complete framed records one
  // after the other.
  outer.body.assign(inner.GetBuffer(), inner.GetBuffer() + inner.GetArchiveSize());
  CPDMemArchive nested;
  outer.SerializeToArchive(nested, PDSER_CURRENT);
  Save(dir, "nested", PDSER_CURRENT, nested);
  return 0;
}

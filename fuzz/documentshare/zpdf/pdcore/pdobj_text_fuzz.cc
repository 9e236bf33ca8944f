// Font descriptors, embedded fonts, face descriptions, shared strings and
// text runs read through the factory from arbitrary bytes. A record that
// reads is written, read again and written again, and both writes must
// agree; strings are decoded, descriptions compared and runs measured and
// copied with the descriptor and string read before them. The first byte
// picks the form, the second the document version.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

namespace {

std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

bool IsTextObject(unsigned short type) {
  return type == CPDText::GetType() || type == CPDFontDescriptor::GetType() || type == CPDFont::GetType() ||
         type == CPDFontDesc::GetType() || type == CPDStringObject::GetType();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 18) return 0;
  static const bool registered = [] {
    RegisterTextObjects();
    return true;
  }();
  (void)registered;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  doc.SetVersion(static_cast<unsigned char>(data[1] % 16));
  CPDMemArchive in(const_cast<unsigned char*>(data + 2), size - 2, 0);
  std::vector<std::unique_ptr<CPDIDObject>> objects;
  CPDFontDescriptor* desc = nullptr;
  CPDFontDesc* face = nullptr;
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    if (!IsTextObject(CPDObjectHeader::GetObjectTypeFromArchive(in, doc, mode))) break;
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, mode, nullptr);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, mode, nullptr);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive first;
    if (!obj->SerializeToArchive(first, mode)) continue;
    std::vector<unsigned char> once = Bytes(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    std::unique_ptr<CPDIDObject> copy = CPDIDObject::CreateObject(again, doc, mode, nullptr);
    if (!copy || !copy->SerializeFromArchive(again, mode, nullptr)) std::abort();
    CPDMemArchive second;
    if (!copy->SerializeToArchive(second, mode) || Bytes(second) != once) std::abort();
    if (auto* s = dynamic_cast<CPDStringObject*>(obj.get())) {
      s->GetPDString();
      if (s->Compare(copy.get()) == 0 && s->GetPDString() != nullptr) std::abort();
    } else if (auto* d = dynamic_cast<CPDFontDescriptor*>(obj.get())) {
      desc = d;
    } else if (auto* f = dynamic_cast<CPDFontDesc*>(obj.get())) {
      CPDFontSubset out;
      if (face != nullptr) f->GetExcludeSubset(*face, out);
      if (!f->IsSubsetOf(*f)) std::abort();
      face = f;
    } else if (auto* t = dynamic_cast<CPDText*>(obj.get())) {
      t->SetFontDescriptor(desc);
      t->GetTextRect();
      t->GetBoundRect();
      const uint32_t count = t->GetPDTextStru().dwCount;
      if (count > 0 && count < 4096) delete t->Clone(count / 2, count - 1);
    }
    objects.push_back(std::move(obj));
  }
  return 0;
}

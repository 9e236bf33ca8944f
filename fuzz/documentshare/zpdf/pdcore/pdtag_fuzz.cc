// Quick-start tag lists read with their string objects from arbitrary
// bytes: the strings go onto the current page in order, a list that reads
// is written, read and written again (both writes must agree), then its
// tags make their controls and every event and property request is sent
// to them.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "fuzz/documentshare/zpdf/pdcore/pdtag_fuzz_page.h"

namespace {

// Copies everything the archive holds, from the start of its buffer and whatever its read
// position, so two writes can be compared with a plain vector comparison.
std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

class Container : public CPDTagsContainer {
 public:
  // Codes 3 and 5 bring text pointers in a, and 5 a second one in b. The colour codes bring a
  // tagPDColor pointer in b, followed only when c is 0 or 1. Reading one element through each
  // pointer makes a dangling one show up here.
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) override {
    // Pointers handed up must be readable.
    if (code == 3 || code == 5) {
      if (a != 0) sum += *reinterpret_cast<const wchar_t*>(a);
      if (code == 5 && b != 0) sum += *reinterpret_cast<const wchar_t*>(b);
    }
    if ((code == 8 || code == 9 || code == 17 || code == 19 || code == 20) && b != 0 && (c == 0 || c == 1)) {
      sum += reinterpret_cast<const tagPDColor*>(b)->red;
    }
    return true;
  }
  // Gives the reads in Notify and Exercise a result to go into.
  unsigned long sum = 0;
};

// Plays the input again as a script, one call per byte for at most 64 bytes. Bits 3 and 4 choose
// the call, bits 0 to 2 the option, bit 6 the name and bit 7 the value. Byte 0xC8, for example,
// calls SetProperty with the group's id, option 0 and the text.
void Exercise(CPDTags& tags, const uint8_t* data, size_t size) {
  Container container;
  tags.SetContainer(&container);
  tags.InitalizeTags();
  const wchar_t* id = tags.GetIDForGroup();
  tags.IsHighLightQSCtrl();
  tags.GetIDForHL();
  for (size_t i = 0; i < size && i < 64; ++i) {
    const uint8_t op = data[i];
    void* value = (op & 0x80) ? reinterpret_cast<void*>(const_cast<wchar_t*>(L"text")) : nullptr;
    const wchar_t* name = (op & 0x40) ? id : nullptr;
    const PDQsOption option = op & 7;
    switch ((op >> 3) & 3) {
      // The event code stays within 1 to 5: low bits 0 to 4 give 1 to 5, and 5 to 7 wrap round to
      // 1 to 3.
      case 0: tags.OnEvent(1 + (op & 7) % 5, 0, (op >> 5) & 3); break;
      case 1: tags.SetProperty(name, option, value); break;
      case 2: {
        union {
          unsigned char flag;
          const wchar_t* text;
        } out{};
        // The pointer member is read for the two text options only; for others the union may hold
        // just a flag.
        if (tags.GetProperty(name, option, &out) && (option == PDQS_TEXT || option == PDQS_LABEL) &&
            out.text != nullptr) {
          container.sum += *out.text;
        }
        break;
      }
      default: tags.OnInternalData(op & 1, data, size); break;
    }
  }
  // The container is a local while the tags live on in the caller, so it is detached before it
  // goes out of scope.
  tags.SetContainer(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const bool registered = [] {
    RegisterTextObjects();
    RegisterTagObjects();
    return true;
  }();
  (void)registered;
  CPDDocument doc;
  CPDWbPage* page = pdtagfuzz::MakeCurrentPage(doc);
  CPDMemArchive in(const_cast<unsigned char*>(data), size, 0);
  // Declared after doc, so the lists are destroyed before the document they were read with.
  std::vector<std::unique_ptr<CPDIDObject>> lists;
  for (int n = 0; n < 64 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(in, doc, PDSER_CURRENT);
    // Letting only these two types through is what makes the cast to CPDTags at the end valid.
    if (type != CPDStringObject::GetType() && type != CPDTags::kType) break;
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, PDSER_CURRENT, page);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, PDSER_CURRENT, page);
    // A record that consumed nothing would be read forever, so this check comes before the one
    // that skips a failed read.
    if (in.Tell() <= start) break;
    if (!ok) continue;
    if (type == CPDStringObject::GetType()) {
      pdtagfuzz::AddToPage(page, obj.release());
      continue;
    }
    CPDMemArchive first;
    if (!obj->SerializeToArchive(first, PDSER_CURRENT)) continue;
    std::vector<unsigned char> once = Bytes(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    CPDTags copy;
    copy.SetPDDocument(&doc);
    // The input's own bytes are not compared, only what our writer made of them: once it has
    // written a list, that list must read back and write identically.
    if (!copy.SerializeFromArchive(again, PDSER_CURRENT, page)) std::abort();
    CPDMemArchive second;
    if (!copy.SerializeToArchive(second, PDSER_CURRENT) || Bytes(second) != once) std::abort();
    lists.push_back(std::move(obj));
  }
  // Runs after the whole input is read, so strings that follow a list are on the page too.
  for (auto& list : lists) Exercise(static_cast<CPDTags&>(*list), data, size);
  return 0;
}

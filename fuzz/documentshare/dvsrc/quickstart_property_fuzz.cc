// Quick-start control properties from outside texts: the input is split at
// 0x00 bytes into a tag kind name, a tag value (the control's parameters)
// and requests. A request's first byte picks set or get and the property
// kind (-1 to 6), its second whether a value goes with it (a text for the
// text kinds, a byte for the others), the rest is
// the control name, sent through the module facade's UTF-8 names. Byte
// values are taken as characters for the tag, as UTF-8 for the names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"

namespace {

CPDStringObject* Utf16(const std::wstring& text, CPDDocument* doc) {
  auto* s = new CPDStringObject;
  s->SetPDDocument(doc);
  std::vector<unsigned char> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
  s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
  return s;
}

uint32_t Add(CPDWbPage* page, CPDDocument* doc, CPDIDObject* obj, unsigned long set) {
  obj->SetPDDocument(doc);
  return static_cast<uint32_t>(page->AddObject(obj, set, 0));
}

std::vector<std::string> Split(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      out.emplace_back();
    } else {
      out.back().push_back(static_cast<char>(data[i]));
    }
  }
  return out;
}

std::wstring Chars(const std::string& s) {
  std::wstring w;
  for (char c : s) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = Split(data, size);
  if (parts.size() < 2 || parts[0].size() > 200 || parts[1].size() > 4000) return 0;

  tagPDData settings{};
  CPDMod mod(settings, nullptr);
  CDvApp& app = mod.GetApp();
  CPDDocument* doc = app.CreateDocument(0, true);
  if (doc == nullptr) return 0;
  doc->SetDocID(0x30000);
  auto* page = new CPDWbPage(doc);
  doc->SetCurrentPage(page);
  doc->SetCurrentPagePos(0);
  auto* tag = new CPDTag;
  tag->SetIDs(Add(page, doc, Utf16(Chars(parts[0]), doc), PDOBJSET_SHAREABLE),
              Add(page, doc, Utf16(Chars(parts[1]), doc), PDOBJSET_SHAREABLE));
  auto* tags = new CPDTags;
  tags->SetPDDocument(doc);
  tags->AddTag(tag);
  auto* group = new CPDShapeGroup;
  Add(page, doc, group, PDOBJSET_SHAPE_GROUP);
  group->GetPDShapeGroupStru().tagsID = Add(page, doc, tags, PDOBJSET_SHAREABLE);

  for (size_t i = 2; i < parts.size() && i < 64; ++i) {
    const std::string& r = parts[i];
    if (r.size() < 2) continue;
    const bool set = (r[0] & 0x80) != 0;
    const int kind = static_cast<int>(static_cast<unsigned char>(r[0]) % 8) - 1;
    const std::string name = r.substr(2);
    std::wstring text = Chars(name);
    unsigned char flag = static_cast<unsigned char>(r[1]);
    // Text kinds take a wide string, the others a flag (or none), as the
    // facade's callers hand them.
    const bool textKind = kind == PDQS_TEXT || kind == PDQS_LABEL;
    void* value = nullptr;
    if ((r[1] & 1) != 0) value = textKind ? static_cast<void*>(text.data()) : static_cast<void*>(&flag);
    if (set) {
      mod.QsSetProperty(0x30000, 0, name.c_str(), kind, value);
      group->QsSetProperty(text.c_str(), kind, value);
    } else {
      void* out = nullptr;
      mod.QsGetProperty(0x30000, 0, name.c_str(), kind, &out);
      unsigned char byte = 0;
      group->QsGetProperty(
          text.c_str(), kind,
          kind == PDQS_TEXT || kind == PDQS_LABEL ? static_cast<void*>(&out) : static_cast<void*>(&byte));
    }
  }
  return 0;
}

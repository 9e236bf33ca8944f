// Tag names and values as the UI hands them over (UTF-8), in any order of
// setting, reading into buffers of any size, applying groups and clearing.
// Each op is: kind, key, name length and bytes, value length and bytes,
// buffer size. A read must match a plain model of the list and never write
// outside the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  bool Byte(uint8_t& b) {
    if (n == 0) return false;
    b = *p++;
    --n;
    return true;
  }
  bool Text(std::wstring& out) {
    uint8_t len = 0;
    if (!Byte(len) || len > n) return false;
    out = PDUTF16String(std::string(reinterpret_cast<const char*>(p), len), 1);
    p += len;
    n -= len;
    return true;
  }
};

std::wstring Bracketed(std::wstring s) {
  if (s.empty() || s.front() != L'[') s.insert(s.begin(), L'[');
  if (s.size() < 2 || s.back() != L']') s.push_back(L']');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  CDvApp::Reset();
  CDvApp app;
  CPDDocument doc;
  doc.SetDocID(1);
  app.AddDocument(&doc);
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
  std::map<std::pair<uint32_t, std::wstring>, std::wstring> model;

  Reader in{data, size};
  uint8_t kind = 0, key = 0, bufSize = 0;
  std::wstring name, value;
  while (in.Byte(kind) && in.Byte(key) && in.Text(name) && in.Text(value) && in.Byte(bufSize)) {
    // Names carry no terminator inside: the UI's strings end at the first.
    name = name.c_str();
    value = value.c_str();
    switch (kind % 5) {
      case 0:
        if (app.SetTagValue(key, name.c_str(), value.c_str()) != 1) std::abort();
        model[{key, Bracketed(name)}] = value;
        break;
      case 1:
        if (app.SetGroupTags(static_cast<signed char>(key), name.c_str(), value.c_str()) != 1) std::abort();
        break;
      case 2: {
        auto it = model.find({key, name});
        const unsigned long length = app.GetTagValueLength(key, name.c_str());
        if (length != (it != model.end() ? it->second.size() : 0)) std::abort();
        std::vector<wchar_t> buffer(size_t{bufSize} + 2, L'#');
        const int found = app.GetTagValue(key, name.c_str(), buffer.data() + 1, bufSize);
        if (found != (it != model.end() ? 1 : 0)) std::abort();
        if (buffer.front() != L'#' || buffer.back() != L'#') std::abort();
        if (found == 1 && bufSize > 0) {
          const std::wstring expected = it->second.substr(0, size_t{bufSize} - 1);
          if (std::wstring(buffer.data() + 1) != expected) std::abort();
        }
        break;
      }
      case 3:
        app.DvApplyGroupTags(static_cast<signed char>(key), key % 2);
        break;
      default:
        app.ClearTagValueList();
        model.clear();
        break;
    }
  }
  app.RemoveDocument(&doc);
  CDvApp::Reset();
  return 0;
}

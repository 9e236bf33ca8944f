// Value helpers of the embedded-object contract.
#include <cstring>
#include <new>

#include "documentshare/include/hmf/base/hmf_interface.h"

namespace {

// Counted in characters without the terminator. The wchar_t and char forms of HMFAllocCopyStr
// apply it; the uint16_t form does not.
constexpr size_t kMaxCopiedText = 1024;

template <class C>
size_t TextLength(const C* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Space for the terminator is added here, so n excludes it and s need not be terminated at n. The
// caller owns the copy and frees it with delete[], as HMFVariantClear does.
template <class C>
C* NewTextCopy(const C* s, size_t n) {
  C* copy = new (std::nothrow) C[n + 1];
  if (copy == nullptr) return nullptr;
  if (n > 0) std::memcpy(copy, s, n * sizeof(C));
  copy[n] = 0;
  return copy;
}

// A null text copies as null; false when the copy cannot be made.
template <class C>
bool CopyText(C*& to, const C* from) {
  to = nullptr;
  if (from == nullptr) return true;
  to = NewTextCopy(from, TextLength(from));
  return to != nullptr;
}

}  // namespace

void HMFVariantInit(tagHMFVariant* v) {
  if (v != nullptr) std::memset(static_cast<void*>(v), 0, sizeof *v);
}

// The kind decides what is freed. Zeroing the variant afterwards drops the freed pointers, so a
// second clear frees nothing.
int HMFVariantClear(tagHMFVariant* v) {
  if (v == nullptr) return 0;
  switch (v->vt) {
    case HMF_VT_VDDATA:
      HMFVdDataClear(&v->vdVal);
      break;
    case HMF_VT_STR:
      delete[] v->pszVal;
      break;
    case HMF_VT_WSTR:
      delete[] v->pwszVal;
      break;
    default:
      break;
  }
  HMFVariantInit(v);
  return 1;
}

// Texts and bytes are duplicated, so each variant can be cleared on its own. Whatever `to` owned
// before is overwritten without being freed, so callers clear or initialise it first.
int HMFVariantCopy(tagHMFVariant* to, const tagHMFVariant* from) {
  if (to == nullptr || from == nullptr) return 0;
  to->vt = from->vt;
  switch (from->vt) {
    case HMF_VT_I1:
    case HMF_VT_UI1:
    case HMF_VT_BOOL:
      to->bVal = from->bVal;
      break;
    case HMF_VT_I2:
    case HMF_VT_UI2:
      to->wVal = from->wVal;
      break;
    case HMF_VT_I4:
    case HMF_VT_UI4:
    case HMF_VT_R4:
      to->ulVal = from->ulVal;
      break;
    case HMF_VT_R8:
      to->dblVal = from->dblVal;
      break;
    case HMF_VT_STR:
      if (!CopyText(to->pszVal, from->pszVal)) {
        to->vt = HMF_VT_EMPTY;
        return 0;
      }
      break;
    case HMF_VT_WSTR:
      if (!CopyText(to->pwszVal, from->pwszVal)) {
        to->vt = HMF_VT_EMPTY;
        return 0;
      }
      break;
    case HMF_VT_VDDATA:
      to->vdVal = tagHMFVdData{0, nullptr};
      if (HMFVdDataCopy(&to->vdVal, &from->vdVal) == 0) {
        to->vt = HMF_VT_EMPTY;
        return 0;
      }
      break;
    default:
      break;
  }
  return 1;
}

tagHMFVdData* HMFVdDataClear(tagHMFVdData* d) {
  if (d == nullptr) return d;
  delete[] d->data;
  d->data = nullptr;
  d->size = 0;
  return d;
}

int HMFVdDataCopy(tagHMFVdData* to, const tagHMFVdData* from) {
  if (to == nullptr || from == nullptr) return 0;
  // At least one byte is allocated, so a size of 0 still gives a non-null pointer.
  unsigned char* bytes = new (std::nothrow) unsigned char[from->size > 0 ? from->size : 1];
  if (bytes == nullptr) return 0;
  if (from->size > 0 && from->data != nullptr) std::memcpy(bytes, from->data, from->size);
  to->data = bytes;
  to->size = from->size;
  return 1;
}

int HMFAllocCopyStr(wchar_t** to, const wchar_t* from) {
  if (from == nullptr || to == nullptr) return 0;
  size_t n = 0;
  while (n <= kMaxCopiedText && from[n] != 0) ++n;
  // A text of 1024 characters is copied whole; with 1025 the loop stops at n = 1025 and the copy
  // is empty, still reported as 1.
  if (n > kMaxCopiedText) n = 0;  // too long: an empty copy
  wchar_t* copy = NewTextCopy(from, n);
  if (copy == nullptr) return 0;
  *to = copy;
  return 1;
}

// Unlike the wchar_t form, this one cuts a longer text: 1025 characters give a copy of the first
// 1024.
int HMFAllocCopyStr(char** to, const char* from) {
  if (from == nullptr || to == nullptr) return 0;
  size_t n = 0;
  while (n < kMaxCopiedText && from[n] != 0) ++n;
  char* copy = NewTextCopy(from, n);
  if (copy == nullptr) return 0;
  *to = copy;
  return 1;
}

int HMFAllocCopyStr(uint16_t** to, const uint16_t* from) {
  if (from == nullptr || to == nullptr) return 0;
  uint16_t* copy = NewTextCopy(from, TextLength(from));
  if (copy == nullptr) return 0;
  *to = copy;
  return 1;
}

// The copy ends at the first unit of 0x80 or more: units 61 62 E9 63 (hex) give "ab". Another kind
// leaves `to` alone and returns 1. A failed allocation also returns 1 and shows only as a null
// pszVal.
int HMFVariantStrUToA(tagHMFVariant& to, tagHMFVariant& from) {
  if (from.vt != HMF_VT_WSTR) return 1;
  size_t n = 0;
  if (from.pwszVal != nullptr) {
    while (from.pwszVal[n] != 0 && from.pwszVal[n] < 0x80) ++n;
  }
  char* text = new (std::nothrow) char[n + 1];
  if (text != nullptr) {
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(from.pwszVal[i]);
    text[n] = 0;
  }
  // The text is finished before `to` is cleared, so `to` and `from` may be the same variant.
  HMFVariantClear(&to);
  to.vt = HMF_VT_STR;
  to.pszVal = text;
  return 1;
}

unsigned long GetPDTCHARLen(const uint16_t* text) { return text == nullptr ? 0 : TextLength(text); }

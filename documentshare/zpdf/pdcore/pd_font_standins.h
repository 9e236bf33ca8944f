// Stand-ins for the document's font objects until they are written: the
// embedded font (type 37), which carries the bytes of a font resource and
// names its font description, and the font description (type 38), with a
// face name, two attribute values, the glyph-index mode and the subset of
// character codes the document's fonts of that face hold. They keep what
// the runtime font set asks of them; reading and writing their records is
// left to the real classes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

struct tagPDFont {
  uint32_t dwDataSize = 0;
  uint32_t dwFontDescID = 0;  // object id of the face's font description
};

struct tagPDFontDesc {
  int32_t lAttribute = 0;
  uint8_t byAttribute = 0;
  uint8_t byGlyphIndexMode = 0;  // the engine's glyph-index value for this face
};

using CPDFontSubset = CPDArrayBase<unsigned short, 16>;

class CPDFont : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 37;
  CPDFont() { SetObjectType(kType); }

  const uint8_t* GetFontData() const { return m_data.data(); }
  uint32_t GetFontDataSize() const { return m_rec.dwDataSize; }
  const tagPDFont& GetPDFontStru() const { return m_rec; }
  void SetFontDescID(uint32_t id) { m_rec.dwFontDescID = id; }
  // Takes a copy of the bytes.
  int SetPDFontExtraData(const uint8_t* bytes, uint32_t length) {
    m_data.assign(bytes, bytes + length);
    m_rec.dwDataSize = length;
    return 1;
  }

 private:
  tagPDFont m_rec;
  std::vector<uint8_t> m_data;
};

class CPDFontDesc : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 38;
  CPDFontDesc() { SetObjectType(kType); }

  bool IsSameFont(const CPDFontDesc& other) const {
    return m_rec.lAttribute == other.m_rec.lAttribute && m_rec.byAttribute == other.m_rec.byAttribute &&
           m_strFaceName == other.m_strFaceName && m_rec.byGlyphIndexMode == other.m_rec.byGlyphIndexMode;
  }
  // Every code of this subset is in other's (and the fonts are the same).
  bool IsSubsetOf(const CPDFontDesc& other) const {
    if (!IsSameFont(other)) return false;
    const std::vector<unsigned short> theirs = Sorted(other.m_subset);
    for (int i = 0; i < m_subset.GetCount(); ++i) {
      if (!std::binary_search(theirs.begin(), theirs.end(), m_subset[i])) return false;
    }
    return true;
  }
  const CPDFontSubset& GetSubset() const { return m_subset; }
  void SetSubset(const CPDFontSubset& subset) { m_subset = subset; }
  // Adds the codes not yet present, in their order.
  void AddSubset(const CPDFontSubset& subset) {
    std::vector<unsigned short> have = Sorted(m_subset);
    for (int i = 0; i < subset.GetCount(); ++i) {
      const unsigned short code = subset[i];
      auto at = std::lower_bound(have.begin(), have.end(), code);
      if (at != have.end() && *at == code) continue;
      if (m_subset.Add(code, 0) == 0) return;
      have.insert(at, code);
    }
  }
  const tagPDFontDesc& GetPDFontDescStru() const { return m_rec; }
  void SetPDFontDescStru(const tagPDFontDesc& rec) { m_rec = rec; }
  const std::wstring& GetFaceName() const { return m_strFaceName; }
  void SetFaceName(const std::wstring& name) { m_strFaceName = name; }

 private:
  static std::vector<unsigned short> Sorted(const CPDFontSubset& subset) {
    std::vector<unsigned short> v(subset.GetHead(), subset.GetHead() + subset.GetCount());
    std::sort(v.begin(), v.end());
    return v;
  }

  tagPDFontDesc m_rec;
  std::wstring m_strFaceName;
  CPDFontSubset m_subset;
};

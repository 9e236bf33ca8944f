// The fixed table of annotation colours (0x00BBGGRR), one process-wide
// instance, and the labelled list entry of the tab lists.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CDvPalette : public CPDObject {
 public:
  static constexpr int kBuiltInColors = 16;

  // The 16 built-in colours, in table order.
  CDvPalette();

  // 0 for an index outside the table.
  unsigned long GetColor(int index) const;
  // The first index holding the colour; -1 when absent.
  int GetColorIndex(unsigned long color) const;
  // 1 when appended; 0 when present already or the table cannot grow.
  int AddColor(unsigned long color);
  int GetColorCount() const { return m_colors.GetCount(); }
  int GetCurrentIndex() const { return m_nCurrent; }

 private:
  CPDArrayBase<uint32_t, 16> m_colors;
  int32_t m_nCurrent = 0;
};

// The process-wide palette.
CDvPalette& GetDvPalette();

class CItem {
 public:
  CItem(const PDUTF16String& text, unsigned long data, int flag)
      : m_strText(text),
        m_dwData(static_cast<uint32_t>(data)),
        m_nFlag(flag),
        m_nInverseFlag(flag == 0 ? 1 : 0) {}

  const PDUTF16String& GetText() const { return m_strText; }
  unsigned long GetData() const { return m_dwData; }
  int GetFlag() const { return m_nFlag; }
  int GetInverseFlag() const { return m_nInverseFlag; }
  const PDUTF16String& GetSecondText() const { return m_strSecondText; }

 private:
  PDUTF16String m_strText;
  uint32_t m_dwData;
  int32_t m_nFlag;
  int32_t m_nInverseFlag;
  PDUTF16String m_strSecondText;
};

class GraphicContext;
// Dotted lines are not drawn: nothing happens.
inline void DrawDotLine(GraphicContext*, int, int, int, int) {}

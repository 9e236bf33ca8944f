// The text-output space of a document: the font engine's objects (font
// manager, glyph cache, scalers), the document's font bytes loaded as
// typefaces, the table of at most 128 loaded fonts with their reference
// counts, and the drawing state of text output.
//
// The engine is FreeType behind the calls the space makes. Portable Font
// Resources are rewritten to the classic form before FreeType reads them;
// resources whose compact glyph programs cannot be rewritten add no
// typeface, so their texts fail to select.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "platform/gfx/glyph_rasterizer.h"

class CPDDoc;
struct tagPOINT;
struct tagPDRect;
namespace platform::gfx {
class Context;
}
// The drawing context text is drawn on.
using CGContext = platform::gfx::Context;

// How font bytes are delivered: kind 1 a file stream (pointer) with offset
// and length; kind 2 bytes (pointer) with their length.
struct FFDELIVERYSPECS_tag {
  void* pointer = nullptr;
  uint32_t word2 = 0;
  uint32_t word3 = 0;
};

struct FFSIZE_tag {
  int32_t x = 0;
  int32_t y = 0;
};

struct FFFontDesc_tag {
  int16_t escapement = 0;   // tenths of a degree
  int16_t orientation = 0;  // carried, not read
  int16_t width = 0;        // 0: from height and aspect ratio
  int16_t height = 0;       // em height in pixels; 0: no font
  int16_t weight = 0;
  uint16_t style = 0;  // bit 0 italic, bit 2 strike-out, bit 3 underline
  uint8_t charAttr = 0;
  wchar_t faceName[32] = {};
  double xScale = 1.0;
  double yScale = 1.0;
  uint8_t glyphIndex = 0;
  int16_t red = 0;
  int16_t green = 0;
  int16_t blue = 0;
};

// Metrics of the selected font in pixels.
struct FFLogFontInfo_tag {
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t emHeight = 0;
  int32_t leading = 0;
  int32_t reserved = 0;
  int32_t underlinePos = 0;
  int32_t underlineThick = 0;
  int32_t strikeOutPos = 0;
  int32_t strikeOutThick = 0;
};

// Font information of a physical font, in font units.
struct FFFontInfo {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t unitsPerEm = 0;
  int16_t leading = 0;
  int16_t reserved = 0;
  int16_t underlinePos = 0;
  int16_t underlineThick = 0;
  int16_t strikeOutPos = 0;
  int16_t strikeOutThick = 0;
};

// The layout of one string (pixels unless said otherwise).
struct FFPoint_tag {
  int32_t x = 0;
  int32_t y = 0;
};

struct FFTextOutInfo_tag {
  int32_t extent = 0;
  int32_t underlineExtent = 0;  // without trailing spaces
  int32_t x = 0;                // reference point
  int32_t y = 0;
  int32_t left = 0;  // box of all glyph bitmaps
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t startX = 0;  // pen start, 16.16
  int32_t startY = 0;
  int32_t endX = 0;  // pen after the last glyph
  int32_t endY = 0;
  FFPoint_tag polygon[4];  // outer polygon of the line, rotated
  FFPoint_tag underlineStart;
  FFPoint_tag underlineEnd;
  FFPoint_tag strikeStart;
  FFPoint_tag strikeEnd;
  uint8_t rightToLeft = 0;
};

// Text alignment flags.
enum : uint32_t {
  kFFAlignTop = 0x01,
  kFFAlignBaseline = 0x02,
  kFFAlignBottom = 0x04,
  kFFAlignLeft = 0x10,
  kFFAlignRight = 0x20,
  kFFAlignCenter = 0x40,
  kFFAlignUpdateCP = 0x80,
  kFFAlignRtl = 0x100,
};

// One character of the engine's layout input; code 0 ends the array.
struct T2KCharInfo {
  int16_t charCode = 0;
  int16_t glyphIndex = 0;
  int32_t xAdvance = 0;  // 16.16
  int32_t yAdvance = 0;
  int32_t linearXAdvance = 0;
  int32_t linearYAdvance = 0;
  int32_t leftBearing = 0;  // 26.6
  int32_t topBearing = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct T2KLayout {
  int32_t xAdvance = 0;  // 16.16
  int32_t yAdvance = 0;
};

struct tagPDPoint;

// A bitmap of the text drawing: 8-bit coverage (0..126) or 32-bit pixels
// (bytes blue, green, red, alpha, not premultiplied). Rows are 4-byte
// aligned and the first row in memory is the bottom row of the box.
struct PDTextScaleBitmap {
  std::vector<uint8_t> data;
  uint8_t bits = 8;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowBytes = 0;
};

struct PDTransMatrix {
  float xScale = 1;
  float yScale = 1;
  float angle = 0;  // radians
};

// A rectangle of an image (CopyBits32).
struct PDIntRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// 16.16 fixed point.
int32_t util_FixMul(int32_t a, int32_t b);
int32_t util_FixDiv(int32_t a, int32_t b);

class CFFFontIndicator : public CPDObject {
 public:
  std::unique_ptr<FFFontDesc_tag> m_pDesc;
  uint16_t m_wFontCode = 0xFFFF;
};

// One block of font bytes given to the engine: its own copy, the bytes the
// engine reads (the classic rewrite for font resources) and the index of
// its typeface stream.
class CFFDynamicFont : public CPDObject {
 public:
  std::vector<uint8_t> m_bytes;
  std::vector<uint8_t> m_engineBytes;
  int16_t m_nStreamIndex = -1;
};

// A scaler instance: the selected font's typeface at the font's size and
// transform, and the glyph fields of the last render.
struct T2K {
  std::shared_ptr<platform::gfx::GlyphRasterizer> face;
  uint16_t fontCode = 0xFFFF;
  int32_t width = 0;
  int32_t height = 0;
  int32_t matrix[4] = {};
  platform::gfx::GlyphBitmap glyph;
};

class CFFSpace : public CPDObject {
 public:
  static constexpr uint32_t kGlyphCacheBudget = 32768;
  static constexpr int kMaxFonts = 128;

  explicit CFFSpace(CPDDoc* doc);
  ~CFFSpace() override;
  CFFSpace(const CFFSpace&) = delete;
  CFFSpace& operator=(const CFFSpace&) = delete;

  int FFInitialize();
  int FFUnInitialize();
  int IntialCacheData();
  int ClearUpCacheData();
  void SetClearFlag(uint8_t flag) { m_byClearFlag = flag; }
  uint8_t GetClearFlag() const { return m_byClearFlag; }
  void SetDoc(CPDDoc* doc) { m_pDoc = doc; }
  CFFSpace* FFSetDC(CGContext* context) {
    m_pContext = context;
    return this;
  }
  CFFSpace* SetYAxisDirection(int16_t s) {
    m_nYAxis = s <= 0 ? -1 : 1;
    return this;
  }
  int16_t GetYAxisDirection() const { return m_nYAxis; }
  CFFSpace* FFSetAspectRatio(double ratio) {
    m_dAspectRatio = ratio;
    return this;
  }
  void FFSetAlignment(uint32_t flags) { m_dwAlign = flags; }
  uint32_t FFGetTextAlign(CGContext* /*context*/) const { return m_dwAlign; }
  void SetTextGreyLevel(uint8_t level) { m_byGreyLevel = level; }
  uint8_t GetTextGreyLevel() const { return m_byGreyLevel; }
  void SetENLARGEFACTOR(float f) { m_fEnlarge = f; }
  float GetENLARGEFACTOR() const { return m_fEnlarge; }
  void SetSCALEFACTOR(float f) { m_fScale = f; }
  float GetSCALEFACTOR() const { return m_fScale; }
  CFFSpace* FFReset() { return this; }

  // Handle: the block's position in the dynamic-font list plus 1; 0 on failure.
  uintptr_t FFAddFont(uint8_t kind, FFDELIVERYSPECS_tag spec);
  int FFReloadFont(uint8_t kind, FFDELIVERYSPECS_tag spec, uintptr_t handle);
  int FFSetCurGlyphindex(int16_t value);
  void FFPixelSizeToPointSize(FFSIZE_tag& size) const;
  uint16_t GetFontCount() const;
  uint16_t GetCurrentFontCode() const;

  // Selection and the font table.
  int FFSelectFont(FFFontDesc_tag* desc);
  uint16_t FFFindFont(const FFFontDesc_tag* desc) const;
  FFFontDesc_tag* FFGetFontDescByFontCode(uint16_t code) const;
  int16_t FFGetFontHeight(uint16_t code) const;
  const FFFontInfo* FFGetFontInfo(uint16_t code) const;
  // The font object the slot's font draws with; null when the slot has
  // no scalers.
  const platform::gfx::GlyphRasterizer* FFGetPfr(uint16_t code) const;
  double FFVertScale(int16_t value, double yScale) const;
  void AddFontRefCount(uint16_t code);
  void ZeroFontRefCount(uint16_t code);
  uint16_t FindMaxCountFont() const;
  bool IsUseing(uint16_t code) const;
  void AddIndicator(std::unique_ptr<CFFFontIndicator> indicator);
  void RemoveIndicator(uint16_t code);
  bool IsNeedDeleteFont() const;
  int FF_FM_GetFaceIndex(const char* name8, const wchar_t* name, int16_t weight, int16_t glyphIndex) const;

  // Renders a character with the current scaler through the glyph cache;
  // the glyph fields are then in GetCurrentScaler()->glyph. False when
  // there is no current font or the character cannot be rendered.
  bool FFRenderGlyph(char32_t character);
  // Kerning of two characters in font units, 0 without a current font.
  int32_t FFGetKerning(char32_t left, char32_t right) const;

  // Measurement and layout in the current font (ff_measure.cc). Strings
  // hold one UTF-16 code unit per element; dx, when given, one advance per
  // character in pixels times the enlarge factor.
  int32_t FFGetTextExtent(const wchar_t* str, uint32_t count, const int32_t* dx);
  int32_t FFGetUnderlineExtent(const wchar_t* str, uint32_t count, const int32_t* dx);
  void FFTransformXFunits(int32_t a, double& x, double& y) const;
  void FFTransformYFunits(double ratio, double height, double& y) const;
  void FFCalculateStartPos(int32_t x, int32_t y, int32_t extent, const FFLogFontInfo_tag& metrics, int32_t& startX,
                           int32_t& startY, uint8_t rightToLeft) const;
  // False when a glyph could not be rendered (the record is then partly
  // filled).
  bool FFGetTextBoundBox(const wchar_t* str, uint32_t count, const int32_t* dx, FFTextOutInfo_tag* info);
  void FFGetTextOuterBoundPolygon(FFTextOutInfo_tag& info, const FFLogFontInfo_tag& metrics) const;
  void FFRotatePoint16Dot16(tagPDPoint& p, tagPDPoint centre) const;
  bool IsNeedAdjust(const T2K* scaler, const wchar_t* str, uint32_t count, const int32_t* dx);
  void FFGetTextBestAdvance(const wchar_t* str, uint32_t count, int32_t* dx, FFTextOutInfo_tag* info,
                            T2KLayout* layout);
  static void FF_LayoutString(const T2KCharInfo* chars, const int32_t target[2], T2KLayout* layout);

  // Drawing into the space's context (ff_draw.cc). scaled != 0 takes the
  // road where the engine's glyphs are already scaled and turned. True when
  // the text image was drawn.
  bool FFTextOut(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t* dx, tagPDPoint& currentPos,
                 FFFontDesc_tag* desc, tagPOINT centre, int scaled, int16_t value, uint8_t transparency);
  bool FFTextOutCustom(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t* dx,
                       tagPDPoint& currentPos, FFFontDesc_tag* desc, int16_t value, uint8_t byte);
  bool CopyCharDataToBitmap(const T2K* scaler, uint8_t bits, PDTextScaleBitmap* bitmap, float x, float row) const;
  void FFMakeDIB(int32_t x, int32_t row, const T2K* scaler, uint8_t bits, uint8_t* buffer, uint32_t size,
                 uint32_t rowBytes, uint8_t red, uint8_t green, uint8_t blue, uint8_t byte) const;
  static bool MakeDisplayBitmap(PDTextScaleBitmap* image, const PDTransMatrix* m, const PDTextScaleBitmap* coverage,
                                uint8_t red, uint8_t green, uint8_t blue, uint8_t transparency);
  static bool TransformTextBitmap(const PDTextScaleBitmap* src, const PDTransMatrix* m,
                                  std::unique_ptr<PDTextScaleBitmap>* dst);
  static tagPDRect TextRectZoom(const tagPDRect& r, const tagPDPoint& p, float zx, float zy);
  static tagPDRect TextRectRotate(const tagPDRect& r, const tagPDPoint& c, float degrees);
  static int CopyBits32(const uint8_t* image, uint8_t* out, int32_t imageWidth, int32_t imageHeight, PDIntRect rect);

  const T2K* GetCurrentScaler() const { return m_pCurScaler; }
  const FFLogFontInfo_tag& GetLogFontInfo() const { return m_fontInfo; }
  const FFFontDesc_tag* GetCurrentDesc() const { return m_pCurDesc; }
  double GetSine() const { return m_dSine; }
  double GetCosine() const { return m_dCosine; }
  int32_t GetSine16() const { return m_nSine16; }
  int32_t GetCosine16() const { return m_nCosine16; }
  uint32_t GetRefCount(uint16_t code) const;
  // What the engine holds, for callers that check its state.
  size_t GetTypefaceCount() const;
  size_t GetStreamCount() const { return m_engine ? m_engine->streams.size() : 0; }
  uint32_t GetFontsCreated() const { return m_engine ? m_engine->fontsCreated : 0; }
  // How often font bytes were loaded as a typeface (added or reloaded).
  uint32_t GetStreamLoads() const { return m_engine ? m_engine->streamLoads : 0; }
  uint32_t GetGlyphCacheBytes() const { return m_cache ? m_cache->bytes : 0; }
  size_t GetDynamicFontCount() const { return m_dynamicFonts.size(); }
  const std::array<int32_t, 4>& GetLastMatrix() const { return m_lastMatrix; }

 private:
  struct Typeface {
    std::shared_ptr<platform::gfx::GlyphRasterizer> face;  // null: the stream holds none
    std::wstring name;
    int16_t weight = 400;
    int16_t glyphIndex = 0;
    FFFontInfo info;
  };
  struct FontSlot {
    uint16_t code = 0xFFFF;
    int typeface = -1;
    int32_t matrix[4] = {};
    FFSIZE_tag size;
    std::vector<std::unique_ptr<T2K>> scalers;
  };
  struct Engine {
    std::vector<Typeface> streams;  // one typeface per stream
    std::array<FontSlot, kMaxFonts> slots;
    uint16_t fontCount = 0;
    uint16_t currentFont = 0xFFFF;
    uint16_t nextCode = 0;
    int16_t glyphIndexValue = 0;
    uint32_t fontsCreated = 0;
    uint32_t streamLoads = 0;
    uint32_t blockCount = 0;
    uint32_t blockMax = 10000;
  };
  struct GlyphCache {
    std::map<std::tuple<uint16_t, char32_t, uint8_t>, platform::gfx::GlyphBitmap> glyphs;
    uint32_t bytes = 0;
  };

  // The engine's calls.
  bool LoadStream(Typeface& typeface, const std::vector<uint8_t>& bytes, int16_t glyphIndex);
  uint16_t EngineCreateFont(int typeface, bool& needsFlush, const int32_t matrix[4], FFSIZE_tag size);
  T2K* EngineSelectFont(uint16_t code, double aspect);
  void EngineDeleteFont(uint16_t code);
  void EngineFreeScalers(uint16_t code);
  FontSlot* SlotOf(uint16_t code) const;

  // Renders with a scaler: through the glyph cache for the current one.
  const platform::gfx::GlyphBitmap* RenderOn(const T2K* scaler, char32_t character);
  // Whole pixels of the advances (with kerning) of the characters.
  int32_t MeasureTextInX(const T2K* scaler, const wchar_t* str, uint32_t count);
  // Drawing helpers (ff_draw.cc).
  // The layout record of a string at (x, y), with the stored advances
  // refitted when the document asks for it (into fitted, dx then points
  // there); false when nothing may be drawn.
  bool PrepareLayout(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t*& dx,
                     std::vector<int32_t>& fitted, FFTextOutInfo_tag& info, tagPDPoint& currentPos, bool plainRoad);
  // A given advance along the baseline, in 16.16 pixels.
  void GivenAdvance(int32_t dx, int64_t& advX, int64_t& advY) const;
  void DrawImageBytes(const uint8_t* bgraBottomUp, uint32_t width, uint32_t height, double left, double top,
                      double drawWidth, double drawHeight, const FFFontDesc_tag& desc);
  void StrokeLine(double x0, double y0, double x1, double y1, double width, const FFFontDesc_tag& desc);

  int ReadFontBytes(uint8_t kind, const FFDELIVERYSPECS_tag& spec, std::vector<uint8_t>& bytes);
  void DeleteTableFonts();
  void ClearDrawingState();

  std::unique_ptr<GlyphCache> m_cache;
  std::unique_ptr<Engine> m_engine;
  bool m_bMemHandler = false;
  T2K* m_pCurScaler = nullptr;
  uint16_t m_wCurFontCode = 0xFFFF;
  FFFontDesc_tag* m_pCurDesc = nullptr;
  std::vector<std::unique_ptr<CFFDynamicFont>> m_dynamicFonts;
  std::array<std::unique_ptr<CFFFontIndicator>, kMaxFonts> m_indicators;
  struct RefCount {
    uint16_t code = 0;
    uint32_t count = 0;
  };
  std::array<RefCount, kMaxFonts> m_refCounts{};
  uint8_t m_byClearFlag = 0;
  uint8_t m_byGreyLevel = 3;
  CGContext* m_pContext = nullptr;
  int16_t m_nYAxis = 0;
  double m_dAspectRatio = 0;
  double m_dSine = 0;
  double m_dCosine = 0;
  int32_t m_nSine16 = 0;
  int32_t m_nCosine16 = 0;
  int32_t m_nSineHalf16 = 0;
  int32_t m_nCosineHalf16 = 0;
  double m_dPixelPerPointX = 1.0;
  double m_dPixelPerPointY = 1.0;
  uint32_t m_dwAlign = 0;
  FFLogFontInfo_tag m_fontInfo;
  double m_dSelectedAspect = 1.0;
  float m_fEnlarge = 1.0f;
  float m_fScale = 1.0f;
  CPDDoc* m_pDoc = nullptr;
  std::array<int32_t, 4> m_lastMatrix{};
  platform::gfx::GlyphBitmap m_otherGlyph;  // a glyph of a scaler other than the current one
};

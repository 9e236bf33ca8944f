// Drawing records: one captured drawing operation each (a path, a pattern
// fill, a bitmap transfer, a region, a clip change, an alpha blend). A
// record names its pens, brushes, bitmaps and regions by object id and
// resolves them on the page when it is drawn, then makes one call of the
// drawing layer. Resolved resources are borrowed from the page and cached.
// A brush id of 0xFE000000 and above is a literal solid colour.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDPen;
class CPDBrush;
class CPDBitmap;
class CPDRegion;

// How records find a resource: the object of that id on the page, or on
// the document's current page when page is null, of the given type (-1:
// any type); null when there is none. The page classes install the real
// lookup; until one is installed nothing is found.
class CPDDrawLookup {
 public:
  using Fn = CPDIDObject* (*)(CPDDocument* doc, CPDWbPage* page, unsigned long id, long type);
  static void Set(Fn fn);
  // Null for the id 0xFFFFFFFF, without asking.
  static CPDIDObject* Find(CPDDocument* doc, CPDWbPage* page, unsigned long id, long type);
};

constexpr uint32_t kPDNoObjectID = 0xFFFFFFFF;
constexpr uint32_t kPDLiteralColorBase = 0xFE000000;

inline bool PDIsLiteralColor(uint32_t id) { return id >= kPDLiteralColorBase && id != kPDNoObjectID; }
inline tagPDColor PDColorFromDWORD(uint32_t v) {
  return tagPDColor{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                    static_cast<unsigned char>(v >> 16)};
}
inline unsigned char ShortToByte(short v) { return static_cast<unsigned char>(v); }
inline short ByteToShort(unsigned char v) { return static_cast<signed char>(v); }

struct tagPDPath {
  unsigned char kind;
  unsigned char mode;  // bits 0-1, 2-3: settings; 4-7: paint action
  tagPDColor back;
  tagPDColor fore;
  unsigned char rop;
  uint32_t penId;
  uint32_t brushId;  // stored only for paint actions 2 and up
  uint16_t pointCount;
  uint16_t runLength;  // bytes of the flag runs, set by the point-block writer
};

struct tagPattern {
  short x, y, width, height;
  tagPDColor back, fore;
  unsigned char rop;
  uint32_t brushId;
};

struct tagBitmapBlt {
  short destX, destY;
  uint16_t destWidth, destHeight;
  short srcX, srcY, srcWidth, srcHeight;
  tagPDColor back, fore;
  unsigned char rop;
  uint32_t bitmapId;
  uint32_t brushId;  // stored only when the operation uses the pattern
};

struct tagAlphaBlt {
  short destX, destY;
  uint16_t destWidth, destHeight;
  short srcX, srcY, srcWidth, srcHeight;
  tagPDColor back, fore;
  uint32_t blend;
  uint32_t bitmapId;
  uint32_t brushId;
};

struct tagRegionDraw {
  unsigned char action;  // 0, 3 fill; 1 outline; 2 nothing
  short outlineWidth, outlineHeight;
  tagPDColor back, fore;
  unsigned char rop;
  uint32_t brushId;
  uint32_t regionId;
};

struct tagPDClip {
  unsigned char mode;  // 5 saves, 6 restores the drawing state
  uint32_t regionId;   // 0 none; 0xFFFFFFFF the no-region marker
};

class CPDNullObject : public CPDIDObject {
 public:
  CPDNullObject() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 0; }
  unsigned long GetSerializeSize() override { return 12; }
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive&, CPDDoc&, unsigned long, CPDWbPage*) override { return true; }
  // A header only: type 0, id 0xFFFFFFFF.
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // No early form: reading takes the header and fails, writing fails.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive&) override { return false; }
};

class CPDPath;

// The points of a path as a stored block: run-length coded flag bytes,
// then one to four coordinate bytes a point. In the current form it is a
// record of its own inside the path's.
class CPDControlPoint : public CPDBodyRecord<CPDControlPoint> {
  friend class CPDBodyRecord<CPDControlPoint>;

 public:
  explicit CPDControlPoint(CPDPath& path);

  // False, with no points kept, for a block whose runs do not give
  // exactly the point count or whose bytes are not all there.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  unsigned char SizeWidth() const;

  CPDPath& m_rPath;
};

class CPDPath : public CPDBodyRecord<CPDPath> {
  friend class CPDBodyRecord<CPDPath>;

 public:
  static constexpr unsigned kInlinePoints = 9;

  CPDPath();
  ~CPDPath() override;
  CPDPath(const CPDPath&) = delete;
  CPDPath& operator=(const CPDPath&) = delete;

  static unsigned short GetType() { return 1; }

  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 0; }
  bool IntializeIDObject(CPDDocument& doc) override;
  // The current form nests the point block as a record of its own.
  using CPDBodyRecord<CPDPath>::Do_Read;
  using CPDBodyRecord<CPDPath>::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;

  // The early body: fields and the point block.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDPathStru(const tagPDPath& path);
  tagPDPath& GetPDPathStru() { return m_stru; }
  // A PDAllocMem buffer of the record's count of type bytes and then its
  // points (8 bytes each); copied, then freed. False, keeping no points,
  // when it is shorter than that.
  bool SetPDPathExtraData(unsigned char* buffer, unsigned long length);
  // Adopts both PDAllocMem arrays of the record's count.
  void SetPDPathExtraData(unsigned char* types, tagPDPoint* points);
  // Adopts them when adopt is non-zero, else copies the count's entries.
  void SetPDPathExtraData(unsigned char* types, tagPDPoint* points, unsigned char adopt);

  unsigned short GetPointCount() const { return m_stru.pointCount; }
  const tagPDPoint* GetPoints() const { return m_pPoints; }
  const unsigned char* GetPointTypes() const { return m_pTypes; }
  // The size field's bytes for the point count.
  unsigned char SizeWidth() const {
    return m_stru.pointCount < 32 ? 1 : m_stru.pointCount > 4999 ? 4 : 2;
  }

 private:
  friend class CPDControlPoint;

  void PrepareHeader() { PrepareColorHeader(m_stru.back, m_stru.fore); }
  bool ReadFields(CPDArchive& ar);
  void WriteFields(CPDArchive& ar);
  void FreePoints();
  // Storage for count points: inline up to kInlinePoints. False when it
  // cannot be had.
  bool AllocPoints(unsigned long count);

  tagPDPath m_stru{};
  // Inline arrays, one allocated block of points then types, or two
  // adopted arrays.
  enum class Storage : unsigned char { Inline, Block, Adopted };
  tagPDPoint* m_pPoints = nullptr;
  unsigned char* m_pTypes = nullptr;
  Storage m_eStorage = Storage::Inline;
  tagPDPoint m_aPoints[kInlinePoints]{};
  unsigned char m_aTypes[kInlinePoints]{};
  CPDControlPoint m_oControlPoint;
  CPDPen* m_pPen = nullptr;
  CPDBrush* m_pBrush = nullptr;
};

class CPDPattern : public CPDBodyRecord<CPDPattern> {
  friend class CPDBodyRecord<CPDPattern>;

 public:
  CPDPattern() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 2; }

  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 32; }
  void GetBound(tagPDRect& bound) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDPatternStru(const tagPattern& pattern);
  tagPattern& GetPDPatternStru() { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }
  void PrepareHeader() { PrepareColorHeader(m_stru.back, m_stru.fore); }

  tagPattern m_stru{};
  CPDBrush* m_pBrush = nullptr;
};

class CPDBitmapBlt : public CPDBodyRecord<CPDBitmapBlt> {
  friend class CPDBodyRecord<CPDBitmapBlt>;

 public:
  CPDBitmapBlt() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 3; }

  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 44; }
  void GetBound(tagPDRect& bound) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDBitmapBltStru(const tagBitmapBlt& blt);
  tagBitmapBlt& GetPDBitmapBltStru() { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }
  void PrepareHeader() { PrepareColorHeader(m_stru.back, m_stru.fore); }

  tagBitmapBlt m_stru{};
  CPDBrush* m_pBrush = nullptr;
};

class CPDRegionDraw : public CPDBodyRecord<CPDRegionDraw> {
  friend class CPDBodyRecord<CPDRegionDraw>;

 public:
  CPDRegionDraw() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 4; }

  using CPDObject::Draw;
  // The region is always looked up on the document's current page.
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 36; }

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDRegionDrawStru(const tagRegionDraw& draw);
  tagRegionDraw& GetPDRegionDrawStru() { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }
  void PrepareHeader() { PrepareColorHeader(m_stru.back, m_stru.fore); }

  tagRegionDraw m_stru{};
  CPDBrush* m_pBrush = nullptr;
  CPDRegion* m_pRegion = nullptr;
};

class CPDClip : public CPDBodyRecord<CPDClip> {
  friend class CPDBodyRecord<CPDClip>;

 public:
  CPDClip() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 6; }

  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 20; }

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDClipStru(const tagPDClip& clip);
  tagPDClip& GetPDClipStru() { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }

  tagPDClip m_stru{};
  CPDRegion* m_pRegion = nullptr;
};

// Read, kept and written; drawing resolves its resources and paints nothing.
class CPDAlphaBlend : public CPDBodyRecord<CPDAlphaBlend> {
  friend class CPDBodyRecord<CPDAlphaBlend>;

 public:
  CPDAlphaBlend() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 7; }

  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override { return 48; }
  void GetBound(tagPDRect& bound) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDAlphaBltStru(const tagAlphaBlt& blt);
  tagAlphaBlt& GetPDAlphaBltStru() { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }
  void PrepareHeader() { PrepareColorHeader(m_stru.back, m_stru.fore); }

  tagAlphaBlt m_stru{};
  CPDBrush* m_pBrush = nullptr;
};

// Registers the drawing records, drawing resources, sounds and videos
// with the object factory.
void RegisterDrawingObjects();

// The property codes that property and set effects animate, in one table,
// and what both do with them: apply a value to the shape group, save the
// value before the first step and put it back on undo. Keeping codes,
// value kinds and group operations here means the two effects cannot
// disagree about a property.
//
// Codes: 1..8 whole-object properties, 100..117 text and bullets,
// 1000..1015 picture, fill, line and shadow, 20001/20002 skew. 0 is never
// valid; a code outside the table is unknown and changes nothing.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"

class CPDShapeGroup;

enum : uint16_t { PD_ANIM_NONE = 0 };

// How an effect evaluates the code's value. Step kinds take the from value
// below progress 0.5 and the to value from 0.5 on.
enum class PDPropertyKind : uint8_t {
  kNumber,
  kColor,
  kFlag,        // a byte, false when zero; step
  kFontID,      // a font-name identifier, the variant's value word; step
  kNumberStep,  // an integer part; step
};

// Which group operation the value reaches.
enum class PDPropertyOp : uint8_t {
  kX,
  kY,
  kWidth,
  kHeight,
  kOpacity,
  kRotation,
  kColor,       // arg: colour selector
  kVisibility,
  kBold,
  kFontStyle,   // arg: style bit
  kFontName,    // arg: 0 text font, 1 bullet font
  kFontSize,
  kBullet,      // arg: bullet-format mask
  kPictureContrast,
  kPictureAttr, // arg: picture-attribute mask
  kFace,        // arg: 1 fill, 2 line, 3 shadow
  kFillOpacity,
  kShadow,      // arg: shadow-format mask
  kSkewX,
  kSkewY,
};

struct tagPDPropertyInfo {
  uint16_t code;
  const char* routine;
  PDPropertyKind kind;
  bool smoothing;  // the effect's smoothing flag reaches key points
  PDPropertyOp op;
  uint16_t arg;
};

// The row of a code; null for 0 and unknown codes.
const tagPDPropertyInfo* PDFindPropertyInfo(uint16_t code);

// A value ready for the group, already rounded as the calling effect
// rounds: the operation reads the one field its op uses.
struct tagPDPropertyValue {
  float f = 0;       // opacity, contrast, font scale
  int32_t n = 0;     // positions, sizes, angles, bytes and words
  tagPDColor c{};    // colours
  uint32_t id = 0;   // font-name identifiers
  uint8_t flag = 0;  // flags
};

// Writes the value through the row's group operation.
void PDPropertyWrite(const tagPDPropertyInfo& info, const tagPDPropertyValue& v, CPDShapeGroup& group,
                     tagPDAnimObject* target);

// The value a property had before an effect changed it, held between the
// first step and undo. List-valued properties (colours, weights, font
// names) keep one entry per colour or run.
class CPDPropertyBackup {
 public:
  CPDPropertyBackup() = default;
  ~CPDPropertyBackup() { Free(); }
  CPDPropertyBackup(const CPDPropertyBackup&) = delete;
  CPDPropertyBackup& operator=(const CPDPropertyBackup&) = delete;

  // Saves the code's current value; nothing without a group or while
  // backed up. 0 and unknown codes are backed up with nothing saved. An
  // allocation failure leaves it not backed up (the next step tries again).
  void Backup(uint16_t code, tagPDAnimObject* target, const void* owner, const wchar_t* ownerName);
  // Writes the saved value back and discards it; nothing unless backed up
  // with a list, or without a group (the backup is kept).
  void Revert(uint16_t code, tagPDAnimObject* target, const void* owner, const wchar_t* ownerName);
  bool IsBackedUp() const { return backedUp != 0; }

  tagPDVariant* backupValues = nullptr;  // PDAllocMem'd
  uint32_t backupCount = 0;
  int32_t backupSecond = 0;
  unsigned char backedUp = 0;

 private:
  void Free();
};

#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"

#include <cstddef>

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace {

// Entry i is the code whose bits 16 to 23 are i; the low word encodes the
// operation. Comments give each operation in postfix form.
constexpr uint32_t kRop3Codes[256] = {
    0x00000042, 0x00010289, 0x00020C89, 0x000300AA,  // black DPSoon DPSona PSon
    0x00040C88, 0x000500A9, 0x00060865, 0x000702C5,  // SDPona DPon PDSxnon PDSaon
    0x00080F08, 0x00090245, 0x000A0329, 0x000B0B2A,  // SDPnaa PDSxon DPna PSDnaon
    0x000C0324, 0x000D0B25, 0x000E08A5, 0x000F0001,  // SPna PDSnaon PDSonon Pn
    0x00100C85, 0x001100A6, 0x00120868, 0x001302C8,  // PDSona DSon SDPxnon SDPaon
    0x00140869, 0x001502C9, 0x00165CCA, 0x00171D54,  // DPSxnon DPSaon PSDPSanaxx SSPxDSxaxn
    0x00180D59, 0x00191CC8, 0x001A06C5, 0x001B0768,  // SPxPDxa SDPSanaxn PDSPaox SDPSxaxn
    0x001C06CA, 0x001D0766, 0x001E01A5, 0x001F0385,  // PSDPaox DSPDxaxn PDSox PDSoan
    0x00200F09, 0x00210248, 0x00220326, 0x00230B24,  // DPSnaa SDPxon DSna SPDnaon
    0x00240D55, 0x00251CC5, 0x002606C8, 0x00271868,  // SPxDSxa PDSPanaxn SDPSaox SDPSxnox
    0x00280369, 0x002916CA, 0x002A0CC9, 0x002B1D58,  // DPSxa PSDPSaoxxn DPSana SSPxPDxaxn
    0x002C0784, 0x002D060A, 0x002E064A, 0x002F0E2A,  // SPDSoax PSDnox PSDPxox PSDnoan
    0x0030032A, 0x00310B28, 0x00320688, 0x00330008,  // PSna SDPnaon SDPSoox Sn
    0x003406C4, 0x00351864, 0x003601A8, 0x00370388,  // SPDSaox SPDSxnox SDPox SDPoan
    0x0038078A, 0x00390604, 0x003A0644, 0x003B0E24,  // PSDPoax SPDnox SPDSxox SPDnoan
    0x003C004A, 0x003D18A4, 0x003E1B24, 0x003F00EA,  // PSx SPDSonox SPDSnaox PSan
    0x00400F0A, 0x00410249, 0x00420D5D, 0x00431CC4,  // PSDnaa DPSxon SDxPDxa SPDSanaxn
    0x00440328, 0x00450B29, 0x004606C6, 0x0047076A,  // SDna DPSnaon DSPDaox PSDPxaxn
    0x00480368, 0x004916C5, 0x004A0789, 0x004B0605,  // SDPxa PDSPDaoxxn DPSDoax PDSnox
    0x004C0CC8, 0x004D1954, 0x004E0645, 0x004F0E25,  // SDPana SSPxDSxoxn PDSPxox PDSnoan
    0x00500325, 0x00510B26, 0x005206C9, 0x00530764,  // PDna DSPnaon DPSDaox SPDSxaxn
    0x005408A9, 0x00550009, 0x005601A9, 0x00570389,  // DPSonon Dn DPSox DPSoan
    0x00580785, 0x00590609, 0x005A0049, 0x005B18A9,  // PDSPoax DPSnox DPx DPSDonox
    0x005C0649, 0x005D0E29, 0x005E1B29, 0x005F00E9,  // DPSDxox DPSnoan DPSDnaox DPan
    0x00600365, 0x006116C6, 0x00620786, 0x00630608,  // PDSxa DSPDSaoxxn DSPDoax SDPnox
    0x00640788, 0x00650606, 0x00660046, 0x006718A8,  // SDPSoax DSPnox DSx SDPSonox
    0x006858A6, 0x00690145, 0x006A01E9, 0x006B178A,  // DSPDSonoxxn PDSxxn DPSax PSDPSoaxxn
    0x006C01E8, 0x006D1785, 0x006E1E28, 0x006F0C65,  // SDPax PDSPDoaxxn SDPSnoax PDSxnan
    0x00700CC5, 0x00711D5C, 0x00720648, 0x00730E28,  // PDSana SSDxPDxaxn SDPSxox SDPnoan
    0x00740646, 0x00750E26, 0x00761B28, 0x007700E6,  // DSPDxox DSPnoan SDPSnaox DSan
    0x007801E5, 0x00791786, 0x007A1E29, 0x007B0C68,  // PDSax DSPDSoaxxn DPSDnoax SDPxnan
    0x007C1E24, 0x007D0C69, 0x007E0955, 0x007F03C9,  // SPDSnoax DPSxnan SPxDSxo DPSaan
    0x008003E9, 0x00810975, 0x00820C49, 0x00831E04,  // DPSaa SPxDSxon DPSxna SPDSnoaxn
    0x00840C48, 0x00851E05, 0x008617A6, 0x008701C5,  // SDPxna PDSPnoaxn DSPDSoaxx PDSaxn
    0x008800C6, 0x00891B08, 0x008A0E06, 0x008B0666,  // DSa SDPSnaoxn DSPnoa DSPDxoxn
    0x008C0E08, 0x008D0668, 0x008E1D7C, 0x008F0CE5,  // SDPnoa SDPSxoxn SSDxPDxax PDSanan
    0x00900C45, 0x00911E08, 0x009217A9, 0x009301C4,  // PDSxna SDPSnoaxn DPSDPoaxx SPDaxn
    0x009417AA, 0x009501C9, 0x00960169, 0x0097588A,  // PSDPSoaxx DPSaxn DPSxx PSDPSonoxx
    0x00981888, 0x00990066, 0x009A0709, 0x009B07A8,  // SDPSonoxn DSxn DPSnax SDPSoaxn
    0x009C0704, 0x009D07A6, 0x009E16E6, 0x009F0345,  // SPDnax DSPDoaxn DSPDSaoxx PDSxan
    0x00A000C9, 0x00A11B05, 0x00A20E09, 0x00A30669,  // DPa PDSPnaoxn DPSnoa DPSDxoxn
    0x00A41885, 0x00A50065, 0x00A60706, 0x00A707A5,  // PDSPonoxn PDxn DSPnax PDSPoaxn
    0x00A803A9, 0x00A90189, 0x00AA0029, 0x00AB0889,  // DPSoa DPSoxn D DPSono
    0x00AC0744, 0x00AD06E9, 0x00AE0B06, 0x00AF0229,  // SPDSxax DPSDaoxn DSPnao DPno
    0x00B00E05, 0x00B10665, 0x00B21974, 0x00B30CE8,  // PDSnoa PDSPxoxn SSPxDSxox SDPanan
    0x00B4070A, 0x00B507A9, 0x00B616E9, 0x00B70348,  // PSDnax DPSDoaxn DPSDPaoxx SDPxan
    0x00B8074A, 0x00B906E6, 0x00BA0B09, 0x00BB0226,  // PSDPxax DSPDaoxn DPSnao DSno
    0x00BC1CE4, 0x00BD0D7D, 0x00BE0269, 0x00BF08C9,  // SPDSanax SDxPDxan DPSxo DPSano
    0x00C000CA, 0x00C11B04, 0x00C21884, 0x00C3006A,  // PSa SPDSnaoxn SPDSonoxn PSxn
    0x00C40E04, 0x00C50664, 0x00C60708, 0x00C707AA,  // SPDnoa SPDSxoxn SDPnax PSDPoaxn
    0x00C803A8, 0x00C90184, 0x00CA0749, 0x00CB06E4,  // SDPoa SPDoxn DPSDxax SPDSaoxn
    0x00CC0020, 0x00CD0888, 0x00CE0B08, 0x00CF0224,  // S SDPono SDPnao SPno
    0x00D00E0A, 0x00D1066A, 0x00D20705, 0x00D307A4,  // PSDnoa PSDPxoxn PDSnax SPDSoaxn
    0x00D41D78, 0x00D50CE9, 0x00D616EA, 0x00D70349,  // SSPxPDxax DPSanan PSDPSaoxx DPSxan
    0x00D80745, 0x00D906E8, 0x00DA1CE9, 0x00DB0D75,  // PDSPxax SDPSaoxn DPSDanax SPxDSxan
    0x00DC0B04, 0x00DD0228, 0x00DE0268, 0x00DF08C8,  // SPDnao SDno SDPxo SDPano
    0x00E003A5, 0x00E10185, 0x00E20746, 0x00E306EA,  // PDSoa PDSoxn DSPDxax PSDPaoxn
    0x00E40748, 0x00E506E5, 0x00E61CE8, 0x00E70D79,  // SDPSxax PDSPaoxn SDPSanax SPxPDxan
    0x00E81D74, 0x00E95CE6, 0x00EA02E9, 0x00EB0849,  // SSPxDSxax DSPDSanaxxn DPSao DPSxno
    0x00EC02E8, 0x00ED0848, 0x00EE0086, 0x00EF0A08,  // SDPao SDPxno DSo SDPnoo
    0x00F00021, 0x00F10885, 0x00F20B05, 0x00F3022A,  // P PDSono PDSnao PSno
    0x00F40B0A, 0x00F50225, 0x00F60265, 0x00F708C5,  // PSDnao PDno PDSxo PDSano
    0x00F802E5, 0x00F90845, 0x00FA0089, 0x00FB0A09,  // PDSao PDSxno DPo DPSnoo
    0x00FC008A, 0x00FD0A0A, 0x00FE02A9, 0x00FF0062,  // PSo PSDnoo DPSoo white
};

struct Rop2Pair {
  unsigned char rop2;
  uint32_t rop3;
};

constexpr Rop2Pair kRop2Pairs[16] = {
    {1, 0x00000042},  {2, 0x000500A9},  {3, 0x000A0329},  {4, 0x000F0001},
    {5, 0x00500325},  {6, 0x00550009},  {7, 0x005A0049},  {8, 0x005F00E9},
    {9, 0x00A000C9},  {10, 0x00A50065}, {11, 0x00AA0029}, {12, 0x00AF0229},
    {13, 0x00F00021}, {14, 0x00F50225}, {15, 0x00FA0089}, {16, 0x00FF0062},
};

constexpr uint32_t kPatCopy = 0x00F00021;
constexpr unsigned char kCopyPen = 13;

unsigned Bit(unsigned char index, unsigned char n) {
  return static_cast<unsigned>(PD_GetBit(index, n));
}

}  // namespace

unsigned char GetPDRop3(unsigned long windowsRop3) {
  return static_cast<unsigned char>((windowsRop3 >> 16) & 0xFF);
}

unsigned long GetWindowsRop3(unsigned char index) { return kRop3Codes[index]; }

unsigned char GetPDRop2(unsigned long windowsRop2) {
  return static_cast<unsigned char>(windowsRop2 & 0xFF);
}

unsigned long GetWindowsRop2(unsigned char rop2) { return rop2; }

unsigned long WindowsRop2ToRop3(unsigned long value, unsigned char toRop3) {
  for (const Rop2Pair& pair : kRop2Pairs) {
    if (toRop3 != 0 && pair.rop2 == value) return pair.rop3;
    if (toRop3 == 0 && pair.rop3 == value) return pair.rop2;
  }
  return toRop3 != 0 ? kPatCopy : kCopyPen;
}

bool PDIsRop3ReferencePattern(unsigned char index) {
  const unsigned low = Bit(index, 0) | Bit(index, 3) << 1;
  const unsigned high = Bit(index, 4) | Bit(index, 7) << 1;
  return low != high;
}

bool PDIsRop3ReferenceSource(unsigned char index) {
  const unsigned s0 = Bit(index, 0) | Bit(index, 1) << 1 | Bit(index, 4) << 2 |
                      Bit(index, 5) << 3;
  const unsigned s1 = Bit(index, 2) | Bit(index, 3) << 1 | Bit(index, 6) << 2 |
                      Bit(index, 7) << 3;
  return s0 != s1;
}

int GetMacModeFromPDRop2(unsigned char) { return 0; }

int GetMacModeFromPDRop3(unsigned char, unsigned char) { return 0; }

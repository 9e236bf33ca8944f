/*
 * Unwraps recorded share data layer by layer and passes the wanted packets to the share receive
 * code. HandleAsData finds the blocks of a record, HandleASPduData inflates a block where needed
 * and walks its packets, and HandleASPdu filters one packet by type and dispatches it. The
 * callbacks come back through ISharePlayBackOwner, to draw in the off-screen image or change the
 * pointer, and raise imageChanged or pointerChanged. HandleASPdu clears both flags before a
 * dispatch and reads them after it. Initialize has to run first, as it makes the context, the work
 * buffer and the first image.
 */
#include "appshare/playback/as_playback_ctrl.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "appshare/playback/as_shadow_render.h"
#include "appshare/playback/as_shadow_session.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_option_layer.h"
#include "appshare/tshapi/ts_receive.h"

CSharePlayBackCtrl* g_sharePlayBackCtrl = nullptr;

namespace {

// Each value must stay within 1 to 199, because the packet walk in HandleASPduData stops at any
// other type before this list is consulted.
constexpr uint8_t kNeededTypes[] = {1,  2,  12, 110, 20, 25, 26, 27, 185, 30,  31,  32,  33,  34,  35,
                                    36, 37, 38, 39,  40, 41, 42, 50, 51,  52,  53,  54,  55,  56,  57,
                                    58, 59, 60, 61,  62, 128, 129, 130, 180, 181, 182, 183, 184, 187};
static_assert(sizeof kNeededTypes == 44);

// Both byte orders are needed: the record's version and block lengths are big-endian, while a
// block's size and a packet's length are little-endian. None of these readers checks bounds, so
// callers test the length first.
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Little32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A companion buffer counts from its option header on.
bool Counts(const uint8_t* companion, uint32_t length) { return companion != nullptr && length >= 6; }

// The caller's port is the current one again on every way out.
class SavedPort {
 public:
  SavedPort() : m_port(GetPort()) {}
  ~SavedPort() { SetPort(m_port); }

 private:
  GrafPtr m_port;
};

}  // namespace

void SwapByte(uint8_t* buffer, size_t length) {
  if (buffer != nullptr) std::reverse(buffer, buffer + length);
}

void SwapOnlyForeLittleEndian(uint8_t* buffer, size_t length) {
  if constexpr (std::endian::native == std::endian::little) SwapByte(buffer, length);
}

// The table is built once, on the first call. It has 256 entries, so no uint8_t can index outside
// it.
bool IsPlayBackNeededPdu(uint8_t type) {
  static const auto needed = [] {
    std::array<bool, 256> table{};
    for (uint8_t t : kNeededTypes) table[t] = true;
    return table;
  }();
  return needed[type];
}

void ResetSharePlayBackForTesting() {
  delete g_sharePlayBackCtrl;
  g_sharePlayBackCtrl = nullptr;
}

CSharePlayBackCtrl::CSharePlayBackCtrl(PlaybackHostCallback host) : hostCallback(host) {}

CSharePlayBackCtrl::~CSharePlayBackCtrl() {
  // The context goes first, while the image, pointer and work buffer that its owner offers still
  // exist.
  TShareFinalize(&context);
  SharePlayBack_Close();
  CloseOffScreen();
  pointer.Close();
  AS_FreeMem(workBuffer);
}

int CSharePlayBackCtrl::Initialize() {
  SharePlayBack_Init();
  workBufferSize = kWorkBufferSize;
  workBuffer = static_cast<uint8_t*>(AS_AllocMem(workBufferSize));
  tagTShareRegistration registration;
  TShInstallSessionCallbacks(&registration);
  TShInstallDrawingCallbacks(&registration);
  context.owner = static_cast<ISharePlayBackOwner*>(this);
  TShareInitialize(&context, &registration, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
  CreateOffScreen(kInitialWidth, kInitialHeight, 32);
  return 1;
}

// The current port is left as it was, unless it was the image this
// replaces (then there is none).
int CSharePlayBackCtrl::CreateOffScreen(uint32_t width, uint32_t height, int depth) {
  if (offScreen && width == imageWidth && height == imageHeight) return 1;
  if (offScreen) CloseOffScreen();
  // The size is stored before the checks, so after a failure it holds the size asked for while
  // offScreen is null. The early return above also needs an image, so the same size is tried again
  // next time.
  imageWidth = width;
  imageHeight = height;
  if (depth != 32 || width > 0x7FFF || height > 0x7FFF) return 0;
  auto image = std::make_unique<ASOffScreen>();
  // A new image starts dark cyan, the back colour it was erased with.
  image->bits = platform::gfx::raster::Bitmap32(int(width), int(height), 0x007F7F);
  if (image->bits.empty()) return 0;
  // The port and the pixels it draws into live in one heap object. Moving the unique_ptr later
  // leaves both addresses as they are, so the port stays valid.
  InitPortOver(image->port, image->bits);
  image->port.foreColor = RGBColor{0, 0, 0};
  image->port.backColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  offScreen = std::move(image);
  return 1;
}

void CSharePlayBackCtrl::CloseOffScreen() {
  // Without this the current port would point into the freed image.
  if (offScreen && GetPort() == &offScreen->port) SetPort(nullptr);
  offScreen.reset();
  imageWidth = imageHeight = 0;
}

void CSharePlayBackCtrl::OnUpdateLocalInfo(int16_t width, int16_t height) {
  // A zero or negative size keeps the present image. Unchecked, -1 would turn into 4294967295 in
  // the cast.
  if (width > 0 && height > 0) CreateOffScreen(uint32_t(width), uint32_t(height), 32);
}

ASOffScreen* CSharePlayBackCtrl::GetOffScreen(int* width, int* height) {
  if (width) *width = int(imageWidth);
  if (height) *height = int(imageHeight);
  return offScreen.get();
}

ASOffScreen* CSharePlayBackCtrl::GetOffscreenForPlaybackDraw() {
  // Asking for the image counts as changing it, whether or not the caller then draws.
  imageChanged = 1;
  return offScreen.get();
}

int32_t CSharePlayBackCtrl::GetCursorData(const PixMap** first, const PixMap** second) {
  constexpr uint8_t kShown = CASMacPointer::kPositionKnown | CASMacPointer::kShapeComplete;
  if ((pointer.m_state & kShown) != kShown) return -1;
  if (first) *first = pointer.m_first.GetPixMap();
  if (second) *second = pointer.m_second.GetPixMap();
  // The casts cut each coordinate to 16 bits, so a negative y cannot spill its sign bits into x.
  // Position (100, 50) with hot spot (4, 6) gives 96 and 44, packed as 0x0060002C.
  const uint16_t x = uint16_t(pointer.m_position.x - pointer.m_hotSpot.x);
  const uint16_t y = uint16_t(pointer.m_position.y - pointer.m_hotSpot.y);
  return int32_t(uint32_t(x) << 16 | y);
}

int CSharePlayBackCtrl::OnGetDrawViewPort(void** port) { return hostCallback ? hostCallback(2, 0, 0, port) : 0; }

int CSharePlayBackCtrl::OnRequestCachePdu(uint32_t cachePduId, uint16_t cacheIndex) {
  return hostCallback ? hostCallback(1, int(cachePduId), cacheIndex, nullptr) : 0;
}

int CSharePlayBackCtrl::OnPointerMove(TSPoint16 position) {
  pointerChanged = 1;
  pointer.PointerMove(position);
  return 0;
}

int CSharePlayBackCtrl::ChangeToMonoPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height,
                                            const uint8_t* andMask, const uint8_t* xorMask) {
  pointerChanged = 1;
  return pointer.ChangeToMonoPointer(hotSpot, width, height, andMask, xorMask);
}

int CSharePlayBackCtrl::ChangeToColorPointer(TSPoint16 hotSpot, uint16_t width, uint16_t height, int bits,
                                             const uint8_t* mask, const uint8_t* colour) {
  pointerChanged = 1;
  return pointer.ChangeToColorPointer(hotSpot, width, height, bits, mask, colour);
}

void CSharePlayBackCtrl::HandleAsData(const uint8_t* data, uint32_t length, const uint8_t* companion,
                                      uint32_t companionLength, uint8_t* changed) {
  if (data == nullptr || length == 0) return;
  *changed = 0;
  // The first two bytes are not examined; the next two must hold 1.
  if (length < 8 || Big16(data + 2) != 1) return;
  // These four bytes serve two ends. 0xFFFFFFFF announces a list of length-prefixed blocks; any
  // other value is already the size field of a single block, which is why that block starts at
  // data + 4.
  if (Little32(data + 4) != 0xFFFFFFFF) {
    uint8_t r = 0;
    HandleASPduData(data + 4, length - 4, companion, companionLength, &r);
    *changed = r;
    return;
  }
  uint32_t at = 8;
  // at never passes length, so the unsigned subtraction cannot wrap. With length 40 and at 8, a
  // block length of 20 fits in the 28 bytes after its prefix and moves at to 32. The prefix does
  // not count itself.
  while (length - at >= 4) {
    const uint32_t blockLength = Big32(data + at);
    if (blockLength < 8 || blockLength > length - at - 4) break;
    // A fresh result for each block, since HandleASPduData resets what it is given and would wipe
    // out an earlier block's change.
    uint8_t r = 0;
    HandleASPduData(data + at + 4, blockLength, companion, companionLength, &r);
    *changed = std::max(*changed, r);
    at += 4 + blockLength;
  }
}

void CSharePlayBackCtrl::HandleASPduData(const uint8_t* block, uint32_t length, const uint8_t* companion,
                                         uint32_t companionLength, uint8_t* changed) {
  if (block == nullptr || length < 4) return;
  const uint32_t size = Little32(block);
  if (size == 0xFFFFFFFF) return;
  const uint8_t* run = block + 4;
  uint32_t runLength = length - 4;
  // Size 0 means the packets follow as they are; any other size is their length once inflated.
  if (size != 0) {
    if (workBuffer == nullptr) return;
    // Goes in as the buffer's capacity and comes back as the length produced. The block is dropped
    // unless that equals the stated size exactly.
    uint32_t inflated = workBufferSize;
    if (ZipDecompressInto(run, runLength, workBuffer, &inflated) != 0 || inflated != size) return;
    // The packets now lie in the shared work buffer, which the next compressed block overwrites.
    run = workBuffer;
    runLength = size;
  }
  *changed = 0;
  // A companion with the little-endian value 3 at offset 4 suppresses the whole block, which then
  // reports no change.
  if (Counts(companion, companionLength) && (companion[4] | companion[5] << 8) == 3) return;
  // A packet header takes five bytes, one for the type and four for the length. Asking for six
  // here, and for more than five at the loop's end, keeps the header reads inside the run.
  if (runLength < 6) return;
  uint32_t left = runLength;
  const uint8_t* packet = run;
  for (;;) {
    const uint8_t type = packet[0];
    const uint32_t packetLength = Little32(packet + 1);
    // A type outside the range or a length beyond the run ends the walk, as the next packet could
    // not be found. A type that is merely not needed is skipped by HandleASPdu, and the walk goes
    // on.
    if (type < 1 || type > 199 || packetLength > left) return;
    uint8_t handled = 0, r = 0;
    HandleASPdu(packet, packetLength, companion, companionLength, &handled, &r);
    *changed = std::max(*changed, r);
    // The length counts the header too: in a run of 30, a packet of 12 leaves 18, and a next one
    // of 18 ends it. Length 0 must stop here or the loop would never advance.
    if (packetLength == 0 || packetLength == left) return;
    packet += packetLength;
    left -= packetLength;
    if (left <= 5) return;
  }
}

void CSharePlayBackCtrl::HandleASPdu(const uint8_t* packet, uint32_t length, const uint8_t* companion,
                                     uint32_t companionLength, uint8_t* handled, uint8_t* changed) {
  SavedPort saved;
  *changed = 0;
  pointerChanged = imageChanged = 0;
  *handled = 0;
  // The packet's own length must lie inside what the caller handed over.
  if (packet == nullptr || length < 5) return;
  const uint8_t type = packet[0];
  const uint32_t packetLength = Little32(packet + 1);
  if (!IsPlayBackNeededPdu(type) || packetLength > length) return;
  // With a companion the whole packet is passed on, header included; without one, the type goes
  // separately and the data starts after the five header bytes.
  if (companion != nullptr && companionLength > 5) {
    TShRcvConnectDataCallBack(&context, packet, int(packetLength), companion, int(companionLength));
  } else {
    TShReceiveDataCallBack(&context, type, packet + 5, int(packetLength) - 5, 0);
  }
  *handled = 1;
  *changed = imageChanged ? 2 : pointerChanged ? 1 : 0;
}

// The bundle's entry points, under their plain names. Without a controller
// each returns its null value and touches nothing.
#include "appshare/playback/as_playback_exports.h"

#include "appshare/playback/as_playback_ctrl.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"

extern "C" {

QVX_EXPORT int KQNewInstance(PlaybackHostCallback host) {
  InitJpegEngine();
  InitZipEngine();
  InitDLCEngine();
  // A later call leaves the existing controller and its host callback in place; the new callback
  // is dropped.
  if (g_sharePlayBackCtrl != nullptr) return 0;
  g_sharePlayBackCtrl = new CSharePlayBackCtrl(host);
  g_sharePlayBackCtrl->Initialize();
  return 1;
}

QVX_EXPORT int KQDeleteInstance() {
  // The controller goes while the engines are still up. Image pointers handed out by
  // AsGetOffScreenData end with it.
  delete g_sharePlayBackCtrl;
  g_sharePlayBackCtrl = nullptr;
  FreeDLCEngine();
  FreeJpegEngine();
  return 0;
}

QVX_EXPORT int AsHandleData(const uint8_t* data, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                            uint8_t* changed) {
  // Stands in for a null changed, because the controller writes through the pointer without
  // testing it. The return value is 0 in every case, so results travel only through changed.
  uint8_t ignored = 0;
  if (g_sharePlayBackCtrl != nullptr)
    g_sharePlayBackCtrl->HandleAsData(data, length, companion, companionLength, changed ? changed : &ignored);
  return 0;
}

QVX_EXPORT int AsHandlePduData(const uint8_t* data, uint32_t length, const uint8_t* companion,
                               uint32_t companionLength) {
  // Takes one block, starting at its size field, without the record header. The change level has
  // no way out here and is dropped.
  uint8_t changed = 0;
  if (g_sharePlayBackCtrl != nullptr)
    g_sharePlayBackCtrl->HandleASPduData(data, length, companion, companionLength, &changed);
  return 0;
}

QVX_EXPORT int AsHandlePdu(const uint8_t* packet, uint32_t length, const uint8_t* companion, uint32_t companionLength,
                           uint8_t* handled, uint8_t* changed) {
  uint8_t ignoredHandled = 0, ignoredChanged = 0;
  if (handled == nullptr) handled = &ignoredHandled;
  // Without a controller handled is still cleared, so the caller sees that the packet was not
  // taken; changed keeps its old value.
  if (g_sharePlayBackCtrl == nullptr) {
    *handled = 0;
    return 0;
  }
  g_sharePlayBackCtrl->HandleASPdu(packet, length, companion, companionLength, handled,
                                   changed ? changed : &ignoredChanged);
  return 0;
}

// The image stays the controller's. The pointer holds only until a new desktop size replaces the
// image or the controller is deleted.
QVX_EXPORT ASOffScreen* AsGetOffScreenData(int* width, int* height) {
  return g_sharePlayBackCtrl ? g_sharePlayBackCtrl->GetOffScreen(width, height) : nullptr;
}

QVX_EXPORT int32_t AsGetCursorData(const PixMap** first, const PixMap** second) {
  return g_sharePlayBackCtrl ? g_sharePlayBackCtrl->GetCursorData(first, second) : -1;
}

QVX_EXPORT void AsQvx2Clear() {
  if (g_sharePlayBackCtrl == nullptr) return;
  TShareClearLocalCache(&g_sharePlayBackCtrl->context);
  // What clearing with action 0x40 does in playback: the engine's global
  // control starts afresh (held PDUs dropped); nothing is sent.
  g_GlobalCtrl.Initialize();
}

// Does nothing, but can be found by a user that binds the entry points by name.
QVX_EXPORT void KQ_TRACE() {}

}  // extern "C"

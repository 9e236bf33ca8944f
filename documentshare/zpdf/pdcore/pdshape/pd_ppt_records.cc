/*
 * Turns stored document units into the packed colours and floats the renderer's records hold; the
 * functions are stateless.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"

uint32_t ConvertPDColorToWindowsColor(const tagPDColor& c) {
  // Red goes in the low byte: red 0x10, green 0x20, blue 0x30 gives 0x00302010.
  return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
}
float ConvertPDRotationToWindowsRotation(int16_t tenths) {
  // Tenths of a degree become radians: 900 gives about 1.5708.
  return tenths == 0 ? 0.0f : static_cast<float>(tenths * 0.00174533);
}
float ConvertPDTransparencyToWindowsTransparency(uint8_t percent) { return percent / 100.0f; }
float ConvertPDBrightlessToWindowsBrightless(uint8_t percent) { return percent / 100.0f; }
float ConvertPDContrastToWindowsContrast(uint8_t percent) { return percent / 100.0f; }
float ConvertPDBulletSizeToWindowsBulletSize(uint8_t value) { return value; }
float ConvertPDAngleToWindowsAngle(uint16_t value) { return value; }
float ConvertPDAdjustmentToPPTAdjustment(int32_t value) { return value / 10000000.0f; }
float PDPercentToPPTPercent(int32_t percent) { return percent / 100.0f; }

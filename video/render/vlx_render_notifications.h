// The notification names the render views post or observe on the default
// notification centre. The symbols of the widget library's names carry no
// leading "k"; their texts do.
#pragma once

#include "platform/base/export.h"

QVX_EXPORT extern const char* const kSVCOpenGLViewFullSceenMouseDownNotification;
QVX_EXPORT extern const char* const kSVCOpenGLViewFullSceenMouseUpNotification;
QVX_EXPORT extern const char* const kSVCOpenGLViewFullSceenMouseMovedNotification;
QVX_EXPORT extern const char* const kSVCOpenGLViewFullSceenKeyDownNotification;
QVX_EXPORT extern const char* const AVOpenGLViewEnterCrashSectionNotification;
QVX_EXPORT extern const char* const AVOpenGLViewLeaveCrashSectionNoticiation;
QVX_EXPORT extern const char* const SVCapplicationShouldHandleReopenNotification;
QVX_EXPORT extern const char* const TndOpenGLSuperviewWillBeRemoved;
QVX_EXPORT extern const char* const TndOpenGLSuperviewHideStateWillChangeHide;
QVX_EXPORT extern const char* const TndOpenGLSuperviewHideStateWillChangeShow;
QVX_EXPORT extern const char* const TndOpenGLNeedsRecoverBackground;
QVX_EXPORT extern const char* const TndDisplayReconfigurationNotification;
// TndOpenGLNeedsResetOrder_4_PinP ("kTndOpenGLResetOrder_4_PinP") is the
// widget library's symbol; the render views observe its text.
constexpr const char* kVlxResetOrderPinPText = "kTndOpenGLResetOrder_4_PinP";

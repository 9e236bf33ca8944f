/*
 * Defines the storage for the notification names as constant pointers to fixed texts; no code runs
 * here. The include is required: a const pointer at namespace scope has internal linkage unless an
 * earlier extern declaration says otherwise, so without the header other files could not link to
 * these names.
 */
#include "video/render/vlx_render_notifications.h"

const char* const kSVCOpenGLViewFullSceenMouseDownNotification =
    "kSVCOpenGLViewFullSceenMouseDownNotification";
const char* const kSVCOpenGLViewFullSceenMouseUpNotification =
    "kSVCOpenGLViewFullSceenMouseUpNotification";
const char* const kSVCOpenGLViewFullSceenMouseMovedNotification =
    "kSVCOpenGLViewFullSceenMouseMovedNotification";
const char* const kSVCOpenGLViewFullSceenKeyDownNotification =
    "kSVCOpenGLViewFullSceenKeyDownNotification";
const char* const AVOpenGLViewEnterCrashSectionNotification =
    "AVOpenGLViewEnterCrashSectionNotification";
// The spelling Noticiation is part of both the symbol and its text, so changing it affects every
// user of either.
const char* const AVOpenGLViewLeaveCrashSectionNoticiation =
    "AVOpenGLViewLeaveCrashSectionNoticiation";
const char* const SVCapplicationShouldHandleReopenNotification =
    "SVCapplicationShouldHandleReopenNotification";
const char* const TndOpenGLSuperviewWillBeRemoved = "kTndOpenGLSuperviewWillBeRemoved";
const char* const TndOpenGLSuperviewHideStateWillChangeHide =
    "kTndOpenGLSuperviewHideStateWillChangeHide";
const char* const TndOpenGLSuperviewHideStateWillChangeShow =
    "kTndOpenGLSuperviewHideStateWillChangeShow";
const char* const TndOpenGLNeedsRecoverBackground = "kTndOpenGLNeedsRecoverBackground";
const char* const TndDisplayReconfigurationNotification = "kTndDisplayReconfigurationNotification";

// The four trace functions of the plug-in and its extension. They write
// nothing themselves: each posts its line on the process's default
// notification centre, where the plug-in's trace catcher takes it. With
// no observer a trace call has no effect.
#pragma once

// Every deliverable that links the trace functions defines its module name.
extern const char kGpcTraceModule[];

inline constexpr char kGpcTraceNotificationName[] = "TRACENOTIFICATIONNotification";
inline constexpr char kGpcTraceContentKey[] = "ContentKey";
inline constexpr char kGpcTraceModuleKey[] = "ModuleKey";
inline constexpr char kGpcTraceLevelKey[] = "Levelkey";

// Levels carried by the notification: 0 debug, 1 info, 2 warning, 3 error.
void MacDebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MacInfoTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MacWarnTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MacErrorTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

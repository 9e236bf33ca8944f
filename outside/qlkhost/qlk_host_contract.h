// What the companion start application's stand-in (tools/qlkhost) and the
// companion plug-in bundle "qlkplugin.bundle" speak across the bundle's
// boundary: three plain exports, messages as JSON texts.
//
//   QLKPluginCreate(send, context) -> plug-in, or null when it cannot start
//   QLKPluginHandleMessage(plug-in, json)  one message of the extension
//   QLKPluginDestroy(plug-in)
//
// The plug-in answers through send(context, json) on the main thread, at
// any time while it exists; it relies on nothing being answered back. Every
// call is made on the main thread.
#pragma once

extern "C" {
typedef void (*QLKHostSendFunction)(void* context, const char* json);
typedef void* (*QLKPluginCreateFunction)(QLKHostSendFunction send, void* context);
typedef void (*QLKPluginHandleMessageFunction)(void* plugin, const char* json);
typedef void (*QLKPluginDestroyFunction)(void* plugin);
}

inline constexpr const char* kQLKPluginCreate = "QLKPluginCreate";
inline constexpr const char* kQLKPluginHandleMessage = "QLKPluginHandleMessage";
inline constexpr const char* kQLKPluginDestroy = "QLKPluginDestroy";
inline constexpr const char* kQLKPluginBundleName = "qlkplugin";

// Loading the object bundles. Only the two built-in bundles are loaded, and
// only from the application folder (the running executable's folder);
// never from a path a document names.
#pragma once

namespace platform {
class Bundle;
}

typedef platform::Bundle* HMFBundleRef;

inline constexpr const char kHMFInlayPlayerBundle[] = "inlayplayer.bundle";
inline constexpr const char kHMFEmbedStreamBundle[] = "embedstream.bundle";

// The bundle's code loaded and its HMFInitialize called when it exports
// one; null for another name, a missing bundle or code that does not load.
HMFBundleRef LoadLibrary(const char* fileName);
// A function the bundle exports, or null.
void* GetProcAddress(HMFBundleRef bundle, const char* name);
// Unloads and releases the bundle (calling nothing in it); null is
// ignored. Always 1.
int FreeLibrary(HMFBundleRef bundle);

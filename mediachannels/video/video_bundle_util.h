// The plug-in's own folder and the bundles found there: the decoder bundle
// "cadexdec.bundle" and the recorded-session reader "QVXSess.bundle".
#pragma once

#include <string>

#include "platform/gfx/retained.h"

namespace platform {
class Bundle;
}

// The folder that holds the plug-in bundle, with a trailing "/": 0; -1 for
// a null buffer, a size <= 0 or a path that does not fit; -2 when the
// path runs out of "/". The plug-in's object inside NAME.bundle/ stands two
// components below that folder, any other image one.
int GetCurrentModulePath(char* buffer, int size);
// Tests: the folder GetCurrentModulePath answers ("" goes back to the loader's).
void SetModuleFolderForTesting(const std::string& folder);

// That folder + name, opened (code loaded at the first look-up), or null.
platform::Bundle* LoadBundle(const char* name);
void* GetProcessAddress(platform::Bundle* bundle, const char* name);
void FreeBundle(platform::Bundle* bundle);
// The already loaded bundle at that folder + name, found by the identifier
// in its information dictionary; borrowed, or null.
platform::Bundle* GetLoadedBundle(const char* name);
// The plug-in's own bundle (the one its code was loaded from; qvxvideo.bundle
// in that folder when the code is linked into a program), found among the
// loaded bundles by its identifier; borrowed, or null.
platform::Bundle* GetCurrentBundle();
// The PNG resource name of the plug-in's own bundle; empty when the bundle,
// the resource or its pixels are missing.
platform::gfx::RetainedImage CreatePNGImage(const char* name);

// The library's own folder and the bundles loaded from it: the trace
// bundle's and the codec bundles' home. On this platform the folder is the
// one that holds the library file; a framework's executable (no file-name
// extension) sits three folders deeper than its framework's folder.
#pragma once

namespace platform {
class Bundle;
}

// The folder of the image that holds this code, with a trailing "/": 0;
// -1 for a null out, a size <= 0 or a folder that does not fit; -2 when the
// path has too few folders. out is zeroed on failure.
int GetCurrentModulePath(char* out, int size);
// The same rule on a given image path: one component off a file with an
// extension, four off one without.
int GetModuleFolderOfImage(const char* image, char* out, int size);
// Tests: GetCurrentModulePath takes its folder from this image path instead
// of the loader's; null goes back to the loader's.
void vlx_set_module_image_for_testing(const char* image);

// A bundle by its absolute path, code loaded at the first look-up; null for
// null, a relative path (the folder it was built on was unknown: nothing
// is loaded from the working directory) or no bundle there.
platform::Bundle* LoadBundle(const char* path);
// Releases a bundle (null allowed); 1.
int FreeBundle(platform::Bundle* bundle);
// The bundle's function of that name, or null.
void* GetProcessAddress(platform::Bundle* bundle, const char* name);

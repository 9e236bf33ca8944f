// Private temporary files of an open document: the sharing-object and page
// files, the unknown-record store, large-object files and thumbnails.
#pragma once

#include <string>

// Creates "<folder>/<stem><six random characters><suffix>" in the private
// temporary-items folder, exclusively and with mode 0600, and returns its
// path (UTF-8). Empty when the folder is unusable or no file can be made;
// never a name in the root folder or the current directory. The stem and
// suffix must hold no '/'.
std::string PDMakeTempFile(const std::string& stem, const std::string& suffix);

// The same, the six characters drawn from a sequence that starts alike in
// every process, so that a run given the same inputs names its files alike
// (a name others are told stays the same from run to run). The folder is
// private, and a name that exists already is passed over for the next.
std::string PDMakeSequencedTempFile(const std::string& stem, const std::string& suffix);

// Removes a file made by PDMakeTempFile; false when there was nothing to
// remove.
bool PDRemoveTempFile(const std::wstring& path);

// Builds a presentation from its script through the document engine's own
// objects (pages, shape groups, preset shapes with their formats, text
// boxes, pictures, PDF pages imported as pictures) and saves it with the
// document's own save.
#pragma once

#include <string>

#include "tools/qvxdeck/deck_script.h"

class CPDDocument;

namespace qvxdeck {

// Page size of the presentation: 10 x 7.5 inches in twips.
constexpr int kPageWidth = 14400;
constexpr int kPageHeight = 10800;

// Registers the engine's object kinds with its factory (what a stored
// document can hold) and its drawing layers; safe to call again.
void RegisterEngine();

// Adds the script's pages to doc, each saved into the document's page file
// as it is done. Files are read from inputs. False with error set on the
// first thing that fails; pages already added stay.
bool BuildDocument(const Script& script, const std::string& inputs, CPDDocument& doc, std::string* error);

// Builds and saves to out (written to a temporary file and renamed).
bool BuildPresentation(const Script& script, const std::string& inputs, const std::string& out,
                       std::string* error);

}  // namespace qvxdeck

#pragma once

#include <memory>
#include <vector>

class CRendImage;

// Page readers replace elements of retired kinds by their successors: a
// simple text (kind 7) becomes an art font. The successors live in a layer
// above the model, which installs the conversion when it is loaded.

// Makes the successor of an element, or nullptr when it has none.
using LegacyElementConverter = std::unique_ptr<CRendImage> (*)(const CRendImage& element);

void SetLegacyElementConverter(LegacyElementConverter converter);

// Replaces, in place, every element that has a successor.
void ConvertLegacyElements(std::vector<std::unique_ptr<CRendImage>>& elements);

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CModelArea;
class CRendImage;

// Layers order a page's elements and template slotList: the drawing order keeps
// every element among the others by its layer.

// An element's layer: its slot's when it sits in a valid slot.
int LayerOfElement(const CRendImage& element, const std::vector<std::unique_ptr<CModelArea>>& slotList);

// Moves the element of that index to its place in the drawing order by its
// layer: behind-background elements first, an unlayered one (-1) above the
// highest layer, a layered one before the first live element of a higher
// layer (or of none), else last.
void InsertElementByLayer(const std::vector<std::unique_ptr<CRendImage>>& elements, std::vector<uint32_t>& zOrder,
                          const std::vector<std::unique_ptr<CModelArea>>& slotList, int index);

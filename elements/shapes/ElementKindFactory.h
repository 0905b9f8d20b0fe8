#pragma once

#include <memory>

class CRendImage;

// A new default element of a stored element kind, as member records recreate
// their elements; nullptr for a kind without an element class in this
// program (the class of a kind is found by its stored name, so element kinds
// built in other libraries take part once they are linked in).
std::unique_ptr<CRendImage> CreateElementOfKind(int kind);

/*
 * Keeps one process-wide set of reader callbacks, which the setter replaces whole and the getter
 * returns by reference.
 */
#include "canvas/CanvasTemplateReaders.h"

namespace {

CanvasTemplateReaders& readers()
{
    static CanvasTemplateReaders installed;
    return installed;
}

} // namespace

void SetCanvasTemplateReaders(CanvasTemplateReaders r)
{
    readers() = std::move(r);
}

const CanvasTemplateReaders& GetCanvasTemplateReaders()
{
    return readers();
}

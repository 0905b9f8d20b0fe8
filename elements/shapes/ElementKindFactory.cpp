/*
 * Turns a stored element kind into a new element by mapping the kind to a class name, looking that
 * name up in the class registry and checking that the created object is an element. An unmapped
 * kind, an unregistered class or an object of another type gives nullptr.
 */
#include "elements/shapes/ElementKindFactory.h"

#include "document/CRendImage.h"

namespace {

const char* classNameOfKind(int kind)
{
    switch (kind) {
    case kElementPhoto:
    case kElementPhoto2:
        return "CRendImage";
    case kElementSimpleText:
        return "CTextImage";
    case kElementArtFont:
        return "CArtfont";
    case kElementShape:
        return "CShapeImage";
    case kElementPictureGroup:
        return "CBlockImage";
    case kElementBalloon:
        return "CCartoonImage";
    case kElementCombinedShape:
        return "CShapeBlock";
    // Any element can be grouped on the canvas, the calendar too.
    case kElementCalendar:
        return "CCalendarImage";
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CRendImage> CreateElementOfKind(int kind)
{
    const char* name = classNameOfKind(kind);
    const platform::ClassInfo* info = name ? platform::ClassRegistry::Find(name) : nullptr;
    if (!info)
        return nullptr;
    std::unique_ptr<platform::Serializable> object(info->create());
    auto* element = dynamic_cast<CRendImage*>(object.get());
    if (!element)
        return nullptr;
    // Ownership moves only after the cast has succeeded; until then the first pointer destroys a
    // rejected object.
    object.release();
    std::unique_ptr<CRendImage> made(element);
    // Both photo kinds share one class, so the second has to be marked on the object.
    if (kind == kElementPhoto2)
        made->m_kind = kElementPhoto2;
    return made;
}

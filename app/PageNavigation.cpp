/*
 * Works out page navigation by arithmetic on slot numbers, keeping no state. PagePart supplies the
 * wording that StatusText and LabelText extend, and -1 from Target means that the command leads
 * nowhere.
 */
#include "app/PageNavigation.h"

int PageNavigation::Target(int command, int current, int lastSlot)
{
    if (lastSlot < 0)
        return -1;
    switch (command) {
    case kFirst:
        return 0;
    case kPrevious:
        return current > 0 ? current - 1 : -1;
    case kNext:
        return current < lastSlot ? current + 1 : -1;
    case kLast:
        return lastSlot;
    default:
        return -1;
    }
}

std::array<bool, 4> PageNavigation::Enabled(int slot, int lastSlot, int pageCount)
{
    if (pageCount == 1)
        return {false, false, false, false};
    // The order must match kCommands.
    return {slot != 0, slot > 0, slot < lastSlot, slot != lastSlot};
}

QString PageNavigation::PagePart(int slot, int lastSlot, bool singlePage)
{
    if (slot == 0)
        return QStringLiteral("封面");
    // Tested before slot 1, so in an album whose last slot is 1 that slot reads as the back cover.
    if (slot == lastSlot)
        return QStringLiteral("底页");
    if (slot == 1)
        return QStringLiteral("第1页");
    if (singlePage)
        return QStringLiteral("第%1页").arg(slot);
    // Slot 1 holds page 1 alone, so spreads start at slot 2 with pages 2-3; slot 3 gives 4-5.
    return QStringLiteral("第%1-%2页").arg(2 * slot - 2).arg(2 * slot - 1);
}

QString PageNavigation::StatusText(int slot, int lastSlot, int pageCount, bool singlePage)
{
    return PagePart(slot, lastSlot, singlePage) + QStringLiteral("/共%1页").arg(pageCount);
}

QString PageNavigation::LabelText(const QString& albumName, int slot, int lastSlot, bool singlePage)
{
    return QStringLiteral("%1 (%2)").arg(albumName, PagePart(slot, lastSlot, singlePage));
}

bool PageNavigation::PageKindMayChange(int command, int previous, int lastSlot, bool halves)
{
    switch (command) {
    case kFirst:
        return true;
    case kPrevious:
        // Going back from 1 reaches the cover; with halves, leaving 2 lands on the first inner
        // slot and leaving lastSlot gives up the last slot's templates.
        return previous > 0 && (previous == 1 || (halves && (previous == 2 || previous == lastSlot)));
    case kNext:
        return previous < lastSlot && (previous == 0 || (halves && (previous == 1 || previous + 1 == lastSlot)));
    case kLast:
        return lastSlot <= 1 || halves;
    default:
        return false;
    }
}

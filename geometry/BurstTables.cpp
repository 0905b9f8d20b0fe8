/*
 * Holds the points of three burst outlines and hands them out by number. The tables are built on
 * the first call and then shared by all callers, so one that wants to move points works on its own
 * copy, as CExplosion does.
 */
#include "geometry/BurstTables.h"

namespace {
// Single-precision values, as the tables were always held.
QPointF p(float x, float y)
{
    // Each float widens to double here, so 0.2f is held as about 0.200000003.
    return QPointF(x, y);
}
} // namespace

const BurstTable* GetBurstTable(int variant)
{
    // In each table the outermost points lie on the edges of the box. The pointers given out stay
    // valid until the program ends.
    static const BurstTable kTables[3] = {
        {QSizeF(13.0f, 12.5f),
         {p(0.2f, 1.4f), p(4.2f, 3.7f), p(5, 1.5f),     p(6.5f, 3.5f), p(8.5f, 0),     p(8.3f, 3),
          p(11, 2.5f),   p(10, 4.2f),   p(12.6f, 4.6f), p(10.7f, 6),   p(13, 7.5f),    p(10.2f, 7.4f),
          p(11, 10.3f),  p(8.5f, 8.3f), p(8, 11.5f),    p(6.3f, 8.8f), p(5.3f, 12.5f), p(4.7f, 9),
          p(3, 10),      p(3.5f, 8),    p(0.2f, 8.5f),  p(2.2f, 6.8f), p(0, 5),        p(2.7f, 4.5f)}},
        {QSizeF(14.2f, 13.0f),
         {p(3, 2.1f),     p(5.5f, 3.8f),  p(6.4f, 1.1f),  p(7.5f, 2.5f),  p(9.7f, 0),     p(9.5f, 3.5f),
          p(12, 2),       p(10.8f, 3.9f), p(14.2f, 4),    p(11.3f, 5.7f), p(12, 6.7f),    p(10.9f, 7.4f),
          p(12.5f, 9.4f), p(9.7f, 8.7f),  p(9.9f, 10.5f), p(8, 9.7f),     p(7.7f, 11.5f), p(6.5f, 10.5f),
          p(5.7f, 11.9f), p(5, 11),       p(3.5f, 13),    p(3, 11),       p(1, 10.8f),    p(2, 9.3f),
          p(0, 7.8f),     p(2.5f, 7),     p(0.7f, 5),     p(3.5f, 4.7f)}},
        {QSizeF(13.5f, 12.3f), {p(3.2f, 1.7f),   p(4.7f, 0.2f),  p(7, 0.5f),     p(9, 0),        p(10.5f, 1.8f),
                                p(12.3f, 2.6f),  p(12.3f, 4.3f), p(13.5f, 6.2f), p(12.1f, 7.6f), p(12.2f, 9),
                                p(10.5f, 10.2f), p(9.5f, 11.8f), p(7.3f, 11.6f), p(5.2f, 12.3f), p(3.4f, 10.5f),
                                p(1.6f, 9.8f),   p(1.5f, 8.2f),  p(0, 6.2f),     p(1, 4.3f),     p(1.5f, 2.5f)}},
    };
    // Variants count from 1, so variant 2 is kTables[1].
    if (variant < 1 || variant > 3)
        return nullptr;
    return &kTables[variant - 1];
}

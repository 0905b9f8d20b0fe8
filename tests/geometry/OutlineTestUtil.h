/*
 * Shared helpers for the outline tests: they write and read archive bytes in memory, copy an
 * element through its stored form, and take apart the QPainterPath it draws. RoundTrip chains
 * Written and Reading, so a test gets a second object built from bytes alone. PathOf produces the
 * path that PathPoints and MoveCount then examine.
 */
#pragma once

#include "geometry/CFontElement.h"
#include "platform/Archive.h"

#include "ArchiveBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace outline_test {

inline const QRectF kBox300(0, 0, 300, 300);

inline QByteArray Written(const std::function<void(platform::ArchiveWriter&)>& write)
{
    return velmora::test::WrittenBytes(write);
}

inline void Reading(const QByteArray& bytes, const std::function<void(platform::ArchiveReader&)>& read)
{
    velmora::test::ReadBytes(bytes, read);
}

// Writes the object as an element stores it and reads it back.
inline std::unique_ptr<CFontElement> RoundTrip(const CFontElement& outline)
{
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { ar.WriteObject(&outline); });
    std::unique_ptr<CFontElement> back;
    Reading(bytes, [&](platform::ArchiveReader& ar) { back = ar.ReadOwned<CFontElement>(); });
    return back;
}

// The points of a path's elements (moves, line ends, curve points) in order.
inline std::vector<QPointF> PathPoints(const QPainterPath& path)
{
    // A cubic takes three entries, two control points and its end, so a move and one curve give
    // four.
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.push_back(path.elementAt(i));
    return out;
}

inline int MoveCount(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isMoveTo();
    return n;
}

inline void ExpectNear(QPointF actual, QPointF expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x of (" << actual.x() << ", " << actual.y() << ")";
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y of (" << actual.x() << ", " << actual.y() << ")";
}

inline QPainterPath PathOf(CFontElement& outline, const QRectF& target = kBox300)
{
    // The builder starts empty, so a test of how an element joins an open figure has to pass its
    // own builder.
    PathBuilder builder;
    outline.AddToPath(builder, target);
    return builder.Path();
}

} // namespace outline_test

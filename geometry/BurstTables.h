#pragma once

#include <QPointF>
#include <QSizeF>

#include <vector>

// The built-in burst outlines (variants 1 to 3) in their own small boxes,
// shared by the burst classes old and new.
struct BurstTable {
    QSizeF box;
    std::vector<QPointF> points;
};

// nullptr for a variant outside 1 to 3.
const BurstTable* GetBurstTable(int variant);

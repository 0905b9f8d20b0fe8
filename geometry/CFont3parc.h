#pragma once

#include "geometry/CFontArc.h"

// An arc with three more points that nothing reads; stored and behaving as
// CFontArc, it keeps its type code 4 only from a stored record.
class CFont3parc : public CFontArc {
public:
    CFont3parc() = default;

    std::array<QPointF, 3> m_points{};
};

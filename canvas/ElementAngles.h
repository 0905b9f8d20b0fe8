#pragma once

#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "geometry/CFontElement.h"

#include <memory>
#include <vector>

// What a photo, a template slot or another element hand on to the one that
// takes their place: angles, outline elements and style runs.

// The rotation and the 3-D angles.
template <class To, class From> void CopyElementAngles(To& to, const From& from)
{
    to.m_rotation = from.m_rotation;
    to.m_angleX = from.m_angleX;
    to.m_angleY = from.m_angleY;
    to.m_angleZ = from.m_angleZ;
    to.m_angle4 = from.m_angle4;
}

// Clones of the outline elements in place of the target's.
template <class To> void CloneOutlineInto(const std::vector<std::unique_ptr<CFontElement>>& from, To& to)
{
    to.m_outline.clear();
    for (const auto& o : from) {
        if (o)
            to.m_outline.push_back(o->Clone());
    }
}

// Clones of the style runs in place of the target's (an empty run stays a
// run, with a plain style).
template <class To> void CloneStylesInto(const std::vector<std::unique_ptr<CFontstyle>>& from, To& to)
{
    to.m_styles.clear();
    for (const auto& s : from)
        to.m_styles.push_back(s ? s->Clone() : std::make_unique<CFontstyle>());
}

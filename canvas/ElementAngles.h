#pragma once

#include "document/CRendImage.h"

// Gives an element the rotation and the 3-D angles of a template slot or of
// another element (a photo taking a slot's or a photo's place).
template <class From> void CopyElementAngles(CRendImage& to, const From& from)
{
    to.m_rotation = from.m_rotation;
    to.m_angleX = from.m_angleX;
    to.m_angleY = from.m_angleY;
    to.m_angleZ = from.m_angleZ;
    to.m_angle4 = from.m_angle4;
}

#pragma once

#include "CanvasFixtures.h"

#include "document/CModelArea.h"
#include "elements/shapes/CShapeImage.h"

namespace canvastest {

// A canvas driven through its mouse handlers with page points (zoom 1: the
// client point of a whole page point is exact).
struct MouseFixture : CanvasFixture {
    QPoint At(double x, double y) const { return controller->PageToClient(QPointF(x, y)); }
    void Press(double x, double y, int flags = 0) { controller->OnLButtonDown(flags | MK_LBUTTON, At(x, y)); }
    int Move(double x, double y, int flags = MK_LBUTTON) { return controller->OnMouseMove(flags, At(x, y)); }
    void Release(double x, double y, int flags = 0) { controller->OnLButtonUp(flags, At(x, y)); }
    void Click(double x, double y, int flags = 0)
    {
        Press(x, y, flags);
        Release(x, y, flags);
    }
    void Drag(QPointF from, QPointF to, int flags = 0)
    {
        Press(from.x(), from.y(), flags);
        Move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, flags | MK_LBUTTON);
        Move(to.x(), to.y(), flags | MK_LBUTTON);
        Release(to.x(), to.y(), flags);
    }
    int Undos() const { return controller->UndoPosition(); }
    QRectF Frame(int index) const
    {
        const CRendImage& e = *controller->Elements()[size_t(index)];
        return QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
    }
    // A template slot of a 200 mm high design page (page units are half
    // millimetres here).
    int AddSlot(float x, float y, float w, float h)
    {
        auto slot = std::make_unique<CModelArea>();
        slot->m_x = x;
        slot->m_y = y;
        slot->m_width = w;
        slot->m_height = h;
        slot->m_designHeight = 200;
        controller->AddSlot(std::move(slot));
        return int(controller->Slots().size()) - 1;
    }
    // A square shape of the preset outline.
    int AddShape(float x, float y, float side, int shapeId = 701)
    {
        auto s = std::make_unique<CShapeImage>(shapeId);
        s->m_frameX = x;
        s->m_frameY = y;
        s->m_frameWidth = s->m_frameHeight = side;
        return Add(std::move(s));
    }
    // A photo whose picture is frame-sized, as a placed photo is.
    int AddPhoto(float x, float y, float w, float h, double angle = 0)
    {
        auto e = Element(kElementPhoto, x, y, w, h, angle);
        e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = w;
        e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = h;
        return Add(std::move(e));
    }
};

} // namespace canvastest

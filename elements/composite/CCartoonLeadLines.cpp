// The comic element as the frame's lead-line commands see it.
#include "elements/composite/CCartoonImage.h"

#include "elements/outlines/CFontElement.h"

int CCartoonImage::BalloonCount() const
{
    return int(m_balloons.size());
}

int CCartoonImage::SelectedBalloon() const
{
    return m_activeOutline;
}

void CCartoonImage::SetSelectedBalloon(int balloon)
{
    m_activeOutline = balloon;
}

int CCartoonImage::BalloonEditState() const
{
    return m_editState;
}

// Gives the balloon whose text is being edited, which starts at -1 for none.
int CCartoonImage::BalloonUnderMouse() const
{
    return m_editedBalloon;
}

// Returns a copy, so changing the list leaves the balloon alone; an index outside the list throws
// from Balloon.
std::vector<QPointF> CCartoonImage::LeadTips(int balloon) const
{
    return Balloon(balloon).m_tips;
}

void CCartoonImage::AppendLeadTip(int balloon, QPointF tip)
{
    Balloon(balloon).m_tips.push_back(tip);
    m_reRender = 1;
}

void CCartoonImage::RemoveLastLeadTip(int balloon)
{
    CCartoonElement& b = Balloon(balloon);
    b.RemoveTip(int(b.m_tips.size()) - 1);
    m_reRender = 1;
}

QRectF CCartoonImage::BalloonFrame(int balloon) const
{
    return Balloon(balloon).Frame();
}

void CCartoonImage::SetLeadKind(int balloon, int kind)
{
    Balloon(balloon).m_leadKind = kind;
    m_reRender = 1;
}

void CCartoonImage::ToggleOutlineHandles(int balloon)
{
    if (CFontElement* outline = Balloon(balloon).m_outline.get())
        outline->m_handleEnabled = outline->m_handleEnabled ? 0 : 1;
}

// The balloon index is ignored: the drag acts on the selected balloon, so SetSelectedBalloon has
// to come first. The leading :: reaches the free function, which this member's name hides.
void CCartoonImage::UpdateBalloonGeometry(int, int code)
{
    ::UpdateBalloonGeometry(*this, code);
    m_reRender = 1;
}

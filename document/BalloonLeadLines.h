#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

// What the frame's lead-line commands use of a comic element (kind 15):
// its balloons' selection, lead-line tips, frames, lead kinds and outline
// handles. The comic element implements it.
class BalloonLeadLines {
public:
    virtual ~BalloonLeadLines() = default;
    virtual int BalloonCount() const = 0;
    virtual int SelectedBalloon() const = 0;
    virtual void SetSelectedBalloon(int balloon) = 0;
    // The balloon editing state (2: a balloon is under the mouse) and that balloon.
    virtual int BalloonEditState() const = 0;
    virtual int BalloonUnderMouse() const = 0;
    virtual std::vector<QPointF> LeadTips(int balloon) const = 0;
    virtual void AppendLeadTip(int balloon, QPointF tip) = 0;
    virtual void RemoveLastLeadTip(int balloon) = 0;
    virtual QRectF BalloonFrame(int balloon) const = 0;
    // 1 straight, 2 beads, 3 arc.
    virtual void SetLeadKind(int balloon, int kind) = 0;
    virtual void ToggleOutlineHandles(int balloon) = 0;
    virtual void UpdateBalloonGeometry(int balloon, int code) = 0;
};

/*
 * Previews style edits on the element while a dialog is open, then keeps or reverts them. Open
 * copies the environment's current style twice, once to work from and once to restore. Field edits
 * and popup picks change the current style itself, and ApplyLive marks it changed and asks the
 * main view to apply it. Ok checks the typed values and sends a last application; Cancel copies
 * the saved style back. They all share the environment's style, change flags and live flag, so
 * Open has to run before any edit, Ok or Cancel.
 */
#include "elements/text/ElementFormatSession.h"

#include "document/CEnvParam.h"
#include "document/MainViewServices.h"
#include "elements/text/ColorMenuModel.h"

#include <algorithm>
#include <cmath>

namespace {

void send()
{
    if (MainViewServices* view = Env().m_pMainViewServices)
        view->SendApplyCurrentStyle(0, 0);
}

} // namespace

QString ElementFormatSession::Caption(int kind)
{
    switch (kind) {
    case kPhoto:
        return QStringLiteral("设置照片效果");
    case kBoxStyle:
        return QStringLiteral("设置艺术字背景格式");
    case kShape:
        return QStringLiteral("设置图形格式");
    default:
        return QStringLiteral("设置艺术字格式");
    }
}

QString ElementFormatSession::LineGroupLabel(int kind)
{
    return kind == kPhoto || kind == kBoxStyle ? QStringLiteral("边框") : QStringLiteral("线条");
}

ElementFormatSession::Range ElementFormatSession::RangeOf(Field field)
{
    switch (field) {
    case kOffsetX:
    case kOffsetY:
        return {-100, 100};
    case kSoftness:
        return {0, 10};
    default:
        return {0, 100};
    }
}

int ElementFormatSession::FlagOf(Field field)
{
    switch (field) {
    case kTransparency:
        return ChangeFillTransparency;
    case kLineWidth:
        return ChangeLineWidth;
    case kOffsetX:
        return ChangeShadowOffsetX;
    case kOffsetY:
        return ChangeShadowOffsetY;
    default:
        return ChangeShadowSoftness;
    }
}

std::size_t ElementFormatSession::indexOf(Field field) const
{
    // The position in kFields is also the position in m_values, so both must keep the same order.
    // A field missing from kFields would give 5, one past the last value; pass listed fields only.
    return std::size_t(std::find(kFields.begin(), kFields.end(), field) - kFields.begin());
}

int ElementFormatSession::Value(Field field) const
{
    return m_values[indexOf(field)];
}

void ElementFormatSession::Open()
{
    CEnvParam& env = Env();
    m_working.CopyFrom(*env.m_pCurrentStyle);
    // Taken before the photo adjustment at the end, so Cancel brings back the "no line" the style
    // really had.
    m_saved.CopyFrom(m_working);
    env.m_formatDialogLive = 0;
    // Flags left from an earlier run would make Cancel report changes that this run never made.
    m_changed.fill(0);
    m_activePopup = kNoPopup;
    m_sentFirst = false;
    // Float attributes are shown truncated toward zero.
    m_values = {m_working.m_transparency, int(std::trunc(m_working.m_lineWidth)),
                int(std::trunc(m_working.m_shadowOffsetX)), int(std::trunc(m_working.m_shadowOffsetY)),
                m_working.m_shadowSoftness};
    // A photo's border is drawn with its fill: with a fill, "no line"
    // shows as a solid line to choose from.
    if (m_kind == kPhoto && m_working.m_fillMode != CFontstyle::kNoFill && m_working.m_lineDash == CFontstyle::kNoLine)
        m_working.m_lineDash = CFontstyle::kSolidLine;
}

// Writes one attribute and leaves the rest alone, so fractions hidden by the truncated display
// survive: a width of 0.75 shows as 0 but stays 0.75 until its own field is edited.
void ElementFormatSession::writeField(Field field, int value)
{
    CFontstyle& s = *Env().m_pCurrentStyle;
    switch (field) {
    case kTransparency:
        s.m_transparency = value;
        break;
    case kLineWidth:
        s.m_lineWidth = float(value);
        break;
    case kOffsetX:
        s.m_shadowOffsetX = float(value);
        break;
    case kOffsetY:
        s.m_shadowOffsetY = float(value);
        break;
    case kSoftness:
        s.m_shadowSoftness = value;
        break;
    }
}

void ElementFormatSession::EditField(Field field, const QString& text)
{
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok)
        value = 0;
    // Kept unlimited so that Ok can find it: a transparency of 150 is stored here as 150, the
    // style gets 100, and Ok returns kTransparency.
    m_values[indexOf(field)] = value;
    // The preview never sees a value outside the range; OK refuses it.
    const Range r = RangeOf(field);
    writeField(field, std::clamp(value, r.low, r.high));
    // Has to be set before ApplyLive, which copies the set flags into m_changed.
    Env().m_changeFlags[std::size_t(FlagOf(field))] = 1;
    ApplyLive();
}

void ElementFormatSession::ApplyLive()
{
    CEnvParam& env = Env();
    env.m_styleChanged = 1;
    // Flags are added and never cleared here, so m_changed gathers everything the run has touched,
    // and Cancel can raise all of it again.
    for (std::size_t i = 0; i < m_changed.size(); ++i) {
        if (env.m_changeFlags[i])
            m_changed[i] = 1;
    }
    if (MainViewServices* view = env.m_pMainViewServices) {
        if (!m_sentFirst)
            view->SendApplyCurrentStyle(0, 0);
        else
            view->PostApplyCurrentStyle(0, 0);
    }
    m_sentFirst = true;
    // Set only after the send, so the first application goes out with the flag clear. It also
    // tells Cancel that there is something to take back.
    env.m_formatDialogLive = 1;
}

bool ElementFormatSession::Reactivate()
{
    CEnvParam& env = Env();
    // Read and reset before the early return, so a popup that changed nothing is not taken into
    // account at the next activation.
    const int popup = std::exchange(m_activePopup, kNoPopup);
    if (!env.m_styleChanged)
        return false;
    m_working.CopyFrom(*env.m_pCurrentStyle);
    env.m_styleChanged = 0;
    // The transparency is reread after the menus that target the fill: the fill menu and, for a
    // photo, the line menu too.
    if (popup == kFillMenu || (popup == kLineMenu && m_kind == kPhoto))
        m_values[indexOf(kTransparency)] = m_working.m_transparency;
    if (popup == kLineMenu && m_kind == kPhoto && m_working.m_fillMode != CFontstyle::kNoFill &&
        m_working.m_lineDash == CFontstyle::kNoLine) {
        // Open adjusts the working copy alone; here the solid line also goes into the current
        // style, with its change flag, so that the ApplyLive below covers it.
        m_working.m_lineDash = CFontstyle::kSolidLine;
        env.m_pCurrentStyle->m_lineDash = CFontstyle::kSolidLine;
        env.m_changeFlags[ChangeLineDash] = 1;
        env.m_styleChanged = 1;
    }
    ApplyLive();
    return true;
}

ElementFormatSession::Enables ElementFormatSession::ComputeEnables() const
{
    // Reads the working copy, which Open and Reactivate refresh but EditField does not; none of
    // the edited fields matters here. A photo's line controls follow its fill, those of the other
    // kinds follow the dash.
    Enables e;
    const bool fill = m_working.m_fillMode != CFontstyle::kNoFill;
    if (m_kind == kPhoto) {
        e.fillButton = false;
        e.transparency = false;
        e.lineType = e.lineWidth = fill;
        e.photoLineTypeShowsNoLine = !fill;
    } else {
        e.transparency = fill;
        e.lineType = e.lineWidth = m_working.m_lineDash != CFontstyle::kNoLine;
    }
    e.offsets = m_working.m_shadowOn != 0;
    e.softness = m_kind == kPhoto || m_kind == kShape;
    return e;
}

ElementFormatSession::MenuSpec ElementFormatSession::ColourMenu(int popup) const
{
    const CEnvParam& env = Env();
    const QString more = QStringLiteral("其它颜色...");
    const QString effects = QStringLiteral("填充效果...");
    MenuSpec m;
    switch (popup) {
    case kFillMenu:
        m = {QPoint(95, 52),
             {1, 1, 1, 1, 1, 0},
             {QStringLiteral("无填充颜色"), more, effects, {}},
             env.m_standardColors[4],
             ColorMenuModel::TargetFill};
        break;
    case kLineMenu:
        if (m_kind == kPhoto) {
            // A photo's border is painted with its fill.
            m = {QPoint(95, 122),
                 {1, 1, 1, 1, 1, 0},
                 {QStringLiteral("无线条颜色"), more, effects, {}},
                 env.m_standardColors[7],
                 ColorMenuModel::TargetFill};
        } else {
            // The fill effects entry is switched off in the show flags, which is why its text is
            // empty. The target is the line here, not the fill.
            m = {QPoint(95, 122),
                 {1, 1, 1, 1, 0, 0},
                 {QStringLiteral("无线条颜色"), more, {}, {}},
                 env.m_standardColors[m_kind == kShape ? 5 : 1],
                 ColorMenuModel::TargetLine};
        }
        break;
    default:
        // Any popup value other than the fill and line menus ends up here. The fill effects slot
        // is shown with the text for a semi-transparent shadow.
        m = {QPoint(95, 242),
             {1, 1, 1, 1, 1, 0},
             {QStringLiteral("无阴影"), more, QStringLiteral("半透明阴影"), {}},
             MakeColorRef(129, 129, 129),
             ColorMenuModel::TargetShadow};
        break;
    }
    return m;
}

std::optional<ElementFormatSession::Field> ElementFormatSession::Ok()
{
    // Every field is checked before the environment is touched, so a refused OK leaves the run as
    // it was. With several bad fields the first in kFields order is returned.
    for (Field f : kFields) {
        const Range r = RangeOf(f);
        const int v = Value(f);
        if (v < r.low || v > r.high)
            return f;
    }
    CEnvParam& env = Env();
    env.m_styleChanged = 1;
    send();
    env.m_formatDialogLive = 0;
    return std::nullopt;
}

void ElementFormatSession::Cancel()
{
    CEnvParam& env = Env();
    // Done even when nothing was applied; the flags and the send are needed only after a live
    // application.
    env.m_pCurrentStyle->CopyFrom(m_saved);
    if (env.m_formatDialogLive) {
        env.m_styleChanged = 1;
        for (std::size_t i = 0; i < m_changed.size(); ++i) {
            if (m_changed[i])
                env.m_changeFlags[i] = 1;
        }
        send();
    }
    // Cleared after the send, so the restoring application still goes out with the live flag set.
    env.m_formatDialogLive = 0;
}

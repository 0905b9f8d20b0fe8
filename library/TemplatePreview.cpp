/*
 * Keeps track of the page a preview shows, loads page pictures on demand and paints the frames of
 * a page turn. SetPages gives the file, picture and state lists one common length, so a page
 * number indexes all three. The turn methods only move the current page and report the direction;
 * CurrentPicture then loads what is needed, and FileArrived marks a page for another look. The
 * painting and fitting functions are static and use none of this state.
 */
#include "library/TemplatePreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QStringList TemplatePreview::FolderPages(const QString& folder)
{
    // An empty path would make QDir list the program's current directory.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".part"))) // a page still on its way
            files << dir.filePath(name);
    return files;
}

void TemplatePreview::Reset()
{
    m_files.clear();
    m_pictures.clear();
    m_states.clear();
    // -1 in both means no pages, which each turn method answers with NoTurn.
    m_current = m_last = -1;
}

void TemplatePreview::SetPages(QStringList files)
{
    Reset();
    m_files = std::move(files);
    if (m_files.isEmpty())
        return;
    m_pictures.resize(size_t(m_files.size()));
    m_states.assign(size_t(m_files.size()), NotLoaded);
    m_current = 0;
    m_last = int(m_files.size()) - 1;
}

int TemplatePreview::State(int page) const
{
    return page >= 0 && size_t(page) < m_states.size() ? m_states[size_t(page)] : NotLoaded;
}

TemplatePreview::Direction TemplatePreview::First()
{
    // Covers the first page (0) as well as the empty preview (-1).
    if (m_current <= 0)
        return NoTurn;
    m_current = 0;
    return TurnBack;
}

TemplatePreview::Direction TemplatePreview::Previous()
{
    if (m_current <= 0)
        return NoTurn;
    --m_current;
    return TurnBack;
}

TemplatePreview::Direction TemplatePreview::Next()
{
    if (m_current == -1 || m_current >= m_last)
        return NoTurn;
    ++m_current;
    return TurnForward;
}

TemplatePreview::Direction TemplatePreview::LastPage()
{
    if (m_current == -1 || m_current >= m_last)
        return NoTurn;
    m_current = m_last;
    return TurnForward;
}

QImage TemplatePreview::CurrentPicture(const std::function<bool(const QString&)>& deletable)
{
    if (m_current < 0 || size_t(m_current) >= m_states.size())
        return {};
    const size_t p = size_t(m_current);
    // Once loaded, a page is served from memory and its file is not looked at again until Reset or
    // SetPages.
    if (m_states[p] == Loaded)
        return m_pictures[p];
    const QString& file = m_files[m_current];
    QImage picture;
    if (QFileInfo(file).isFile()) {
        picture = QImage(file);
        if (!picture.isNull()) {
            m_pictures[p] = picture;
            m_states[p] = Loaded;
            return picture;
        }
        // Without a callback nothing is deleted and the file stays.
        if (deletable && deletable(file))
            QFile::remove(file);
    }
    // An existing placeholder is reused. Its page is not Loaded, so each call tries the file again
    // first, and a late file shows up even without FileArrived.
    if (m_states[p] == NotLoaded || m_pictures[p].isNull()) {
        QImage placeholder(kArea.size(), QImage::Format_ARGB32);
        placeholder.fill(QColor::fromRgba(kPlaceholder));
        m_pictures[p] = placeholder;
        m_states[p] = Placeholder;
    }
    return m_pictures[p];
}

bool TemplatePreview::FileArrived(const QString& file)
{
    // The path must equal the listed one character for character; any other file is no page of
    // this preview.
    const int page = int(m_files.indexOf(file));
    if (page < 0)
        return false;
    if (m_states[size_t(page)] != Loaded)
        m_states[size_t(page)] = NotLoaded;
    return page == m_current;
}

QRect TemplatePreview::FittedPage(QSize picture)
{
    if (picture.isEmpty())
        return {};
    // Small pictures are enlarged too: 60 by 60 becomes 300 by 300 in the 600 by 300 area, placed
    // at x 150, y 0.
    const QSize fitted = picture.scaled(kArea.size(), Qt::KeepAspectRatio);
    return QRect(QPoint((kArea.width() - fitted.width()) / 2, (kArea.height() - fitted.height()) / 2), fitted);
}

int TemplatePreview::TurnStep(int speedSetting)
{
    // Clamped before halving, so the step lies between 2 and 15; a setting of 0 still moves 2
    // pixels and the turn goes on.
    return std::clamp(speedSetting, 5, 30) / 2;
}

void TemplatePreview::PaintTurnFrame(QImage& screen, const QImage& picture, const QRect& page,
                                     const PageTurnFrame& frame, QColor face)
{
    QPainter g(&screen);
    const QRect area(QPoint(0, 0), screen.size());
    // The margins around the page, from the area's own top.
    g.fillRect(QRect(area.left(), area.top(), area.width(), page.top() - area.top()), face);
    // QRect's bottom is its last row, hence the +1. In an area 300 high, a page at 50 of height
    // 200 ends at row 249, and the margin fills 50 rows from 250.
    g.fillRect(QRect(area.left(), page.bottom() + 1, area.width(), area.bottom() - page.bottom()), face);
    g.fillRect(QRect(area.left(), page.top(), page.left() - area.left(), page.height()), face);
    g.fillRect(QRect(page.right() + 1, page.top(), area.right() - page.right(), page.height()), face);
    // Set before the save, so the page clip survives the restore and also bounds the turned leaf.
    g.setClipRect(page);
    g.save();
    QPainterPath revealed;
    revealed.addPolygon(frame.revealed);
    g.setClipPath(revealed, Qt::IntersectClip);
    g.drawImage(frame.revealedTarget, picture, frame.revealedSource);
    g.restore();
    // From here coordinates are relative to the pivot, as the flap's polygon and target are; the
    // uncovered part had to be drawn before this in area coordinates.
    g.translate(frame.pivot);
    g.rotate(frame.rotation);
    QPainterPath flap;
    flap.addPolygon(frame.flap);
    g.setClipPath(flap, Qt::IntersectClip);
    g.drawImage(frame.flapTarget, picture, frame.flapSource);
}

#pragma once

#include "geometry/PageTurn.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

// The gallery's preview of a template's sample pages: which page shows,
// the page buttons' rules, and each page's picture (loaded once; a grey
// placeholder while its file is missing or when it does not decode).
class TemplatePreview {
public:
    static constexpr QRect kArea{270, 40, 600, 300};
    static constexpr QRgb kPlaceholder = 0xFFEBEBEB;
    enum PageState { NotLoaded = 0, Placeholder = 1, Loaded = 2 };
    enum Direction { NoTurn = 0, TurnBack = 1, TurnForward = 2 };

    // The page files of a local preview folder, in name order, without the
    // part files of pages being fetched.
    static QStringList FolderPages(const QString& folder);

    void Reset();
    // The pages (full paths; a page's file may still be on its way). Shows
    // the first page, or none.
    void SetPages(QStringList files);
    const QStringList& Pages() const { return m_files; }
    int Current() const { return m_current; }
    int Last() const { return m_last; }
    int State(int page) const;

    // The page buttons 145, 143, 144, 146: the direction of the turn to the
    // new current page, NoTurn when the page stays.
    Direction First();
    Direction Previous();
    Direction Next();
    Direction LastPage();

    // The current page's picture (null when no page shows). deletable says
    // whether a file that does not decode may be deleted (fetched again).
    QImage CurrentPicture(const std::function<bool(const QString&)>& deletable = {});
    // A page's file has arrived: it is read again when shown. True when it
    // is the current page.
    [[nodiscard]] bool FileArrived(const QString& file);

    // The page rectangle of a picture of that size fitted into the area
    // keeping its proportions, in area coordinates.
    static QRect FittedPage(QSize picture);
    // One frame of a page turn painted onto screen, the area's picture
    // (area coordinates, so nothing lands outside the area): the margins
    // between the area and page in face colour, then, clipped to page, the
    // uncovered part and the turned leaf of picture (the new page at the
    // page's size).
    static void PaintTurnFrame(QImage& screen, const QImage& picture, const QRect& page, const PageTurnFrame& frame,
                               QColor face);
    // The pixels a frame moves at the page-turn speed setting (5..30).
    static int TurnStep(int speedSetting);

private:
    QStringList m_files;
    std::vector<QImage> m_pictures;
    std::vector<PageState> m_states;
    int m_current = -1;
    int m_last = -1;
};

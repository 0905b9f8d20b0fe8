#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>
#include <utility>

// Where a window finds the program's button pictures: the picture of a
// resource id with its transparent colour.
using ButtonPictures = std::function<std::pair<QImage, QColor>(int resourceId)>;

// The general owner-drawn picture button: a pair of pictures (hovered or
// pressed, resting), a caption in its own font, flat or raised look, hover
// tracking, check-box behaviour and a hover zone split into a main part and
// a right-hand part (owners read m_hoverZone in their click handler).
class CButtonST : public QAbstractButton {
    Q_OBJECT
public:
    explicit CButtonST(QWidget* parent = nullptr);

    // Pictures with their transparent colour: index 0 hovered or pressed,
    // 1 resting. Returns 0, or 1 (all pictures freed) for a null picture.
    int SetBitmaps(const QImage& hoverPicture, QColor hoverTransparent, const QImage& restingPicture = {},
                   QColor restingTransparent = Qt::black);
    // The picture of SetBitmaps, drawn by `picture` only when the button is
    // first shown, painted or sized: a button that never shows (a skin the
    // window style hides) never draws it.
    void SetBitmapWhenShown(std::function<QImage()> picture, QColor transparent);
    // Icons: with greyResting the resting picture is a grey copy of the first.
    int SetIcon(const QImage& hoverIcon, const QImage& restingIcon = {}, bool greyResting = false);
    void SetTooltipText(const QString& text);
    void SetCheckBox(bool on)
    {
        m_isCheckBox = on ? 1 : 0;
        setCheckable(on);
    }

    // Which picture a state shows: 1 (resting) when a resting picture exists
    // and the button is not pressed and (is a check box or is not hovered).
    static int PictureIndex(bool hasResting, bool pressed, bool checkBox, bool hovered);
    // Where the picture goes inside the caption rectangle; the caption
    // rectangle is moved as the picture needs.
    static QRect PictureRect(int align, QRect& caption, QSize picture, bool hasCaption, bool pressed, bool checkBox,
                             int clientRight);
    // The grey of a pixel in a grey icon copy (black stays black).
    static QRgb GreyPixel(QRgb pixel);
    // 1 over the main part, 2 over the right-hand part of width splitWidth.
    static int HoverZone(int x, int clientRight, int splitWidth);

    QFont m_font;
    int m_flat = 1;
    int m_drawBorder = 1;
    int m_flatFocus = 0;
    int m_alwaysTrack = 1;
    int m_isCheckBox = 0;
    int m_isDefault = 0;
    int m_align = 0;
    QColor m_bgIn, m_fgIn, m_bgOut, m_fgOut, m_bgFocus;
    int m_splitWidth = 0;
    int m_hoverZone = 1;
    int m_hover = 0;
    int m_greyDisabled = 1;
    QImage m_pictures[2]; // transparent pixels already cleared

    QSize sizeHint() const override;

protected:
    virtual void DrawBackground(QPainter& p, const QRect& r);
    virtual void DrawBorder(QPainter& p, const QRect& r);
    void DrawItem(QPainter& p);
    bool Pressed() const;
    void clearHover();

private:
    void makeLatePicture() const;

    mutable std::function<void()> m_latePicture;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

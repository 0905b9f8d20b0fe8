#pragma once

#include "document/CResImage.h"
#include "elements/text/FillEffects.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>

class CFontstyle;
class CTStatic;
class QPushButton;
class QScrollBar;

// The texture page of the fill effects dialog: the 24 built-in textures
// and the user's own picture in a scrolling grid of 4 x 4 tiles.
class CTextureDlg : public QWidget {
    Q_OBJECT
public:
    CTextureDlg(CFontstyle& working, QWidget* parent = nullptr);

    // The file dialog of "其它纹理..." (tests answer it); empty: cancelled.
    std::function<QString()> m_askPicture;

    QScrollBar* ScrollBar() const { return m_bar; }
    const fill_effects::TextureScroll& Scroll() const { return m_scroll; }
    QString ShownName() const;
    QPushButton* OtherButton() const { return m_other; }
    // Entries 0 to 23, and 24 once the user's picture is there.
    int EntryCount() const { return m_hasUser ? 25 : 24; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CResImage entry(int k) const;
    QImage picture(int k);
    void onAction(int action);
    void chooseOther();
    void refresh();

    CFontstyle& m_working;
    CResImage m_user;
    bool m_hasUser = false;
    fill_effects::TextureScroll m_scroll;
    std::map<int, QImage> m_pictures;
    QScrollBar* m_bar = nullptr;
    CTStatic* m_name = nullptr;
    QPushButton* m_other = nullptr;
};

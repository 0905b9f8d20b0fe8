#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <mutex>

// Pictures the program draws from text (the ribbon's tiles, the buttons'
// glyph pictures), kept on disk from one start to the next: drawing those of
// the first window loads about a dozen font engines that its own text never
// needs. A file holds the pictures asked for before the window first showed,
// under a fingerprint of everything their pixels depend on besides their key
// (the program, Qt, the screens' scaling, the fontconfig setup); a file
// with another fingerprint, or one that does not read back whole, is not
// used and is written again.
class DrawnPictureCache {
public:
    // The user's cache ("drawn-pictures" in the program's private cache
    // folder) for the running program; draws every picture when no sound
    // fingerprint can be made (see Fingerprint()).
    static DrawnPictureCache& Instance();

    // An empty fingerprint or file keeps nothing.
    DrawnPictureCache(QString file, QByteArray fingerprint);

    // The picture kept under the key, else draw()'s, kept for SaveStartPictures.
    QImage Get(const QString& key, const std::function<QImage()>& draw);
    // When a picture asked for so far had to be drawn, writes those with the
    // ones the file held; pictures asked for later are drawn and not kept.
    // False when nothing was written.
    bool SaveStartPictures();

    // What the running program's pictures drawn from text depend on; empty
    // when that cannot be told: no GUI application, or an X11 desktop whose
    // antialiasing and hinting settings Qt reads from the display.
    static QByteArray Fingerprint();

private:
    void load();

    const QString m_file;
    const QByteArray m_fingerprint;
    std::mutex m_lock;
    bool m_loaded = false;
    bool m_recording = true;
    bool m_changed = false;              // a start picture the file lacks
    QHash<QString, QImage> m_kept;       // read from the file
    QHash<QString, QImage> m_start;      // asked for before the save
};

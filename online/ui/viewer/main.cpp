// The viewer: the front of every self-viewing album. It shows the album
// that follows it in its own file, or the file given as its argument (an
// album that arrived without its run bit).
#include "ViewerAlbum.h"
#include "ViewerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// VIEWER_MESSAGES_TO_STDERR: messages go to the error output instead of a
// box (scripts and tests that nobody answers).
void tell(const QString& text)
{
    if (qEnvironmentVariableIsSet("VIEWER_MESSAGES_TO_STDERR")) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    QMessageBox::warning(nullptr, QStringLiteral("Viewer"), text);
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString path = arguments.size() > 1 ? arguments.at(1) : QCoreApplication::applicationFilePath();

    ViewerAlbum album;
    const ViewerAlbum::Opened opened = album.Open(path, []() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, QStringLiteral("密码输入"), QStringLiteral("请输入密码:"),
                                                   QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    });
    switch (opened) {
    case ViewerAlbum::Opened::Ok:
        break;
    case ViewerAlbum::Opened::WrongPassword:
        tell(QStringLiteral("密码不正确!"));
        return 2;
    case ViewerAlbum::Opened::Damaged:
        tell(QStringLiteral("文件格式错误!"));
        return 1;
    case ViewerAlbum::Opened::NotAlbum:
    case ViewerAlbum::Opened::Unreadable:
        tell(QStringLiteral("无效的文件!"));
        return 1;
    }

    ViewerWindow window(album);
    window.setWindowTitle(album.AlbumName().isEmpty() ? QStringLiteral("Viewer") : album.AlbumName());
    window.setWindowFlag(Qt::FramelessWindowHint);
    // VIEWER_FIRST_PAINT: print the time to the first painted cover and end.
    if (qEnvironmentVariableIsSet("VIEWER_FIRST_PAINT")) {
        QObject::connect(&window, &ViewerWindow::firstPainted, &app, [&] {
            std::printf("first paint %lld ms\n", static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
    }
    // The whole screen also where no window manager maximises windows.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}

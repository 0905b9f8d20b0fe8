// The floors of the start-up benchmark: a Qt program that shows one empty
// window, says so on its first paint and ends. Built with
// FLOOR_WITH_INTERFACE_TEXT, the window also draws a line of Chinese text in
// the interface's face, with the program's font configuration: what showing
// any of the window's text costs at least.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef FLOOR_WITH_INTERFACE_TEXT
#include "platform/AppPaths.h"
#include "platform/InterfaceFont.h"
#endif

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
#ifdef FLOOR_WITH_INTERFACE_TEXT
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("第1页/共20页 创建空白画册"));
#endif
        if (m_painted)
            return;
        m_painted = true;
        std::fprintf(stderr, "painted\n");
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char* argv[])
{
#ifdef FLOOR_WITH_INTERFACE_TEXT
    platform::paths::InstallFontConfiguration();
    platform::LoadFontConfiguration();
#endif
    QApplication app(argc, argv);
#ifdef FLOOR_WITH_INTERFACE_TEXT
    platform::InstallInterfaceFont();
#endif
    Window window;
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

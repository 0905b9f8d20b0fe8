/*
 * Answers message requests with a modal QMessageBox, translating the MB_ flags into Qt icons and
 * buttons and the pressed button back into an ID code. A static initialiser registers the function
 * with SetMessageBox at load time; calling InstallMessageBox again just registers the same
 * function once more.
 */
#include "platform/ui/MessageBox.h"

#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace platform::ui {

namespace {
int showMessageBox(const QString& text, unsigned type, const QString& caption)
{
    // Widgets need a QApplication. With none, or with a plain QCoreApplication, the text goes to
    // stderr and DefaultResult picks the answer from the flags.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return DefaultResult(type);
    }
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Velmora") : caption);
    box.setText(text);
    // Bits 4 to 7 of type choose the icon and bits 0 to 3 the buttons, so each group is masked out
    // and tested alone.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDCANCEL;
    }
}

// Exists for the side effect of its initialiser; the value is not read.
[[maybe_unused]] const bool g_installed = [] {
    InstallMessageBox();
    return true;
}();
} // namespace

void InstallMessageBox()
{
    SetMessageBox(showMessageBox);
}

} // namespace platform::ui

/*
 * Passes a file path between program and clipboard as NUL-terminated UTF-8 under a named format,
 * and on paste accepts it only if it names the file the caller expects.
 */
#include "document/ClipboardFile.h"

#include "platform/AppPaths.h"
#include "platform/Messages.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace clipboard_file {

QString PathInTempFolder(const char* fileName)
{
    const QString folder = platform::paths::PrivateTempDir();
    // An empty result means there is no temporary folder.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(fileName));
}

bool Holds(const char* format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(format));
}

void Offer(const char* format, const QString& path)
{
    auto* data = new QMimeData;
    QByteArray bytes = path.toUtf8();
    bytes.append('\0');
    data->setData(QString::fromLatin1(format), bytes);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QString OwnPath(const char* format, const QString& own)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString name = QString::fromLatin1(format);
    if (!data || !data->hasFormat(name))
        return {};
    QByteArray bytes = data->data(name);
    // Text without a terminator is used whole.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QString path = QString::fromUtf8(bytes);
    // Absolute forms are compared, so a relative spelling of the same path still matches.
    if (own.isEmpty() || QFileInfo(path).absoluteFilePath() != QFileInfo(own).absoluteFilePath())
        return {};
    return own;
}

void ReportPasteFailed()
{
    platform::ShowMessage(QStringLiteral("黏贴失败!"), platform::MB_ICONWARNING);
}

} // namespace clipboard_file

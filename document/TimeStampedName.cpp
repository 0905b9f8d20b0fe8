#include "document/TimeStampedName.h"
#include "document/StorageNameHelpers.h"

#include <QDateTime>

#include <limits>

std::string MakeTimeStampedStreamName(const platform::NamedStorage& storage)
{
    // The local time's text is made once a second, not once a name: an
    // opened album names its thousands of pictures within a second or two,
    // and the text costs more than the rest of the naming.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local std::string stamp;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        stamp = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyMMddHHmmss")).toStdString() + ".jpg";
        second = now;
    }
    return MakeUniqueStorageName(storage, stamp);
}

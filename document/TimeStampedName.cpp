#include "document/TimeStampedName.h"
#include "document/StorageNameHelpers.h"


#include <QDateTime>

std::string MakeTimeStampedStreamName(const platform::NamedStorage& storage)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    return MakeUniqueStorageName(storage, stamp.toStdString() + ".jpg");
}

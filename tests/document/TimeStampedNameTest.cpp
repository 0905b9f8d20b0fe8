#include "document/TimeStampedName.h"
#include "platform/NamedStorage.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

TEST(TimeStampedName, PicturesNamedInARowTakeTheSecondAndCountUpFromIt)
{
    auto storage = platform::NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    const auto stamp = [](qint64 second) {
        return QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("yyMMddHHmmss")).toStdString() + ".jpg";
    };
    const QRegularExpression form(QStringLiteral("^[0-9]{12}\\.jpg$"));
    std::set<std::string> names;
    for (int round = 0; round < 3; ++round) {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const std::string first = MakeTimeStampedStreamName(*storage);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        // In an empty storage the name is the second's own text; later, the
        // earlier names may have counted past it, never below it.
        if (round == 0) {
            EXPECT_TRUE(first == stamp(before) || first == stamp(after)) << first;
        } else {
            EXPECT_GE(first, stamp(before));
        }
        std::string name = first;
        for (int i = 0; i < 40; ++i) {
            EXPECT_TRUE(form.match(QString::fromStdString(name)).hasMatch()) << name;
            EXPECT_TRUE(names.insert(name).second) << name;
            ASSERT_TRUE(storage->CreateStream(name));
            name = MakeTimeStampedStreamName(*storage);
        }
        // Names taken in the storage by other means are not given again.
        const std::string next = MakeTimeStampedStreamName(*storage);
        ASSERT_TRUE(storage->CreateStream(next));
        EXPECT_NE(MakeTimeStampedStreamName(*storage), next);
        names.insert(next);
    }
}

#pragma once

#include "MessageRecorder.h"
#include "PostgresServer.h"

#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace velmora::test {

// A test against its own copy of the service's sample database, with the
// messages the client shows recorded.
class ServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.IsReady()) << db.Why().toStdString(); }
    void TearDown() override { Env().m_database.reset(); }

    ServiceDatabase db;
    MessageRecorder messages;
};

// Points the client at a port where nothing listens.
inline void UseUnreachableService()
{
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(
        QStringLiteral("Provider=PostgreSQL; Server=127.0.0.1,1; Database=velmora; uid=velmora; pwd=wrong; ")));
}

} // namespace velmora::test

#pragma once

#include "document/CEnvParam.h"

#include <gtest/gtest.h>

#include <QString>

// Another job's mark on the shared progress: a job with a progress of its
// own must leave it as it was.
inline void MarkOtherJobsProgress()
{
    Env().m_progress.SetStatus(QStringLiteral("other job"));
    Env().m_progress.position = 123;
}

inline void ExpectOtherJobsProgressStands()
{
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("other job"));
    EXPECT_EQ(Env().m_progress.position, 123);
    EXPECT_FALSE(Env().m_progress.running);
}

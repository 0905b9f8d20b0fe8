// The environment's calendar parameter block and its file "calparam.env".
#include "document/CEnvParam.h"

#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr char kCalendarFileName[] = "calparam.env";
}

QString CEnvParam::CalendarParamsFilePath()
{
    return platform::paths::ConfigDir() + '/' + kCalendarFileName;
}

void CEnvParam::ResetCalendarParams()
{
    m_calendarParam.ResetToDefaults();
}

void CEnvParam::CopyCalendarParamsTo(tagCALENDARPARAM& target) const
{
    m_calendarParam.CopyTo(target);
}

void CEnvParam::CopyCalendarParamsFrom(const tagCALENDARPARAM& source)
{
    m_calendarParam.CopyFrom(source);
}

int CEnvParam::SaveCalendarParams()
{
    // Written beside the target and renamed over it, so that a failed save
    // never leaves a partial file for the next start to read.
    QSaveFile file(CalendarParamsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    try {
        platform::ArchiveWriter ar(file);
        m_calendarParam.WriteStored(ar);
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return 0;
    }
    return platform::CommitSaveFile(file) ? 1 : 0;
}

int CEnvParam::LoadCalendarParams()
{
    QString path = CalendarParamsFilePath();
    if (!QFileInfo::exists(path))
        path = m_programFolder + kCalendarFileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ResetCalendarParams();
        return 0;
    }
    // Read into a block of its own so that a damaged file gives exactly the
    // defaults, never a mix of stored and default values.
    tagCALENDARPARAM loaded;
    try {
        platform::ArchiveReader ar(file);
        loaded.ReadStored(ar);
    } catch (const platform::ArchiveError&) {
        ResetCalendarParams();
        return 0;
    }
    loaded.month = m_calendarParam.month;
    loaded.year = m_calendarParam.year;
    loaded.changed = m_calendarParam.changed;
    loaded.RepairOutOfRange();
    m_calendarParam.CopyFrom(loaded);
    return 1;
}

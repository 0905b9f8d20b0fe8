// Loading and saving the environment's settings: "envparam.env" and the
// values under the settings key.
#include "document/CEnvParam.h"

#include "imaging/DecodedPictureCache.h"
#include "document/DocumentSettingsSource.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr char kSettingsFileName[] = "envparam.env";
// Values longer than the original's read buffer are not read.
constexpr qsizetype kMaxValueBytes = 260;
constexpr int kErrorInvalidData = 13;
constexpr int kErrorWriteFault = 29;
constexpr int kMinPictureCacheMiB = 16;
constexpr int kMaxPictureCacheMiB = 65536;

// The value's text when it exists and fits the read buffer.
std::optional<QString> readValue(const QString& key, const char* name)
{
    if (!platform::SettingsStore::HasValue(key, QString::fromLatin1(name)))
        return std::nullopt;
    const QString text = platform::SettingsStore::GetString(key, QString::fromLatin1(name));
    if (text.toUtf8().size() + 1 > kMaxValueBytes)
        return std::nullopt;
    return text;
}

// The leading number of a text as the C library reads it (0 when none).
int leadingInt(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    if (!ok)
        return m.captured(1).startsWith('-') ? INT_MIN : INT_MAX;
    return int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX));
}

double leadingDouble(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? QLocale::c().toDouble(m.captured(1)) : 0.0;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Keeps a damaged settings file for inspection instead of deleting it; when
// it can't be renamed, a copy is kept, since the next save replaces it.
void moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 0; n < 100; ++n) {
        const QString target = path + ".damaged-" + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFileInfo::exists(target)) {
            if (!QFile::rename(path, target))
                QFile::copy(path, target);
            return;
        }
    }
}

} // namespace

int WriteRegistryString(const QString& key, const QString& valueName, const char* text)
{
    if (!text)
        return kErrorInvalidData;
    return platform::SettingsStore::SetString(key, valueName, platform::FromGbk(text)) ? 0 : kErrorWriteFault;
}

QString CEnvParam::SettingsFilePath()
{
    return platform::paths::ConfigDir() + '/' + kSettingsFileName;
}

int CEnvParam::LoadAtStartup()
{
    // No file is a first run and a damaged one is moved aside: the defaults stand.
    (void)LoadSettingsFile();
    (void)LoadCalendarParams();

    const QString key = QString::fromLatin1(kSettingsKey);
    if (const auto v = readValue(key, "INTERFACESTYLE")) {
        const int number = leadingInt(*v);
        if (number / 10 == 1)
            m_interfaceStyle = number - 10;
    }
    if (const auto v = readValue(key, "IMAGELISTRATE"))
        m_thumbSizeRate = float(leadingDouble(*v));
    if (const auto v = readValue(key, "LAYOUTMODE"))
        m_thumbListAtTop = leadingInt(*v);
    if (const auto v = readValue(key, "SHOWPAGEBUTTON"))
        m_showPageButtons = leadingInt(*v);
    if (const auto v = readValue(key, "UPDATEDATE"))
        m_updateDate = platform::ToGbk(*v);
    if (const auto v = readValue(key, "STARTSELECTALBUM"))
        m_chooseAlbumTypeAtStart = leadingInt(*v);
    // Memory for decoded photos, in MiB; values out of range keep the default.
    if (const auto v = readValue(key, "PICTURECACHEMB")) {
        const int mib = leadingInt(*v);
        if (mib >= kMinPictureCacheMiB && mib <= kMaxPictureCacheMiB)
            DecodedPictureCache::Instance().SetBudget(int64_t(mib) << 20);
    }

    if (m_interfaceStyle != 0 && m_interfaceStyle != 1)
        m_interfaceStyle = 1;
    if (!(m_thumbSizeRate >= 1.0f && m_thumbSizeRate <= 3.0f))
        m_thumbSizeRate = 2.0f;
    return 1;
}

int CEnvParam::LoadSettingsFile()
{
    if (const auto path = readValue(QString::fromLatin1(kPathKey), "PATH"); path && !path->isEmpty())
        m_programFolder = withTrailingSlash(*path);

    QString path = SettingsFilePath();
    if (!QFileInfo::exists(path))
        path = m_programFolder + kSettingsFileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;

    // The stored members that ResetDefaults leaves alone: a damaged file must
    // not leave them half read, so they go back to what they held before.
    const std::string accountType = m_accountType;
    const int32_t templateSet = m_templateSet;
    const int32_t sendOrderByMail = m_sendOrderByMail;
    const int32_t allowFlyPageEdit = m_allowFlyPageEdit;
    const auto lastDocProperties = m_lastDocProperties;
    const auto reservedStrings = m_reservedStrings;
    const tagALBUMTYPE lastAlbumType = m_lastAlbumType;

    m_settingsRead = 1;
    try {
        platform::ArchiveReader ar(file);
        ReadRecord(ar, kClassInfo.schema);
        return 1;
    } catch (const platform::ArchiveError&) {
        const QString startFolder = m_startFolder;
        const QString programFolder = m_programFolder;
        ResetDefaults();
        m_startFolder = startFolder;
        m_programFolder = programFolder;
        m_accountType = accountType;
        m_templateSet = templateSet;
        m_sendOrderByMail = sendOrderByMail;
        m_allowFlyPageEdit = allowFlyPageEdit;
        m_lastDocProperties = lastDocProperties;
        m_reservedStrings = reservedStrings;
        m_lastAlbumType = lastAlbumType;
        file.close();
        moveAside(path);
        m_settingsRead = 0;
        return 0;
    }
}

int CEnvParam::SaveSettings()
{
    // Every part is written even when another fails; 1 only when all were.
    bool ok = SaveCalendarParams() == 1;

    const QString key = QString::fromLatin1(kSettingsKey);
    ok = WriteRegistryString(key, "IMAGELISTRATE",
                             QString::asprintf("%3.1f", double(m_thumbSizeRate)).toUtf8().constData()) == 0 &&
         ok;
    ok = WriteRegistryString(key, "LAYOUTMODE", std::to_string(m_thumbListAtTop).c_str()) == 0 && ok;
    ok = WriteRegistryString(key, "SHOWPAGEBUTTON", std::to_string(m_showPageButtons).c_str()) == 0 && ok;

    // A settings file made read-only is left alone (the rename would replace
    // it regardless of its mode).
    const QFileInfo existing(SettingsFilePath());
    if (existing.exists() && !(existing.permissions() & QFile::WriteOwner))
        return 0;
    QSaveFile file(SettingsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return 0;

    if (m_pDocumentSettings) {
        m_lastDocProperties = m_pDocumentSettings->SettingsDocumentProperties();
        m_lastAlbumType = m_pDocumentSettings->SettingsAlbumType();
    }

    try {
        platform::ArchiveWriter ar(file);
        WriteRecord(ar);
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return 0;
    }
    return platform::CommitSaveFile(file) && ok ? 1 : 0;
}

void CEnvParam::WriteRegistrySettings(int styleFlag, int packFlag)
{
    // The values hold for this run; a settings file that refuses them refuses
    // SaveSettings too, whose failure is told.
    const QString key = QString::fromLatin1(kSettingsKey);
    (void)WriteRegistryString(key, "STARTSELECTALBUM", std::to_string(m_chooseAlbumTypeAtStart).c_str());
    // The other style: the change takes effect at the next start.
    if (styleFlag)
        (void)WriteRegistryString(key, "INTERFACESTYLE", m_interfaceStyle == 1 ? "10" : "11");
    if (packFlag)
        (void)WriteRegistryString(key, "UPDATEPACKVERSION", std::to_string(m_updatePackVersion).c_str());
}

void CEnvParam::ResetDefaults()
{
    m_settingsMarker = 1;
    m_folders.fill("c:\\");
    m_accountId.clear();
    m_accountPassword.clear();
    m_serviceAgent.clear();
    m_agentCode.clear();
    m_libraryPictureMode = 1;
    m_renderQuality = 1;
    m_nudgeStep = 1;
    m_autoUseAccount = 1;
    m_reservedSetting = 1;
    m_undoDepth = 5;
    m_undoCount = 5;
    m_gridStep = 100;
    m_useGrid = 0;
    m_useRuler = 0;
    m_changedSinceAutosave = 0;
    m_pageTurnSpeed = 15;
    m_currentPageSlot = 0;
    m_streamNames.clear();
    m_oldNames.clear();
    m_tempFiles.clear();
    // Factors 5 and 6 keep their values.
    m_zoomFactors[0] = 1.0f;
    m_zoomFactors[1] = 1.0f;
    m_zoomFactors[2] = 1.5f;
    m_zoomFactors[3] = 2.5f;
    m_zoomFactors[4] = 3.5f;
    m_thumbListAtTop = 0;
    m_singlePageArrangement = 0;
    m_screenDpiX = 96.0f;
    m_screenDpiY = 96.0f;
}

/*
 * Helpers shared by the library tests read and write whole files, join album type names into one
 * comparable string, and give test classes a clean start with a message recorder.
 */
#pragma once

#include "MessageRecorder.h"

#include "library/AlbumTypes.h"
#include "library/LibraryFiles.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace velmora::test {

inline QString albumTypeFile()
{
    return library_files::UserFilePath(library_files::kAlbumTypeFile);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and a failure ends only this helper, so the calling
// test still runs on.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline std::string names(const AlbumTypeList& types)
{
    std::string out;
    for (const tagALBUMTYPE& t : types)
        out += platform::FromGbk(t.name).toStdString() + ";";
    return out;
}

// Every test starts without the user's library files and records messages.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests may leave a file or a directory at these paths: remove() deletes the one,
        // removeRecursively() the other.
        for (const char* name : {library_files::kAlbumTypeFile, library_files::kPageCountFile}) {
            const QString path = library_files::UserFilePath(name);
            QFile::remove(path);
            QDir(path).removeRecursively();
        }
    }

    MessageRecorder messages;
};

} // namespace velmora::test

#pragma once

#include "document/tagSYSTEMINFO.h"
#include "online/ReplyReader.h"
#include "platform/TcpSocket.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ProgressState;
}

// The FTP client of the online service: one control connection to one of
// the service's two servers, binary transfers with progress, resume by REST
// (downloads) and APPE (uploads), passive data connections with a fall-back
// to active ones. Used by one thread at a time, always off the GUI thread.
//
// Results follow the replies: 0 success, 1 another reply code, -1 the
// connection failed, closed or timed out (each wait is bounded).
class CftpOp {
public:
    // Transfers report to progress (the environment's transfer fields when
    // none is given): Cancel clears its keep-going flag.
    explicit CftpOp(platform::ProgressState* progress = nullptr);
    virtual ~CftpOp();
    CftpOp(const CftpOp&) = delete;
    CftpOp& operator=(const CftpOp&) = delete;

    // Logs in to server slot 0 or 1 of the service's system information
    // (read from the service, into a copy, when the environment has none).
    [[nodiscard]] int Connect(int slot);
    // Logs in to server slot 0 or 1 of the given record (a worker's own
    // copy); the client keeps it for its later logins (the retry loops').
    [[nodiscard]] int Connect(const tagSYSTEMINFO& servers, int slot);
    [[nodiscard]] int ReadReply(std::string& reply, int expectedCode);
    [[nodiscard]] int Quit();
    [[nodiscard]] int TypeAscii();
    [[nodiscard]] int TypeBinary();
    [[nodiscard]] int Restart(int64_t offset);
    [[nodiscard]] int PrintDirectory();
    // The current folder of the login, from the PWD reply (257 "<folder>"),
    // doubled quotes undone: 0 on success.
    [[nodiscard]] int CurrentDirectory(std::string& folder);
    [[nodiscard]] int ChangeDirectory(const std::string& folder);
    [[nodiscard]] int OpenPassiveDataConnection();
    [[nodiscard]] int OpenActiveDataConnection();

    [[nodiscard]] int RetrieveFile(const std::string& remoteName, const QString& localPath, bool progress);
    [[nodiscard]] int StoreFile(const std::string& remoteName, const QString& localPath);
    [[nodiscard]] int AppendFile(const std::string& remoteName, const QString& localPath);
    // The names of the files (not folders) of the current folder.
    [[nodiscard]] int ListFiles(std::vector<std::string>& names);
    // The size from the folder listing, -1 when the file is not listed.
    int64_t GetRemoteFileSize(const std::string& remoteName);
    // 1 when the file went out from offset on and the server confirmed it.
    [[nodiscard]] int SendFileData(const QString& localPath, int64_t offset);
    // 1 when the data arrived whole (and, when asked, was confirmed).
    [[nodiscard]] int ReceiveFileData(const QString& localPath, bool expect226, bool progress);
    // Continues a download behind the bytes the local file already holds;
    // 1 when stopped, kTooLong when the server sent more than expectedSize
    // (when that is known), so that a server can't fill the disk.
    static constexpr int kTooLong = 2;
    [[nodiscard]] int ResumeDownload(const std::string& remoteName, const QString& localPath, bool progress,
                                     int64_t expectedSize = -1);
    // Repeats until the local file has the remote size: 0 complete, 1
    // stopped, -1 when the attempts ran out, the file is not there (550)
    // or the server sent more than the listing said.
    [[nodiscard]] int DownloadWithRetry(const std::string& remoteName, const QString& localPath,
                                        const std::string& remoteFolder, bool progress, bool addToTotal);
    // 0 when the remote file has the local size (or there is nothing to
    // send), 1 stopped, -1 when the attempts ran out.
    [[nodiscard]] int UploadWithRetry(const std::string& remoteName, const QString& localPath,
                                      const std::string& remoteFolder, bool startFresh);
    // While it answers true the local file may still grow: a transfer then
    // follows it and ends once it stopped growing and every byte went out.
    using Growing = std::function<bool()>;
    // Uploads the file under partName, a name of this run that no earlier
    // run used, resuming only onto that part: 0 when the part has the local
    // file's (final) size, 1 stopped, -1 when the attempts ran out.
    [[nodiscard]] int UploadPart(const std::string& partName, const QString& localPath, const std::string& remoteFolder,
                                 const Growing& growing = {});
    // Renames the complete part (size bytes) to remoteName, replacing an
    // older file: 0 when remoteName then has that size.
    [[nodiscard]] int RenameUploaded(const std::string& partName, const std::string& remoteName, int64_t size,
                                     const std::string& remoteFolder);
    // UploadPart, then RenameUploaded.
    [[nodiscard]] int UploadAndRename(const std::string& remoteName, const std::string& partName,
                                      const QString& localPath, const std::string& remoteFolder);
    [[nodiscard]] int DeleteFile(const std::string& remoteName);
    // RNFR and RNTO: 0 when the server renamed the file.
    [[nodiscard]] int RenameFile(const std::string& from, const std::string& to);

    std::string m_serverAddress; // dotted IPv4, optionally ":port"
    std::string m_user;
    std::string m_password; // sent to the server only
    std::string m_spareText;
    std::string m_localAddress; // filled when an active data connection opens
    platform::TcpSocket m_controlSocket;
    int32_t m_spare = 0;
    int32_t m_passive = 0; // the open data connection is passive

    int m_port = 21;           // when the address names none
    int m_timeoutMs = 3000;    // every wait for the server
    int m_retryPauseMs = 2000; // between attempts of the retry loops
    int m_maxAttempts = 30;    // bound of the retry loops

private:
    int command(const std::string& text, int expectedCode, std::string* reply = nullptr);
    int transferCommand(const std::string& text);
    // Sets the type, opens a data connection and sends the transfer command.
    int startTransfer(bool binary, const std::string& text);
    int openDataConnection();
    // The data connection of the transfer, accepted from the server when
    // active; closed when it cannot be had.
    platform::TcpSocket takeDataSocket(bool showErrors);
    // Receives until the server closes the data connection: 1 whole, 0 not.
    int receiveData(platform::TcpSocket& data, const std::function<bool(const char*, size_t)>& sink, bool progress,
                    int64_t* received);
    int receiveListing(const std::string& command, std::string& listing);
    int sendFile(const std::string& remoteName, const QString& localPath, bool append, const Growing& growing);
    int sendFileData(const QString& localPath, int64_t offset, const Growing& growing);
    int enterFolder(const std::string& remoteFolder);
    // After a failed step: waits, connects again and enters the folder; 0 once there.
    int reconnectInto(const std::string& remoteFolder);
    void showProgress(bool upload);
    void pause() const;

    platform::ProgressState& m_progress;
    ReplyReader m_reader;
    int m_lastReplyCode = 0;
    platform::TcpSocket m_data; // passive: the connected socket; active: the listener
    uint32_t m_serverIPv4 = 0;
    std::optional<tagSYSTEMINFO> m_servers; // the record of the first login
};

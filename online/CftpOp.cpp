/*
 * An FTP client with one control connection and a new data connection for each transfer. Connect
 * logs in and keeps the server record, so that the retry loops can reconnect by themselves. A
 * transfer sets the type, opens m_data passively or else actively, sends its command, takes the
 * data socket through takeDataSocket and reads the closing 226. The loops for downloads and
 * uploads judge their work by comparing local and remote sizes, the latter read from a directory
 * listing. Progress and Cancel pass through the ProgressState that m_progress refers to.
 */
#include "online/CftpOp.h"

#include "document/CEnvParam.h"
#include "document/OnlineServices.h"
#include "online/SystemInfoQueries.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

constexpr size_t kBlock = 256 * 1024;
// The longest time, in milliseconds, that a stalled download waits before it looks at the Cancel
// flags again.
constexpr int kCancelPollMs = 100;
constexpr size_t kMaxCommand = 4096;
// A listing is collected in memory; receiveListing gives up once it grows beyond this.
constexpr size_t kMaxListing = 16 * 1024 * 1024;

// "a.b.c.d" or "a.b.c.d:port" (no name lookup).
[[nodiscard]] bool parseServer(const std::string& text, int defaultPort, uint32_t& address, int& port)
{
    const size_t colon = text.find(':');
    port = defaultPort;
    if (colon != std::string::npos) {
        bool ok = false;
        // The part behind the colon must be a whole number: "a.b.c.d:2121" gives 2121, while
        // "a.b.c.d:" and "a.b.c.d:21x" are refused.
        port = QString::fromStdString(text.substr(colon + 1)).toInt(&ok);
        if (!ok)
            return false;
    }
    const auto parsed = platform::TcpSocket::ParseIPv4(text.substr(0, colon));
    if (!parsed)
        return false;
    address = *parsed;
    return port > 0 && port < 65536;
}

// The number behind the last comma of text, cutting text there.
[[nodiscard]] bool lastNumber(std::string& text, int& number)
{
    // Takes the port bytes of a PASV reply from back to front. With "(a,b,c,d,19,137" the first
    // call gives 137 and leaves "(a,b,c,d,19", and the second gives 19.
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos)
        return false;
    number = 0;
    size_t i = comma + 1;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t start = i;
    // Reading at most four digits keeps number from overflowing whatever the server sends; values
    // above 255 are refused below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4; ++i)
        number = number * 10 + (text[i] - '0');
    text.resize(comma);
    return i > start && number < 256;
}

// Gives -1 when there is no such file, so that a missing file differs from an empty one.
int64_t fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

// Splits at LF and drops a CR before it. A last line without an end still counts, and an end at
// the very end of the text adds no empty line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

} // namespace

// m_progress is a reference: a ProgressState passed in must outlive this object. Without one, the
// program's shared state is used.
CftpOp::CftpOp(platform::ProgressState* progress) : m_progress(progress ? *progress : Env().m_progress) {}

CftpOp::~CftpOp()
{
    if (m_controlSocket.IsOpen())
        (void)Quit(); // the connection closes whatever the server answers
    m_controlSocket.Close();
}

void CftpOp::pause() const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(m_retryPauseMs));
}

// Sends one line and waits for its reply, so that commands and replies stay paired. text must end
// with its CR LF, which has to be the first line end in it. Gives 0 for the expected code, 1 for
// another one, and -1 when the text was refused, could not be sent or got no reply.
int CftpOp::command(const std::string& text, int expectedCode, std::string* reply)
{
    // A name with CR or LF would smuggle a command of its own; an oversized
    // one is not sent at all.
    if (text.size() > kMaxCommand || text.find_first_of("\r\n") != text.size() - 2)
        return -1;
    if (!m_controlSocket.SendAll(text))
        return -1;
    std::string ignored;
    return ReadReply(reply ? *reply : ignored, expectedCode);
}

int CftpOp::transferCommand(const std::string& text)
{
    // A server whose data connection is already open says 125 instead of
    // 150; both start the transfer.
    std::string reply;
    // A 1 means that a reply came with another code; only then is there a code to compare with
    // 125.
    const int result = command(text, 150, &reply);
    return result == 1 && ReplyCode(reply) == 125 ? 0 : result;
}

// The order is fixed: the type holds for the transfer that follows, and the server must know the
// data connection before the command that uses it. After success m_data is open and the caller has
// to fetch it with takeDataSocket; after a failure it is closed.
int CftpOp::startTransfer(bool binary, const std::string& text)
{
    int result = binary ? TypeBinary() : TypeAscii();
    if (result == 0)
        result = openDataConnection();
    if (result == 0)
        result = transferCommand(text);
    if (result != 0)
        m_data.Close();
    return result;
}

int CftpOp::ReadReply(std::string& reply, int expectedCode)
{
    reply.clear();
    // The limits carry the two Cancel flags along with the time-out, so that a wait for a reply
    // can be given up as well.
    const ReplyLimits limits = ReplyLimits::ForTimeout(m_timeoutMs, &m_progress.keepGoing, &m_progress.running);
    const int result = m_reader.Read(m_controlSocket, expectedCode, &reply, limits);
    // 0 stands for no reply at all. DownloadWithRetry looks here for 550 after a failed transfer,
    // so every reply must be read through this method.
    m_lastReplyCode = result < 0 ? 0 : ReplyCode(reply);
    return result;
}

int CftpOp::Connect(int slot)
{
    // A reconnect uses the record of the earlier Connect. It is passed as a copy because the other
    // overload assigns m_servers from its argument.
    if (m_servers)
        return Connect(tagSYSTEMINFO(*m_servers), slot);
    // A copy taken under the lock: the window sets the record when the
    // service answers, maybe while a worker connects.
    CEnvParam& env = Env();
    const tagSYSTEMINFO known = env.SystemInfo();
    // Without an address in the shared record, the online service, where there is one, is asked
    // for it.
    if (known.server0Address.empty() && env.m_pOnlineServices)
        return Connect(env.m_pOnlineServices->ReadSystemInfo(kSystemInfoConfigurationRow), slot);
    return Connect(known, slot);
}

// Opens the control connection to server 0 or 1 and logs in. Gives 0 when the connection is ready
// for binary transfers, 1 when the server answered with a wrong code, and -1 for a missing
// address, another slot number or a failed connection. An existing connection is dropped without a
// QUIT.
int CftpOp::Connect(const tagSYSTEMINFO& info, int slot)
{
    // Kept before the connection is tried, so that the retry loops can call Connect(0) again even
    // after this attempt fails.
    m_servers = info;
    if (info.server0Address.empty() && info.server1Address.empty())
        return -1;
    if (slot == 0) {
        m_serverAddress = info.server0Address;
        m_user = info.server0Login;
        m_password = info.server0Password;
    } else if (slot == 1) {
        m_serverAddress = info.server1Address;
        m_user = info.server1Login;
        m_password = info.server1Password;
    } else {
        return -1;
    }
    // Everything of the old connection goes first: a reply left in the reader would be taken for
    // the new server's greeting.
    m_controlSocket.Close();
    m_reader.Reset();
    m_data.Close();
    int port = 0;
    if (!parseServer(m_serverAddress, m_port, m_serverIPv4, port) ||
        !m_controlSocket.ConnectAddress(m_serverIPv4, port, m_timeoutMs) ||
        !m_controlSocket.SetReceiveTimeout(m_timeoutMs) || !m_controlSocket.SetSendTimeout(m_timeoutMs)) {
        m_controlSocket.Close();
        return -1;
    }
    // A reply with the wrong code gets one more chance (servers that send
    // an extra notice first).
    std::string reply;
    auto expect = [&](int code) {
        const int result = ReadReply(reply, code);
        return result == 1 ? ReadReply(reply, code) : result;
    };
    int result = expect(220);
    if (result != 0)
        return result;
    // USER and PASS are sent without command(), because expect allows a second reply. The check
    // for line ends that command() makes is therefore done here.
    if (m_user.find_first_of("\r\n") != std::string::npos || m_password.find_first_of("\r\n") != std::string::npos)
        return -1;
    if (!m_controlSocket.SendAll("USER " + m_user + "\r\n"))
        return -1;
    if ((result = expect(331)) != 0)
        return result;
    if (!m_controlSocket.SendAll("PASS " + m_password + "\r\n"))
        return -1;
    if ((result = expect(230)) != 0)
        return result;
    // A server without restart support cannot resume: it fails here. Every
    // transfer is binary, and servers refuse restarts in ASCII type.
    if ((result = TypeBinary()) != 0 || (result = Restart(100)) != 0)
        return result;
    // Takes back the offset of 100 that was only a test, so that the next transfer starts at the
    // beginning of its file.
    result = Restart(0);
    return result;
}

// The connection is closed whatever the answer; the result only tells whether the server replied
// with 221.
int CftpOp::Quit()
{
    const int result = command("QUIT\r\n", 221);
    m_controlSocket.Close();
    m_reader.Reset();
    return result;
}

int CftpOp::TypeAscii()
{
    return command("TYPE A\r\n", 200);
}

int CftpOp::TypeBinary()
{
    return command("TYPE I\r\n", 200);
}

// The offset holds for the transfer command that comes next; 350 means the server is waiting for
// that command.
int CftpOp::Restart(int64_t offset)
{
    return command("REST " + std::to_string(offset) + "\r\n", 350);
}

int CftpOp::PrintDirectory()
{
    return command("PWD\r\n", 257);
}

int CftpOp::CurrentDirectory(std::string& folder)
{
    std::string reply;
    const int result = command("PWD\r\n", 257, &reply);
    if (result != 0)
        return result;
    // The folder stands between quotes, and a quote within it is doubled: the reply 257 "/a""b"
    // gives /a"b. A reply without a first or a closing quote counts as wrong and gives 1.
    const size_t open = reply.find('"');
    if (open == std::string::npos)
        return 1;
    folder.clear();
    for (size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            folder += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            folder += '"';
            ++i;
        } else {
            return 0;
        }
    }
    return 1;
}

int CftpOp::ChangeDirectory(const std::string& folder)
{
    return command("CWD " + folder + "\r\n", 250);
}

// Asks the server for a port and connects to it. Any result but 0 makes openDataConnection try the
// active way.
int CftpOp::OpenPassiveDataConnection()
{
    std::string reply;
    const int result = command("PASV\r\n", 227, &reply);
    if (result != 0)
        return result;
    // The server's own address is used, never the one in the reply, so that
    // a reply cannot send the data elsewhere.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r' || reply.back() == ')' ||
                              reply.back() == '.' || reply.back() == ' '))
        reply.pop_back();
    int p2 = 0, p1 = 0;
    if (!lastNumber(reply, p2) || !lastNumber(reply, p1))
        return 1;
    // The port comes as two bytes, the high one first: 19 and 137 give 19 * 256 + 137 = 5001.
    const int port = p1 * 256 + p2;
    if (!m_data.ConnectAddress(m_serverIPv4, port, m_timeoutMs))
        return 1;
    // Tells takeDataSocket what m_data is: a finished connection when 1, a listening socket when
    // 0.
    m_passive = 1;
    return 0;
}

// Listens on this host and tells the server where to connect. The connection itself is accepted
// only in takeDataSocket, after the transfer command has been sent.
int CftpOp::OpenActiveDataConnection()
{
    // The address the server reaches this host at is the one of the control
    // connection.
    const auto local = m_controlSocket.LocalAddress();
    if (!local || !m_data.Listen(*local)) {
        platform::ShowMessage(QStringLiteral("绑定错误!"));
        return 1;
    }
    m_localAddress = platform::TcpSocket::FormatIPv4(*local);
    std::string hostPart = m_localAddress;
    for (char& c : hostPart)
        if (c == '.')
            c = ',';
    // The reverse of the passive case: port 5001 is sent as 5001 / 256 = 19 and 5001 % 256 = 137,
    // behind the address with commas for dots.
    const int port = m_data.LocalPort();
    const int result =
        command("PORT " + hostPart + "," + std::to_string(port / 256) + "," + std::to_string(port % 256) + "\r\n", 200);
    if (result != 0)
        m_data.Close();
    else
        m_passive = 0;
    return result;
}

int CftpOp::openDataConnection()
{
    // A socket left from an earlier transfer is dropped first, so that each transfer has a
    // connection of its own.
    m_data.Close();
    if (OpenPassiveDataConnection() == 0)
        return 0;
    return OpenActiveDataConnection();
}

// Hands the data connection over to the caller and must follow an accepted transfer command, since
// in active mode the server connects only then. The result may be closed, so callers test IsOpen
// before they use it.
platform::TcpSocket CftpOp::takeDataSocket(bool showErrors)
{
    platform::TcpSocket data;
    if (m_passive) {
        data = std::move(m_data);
    } else {
        data = m_data.Accept(m_timeoutMs);
        m_data.Close();
        // Only the server may deliver the data.
        if (data.IsOpen() && data.PeerAddress() != m_serverIPv4)
            data.Close();
        if (!data.IsOpen() && showErrors)
            platform::ShowMessage(QStringLiteral("Accept error "));
    }
    if (data.IsOpen() && (!data.SetReceiveTimeout(m_timeoutMs) || !data.SetSendTimeout(m_timeoutMs)))
        data.Close();
    return data;
}

void CftpOp::showProgress(bool upload)
{
    const int64_t done = m_progress.bytesDone;
    const int64_t total = m_progress.bytesTotal;
    const QString format =
        upload ? QStringLiteral("画册数据传输中(%1K/%2K)......") : QStringLiteral("文件下载中(%1K/%2K)......");
    // The shift by 10 turns bytes into units of 1024: 5000000 bytes are shown as 4882K.
    m_progress.SetStatus(format.arg(done >> 10).arg(total >> 10));
    // With an unknown total the bar stays where it is; this also keeps the division from having a
    // zero divisor.
    if (total > 0)
        m_progress.SetPosition(static_cast<int>(done * platform::ProgressState::kMaxPosition / total));
}

// Passes blocks to sink until the server closes the connection. Gives 1 only for that orderly end,
// and 0 for an error, a time-out, a Cancel or a sink that returned false. An orderly end does not
// prove that the file is complete, so callers go on to read the 226. The Cancel flags are looked
// at only when progress is set.
int CftpOp::receiveData(platform::TcpSocket& data, const std::function<bool(const char*, size_t)>& sink, bool progress,
                        int64_t* received)
{
    std::vector<char> block(kBlock);
    for (;;) {
        if (progress && (!m_progress.keepGoing || !m_progress.running))
            return 0;
        // A stalled server must not hold up Cancel for a whole time-out.
        if (progress) {
            // Counts the silence before one block only. Each block starts again from 0, so a slow
            // transfer goes on as long as something arrives within m_timeoutMs.
            int waited = 0;
            while (!data.WaitReadable(kCancelPollMs)) {
                waited += kCancelPollMs;
                if (!m_progress.keepGoing || !m_progress.running || waited >= m_timeoutMs)
                    return 0;
            }
        }
        const long n = data.Receive(block.data(), block.size());
        if (n < 0)
            return 0;
        // The end of the data: in this mode of FTP the sender marks it by closing the connection.
        if (n == 0)
            return 1;
        if (!sink(block.data(), static_cast<size_t>(n)))
            return 0;
        if (received)
            *received += n;
        m_progress.bytesDone += n;
        if (progress)
            showProgress(false);
    }
}

// Expects an accepted transfer command. Gives 1 for success and 0 for failure, the reverse of the
// methods that return a command's result. With expect226 false the closing reply stays unread, and
// the caller must read it before the next command.
int CftpOp::ReceiveFileData(const QString& localPath, bool expect226, bool progress)
{
    platform::TcpSocket data = takeDataSocket(progress);
    if (!data.IsOpen())
        return 0;
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (progress)
            platform::ShowMessage(QStringLiteral("Fail opening file "));
        return 0;
    }
    m_progress.bytesDone = 0;
    const int whole = receiveData(
        data, [&](const char* bytes, size_t n) { return file.write(bytes, static_cast<qint64>(n)) == qint64(n); },
        progress, nullptr);
    data.Close();
    // QFile buffers its writes, so a full disk may show only now; the result of flush must count
    // as well.
    const bool written = file.flush();
    file.close();
    if (!whole || !written)
        return 0;
    if (expect226) {
        std::string reply;
        if (ReadReply(reply, 226) != 0)
            return 0;
    }
    return 1;
}

int CftpOp::RetrieveFile(const std::string& remoteName, const QString& localPath, bool progress)
{
    const int result = startTransfer(true, "RETR " + remoteName + "\r\n");
    if (result != 0)
        return result;
    if (!ReceiveFileData(localPath, true, progress)) {
        // This download always starts from the beginning, so a partial file is of no use.
        // ResumeDownload, in contrast, keeps its part.
        QFile::remove(localPath);
        return 1;
    }
    return 0;
}

int CftpOp::SendFileData(const QString& localPath, int64_t offset)
{
    return sendFileData(localPath, offset, {});
}

// Sends the file from offset on; gives 1 when everything went out and the server confirmed it with
// 226, else 0. A growing function that is set means that the file is still being written: the loop
// then follows its end until growing says no. Without one, the size found at the start is what
// must be sent.
int CftpOp::sendFileData(const QString& localPath, int64_t offset, const Growing& growing)
{
    platform::TcpSocket data = takeDataSocket(false);
    if (!data.IsOpen()) {
        if (!m_passive)
            platform::ShowMessage(QStringLiteral("监听错误!"));
        return 0;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(offset))
        return 0;
    m_progress.bytesTotal = file.size();
    m_progress.bytesDone = offset;
    std::vector<char> block(kBlock);
    bool whole = true;
    const bool follow = static_cast<bool>(growing);
    while (follow || m_progress.bytesDone < m_progress.bytesTotal) {
        if (!m_progress.keepGoing || !m_progress.running) {
            whole = false;
            break;
        }
        // Asked before the read: once it says no, what the read finds is the end.
        const bool more = follow && growing();
        const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
        // The reader has caught up with the writer. It ends if the file was already finished
        // before this read, and otherwise waits briefly and reads again.
        if (n == 0 && follow) {
            if (!more)
                break;
            QThread::msleep(10);
            continue;
        }
        // For a file of fixed size a read of 0 bytes is a failure too: the file became shorter
        // than it was at the start.
        if (n <= 0 || !data.SendAll(block.data(), static_cast<size_t>(n))) {
            whole = false;
            break;
        }
        m_progress.bytesDone += n;
        // The total grows along with a file still being written, so that bytesDone never passes
        // it.
        if (follow)
            m_progress.bytesTotal = std::max<int64_t>(m_progress.bytesTotal, m_progress.bytesDone);
        showProgress(true);
    }
    // Closing the connection is what tells the server that the file is complete. It must come
    // before the wait for 226, which would otherwise not arrive.
    data.Close();
    file.close();
    std::string reply;
    return whole && m_progress.keepGoing && ReadReply(reply, 226) == 0 ? 1 : 0;
}

int CftpOp::StoreFile(const std::string& remoteName, const QString& localPath)
{
    return sendFile(remoteName, localPath, false, {});
}

int CftpOp::AppendFile(const std::string& remoteName, const QString& localPath)
{
    return sendFile(remoteName, localPath, true, {});
}

// Sends the file whole with STOR or continues it with APPE, and turns the 1 and 0 of sendFileData
// into 0 and -1. A refused command keeps its own result.
int CftpOp::sendFile(const std::string& remoteName, const QString& localPath, bool append, const Growing& growing)
{
    if (!append) {
        const int result = startTransfer(true, "STOR " + remoteName + "\r\n");
        if (result != 0)
            return result;
        return sendFileData(localPath, 0, growing) ? 0 : -1;
    }
    // Asked before the transfer is started, because the query itself uses the data connection for
    // a listing.
    const int64_t remoteSize = GetRemoteFileSize(remoteName);
    const int64_t localSize = fileSize(localPath);
    if (localSize < 0)
        return -1;
    // The size query left the connection in ASCII type: the rest of the
    // file goes in binary, or a resumed upload would be corrupted.
    const int result = startTransfer(true, "APPE " + remoteName + "\r\n");
    if (result != 0)
        return result;
    // The remote size is where the rest begins: with 300 bytes there and 1000 here, sending starts
    // at 300. An unknown size of -1 becomes 0, and a remote file longer than the local one gives
    // an offset at the end, so nothing is added.
    return sendFileData(localPath, std::min(std::max<int64_t>(remoteSize, 0), localSize), growing) ? 0 : -1;
}

// Fetches a listing as text. It sets ASCII type and leaves it so; a file transfer afterwards must
// set binary type again. Gives 0 only when the listing came whole and was confirmed.
int CftpOp::receiveListing(const std::string& listCommand, std::string& listing)
{
    listing.clear();
    // Only the success of this reply counts: a control connection that no longer works is noticed
    // before a data connection is opened.
    int result = PrintDirectory();
    if (result == 0)
        result = startTransfer(false, listCommand);
    if (result != 0)
        return result;
    platform::TcpSocket data = takeDataSocket(false);
    if (!data.IsOpen())
        return -1;
    const int whole = receiveData(
        data,
        [&](const char* bytes, size_t n) {
            listing.append(bytes, n);
            // Returning false makes receiveData stop, so a server cannot fill the memory with an
            // endless listing.
            return listing.size() <= kMaxListing;
        },
        false, nullptr);
    data.Close();
    std::string reply;
    return whole && ReadReply(reply, 226) == 0 ? 0 : -1;
}

int CftpOp::ListFiles(std::vector<std::string>& names)
{
    std::string listing;
    const int result = receiveListing("LIST\r\n", listing);
    if (result != 0)
        return result;
    // Names are added to what the vector already holds. Lines that start with "d" are folders and
    // are passed over; the name is what follows the last blank.
    for (const std::string& line : lines(listing)) {
        const size_t blank = line.rfind(' ');
        if (blank == std::string::npos || line.empty() || line[0] == 'd')
            continue;
        names.push_back(line.substr(blank + 1));
    }
    return 0;
}

// Finds the size in the listing of that one file. Gives -1 both when the file is not there and
// when the listing failed or could not be read, so callers cannot tell these apart. Leaves the
// connection in ASCII type.
int64_t CftpOp::GetRemoteFileSize(const std::string& remoteName)
{
    std::string listing;
    if (remoteName.empty() || receiveListing("LIST " + remoteName + "\r\n", listing) != 0)
        return -1;
    int64_t size = -1;
    // A line counts only if a blank stands before the name, so "ab.jpg" is not taken for "b.jpg".
    // If several lines fit, the last one with a readable size wins.
    for (const std::string& line : lines(listing)) {
        // The line of exactly this file: its name ends the line.
        if (line.size() <= remoteName.size() ||
            line.compare(line.size() - remoteName.size(), remoteName.size(), remoteName) != 0 ||
            line[line.size() - remoteName.size() - 1] != ' ')
            continue;
        // The fifth column of a Unix listing.
        size_t at = 0;
        // Each round jumps over one column and the blanks behind it. In "-rw-r--r-- 1 u g 1234
        // ..." four rounds lead to the 1234.
        for (int column = 0; column < 4 && at != std::string::npos; ++column) {
            at = line.find(' ', at);
            if (at != std::string::npos)
                at = line.find_first_not_of(' ', at);
        }
        if (at == std::string::npos)
            continue;
        int64_t value = 0;
        size_t i = at;
        // 18 digits always fit into 64 bits. A longer number stops in front of a digit instead of
        // a blank and is not accepted.
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && i - at < 18; ++i)
            value = value * 10 + (line[i] - '0');
        if (i > at && i < line.size() && line[i] == ' ')
            size = value;
    }
    return size;
}

// Continues the local file from its present length and keeps what arrived when the transfer
// breaks, so that a later call can go on from there. Gives 0 when the server confirmed the end,
// kTooLong when more than expectedSize came, 1 for a Cancel or a wrong reply code, and -1 for
// other failures.
int CftpOp::ResumeDownload(const std::string& remoteName, const QString& localPath, bool progress,
                           int64_t expectedSize)
{
    if (TypeBinary() != 0 || openDataConnection() != 0) {
        m_data.Close();
        return -1;
    }
    QFile file(localPath);
    // Opened without truncation: an existing part is kept, and a missing file is created with
    // length 0, which makes this a download from the start.
    if (!file.open(QIODevice::ReadWrite)) {
        if (progress)
            platform::ShowMessage(QStringLiteral("Fail opening file "));
        m_data.Close();
        return -1;
    }
    const int64_t offset = file.size();
    // REST must come directly before RETR, so type and data connection are settled earlier. That
    // is why startTransfer, which would send commands in between, is not used here.
    int result = Restart(offset);
    if (result == 0)
        result = transferCommand("RETR " + remoteName + "\r\n");
    if (result != 0) {
        m_data.Close();
        return result;
    }
    platform::TcpSocket data = takeDataSocket(progress);
    if (!data.IsOpen() || !file.seek(offset))
        return -1;
    m_progress.bytesDone += offset;
    int64_t size = offset;
    bool tooLong = false;
    const int whole = receiveData(
        data,
        [&](const char* bytes, size_t n) {
            // size includes the part already on disk: with 1000 bytes expected and 600 present,
            // 500 more make 1100 and stop the transfer before that block is written. A negative
            // expectedSize turns the check off.
            size += static_cast<int64_t>(n);
            if (expectedSize >= 0 && size > expectedSize) {
                tooLong = true;
                return false;
            }
            return file.write(bytes, static_cast<qint64>(n)) == qint64(n);
        },
        progress, nullptr);
    data.Close();
    const bool written = file.flush();
    file.close();
    // Tested before the general failure, because a sink that stops and a Cancel also leave whole
    // at 0 and would otherwise be reported as -1.
    if (tooLong)
        return kTooLong;
    if (progress && (!m_progress.keepGoing || !m_progress.running))
        return 1;
    if (!whole || !written)
        return -1;
    std::string reply;
    result = ReadReply(reply, 226);
    if (result != 0)
        return result;
    return Restart(0);
}

// Repeats ResumeDownload until the local file has the remote size. Gives 0 for success, 1 after a
// Cancel and -1 when the attempts are used up or another try is pointless. last carries the state
// of the connection between rounds: 0 means it can be used, anything else leads to a pause and a
// new login before the next attempt.
int CftpOp::DownloadWithRetry(const std::string& remoteName, const QString& localPath, const std::string& remoteFolder,
                              bool progress, bool addToTotal)
{
    int64_t largest = 0;
    int last = remoteFolder.empty() ? 0 : ChangeDirectory(remoteFolder);
    for (int attempt = 0; attempt < m_maxAttempts; ++attempt) {
        if (progress && !m_progress.keepGoing)
            return 1;
        if (last == 0) {
            const int64_t remoteSize = GetRemoteFileSize(remoteName);
            // Only growth is added to the total, so retries do not count the file twice: a first
            // size of 1000 adds 1000, the same size again adds nothing, and 1200 adds 200.
            if (remoteSize >= 0 && addToTotal && remoteSize > largest) {
                m_progress.bytesTotal += remoteSize - largest;
                largest = remoteSize;
            }
            // A local file longer than the remote one is not a part of it.
            if (remoteSize >= 0 && fileSize(localPath) > remoteSize)
                QFile::remove(localPath);
            last = ResumeDownload(remoteName, localPath, progress, remoteSize);
            // Neither comes right by asking again.
            if (last == kTooLong || (last == 1 && m_lastReplyCode == 550)) {
                // Removes a file that is wrong as a whole, or the empty one that ResumeDownload
                // created for a name the server refused. A part that already has bytes is kept.
                if (last == kTooLong || fileSize(localPath) == 0)
                    QFile::remove(localPath);
                return -1;
            }
            // Equal sizes are enough even if the connection broke before the 226 was read. A
            // result of 1, a Cancel or a wrong reply, is not accepted this way.
            if (remoteSize >= 0 && fileSize(localPath) == remoteSize && last != 1)
                return 0;
            // Without a remote size the download cannot be shown to be complete, so the round
            // counts as failed and is repeated over a new connection.
            if (last == 0 && remoteSize < 0)
                last = -1;
        }
        if (progress && (!m_progress.keepGoing || !m_progress.running))
            return 1;
        if (last != 0) {
            pause();
            // Not in the folder, a file of the same name elsewhere could come.
            if ((last = Connect(0)) == 0 && !remoteFolder.empty())
                last = ChangeDirectory(remoteFolder);
        }
    }
    return -1;
}

int CftpOp::UploadWithRetry(const std::string& remoteName, const QString& localPath, const std::string& remoteFolder,
                            bool startFresh)
{
    const int64_t localSize = fileSize(localPath);
    // There is nothing to send for a missing or empty file, and the server is not asked;
    // UploadPart gives -1 in that case.
    if (localSize <= 0)
        return 0;
    // A folder not entered (or text mode) would put the file elsewhere, or
    // mangled, and still see its size: it counts as a failed step.
    int last = enterFolder(remoteFolder);
    bool fresh = startFresh;
    for (int attempt = 0; attempt < m_maxAttempts; ++attempt) {
        if (!m_progress.keepGoing)
            return 1;
        if (last == 0) {
            // STOR replaces the remote file, APPE continues it. After a first round that stopped
            // at 300 of 1000 bytes, fresh is false and the next round sends only the missing 700.
            last = fresh ? StoreFile(remoteName, localPath) : AppendFile(remoteName, localPath);
            const int64_t remoteSize = GetRemoteFileSize(remoteName);
            // The size decides, not the result of the transfer: a lost 226 does not matter if all
            // bytes are there.
            if (remoteSize == localSize)
                return 0;
            // More bytes than the file has: the remote copy is not this
            // file, so it is sent again whole.
            fresh = remoteSize > localSize;
            // A transfer that reported success but whose size cannot be read is not trusted; the
            // next round starts with a new connection.
            if (remoteSize < 0 && last == 0)
                last = -1;
        }
        if (!m_progress.keepGoing)
            return 1;
        if (last != 0)
            last = reconnectInto(remoteFolder);
    }
    return -1;
}

int CftpOp::DeleteFile(const std::string& remoteName)
{
    return command("DELE " + remoteName + "\r\n", 250);
}

int CftpOp::RenameFile(const std::string& from, const std::string& to)
{
    // The two commands belong together: the server keeps the old name only for the RNTO that
    // follows at once.
    const int result = command("RNFR " + from + "\r\n", 350);
    return result != 0 ? result : command("RNTO " + to + "\r\n", 250);
}

// Goes to the folder and sets binary type. An empty name stays in the present folder.
int CftpOp::enterFolder(const std::string& remoteFolder)
{
    const int result = remoteFolder.empty() ? 0 : ChangeDirectory(remoteFolder);
    return result == 0 ? TypeBinary() : result;
}

// A new login starts in the server's own folder and type, so both must be set again before a
// transfer is repeated.
int CftpOp::reconnectInto(const std::string& remoteFolder)
{
    pause();
    const int result = Connect(0);
    return result == 0 ? enterFolder(remoteFolder) : result;
}

// Uploads under a part name until the sizes agree, also while the local file is still being
// written. Gives 0 when the part is complete, 1 after a Cancel and -1 when the attempts are used
// up. On success the connection is left in the remote folder, which RenameUploaded relies on.
int CftpOp::UploadPart(const std::string& partName, const QString& localPath, const std::string& remoteFolder,
                       const Growing& growing)
{
    // A file still being written may have no bytes yet, so only a finished one is refused for
    // being empty.
    if (!growing && fileSize(localPath) <= 0)
        return -1;
    int last = enterFolder(remoteFolder);
    bool fresh = true;
    for (int attempt = 0; attempt < m_maxAttempts; ++attempt) {
        if (!m_progress.keepGoing)
            return 1;
        if (last == 0) {
            // Only the part of this run is ever appended to: a refused first
            // STOR leaves nothing of another run to continue.
            last = fresh ? sendFile(partName, localPath, false, growing) : sendFile(partName, localPath, true, growing);
            fresh = false;
            // Asked before the local size is measured: once the answer is no, the size read next
            // is the final one.
            const bool more = growing && growing();
            const int64_t localSize = fileSize(localPath);
            const int64_t partSize = GetRemoteFileSize(partName);
            // A part that matches a file still growing is not complete, so the sizes count only
            // when more is false.
            if (!more && localSize > 0 && partSize == localSize)
                return 0;
            if (partSize > localSize && !more) {
                fresh = true; // not ours after all: sent again whole
                last = -1;
            } else if (last == 0 && !more) {
                // The transfer reported success but the sizes differ: a new connection is made
                // before the rest is appended.
                last = -1;
            }
        }
        if (!m_progress.keepGoing)
            return 1;
        if (last != 0)
            last = reconnectInto(remoteFolder);
    }
    return -1;
}

// Gives the finished part its real name and checks the outcome by sizes, so a repeated round does
// no harm. If the rename worked but its reply was lost, the next round finds no part, skips the
// rename and sees the result in place. Expects a connection that is already in the remote folder.
int CftpOp::RenameUploaded(const std::string& partName, const std::string& remoteName, int64_t size,
                           const std::string& remoteFolder)
{
    int last = 0;
    for (int attempt = 0; attempt < m_maxAttempts; ++attempt) {
        if (last == 0) {
            // The older file is deleted only after the part has proved complete, so an unfinished
            // upload never costs the old one.
            if (GetRemoteFileSize(partName) == size) {
                // The server may refuse to rename over an older file.
                // The sizes below tell whether these worked.
                if (GetRemoteFileSize(remoteName) >= 0)
                    (void)DeleteFile(remoteName);
                (void)RenameFile(partName, remoteName);
            }
            // Both conditions are needed: an older file of the same size could stand under the
            // name while the part is still there.
            if (GetRemoteFileSize(remoteName) == size && GetRemoteFileSize(partName) < 0)
                return 0;
            last = -1;
        }
        if (!m_progress.keepGoing)
            return 1;
        // Reached whenever the sizes did not confirm the rename; the new login also has to enter
        // the folder again, or the names would be looked up elsewhere.
        pause();
        if ((last = Connect(0)) == 0)
            last = enterFolder(remoteFolder);
    }
    return -1;
}

int CftpOp::UploadAndRename(const std::string& remoteName, const std::string& partName, const QString& localPath,
                            const std::string& remoteFolder)
{
    const int result = UploadPart(partName, localPath, remoteFolder);
    // The final name is touched only after the part was uploaded whole; a failure or Cancel before
    // that is returned as it is, and the part may remain on the server.
    return result != 0 ? result : RenameUploaded(partName, remoteName, fileSize(localPath), remoteFolder);
}

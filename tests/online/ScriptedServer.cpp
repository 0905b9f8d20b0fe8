/*
 * Plays a list of steps to a client from a background thread and stores the bytes that its read
 * steps and the final drain receive. The constructor listens and starts the thread, run works
 * through the script, and Received joins the thread before it hands out the bytes. A script must
 * therefore be able to finish without further help from the thread that calls Received.
 */
#include "ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velmora::test {

ScriptedServer::ScriptedServer(std::vector<Step> script) : m_script(std::move(script))
{
    // The port is read before the thread starts, so Port can be called at once and needs no lock.
    EXPECT_TRUE(m_listener.Listen(*platform::TcpSocket::ParseIPv4("127.0.0.1")));
    m_port = m_listener.LocalPort();
    m_thread = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedServer::run()
{
    // The time limits keep a client that never connects or falls silent from blocking the join for
    // ever.
    platform::TcpSocket peer = m_listener.Accept(10000);
    EXPECT_TRUE(peer.SetReceiveTimeout(10000));
    auto keep = [this](const char* data, long n) {
        std::lock_guard lock(m_mutex);
        m_received.append(data, static_cast<size_t>(n));
    };
    for (const Step& step : m_script) {
        switch (step.kind) {
        case Step::Send:
            if (!peer.SendAll(step.bytes))
                return; // the client has gone
            break;
        case Step::ReadLine: {
            char c = 0;
            // Reading single bytes stops exactly after the line feed, which leaves anything sent
            // behind it to the next step.
            while (peer.Receive(&c, 1) == 1) {
                keep(&c, 1);
                if (c == '\n')
                    break;
            }
            break;
        }
        case Step::ReadBytes: {
            char c = 0;
            for (int i = 0; i < step.count && peer.Receive(&c, 1) == 1; ++i)
                keep(&c, 1);
            break;
        }
        case Step::Pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.count));
            break;
        case Step::Accept:
            peer = m_listener.Accept(10000);
            EXPECT_TRUE(peer.SetReceiveTimeout(10000));
            break;
        }
    }
    // Let the client see the end of the script before the connection closes.
    char c = 0;
    // The short limit bounds the wait for late bytes, which are still kept.
    EXPECT_TRUE(peer.SetReceiveTimeout(200));
    while (peer.Receive(&c, 1) == 1)
        keep(&c, 1);
}

std::string ScriptedServer::Received()
{
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> ScriptedServer::ReceivedLines()
{
    std::vector<std::string> lines;
    const std::string all = Received();
    size_t start = 0;
    // Text after the last CR LF is dropped: "USER a\r\nQUI" gives only "USER a".
    for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

} // namespace velmora::test

#pragma once

#include "platform/TcpSocket.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback peer that plays a fixed script, for the faults real servers
// do not produce (a reply split across packets, two replies in one packet,
// a proxy's refusals). It accepts connections one after another and keeps
// every byte the client sent.
namespace velmora::test {

class ScriptedServer {
public:
    struct Step {
        enum Kind { Send, ReadLine, ReadBytes, Pause, Accept } kind;
        std::string bytes; // Send: the bytes
        int count = 0;     // ReadBytes: how many; Pause: milliseconds
    };
    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step ReadLine() { return {Step::ReadLine, {}, 0}; }
    static Step ReadBytes(int n) { return {Step::ReadBytes, {}, n}; }
    static Step Pause(int ms) { return {Step::Pause, {}, ms}; }
    // Ends the current connection and takes the next one.
    static Step Accept() { return {Step::Accept, {}, 0}; }

    explicit ScriptedServer(std::vector<Step> script);
    ~ScriptedServer();

    int Port() const { return m_port; }
    // What the client sent (waits for the script to end first).
    std::string Received();
    // The lines the client sent, without their CR LF.
    std::vector<std::string> ReceivedLines();

private:
    void run();
    std::vector<Step> m_script;
    platform::TcpSocket m_listener;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

} // namespace velmora::test

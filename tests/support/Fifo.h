#pragma once

#include <QString>

#include <functional>

namespace velmora::test {

// A FIFO that nobody writes to: opening it for reading blocks until a
// writer comes.
class Fifo {
public:
    explicit Fifo(const QString& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    QString Path() const { return m_path; }
    // Runs call; true when it returned without waiting on the FIFO.
    // Otherwise (after 20 s) a writer is opened and closed, so that a reader
    // stuck in it gets going, and false is returned.
    bool ReturnsWithoutWaiting(const std::function<void()>& call);

private:
    QString m_path;
};

} // namespace velmora::test

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Every message box of the program goes through ShowMessage, so that tests
// can record messages instead of blocking, and so that a message raised on a
// worker thread is shown on the GUI thread.
namespace platform {

// Button sets and icons, as the message box flags of the original program.
enum MessageType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum MessageResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDRETRY = 4,
    IDYES = 6,
    IDNO = 7,
};

using MessageHandler = std::function<int(const QString& text, unsigned type, const QString& caption)>;

int ShowMessage(const QString& text, unsigned type = MB_OK, const QString& caption = {});
// Installs a handler (tests); an empty handler restores the message box.
void SetMessageHandler(MessageHandler handler);
// Installs the message box itself (the window layer does, platform/ui).
void SetMessageBox(MessageHandler box);
// The result a box of this type gives when nobody can answer it.
int DefaultResult(unsigned type);

// For the GUI thread waiting for a worker: blocks until done() holds, showing
// meanwhile the messages workers ask the GUI thread to show (a worker waits
// for its answer). done() is looked at again whenever WakeMessageWaiters()
// is called, which whoever makes it true must do.
void WaitShowingWorkerMessages(const std::function<bool()>& done);
void WakeMessageWaiters();

// While one is alive, messages raised on the thread that made it are
// collected instead of shown (answered with the box's default), so that a
// caller that tries inputs quietly can say once what came of them.
class ScopedMessageCapture {
public:
    ScopedMessageCapture();
    ~ScopedMessageCapture();
    ScopedMessageCapture(const ScopedMessageCapture&) = delete;
    ScopedMessageCapture& operator=(const ScopedMessageCapture&) = delete;

    const QStringList& Messages() const { return m_messages; }

private:
    friend int ShowMessage(const QString&, unsigned, const QString&);
    QStringList m_messages;
    ScopedMessageCapture* m_outer;
};

// While one is alive, messages raised on the thread that made it that ask
// nothing (an OK box) are kept instead of shown and answered OK; questions
// are shown as usual. A worker behind a progress dialog keeps its reports
// so that they show once the dialog has closed, not over a dialog that no
// longer moves.
class ScopedMessageDeferral {
public:
    struct Message {
        QString text;
        unsigned type = MB_OK;
        QString caption;
    };
    ScopedMessageDeferral();
    ~ScopedMessageDeferral();
    ScopedMessageDeferral(const ScopedMessageDeferral&) = delete;
    ScopedMessageDeferral& operator=(const ScopedMessageDeferral&) = delete;

    // The kept messages, in order; the list is emptied.
    std::vector<Message> Take();

private:
    friend int ShowMessage(const QString&, unsigned, const QString&);
    std::vector<Message> m_messages;
    ScopedMessageDeferral* m_outer;
};

} // namespace platform

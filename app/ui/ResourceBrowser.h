#pragma once

#include <QUrl>

#include <functional>

class QWidget;

// The browser of the HTML pane, made by a library loaded the first time a
// pane is made: the program does not load the browser's libraries (and
// their start-up work) unless a page is shown.
class ResourceBrowser {
public:
    // What the browser asks of its pane.
    struct Hooks {
        // A link the user clicked: true when the browser is to go there.
        std::function<bool(const QUrl&)> followLink;
        // The page the pane was last asked to show (a local file is let in).
        std::function<QUrl()> address;
    };

    virtual ~ResourceBrowser() = default;
    // The browser's window, a child of the pane it was made for.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& url) = 0;
};

// The library's one entry: makes a browser as a child of parent. The pane
// owns it through the widget (deleted with it).
using CreateResourceBrowserFunction = ResourceBrowser* (*)(QWidget* parent, ResourceBrowser::Hooks hooks);
inline constexpr const char* kCreateResourceBrowserSymbol = "velmora_create_resource_browser";
// Its file, beside the library of the pane.
inline constexpr const char* kResourceBrowserLibrary = "libvelmora_browser.so";

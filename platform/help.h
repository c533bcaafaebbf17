#pragma once
// The help viewer that stands in for WinHelp: topics of a help file by context number, shown
// in a window of class "MS_WINTOPIC_SECONDARY" that the user can close.
#include <QString>
#include <map>
#include <memory>

#include "platform/types.h"

class QTextBrowser;

namespace platform {

constexpr int HELP_CONTEXT = 1;
constexpr int HELP_QUIT = 2;

inline const QString kHelpWindowClass = QStringLiteral("MS_WINTOPIC_SECONDARY");

struct HelpTopic {
    QString title;
    QString body;
};

// Reads our help file format: "@CONTEXT TITLE" starts a topic, its body runs to the next
// "@" line; "#" lines are comments. Lines that are neither are body text.
std::map<quint32, HelpTopic> parseHelpFile(const QString& text);

class HelpViewer {
public:
    HelpViewer();
    ~HelpViewer();

    // fileSpec is the help file's path, optionally followed by ">WINDOW". Returns nonzero when
    // the command was carried out.
    int winHelp(HWND owner, const QString& fileSpec, int command, quint32 data);

    // A window of another program's help, for tests: shown without the wizard asking.
    void openForeign(const QString& title);

    HWND window() const { return window_; }
    bool isOpen() const { return window_ != 0; }
    quint32 context() const { return context_; }
    QString shownTitle() const;
    QString shownText() const;
    // The user closes the window.
    void close();

private:
    void ensureWindow(const QString& caption);
    void destroyWindow();

    HWND window_ = 0;
    quint32 context_ = 0;
    QTextBrowser* view_ = nullptr;
};

}  // namespace platform

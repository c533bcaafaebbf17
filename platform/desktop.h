#pragma once
// The one object that gives every platform service. The live desktop and the scripted one
// differ only where a person or the machine answers.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

class WindowManager;
class Registry;
class HelpViewer;
class Clipboard;

// A font family as the font enumeration reports it: its name, its character set (0 ANSI,
// 2 symbol, ...) and whether it is a raster (bitmap) font.
struct FontFamilyInfo {
    QString name;
    int charset = 0;
    bool raster = false;
};

// Thrown by End(); unwinds every handler on the stack. Caught only by the outermost event
// trampoline (RaiseEvent) and rethrown by DoEvents() in a handler that was waiting.
struct ProgramEnd {};

class Desktop {
public:
    virtual ~Desktop();

    static Desktop& get();
    static bool exists();
    // Takes ownership; replaces any earlier desktop.
    static void install(std::unique_ptr<Desktop> desktop);
    static void uninstall();

    virtual bool isScripted() const = 0;

    WindowManager& windows() { return *windows_; }
    Registry& registry() { return *registry_; }
    HelpViewer& help();
    // The machine's clipboard on the live desktop, one in memory on the scripted one.
    Clipboard& clipboard();

    // Event log: the scripted desktop hands each line to the harness; the live one keeps none.
    void setLogSink(std::function<void(const QString&)> sink) { logSink_ = std::move(sink); }
    void log(const QString& line);

    // The desktop's clock and its timers (milliseconds).
    virtual qint64 now() const = 0;
    virtual int startTimer(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stopTimer(int id) = 0;

    // Mouse pointer.
    void setPointer(Pointer p);
    Pointer pointer() const { return pointer_; }

    // A modal message box; returns the answer (IDOK, IDYES, ...).
    int messageBox(const QString& text, int style, const QString& title);
    void beep();

    // The word processor's dialog for choosing a mail-merge data source; nullopt when the user
    // chose none.
    struct OpenDataChoice {
        QString path, connection, sql, sql1;
    };
    // owner: the window the dialog belongs to (0: none).
    std::optional<OpenDataChoice> openDataDialog(const QString& folder, HWND owner = 0);

    // The platform's Save As file dialog: starts at fileName in folder, offers the filter
    // ("Description|*.ext|..." pairs, as the common dialog takes it) and gives the chosen
    // full path, or "" when the user cancels. It does not ask before an existing file. With
    // appendFilterExtension, a name typed without an extension gets the chosen filter's.
    struct SaveAsRequest {
        QString fileName, filter, folder;
        HWND owner = 0;
        bool appendFilterExtension = false;
    };
    QString saveAsDialog(const SaveAsRequest& request);

    // Whether a printer is installed: the system's list of printers is not empty.
    virtual bool printerInstalled() const = 0;
    virtual QStringList fontFamilies() const = 0;
    virtual std::vector<FontFamilyInfo> enumerateFonts() const = 0;
    // The number of fonts the default printer offers.
    virtual int printerFontCount() const = 0;

    // Single instance: whether another process of the program runs, and handing this start
    // to it with the title of the window to bring to the front. False when it did not answer:
    // the user has then been told why this start goes no further.
    virtual bool otherInstanceRunning() = 0;
    virtual bool bringOtherInstanceToFront(const QString& title) = 0;

    // Screen size in twips.
    int screenWidth() const;
    int screenHeight() const;

    // The program's file (full path), from which the program folder and help file follow.
    QString programFile() const { return programFile_; }
    void setProgramFile(const QString& path) { programFile_ = path; }

    // Calls in a row from one place that make a wait.
    static constexpr int kWaitCalls = 32;
    // Lets pending events and timers run; `where` is the caller, so that a wait loop (the same
    // place calling again and again) can be told from a single call.
    void doEvents(const std::source_location& where = std::source_location::current());

    // The wizard's run. End() ends it, not the process: the word processor and the help window
    // go on, and a later start in the same process begins a fresh run.
    void beginRun();
    [[noreturn]] void end();
    bool ended() const { return ended_; }
    // Runs once when the run has ended, after the stack has unwound to the outermost handler.
    void setEndHandler(std::function<void()> h) { endHandler_ = std::move(h); }
    void finishEnd();

    // A new start of the program that reached this process through the single-instance guard,
    // asking for the window that bears this title; run from the event loop.
    void setStartRequestHandler(std::function<void(const QString& title)> h) { startRequestHandler_ = std::move(h); }
    void requestStart(const QString& title);

    // How long a started program takes to open its window, in milliseconds.
    virtual int programStartDelay() const = 0;

    // Scripted runs: called from DoEvents with its caller, so the script can act inside a wait.
    using WaitHook = std::function<void(const std::source_location&)>;
    void setWaitHook(WaitHook hook) { waitHook_ = std::move(hook); }

    int eventDepth() const { return eventDepth_; }
    int& eventDepthRef() { return eventDepth_; }
    // Whether a handler of the program is on the stack, waits inside it included: Qt and the
    // window system may then be in the middle of delivering something to a window.
    bool handlerRunning() const { return handlersRunning_ > 0; }
    int& handlersRunningRef() { return handlersRunning_; }

    // The handler that runs now belongs to a program beside the wizard (the word processor).
    // While one runs, the wizard's End inside it (in a wait of its own) does not unwind it.
    class ApplicationEvent {
    public:
        explicit ApplicationEvent(Desktop& d)
            : d_(d), depth_(std::exchange(d.eventDepth_, 0)), inApplication_(std::exchange(d.inApplication_, true)) {
            ++d_.handlersRunning_;
        }
        ~ApplicationEvent() {
            --d_.handlersRunning_;
            d_.eventDepth_ = depth_;
            d_.inApplication_ = inApplication_;
        }
        ApplicationEvent(const ApplicationEvent&) = delete;
        ApplicationEvent& operator=(const ApplicationEvent&) = delete;

    private:
        Desktop& d_;
        int depth_;
        bool inApplication_;
    };
    // The wizard's handler that runs now (RaiseEvent) marks itself so.
    bool& inApplicationRef() { return inApplication_; }

protected:
    Desktop(std::unique_ptr<Registry> registry);
    virtual int askMessage(const QString& text, int style, const QString& title) = 0;
    virtual std::optional<OpenDataChoice> askOpenData(const QString& folder, HWND owner) = 0;
    virtual QString askSaveAs(const SaveAsRequest& request) = 0;
    virtual void applyPointer(Pointer p) = 0;
    // waiting: the same place has called again and again, as a wait loop does.
    virtual void processEvents(bool waiting) = 0;

private:
    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<HelpViewer> help_;
    std::unique_ptr<Clipboard> clipboard_;
    std::function<void(const QString&)> logSink_;
    std::function<void()> endHandler_;
    std::function<void(const QString&)> startRequestHandler_;
    WaitHook waitHook_;
    Pointer pointer_ = Pointer::Default;
    QString programFile_;
    bool ended_ = false;
    bool endFinished_ = false;
    int eventDepth_ = 0;
    int handlersRunning_ = 0;
    bool inApplication_ = false;
    // The place that last let events run, and how many times in a row it did.
    const char* lastSite_ = nullptr;
    std::uint_least32_t lastLine_ = 0;
    int sameSite_ = 0;
    // A modal wait asked of the desktop by a wizard's handler: the run's end inside it unwinds it.
    void unwindIfEnded() const;
};

// Runs an event handler. Nested calls (an event raised from code inside another handler)
// let ProgramEnd pass to their caller; the outermost call catches it and finishes the end.
template <class F>
void RaiseEvent(F&& handler) {
    Desktop& d = Desktop::get();
    if (d.ended()) return;
    int& depth = d.eventDepthRef();
    struct Running {
        int& count;
        bool& inApplication;
        bool was;
        Running(int& c, bool& app) : count(c), inApplication(app), was(std::exchange(app, false)) { ++count; }
        ~Running() {
            --count;
            inApplication = was;
        }
    } running(d.handlersRunningRef(), d.inApplicationRef());
    ++depth;
    try {
        handler();
    } catch (const ProgramEnd&) {
        --depth;
        if (depth > 0) throw;
        d.finishEnd();
        return;
    }
    --depth;
}

// Runs an event handler of the word processor, a program of its own beside the wizard: it runs
// whether or not the wizard's run has ended, and the wizard's handlers that run inside its
// waits start from the outermost level.
template <class F>
void RaiseApplicationEvent(F&& handler) {
    Desktop& d = Desktop::get();
    Desktop::ApplicationEvent scope(d);
    try {
        handler();
    } catch (const ProgramEnd&) {
        // Only the wizard's own calls throw it; one reached here through a call of the word
        // processor's into the wizard's code ends the run as at the outermost level.
        d.finishEnd();
    }
}

inline void DoEvents(const std::source_location& where = std::source_location::current()) {
    Desktop::get().doEvents(where);
}
[[noreturn]] inline void End() { Desktop::get().end(); }

// Text of the answer for logs and scripts: "OK", "Cancel", "Yes", "No", ...
QString answerName(int answer);
int answerFromName(const QString& name);  // 0 when unknown
// The buttons a style offers, first button first.
std::vector<int> styleButtons(int style);

// A common dialog's filter ("Description|*.a;*.b|...") as Qt's file dialog takes it
// ("Description (*.a *.b);;...").
QString qtFileFilter(const QString& commonDialogFilter);
// The extension of a common dialog filter's entry (from 0), from its first pattern ("*.doc":
// "doc"); "" when it names none.
QString filterExtension(const QString& commonDialogFilter, int index);

// The face a window shows for a face the layouts name: the face itself where the machine has
// it, else the first of its substitutes that it has. Qt finds the same one, but only after
// asking the font configuration for a whole sorted fallback list of the missing face: most of
// the cost of a window's first text.
QString screenFace(const QString& face);

// Quotes a string for the log: \r \n \t \" \\ and \xHH for other control characters.
QString logQuote(const QString& s);

}  // namespace platform

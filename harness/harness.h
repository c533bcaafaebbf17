#pragma once
// The acceptance harness: runs the real wizard on the scripted desktop in a sandbox folder,
// acting as a user as a script says, and keeps the log.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

class QWidget;

namespace platform {
class ScriptedDesktop;
}
namespace vb {
class Control;
class Form;
}  // namespace vb

namespace harness {

struct Command {
    int line = 0;
    QString verb;
    QStringList args;       // words and strings, strings unquoted
    std::vector<bool> quoted;
};

// The key press that types a character (one, or a surrogate pair): its key and modifiers.
struct TypedKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};
TypedKey KeyOfCharacter(const QString& typed);

// Keeps the offscreen platform's notes of what it cannot do for a screen (raise a window, pass
// on its size hints) and Qt's note of the runtime folder it defaulted to out of the output: the
// road has no screen, and a newcomer would take them for faults. Everything else passes.
void QuietOffscreenNotes();

// Splits a script into commands; false and a message for a script it cannot read.
bool parseScript(const QString& text, std::vector<Command>* commands, QString* error);

class Harness {
public:
    // keepDir: the sandbox folder to use and keep; empty for a temporary one.
    explicit Harness(const QString& keepDir = QString());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // 0 when the script ran and every expect held, 1 when one failed, 2 for a script it cannot read.
    int run(const QString& script);
    // Whether the word is one of the script's commands.
    static bool isCommand(const QString& verb);

    // Runs a call into the program (as a page would make it) with the script's commands
    // acting inside its waits, then what is left of the script. The result as run's.
    int runDuring(const QString& script, const std::function<void()>& action);

    const QStringList& log() const { return log_; }
    QString logText() const { return log_.join(QLatin1Char('\n')); }
    const QStringList& failures() const { return failures_; }
    QString sandbox() const { return root_; }
    QString path(const QString& relative) const;
    platform::ScriptedDesktop& desktop() { return *desktop_; }

    // Saves every document open in the word processor as RTF and PDF into dir (made when
    // missing); how many. The first failure ends it, and error says what failed and why.
    int exportDocuments(const QString& dir, QString* error = nullptr) const;

    // The text of a checkable value (PATH of expect); nullopt and a reason when there is none.
    std::optional<QString> value(const QString& path, QString* why = nullptr) const;

private:
    // The script's commands, one procedure each (commands.cpp).
    struct Commands;

    bool load(const QString& script);
    int runRest();
    void execute(const Command& c);
    void settle();
    void onWait(const std::source_location& where);
    void fail(const Command& c, const QString& message);
    vb::Form* form(const QString& name) const;
    vb::Control* control(const Command& c, const QString& spec, vb::Form** formOut = nullptr);
    QString pageOnScreen() const;
    QWidget* focusedWidget() const;
    QString foregroundName() const;
    void install();
    void startWord();
    QString dumpWord() const;

    enum class WordState { Absent, Stopped, Running, Minimized };
    WordState wordState_ = WordState::Running;

    std::unique_ptr<QTemporaryDir> temp_;
    QString root_;
    platform::ScriptedDesktop* desktop_ = nullptr;
    std::vector<Command> commands_;
    std::size_t next_ = 0;
    int idleSpins_ = 0;
    QString waitSite_;
    bool started_ = false;
    QStringList log_;
    QStringList failures_;
};

}  // namespace harness

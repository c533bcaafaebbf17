/*
 * Plays a text script against the program on a scripted desktop, acting as the user and recording
 * a log and a list of failures. The script is parsed as a whole into commands, and a shared index,
 * next_, walks through them from two places: the main loop in runRest, and onWait, which the
 * desktop calls back when the program lets events run. A command that leaves the program waiting
 * can therefore have later commands carried out inside it, before it returns. After each command
 * of the main loop, settle lets the program come to rest. The remaining methods turn pages,
 * controls, globals and word processor state into text that a script can check.
 */
#include "harness/harness.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include "app/program.h"
#include "catalogue/frm02.h"
#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "platform/controls/basic.h"
#include "platform/help.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "platform/windows.h"
#include "platform/files.h"
#include "word/application.h"
#include "word/dataform.h"
#include "word/editing.h"
#include "word/preview.h"
#include "word/render.h"

namespace harness {

namespace {

// Consecutive idle calls from one place that make a wait, as the desktop counts them.
constexpr int kWaitSpins = platform::Desktop::kWaitCalls;

}  // namespace

// The handler is installed once per process. A second installation would get this same lambda back
// as the previous handler, and next would then call itself without end.
void QuietOffscreenNotes() {
    static QtMessageHandler next = nullptr;
    static bool installed = false;
    if (installed) return;
    installed = true;
    next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support ")) ||
                                     message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
            return;
        if (next) next(type, context, message);
    });
}

TypedKey KeyOfCharacter(const QString& typed) {
    // As a keyboard gives it: the key is the character's capital ("a" Qt::Key_A, "ä"
    // Qt::Key_Adiaeresis, "«" Qt::Key_guillemotleft, "€" its own code), Shift for a capital.
    const char32_t code = typed.isEmpty() ? 0 : typed.toUcs4().value(0);
    // Worked cases: "A" is its own capital and differs from its small letter, so it gets Shift;
    // "a" gives the same key without Shift; "€" has no case, so both forms equal it and Shift
    // stays off. Empty input gives key 0 without modifiers.
    const char32_t upper = QChar::toUpper(code);
    TypedKey k;
    k.key = static_cast<int>(upper);
    k.modifiers = code != QChar::toLower(code) && code == upper ? Qt::ShiftModifier : Qt::NoModifier;
    return k;
}

// Commands are appended as their lines are read, so after a false return the vector still holds
// those from the lines before the bad one. Callers must go by the result, not by the vector.
bool parseScript(const QString& text, std::vector<Command>* commands, QString* error) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        Command c;
        c.line = n + 1;
        int i = 0;
        QStringList words;
        while (i < line.size()) {
            QChar ch = line[i];
            // A carriage return counts as blank, so a script with CRLF line ends reads the same as
            // one with LF.
            if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r')) {
                ++i;
                continue;
            }
            // A # opens a comment where a word could start; inside a string or in the middle of a
            // word it is an ordinary character.
            if (ch == QLatin1Char('#')) break;
            if (ch == QLatin1Char('"')) {
                QString s;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    QChar d = line[i++];
                    if (d == QLatin1Char('"')) {
                        closed = true;
                        break;
                    }
                    if (d != QLatin1Char('\\')) {
                        s += d;
                        continue;
                    }
                    // A backslash as the last character of the line leaves closed false, so it is
                    // reported as an unterminated string.
                    if (i >= line.size()) break;
                    QChar e = line[i++];
                    switch (e.unicode()) {
                    case 'r': s += QLatin1Char('\r'); break;
                    case 'n': s += QLatin1Char('\n'); break;
                    case 't': s += QLatin1Char('\t'); break;
                    case '"': s += QLatin1Char('"'); break;
                    case '\\': s += QLatin1Char('\\'); break;
                    case 'x': {
                        bool ok = false;
                        int code = line.mid(i, 2).toInt(&ok, 16);
                        // The length test is needed besides ok: with a single digit left on the
                        // line, mid returns just that digit and it would convert. A full escape
                        // such as \x41 gives code 65, "A", and moves i on by 2.
                        if (!ok || i + 2 > line.size()) {
                            *error = QStringLiteral("line %1: bad \\x escape").arg(c.line);
                            return false;
                        }
                        s += QChar(code);
                        i += 2;
                        break;
                    }
                    default:
                        *error = QStringLiteral("line %1: unknown escape \\%2").arg(c.line).arg(e);
                        return false;
                    }
                }
                if (!closed) {
                    *error = QStringLiteral("line %1: unterminated string").arg(c.line);
                    return false;
                }
                words << s;
                c.quoted.push_back(true);
                continue;
            }
            // An unquoted word runs to the next blank, so a quote inside it is kept as a
            // character. A string needs no blank after it: "a"b gives the two words a and b.
            int start = i;
            while (i < line.size() && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t') &&
                   line[i] != QLatin1Char('\r'))
                ++i;
            words << line.mid(start, i - start);
            c.quoted.push_back(false);
        }
        if (words.isEmpty()) continue;
        c.verb = words.takeFirst();
        // The verb has left words, so its flag must go too. After this, quoted[i] describes
        // args[i], which load relies on.
        c.quoted.erase(c.quoted.begin());
        c.args = words;
        // Verbs are checked while parsing, so a misspelt one near the end refuses the script
        // before its first command has acted on the program.
        if (!Harness::isCommand(c.verb)) {
            *error = QStringLiteral("line %1: unknown command %2").arg(c.line).arg(c.verb);
            return false;
        }
        commands->push_back(c);
    }
    return true;
}

// The raw pointer desktop_ is taken before ownership moves to platform::Desktop. The log sink and
// the wait hook capture this, so they must not be called after the harness is gone; the destructor
// uninstalls the desktop for that. Failing commands and volume limits live outside the harness and
// are cleared here and in the destructor, so that one harness does not pass its settings on to the
// next.
Harness::Harness(const QString& keepDir) {
    QuietOffscreenNotes();
    if (keepDir.isEmpty()) {
        temp_ = std::make_unique<QTemporaryDir>();
        root_ = temp_->path();
    } else {
        root_ = QDir(keepDir).absolutePath();
        QDir().mkpath(root_);
    }
    auto desktop = std::make_unique<platform::ScriptedDesktop>();
    desktop_ = desktop.get();
    platform::Desktop::install(std::move(desktop));
    desktop_->setLogSink([this](const QString& line) { log_ << line; });
    desktop_->setEndHandler([] { vb::Forms::destroyAll(); });
    desktop_->setWaitHook([this](const std::source_location& where) { onWait(where); });
    desktop_->setProgramFile(path(QStringLiteral("program/orlix-wizard")));
    word::registerWordProcessor();
    word::failingCommands().clear();
    platform::clearVolumeLimits();
    QDir(root_).mkpath(QStringLiteral("program"));
    QDir(root_).mkpath(QStringLiteral("data"));
}

// The word processor and the pages go while the desktop is still installed, and the desktop after
// them. Deletions that Qt had put off are then delivered here, as no event loop may follow. A
// temporary sandbox folder goes last, with the member temp_, after this body has run.
Harness::~Harness() {
    word::Application::quit();
    word::failingCommands().clear();
    platform::clearVolumeLimits();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Harness::path(const QString& relative) const {
    if (QFileInfo(relative).isAbsolute()) return relative;
    return root_ + QLatin1Char('/') + relative;
}

// The sandbox path is put in after parsing, so a backslash in it is not taken for an escape. It
// goes into quoted arguments; an unquoted {sandbox} stays as written.
bool Harness::load(const QString& script) {
    QString error;
    commands_.clear();
    next_ = 0;
    if (!parseScript(script, &commands_, &error)) {
        log_ << QStringLiteral("script error %1").arg(error);
        return false;
    }
    // {sandbox} inside any string stands for the sandbox folder.
    for (Command& c : commands_)
        for (int i = 0; i < c.args.size(); ++i)
            if (c.quoted[static_cast<std::size_t>(i)]) c.args[i].replace(QLatin1String("{sandbox}"), root_);
    return true;
}

int Harness::runRest() {
    while (next_ < commands_.size()) {
        idleSpins_ = 0;
        waitSite_.clear();
        // next_ moves on before the command runs, because the command may enter a wait in which
        // onWait takes the following ones. If command 3 waits and 4 runs inside that wait, this
        // loop goes on with 5. The reference c stays valid as long as commands_ is not changed
        // during a run.
        const Command& c = commands_[next_++];
        execute(c);
        settle();
    }
    // load does not empty failures_, so a failure from an earlier script on the same harness still
    // makes the result 1.
    return failures_.isEmpty() ? 0 : 1;
}

int Harness::run(const QString& script) {
    if (!load(script)) return 2;
    return runRest();
}

// Commands used up inside the action's waits have already moved next_, so runRest continues after
// them and repeats none. The wait count is cleared first, so that idle calls left from an earlier
// run do not count towards a wait in this one.
int Harness::runDuring(const QString& script, const std::function<void()>& action) {
    if (!load(script)) return 2;
    idleSpins_ = 0;
    waitSite_.clear();
    platform::RaiseEvent(action);
    settle();
    return runRest();
}

void Harness::settle() {
    // Runs what is pending until the program is idle: no event queued, no timer due.
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are asked for by type, since Qt holds them back until control returns
        // to the event loop level that requested them, and a script may never get there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool busy = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
        // A due timer makes the round count as busy even when no event was handled, so that
        // another round picks up what the timer queued. After 10000 busy rounds the method returns
        // without recording a failure, which keeps a timer that is due again at once from hanging
        // the script.
        if (desktop_->timerDue()) {
            desktop_->advance(0);
            busy = true;
        }
        if (!busy) return;
    }
}

void Harness::onWait(const std::source_location& where) {
    // A wait loop calls DoEvents from one place again and again with nothing happening; a walk
    // that lets events run after each of its few steps is not a wait.
    const QString site = QString::fromUtf8(where.file_name()) + QLatin1Char(':') + QString::number(where.line());
    // The events are processed first in every call, so the program keeps running while its idle
    // calls are counted; the timer is looked at when there was no event.
    const bool idle = !QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) && !desktop_->timerDue();
    if (site != waitSite_ || !idle) {
        waitSite_ = site;
        idleSpins_ = 0;
        return;
    }
    // The first idle call from a place just records the site and leaves the count at 0. With a
    // kWaitSpins of 3, the fourth such call in a row would be the one that runs a command.
    if (++idleSpins_ < kWaitSpins) return;
    // The count is cleared before the command runs because the command may open a wait of its own,
    // which comes back into this method and must count from the start.
    idleSpins_ = 0;
    if (next_ >= commands_.size()) {
        // Nothing more will happen: the program is ended where it waits, as closing it would.
        log_ << QStringLiteral("script over while the program waits");
        desktop_->end();
    }
    const Command& c = commands_[next_++];
    execute(c);
    // Forgetting the site makes the next call count as the first from its place, so the program
    // gets a full set of idle calls to react before the following command.
    waitSite_.clear();
}

// Recording a failure does not stop the script: runRest looks at failures_ after the last command.
void Harness::fail(const Command& c, const QString& message) {
    QString line = QStringLiteral("failed line %1: %2").arg(c.line).arg(message);
    log_ << line;
    failures_ << line;
}

vb::Form* Harness::form(const QString& name) const { return vb::Forms::find(name); }

// Null has two meanings. For a missing page or control a failure has been recorded; for a spec
// without a dot, which names just the page, none has, and the caller takes the page from formOut.
// formOut is set in each case, to null when the page is not loaded.
vb::Control* Harness::control(const Command& c, const QString& spec, vb::Form** formOut) {
    int dot = spec.indexOf(QLatin1Char('.'));
    QString formName = dot < 0 ? spec : spec.left(dot);
    vb::Form* f = form(formName);
    if (formOut) *formOut = f;
    if (!f) {
        fail(c, QStringLiteral("%1 is not loaded").arg(formName));
        return nullptr;
    }
    if (dot < 0) return nullptr;
    QString name = spec.mid(dot + 1);
    int index = -1;
    if (name.endsWith(QLatin1Char(')'))) {
        int open = name.indexOf(QLatin1Char('('));
        // For "opt(12)" the size is 7 and open is 3, so mid(4, 2) gives 12 and the name becomes
        // "opt". An index of -1 means that none was given.
        index = name.mid(open + 1, name.size() - open - 2).toInt();
        name = name.left(open);
    }
    vb::Control* ctl = f->control(name, index);
    if (!ctl) fail(c, QStringLiteral("%1 has no control %2").arg(formName, spec.mid(dot + 1)));
    return ctl;
}

QString Harness::dumpWord() const {
    word::Application* app = word::Application::running();
    if (!app) return QStringLiteral("word not running");
    word::Document* d = app->active();
    if (!d) return QStringLiteral("word no document");
    QStringList out;
    const rtf::PageSetup& p = d->content().page;
    out << QStringLiteral("word document %1").arg(platform::logQuote(d->name));
    out << QStringLiteral("word page %1x%2 margins %3 %4 %5 %6")
               .arg(p.paperWidth).arg(p.paperHeight).arg(p.marginLeft).arg(p.marginRight).arg(p.marginTop).arg(p.marginBottom);
    for (const rtf::Block& b : d->content().blocks) {
        if (const auto* para = std::get_if<rtf::Paragraph>(&b)) {
            out << QStringLiteral("word paragraph %1").arg(platform::logQuote(word::codeText(*para)));
        } else if (const auto* table = std::get_if<rtf::Table>(&b)) {
            for (std::size_t r = 0; r < table->rows.size(); ++r) {
                const rtf::Row& row = table->rows[r];
                QStringList cells;
                for (const rtf::Cell& cell : row.cells) {
                    // A cell's paragraphs are joined before quoting, so a cell remains one entry,
                    // led by its right edge, however many paragraphs it has.
                    QStringList paras;
                    // Fields as {MERGEFIELD name} and {NEXT}.
                    for (const rtf::Paragraph& cp : cell.paragraphs) paras << word::codeText(cp);
                    cells << QStringLiteral("%1:%2").arg(cell.rightEdge).arg(platform::logQuote(paras.join(QStringLiteral("\r\n"))));
                }
                out << QStringLiteral("word row %1 height=%2 %3").arg(r).arg(row.height).arg(cells.join(QLatin1Char(' ')));
            }
        }
    }
    for (const auto& [name, value] : d->content().variables)
        out << QStringLiteral("word var %1 = %2")
                   .arg(platform::logQuote(QString::fromStdU16String(name)), platform::logQuote(QString::fromStdU16String(value)));
    return out.join(QLatin1Char('\n'));
}

// A document counts once both its files are written. If the PDF of the third fails, the result is
// 2 and the third's RTF stays in the folder. With no word processor running the result is 0 and
// error is empty, which tells that case from a folder that cannot be made.
int Harness::exportDocuments(const QString& dir, QString* error) const {
    if (error) error->clear();
    word::Application* app = word::Application::running();
    if (!app) return 0;
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("cannot make the folder %1").arg(dir);
        return 0;
    }
    int saved = 0;
    for (const auto& doc : app->documents()) {
        const QString base = dir + QLatin1Char('/') + QFileInfo(doc->name).completeBaseName();
        for (const QString& file : {base + QStringLiteral(".rtf"), base + QStringLiteral(".pdf")}) {
            const bool written = file.endsWith(QLatin1String(".rtf")) ? word::writeDocumentFile(doc->content(), file)
                                                                      : word::printToPdf(*doc, file);
            if (!written) {
                if (error) *error = QStringLiteral("cannot write %1: %2").arg(file, platform::lastSaveError());
                return saved;
            }
        }
        ++saved;
    }
    return saved;
}

QWidget* Harness::focusedWidget() const {
    // The foreground page's control with the focus; the page itself when none has it.
    const platform::HWND h = desktop_->windows().foreground();
    for (vb::Form* f : vb::Forms::loaded())
        if (f->hWnd() == h) {
            vb::Control* focused = f->ActiveControl();
            return focused && focused->widget() ? focused->widget() : f->widget();
        }
    return QApplication::focusWidget();
}

// The first match in the order of topLevels wins. A page can be visible and yet sit below the
// screen, so Top is compared too: with a screen height of 768, a page at 768 is not on screen.
QString Harness::pageOnScreen() const {
    platform::WindowManager& wm = desktop_->windows();
    const int screen = desktop_->screenHeight();
    for (platform::HWND h : wm.topLevels())
        for (vb::Form* f : vb::Forms::loaded())
            if (f->hWnd() == h && f->name() != QLatin1String("frmMain") && f->Visible() && f->Top() < screen)
                return f->name();
    return QStringLiteral("none");
}

// Pages are tried first, then help and the word processor by window handle, then preview and data
// form by window class. Any other window is reported by its class name.
QString Harness::foregroundName() const {
    platform::WindowManager& wm = desktop_->windows();
    platform::HWND h = wm.foreground();
    if (!h) return QStringLiteral("none");
    for (vb::Form* f : vb::Forms::loaded())
        if (f->hWnd() == h) return f->name();
    if (h == desktop_->help().window()) return QStringLiteral("help");
    if (word::Application* app = word::Application::running(); app && h == app->window()) return QStringLiteral("word");
    if (wm.className(h) == word::PrintPreview::windowClass()) return QStringLiteral("preview");
    if (wm.className(h) == word::DataForm::windowClass()) return QStringLiteral("dataform");
    return wm.className(h);
}

// The order of the tests decides what a path means: fixed names, then globals, product fields, the
// word processor, and last the pages. An unknown gProduct field falls through to the page lookup,
// so its reason speaks of a page that is not loaded. why is written on failure and left alone on
// success.
std::optional<QString> Harness::value(const QString& path, QString* why) const {
    auto reason = [&](const QString& r) {
        if (why) *why = r;
        return std::nullopt;
    };
    if (path == QLatin1String("page")) return pageOnScreen();
    if (path == QLatin1String("ended")) return desktop_->ended() ? QStringLiteral("True") : QStringLiteral("False");
    if (path == QLatin1String("exited")) return ProgramInUse() ? QStringLiteral("False") : QStringLiteral("True");
    if (path == QLatin1String("foreground")) return foregroundName();
    if (path == QLatin1String("pointer"))
        return desktop_->pointer() == platform::Pointer::Hourglass ? QStringLiteral("hourglass") : QStringLiteral("default");
    if (path == QLatin1String("help.context"))
        return desktop_->help().isOpen() ? QString::number(desktop_->help().context()) : QStringLiteral("none");
    QString text;
    if (GlobalText(path, &text)) return text;
    if (path.startsWith(QLatin1String("gProduct.")) && ProductFieldText(path.mid(9), &text)) return text;
    if (path.startsWith(QLatin1String("word."))) {
        word::Application* app = word::Application::running();
        // Answered before the test for a running word processor, so a script can check for 0
        // documents when there is none.
        if (path == QLatin1String("word.documents")) return QString::number(app ? app->documents().size() : 0);
        if (!app) return reason(QStringLiteral("the word processor is not running"));
        if (path == QLatin1String("word.title")) return app->windowOpen() ? desktop_->windows().title(app->window()) : QString();
        if (path == QLatin1String("word.enabled")) return desktop_->windows().isEnabled(app->window()) ? QStringLiteral("True") : QStringLiteral("False");
        if (path == QLatin1String("word.minimized")) return desktop_->windows().isIconic(app->window()) ? QStringLiteral("True") : QStringLiteral("False");
        if (path == QLatin1String("word.screen-updating")) return app->screenUpdating() ? QStringLiteral("True") : QStringLiteral("False");
        static const QString varPrefix = QStringLiteral("word.active.var(\"");
        if (path.startsWith(varPrefix) && path.endsWith(QLatin1String("\")"))) {
            if (!app->active()) return reason(QStringLiteral("no active document"));
            // The prefix has 17 characters and the closing quote and bracket 2. For
            // word.active.var("City"), 23 long, mid(17, 4) gives City.
            return app->active()->variable(path.mid(varPrefix.size(), path.size() - varPrefix.size() - 2));
        }
        return reason(QStringLiteral("unknown value"));
    }

    // PAGE.PROPERTY or PAGE.CONTROL.PROPERTY, a property optionally with (ARG).
    QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() < 2) return reason(QStringLiteral("unknown value"));
    vb::Form* f = vb::Forms::find(parts[0]);
    if (!f) return reason(QStringLiteral("%1 is not loaded").arg(parts[0]));
    // Splits "List(5)" into List and 5. Without brackets the argument is -1; text that is not a
    // number gives 0.
    auto splitArg = [](QString s, int* arg) {
        *arg = -1;
        if (s.endsWith(QLatin1Char(')'))) {
            int open = s.indexOf(QLatin1Char('('));
            *arg = s.mid(open + 1, s.size() - open - 2).toInt();
            s = s.left(open);
        }
        return s;
    };
    int arg = -1;
    // Two parts always mean a property of the page, so a control named without a property fails
    // here as an unknown property.
    if (parts.size() == 2) {
        QString prop = splitArg(parts[1], &arg);
        auto v = f->property(prop, arg);
        if (!v) return reason(QStringLiteral("%1 has no property %2").arg(parts[0], parts[1]));
        return v;
    }
    int index = -1;
    QString name = splitArg(parts[1], &index);
    vb::Control* ctl = f->control(name, index);
    if (!ctl) return reason(QStringLiteral("%1 has no control %2").arg(parts[0], parts[1]));
    // What follows the control is joined again, so a property name may itself hold dots: in
    // PAGE.CONTROL.Font.Bold the property asked for is Font.Bold.
    QString prop = splitArg(parts.mid(2).join(QLatin1Char('.')), &arg);
    auto v = ctl->property(prop, arg);
    if (!v) return reason(QStringLiteral("%1 has no property %2").arg(parts[1], prop));
    return v;
}

}  // namespace harness

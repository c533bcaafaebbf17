// The script's commands: one procedure each, found by the command's word in one table.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <functional>
#include <map>

#include "app/installation.h"
#include "app/program.h"
#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "harness/harness.h"
#include "platform/controls/basic.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "platform/windows.h"
#include "word/application.h"
#include "word/dataform.h"
#include "word/mainwindow.h"
#include "word/preview.h"
#include "wordlink/modWord.h"

#ifndef ORLIX_PROGRAM_DIR
#define ORLIX_PROGRAM_DIR ""
#endif

namespace harness {

namespace {

// The environment variable is read afresh at each call and wins over the folder compiled in. A
// variable that is set but empty counts as not set.
QString programFolder() {
    QString dir = qEnvironmentVariable("ORLIX_PROGRAM_DIR");
    return dir.isEmpty() ? QStringLiteral(ORLIX_PROGRAM_DIR) : dir;
}

// Copies depth first and merges into what is already there: files of the same name are replaced,
// others in the target stay. A missing source gives false before anything is created. One failed
// file does not stop the rest; it only turns the result to false.
bool copyTree(const QString& from, const QString& to) {
    QDir src(from);
    if (!src.exists()) return false;
    QDir().mkpath(to);
    bool ok = true;
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir())
            ok = copyTree(fi.absoluteFilePath(), target) && ok;
        else {
            // QFile::copy refuses to overwrite, so a file left by an earlier copy has to go first.
            QFile::remove(target);
            // The copy stands left of the &&, so it still runs after an earlier failure; with ok
            // first, one failure would skip all later files. The recursive call is ordered the
            // same way.
            ok = QFile::copy(fi.absoluteFilePath(), target) && ok;
        }
    }
    return ok;
}

// Names are matched exactly, capitals included, and a name outside the table must be a single
// letter or digit. Anything else gives nullopt, which the key command reports.
std::optional<int> keyCode(const QString& name) {
    static const std::map<QString, int> keys = {
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Home"), Qt::Key_Home},     {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Back"), Qt::Key_Backspace},
        {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("F1"), Qt::Key_F1},
    };
    auto it = keys.find(name);
    if (it != keys.end()) return it->second;
    // Qt numbers the Latin letter keys by their capital's character code and the digit keys by the
    // digit's: "a" becomes "A", code 65, which is Qt::Key_A.
    if (name.size() == 1 && name[0].isLetterOrNumber()) return name[0].toUpper().unicode();
    return std::nullopt;
}

// A bare word of the script (not in quotes) that equals the keyword.
bool isWord(const Command& c, int i, const char* keyword) {
    // The length test must come first, since it guards both index operations; a missing argument
    // simply equals no keyword. quoted runs parallel to args. The quotes let a script use a
    // keyword as plain text: none is the keyword, "none" is four letters of data.
    return i < c.args.size() && c.args[i] == QLatin1String(keyword) && !c.quoted[static_cast<std::size_t>(i)];
}

}  // namespace

// As a nested type it has Harness's own access rights, so the procedures work on desktop_,
// started_ and wordState_ directly. Those with the signature of Run are entered in table(); need,
// changeWordSettings and wordAction are helpers that the procedures call.
struct Harness::Commands {
    using Run = void (*)(Harness&, const Command&);

    static const std::map<QString, Run>& table();

    // Checks a lower limit only, so optional arguments may follow. The verb is not counted. It
    // records the failure itself, so a caller just returns on false, and it must be called before
    // args is indexed.
    static bool need(Harness& h, const Command& c, int n) {
        if (c.args.size() >= n) return true;
        h.fail(c, QStringLiteral("%1 needs %2 arguments").arg(c.verb).arg(n));
        return false;
    }

    // --- Set-up ---

    static void install(Harness& h, const Command&) { h.install(); }

    // The key is kWizardKey with the first argument appended as it stands; no separator is put
    // between them. A bare none removes the value, while a quoted "none" is stored as that text.
    static void setting(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        const QString key = kWizardKey + c.args[0];
        if (isWord(c, 1, "none"))
            h.desktop_->registry().remove(platform::HKEY_CURRENT_USER, key, QString());
        else
            h.desktop_->registry().put(platform::HKEY_CURRENT_USER, key, QString(),
                                       platform::RegValue{platform::REG_SZ, c.args[1], 0});
    }

    // The arguments are root, key, value name, type word and data. Four are enough for none, which
    // takes no data; sz and dword ask for the fifth themselves before they read it.
    static void registry(Harness& h, const Command& c) {
        if (!need(h, c, 4)) return;
        const QStringList& a = c.args;
        // Just the exact text HKLM selects the machine's branch; any other word means the current
        // user's.
        platform::HKEY root = a[0] == QLatin1String("HKLM") ? platform::HKEY_LOCAL_MACHINE : platform::HKEY_CURRENT_USER;
        // The type word has a place of its own ahead of the data, so it is compared without regard
        // to quotes; the text none can still be stored, as the data after sz.
        if (a[3] == QLatin1String("none"))
            h.desktop_->registry().remove(root, a[1], a[2]);
        else if (a[3] == QLatin1String("sz") && need(h, c, 5))
            h.desktop_->registry().put(root, a[1], a[2], platform::RegValue{platform::REG_SZ, a[4], 0});
        else if (a[3] == QLatin1String("dword") && need(h, c, 5))
            h.desktop_->registry().put(root, a[1], a[2], platform::RegValue{platform::REG_DWORD, QString(), a[4].toUInt()});
    }

    static void printers(Harness& h, const Command& c) {
        if (need(h, c, 1)) h.desktop_->setPrinterCount(c.args[0].toInt());
    }

    // The whole argument list becomes the set of families, so one command replaces the list and a
    // command without arguments passes an empty one.
    static void fonts(Harness& h, const Command& c) { h.desktop_->setFontFamilies(c.args); }

    // Sets the state both ways: a bare running turns it on, and any other word or none at all
    // turns it off.
    static void instance(Harness& h, const Command& c) { h.desktop_->setOtherInstanceRunning(isWord(c, 0, "running")); }

    static void file(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        const QString p = h.path(c.args[0]);
        // The folders on the way are made first, since writing a file does not create them.
        QDir().mkpath(QFileInfo(p).absolutePath());
        if (!platform::saveWholeFile(p, c.args[1].toUtf8())) h.fail(c, QStringLiteral("cannot write %1").arg(p));
    }

    // Only the target is taken through path(); the source is used as the script gives it. The old
    // target is removed beforehand because QFile::copy does not overwrite.
    static void copy(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        const QString to = h.path(c.args[1]);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        if (!QFile::copy(c.args[0], to)) h.fail(c, QStringLiteral("cannot copy %1").arg(c.args[0]));
    }

    static void remove(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        const QString p = h.path(c.args[0]);
        // A folder or a name that does not exist fails here just as a refused removal does, so a
        // script cannot believe it deleted something that was never there.
        if (!QFileInfo(p).isFile() || !QFile::remove(p)) h.fail(c, QStringLiteral("cannot delete %1").arg(p));
    }

    static void volume(Harness& h, const Command& c) {
        if (!need(h, c, 3)) return;
        bool ok = false;
        // toInt gives 0 for text that is no number; ok tells that apart from a real 0, and the
        // limit is set only when it is true.
        const int n = c.args[2].toInt(&ok);
        if (c.args[1] != QLatin1String("max-name") || !ok)
            h.fail(c, QStringLiteral("volume takes \"PATH\" max-name N"));
        else
            platform::setVolumeMaxName(h.path(c.args[0]), n);
    }

    // --- Acting ---

    static void start(Harness& h, const Command&) {
        // The first start finds the machine as the script set it up; a later one is the user
        // starting the program again, which finds what the earlier run left.
        if (!h.started_) {
            // Set before the two calls, so a start command carried out while StartWizard is still
            // running already takes the other branch.
            h.started_ = true;
            // Comes before the wizard so that a word processor the script declared running or
            // minimized is there when the wizard starts; for the other states the call does
            // nothing.
            h.startWord();
            StartWizard();
        } else {
            StartAgain(gsAppTitle);
        }
    }

    // Serves both click and dblclick; the verb decides which user action is sent. A control that
    // refuses it makes the script fail rather than pass unnoticed.
    static void click(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        if (vb::Control* ctl = h.control(c, c.args[0])) {
            const bool done = c.verb == QLatin1String("click") ? ctl->userClick() : ctl->userDblClick();
            if (!done) h.fail(c, QStringLiteral("%1 cannot be clicked").arg(c.args[0]));
        }
    }

    static void clickAt(Harness& h, const Command& c) {
        if (!need(h, c, 3)) return;
        if (vb::Control* ctl = h.control(c, c.args[0]); ctl && !ctl->userClickAt(c.args[1].toDouble(), c.args[2].toDouble()))
            h.fail(c, QStringLiteral("%1 takes no click there").arg(c.args[0]));
    }

    static void caret(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        // The third argument is optional and reads as 0 when it is left out: a caret command with
        // just 5 passes 5 and 0.
        if (vb::Control* ctl = h.control(c, c.args[0]); ctl && !ctl->userCaret(c.args[1].toInt(), c.args.value(2).toInt()))
            h.fail(c, QStringLiteral("%1 takes no caret").arg(c.args[0]));
    }

    static void select(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        if (vb::Control* ctl = h.control(c, c.args[0])) {
            // Quotes choose the meaning: "3" is looked for as a row's text, a bare 3 is passed as
            // a row number. Indexing quoted is valid because need has already made sure of two
            // arguments.
            const bool done = c.quoted[1] ? ctl->userSelectText(c.args[1]) : ctl->userSelect(c.args[1].toInt());
            if (!done) h.fail(c, QStringLiteral("%1 has no row %2").arg(c.args[0], c.args[1]));
        }
    }

    // Sends the text key by key and lets each key take its effect before the next. Keys may move
    // the focus, close the window or end the program, so the target is looked up again for each
    // later key.
    static void type(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        vb::Form* f = nullptr;
        vb::Control* ctl = h.control(c, c.args[0], &f);
        // QPointer turns null when the widget is destroyed, which a key's handler may cause; a
        // plain pointer would be left dangling. When no control is found but a form is, the form's
        // own window takes the first key.
        QPointer<QWidget> target = ctl ? ctl->widget() : (f ? f->widget() : nullptr);
        if (!target) return;
        if (ctl) ctl->SetFocus();
        const QString& text = c.args[1];
        for (int i = 0; i < text.size(); ++i) {
            // The first key goes to the named control, each later one where the focus is then.
            if (i > 0) target = h.focusedWidget();
            // Happens when an earlier key closed the window or left nothing focused while text
            // remains.
            if (!target) {
                h.fail(c, QStringLiteral("no control has the focus for the rest of the text"));
                break;
            }
            if (text[i] == QLatin1Char('\r')) {
                QTest::keyClick(target, Qt::Key_Return);
                // CR LF is one line end and gives one Enter: "a", CR, LF, "b" makes three key
                // strokes.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            } else if (text[i] == QLatin1Char('\t')) {
                QTest::keyClick(target, Qt::Key_Tab);
            } else {
                // A character beyond the 16-bit range takes two QChars, which must travel in one
                // key event; sent apart, each half would be an invalid character. An unpaired half
                // goes alone with length 1.
                const int length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
                const QString typed = text.mid(i, length);
                // The loop's own ++i steps over one unit, so only the extra unit of a pair is
                // added here.
                i += length - 1;
                const TypedKey k = KeyOfCharacter(typed);
                QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, typed);
                // sendEvent delivers at once and does not take ownership, so the event can live on
                // the stack, and the press has been fully handled when the call returns.
                QApplication::sendEvent(target, &press);
                // The press may have destroyed the widget, as when a key closes its window; the
                // release is then left out.
                if (target) {
                    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, typed);
                    QApplication::sendEvent(target, &release);
                }
            }
            // Once the program has ended, the rest of the text has no one to receive it.
            if (h.desktop_->ended()) break;
        }
    }

    static void key(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        vb::Form* f = nullptr;
        vb::Control* ctl = h.control(c, c.args[0], &f);
        QWidget* target = ctl ? ctl->widget() : (f ? f->widget() : nullptr);
        if (!target) return;
        // Looked up before the focus is moved, so an unknown key name leaves the focus where it
        // was.
        const auto code = keyCode(c.args[1]);
        if (!code) {
            h.fail(c, QStringLiteral("unknown key %1").arg(c.args[1]));
            return;
        }
        Qt::KeyboardModifiers mods;
        // Modifiers stand from the third argument on, in any order, and add up: Tab shift ctrl
        // presses Tab with both held.
        for (int i = 2; i < c.args.size(); ++i) {
            if (c.args[i] == QLatin1String("shift")) mods |= Qt::ShiftModifier;
            if (c.args[i] == QLatin1String("ctrl")) mods |= Qt::ControlModifier;
            if (c.args[i] == QLatin1String("alt")) mods |= Qt::AltModifier;
        }
        if (ctl) ctl->SetFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(*code), mods);
    }

    static void close(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        if (vb::Form* f = h.form(c.args[0]))
            f->widget()->close();
        else
            h.fail(c, QStringLiteral("%1 is not loaded").arg(c.args[0]));
    }

    static void answer(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        // 0 stands for a name that is no known button; nothing is queued then.
        const int answer = platform::answerFromName(c.args[0]);
        if (!answer)
            h.fail(c, QStringLiteral("unknown button %1").arg(c.args[0]));
        else
            h.desktop_->queueAnswer(answer);
    }

    static void shot(Harness& h, const Command& c) {
        // A picture of a window as the user would see it.
        if (!need(h, c, 2)) return;
        vb::Form* f = h.form(c.args[0]);
        // One message covers both a form that is not loaded and a file that could not be written;
        // the null test must come first. grab draws the widget itself, so windows lying over it do
        // not show, and save picks the format from the file name's suffix.
        if (!f || !f->widget()->grab().save(h.path(c.args[1])))
            h.fail(c, QStringLiteral("cannot take a picture of %1").arg(c.args[0]));
    }

    // A bare none queues the absence of a choice. Otherwise the name may be followed by up to
    // three further values.
    static void openData(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        if (isWord(c, 0, "none")) {
            h.desktop_->queueOpenData(std::nullopt);
            return;
        }
        // A name in double quotes stays quoted, as the dialog may give it.
        QString file = c.args[0];
        // The length test keeps a lone quote mark from counting as both the opening and the
        // closing one. For a quoted name the marks are taken off, the inner name goes through
        // path() and the marks are put back; otherwise path() would receive the quote as part of
        // the name.
        const bool inQuotes = file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"'));
        if (inQuotes)
            file = QLatin1Char('"') + h.path(file.mid(1, file.size() - 2)) + QLatin1Char('"');
        else if (!file.isEmpty())
            file = h.path(file);
        // value() gives an empty text for an argument left out, so a script may name just the
        // file.
        h.desktop_->queueOpenData(platform::Desktop::OpenDataChoice{file, c.args.value(1), c.args.value(2), c.args.value(3)});
    }

    static void saveAs(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        // A bare cancel queues an empty name; a file really called cancel has to be written in
        // quotes.
        h.desktop_->queueSaveAs(isWord(c, 0, "cancel") ? QString() : h.path(c.args[0]));
    }

    // A bare close finishes the form; otherwise the arguments are the fields of one new record, so
    // a record beginning with the text close needs it quoted. The fields are copied into the
    // closure, which therefore does not depend on c.
    static void dataForm(Harness& h, const Command& c) {
        word::DataForm* form = word::DataForm::current();
        if (!form)
            h.fail(c, QStringLiteral("no data form is open"));
        else if (isWord(c, 0, "close"))
            platform::RaiseApplicationEvent([form] { form->finish(); });
        else
            platform::RaiseApplicationEvent([form, a = c.args] { form->addRecord(a); });
    }

    // Closes a preview that is already showing; opening one is the separate command "word
    // preview", which takes the menu's action.
    static void preview(Harness& h, const Command& c) {
        word::Application* app = word::Application::running();
        if (!isWord(c, 0, "close") || !app)
            h.fail(c, QStringLiteral("no print preview to close"));
        else
            platform::RaiseApplicationEvent([app] { word::closePrintPreview(*app); });
    }

    static void foreground(Harness& h, const Command& c) {
        if (!need(h, c, 1)) return;
        platform::WindowManager& wm = h.desktop_->windows();
        platform::HWND target = 0;
        // The words help, word and dataform are tested before form names, so a form with one of
        // these names could not be reached here.
        const QString& a = c.args[0];
        if (a == QLatin1String("help"))
            target = h.desktop_->help().window();
        else if (a == QLatin1String("word"))
            target = word::Application::running() ? word::Application::running()->window() : 0;
        else if (a == QLatin1String("dataform"))
            target = word::DataForm::current() ? word::DataForm::current()->handle() : 0;
        else if (vb::Form* f = h.form(a))
            target = f->hWnd();
        // target stays 0 when the named window does not exist, and isWindow also turns away a
        // handle whose window is gone.
        if (!target || !wm.isWindow(target))
            h.fail(c, QStringLiteral("no window %1").arg(a));
        else
            wm.setForeground(target);
    }

    static void help(Harness& h, const Command& c) {
        if (isWord(c, 0, "close"))
            h.desktop_->help().close();
        else if (isWord(c, 0, "foreign"))
            h.desktop_->help().openForeign(c.args.value(1, QStringLiteral("Ohje")));
        else
            h.fail(c, QStringLiteral("unknown help command"));
    }

    static void wait(Harness& h, const Command& c) {
        if (need(h, c, 1)) h.desktop_->advance(c.args[0].toLongLong());
    }

    // --- Checks ---

    static void expect(Harness& h, const Command& c) {
        if (!need(h, c, 2)) return;
        QString why;
        // An empty result means the name could not be read at all, with the reason in why; that is
        // reported differently from a value that was read but differs.
        const auto found = h.value(c.args[0], &why);
        if (!found)
            h.fail(c, QStringLiteral("%1: %2").arg(c.args[0], why));
        else if (*found != c.args[1])
            h.fail(c, QStringLiteral("%1 expected %2 found %3").arg(c.args[0], platform::logQuote(c.args[1]), platform::logQuote(*found)));
    }

    static void dump(Harness& h, const Command& c) {
        if (isWord(c, 0, "word"))
            h.log_ << h.dumpWord().split(QLatin1Char('\n'));
        else
            h.fail(c, QStringLiteral("unknown dump %1").arg(c.args.value(0)));
    }

    // --- The word processor ---

    static void word(Harness& h, const Command& c);

    // Reads, changes and writes back the whole record, so settings the callback does not touch
    // keep their values and the change is stored when the call returns.
    static void changeWordSettings(const std::function<void(::word::Settings&)>& change) {
        ::word::Settings ws = ::word::readSettings();
        change(ws);
        ::word::writeSettings(ws);
    }

    // The action of the word processor's menu that the user takes; null, and the script failed,
    // when the window is not there to be used or offers no such command now.
    static QAction* wordAction(Harness& h, const Command& c, ::word::MainWindow::Command command) {
        ::word::Application* app = ::word::Application::running();
        // qobject_cast passes null through and also gives null for a widget of another class, so
        // one test below covers a missing program and a missing window.
        auto* window = app ? qobject_cast<::word::MainWindow*>(app->windowWidget()) : nullptr;
        if (!window || !app->windowOpen()) {
            h.fail(c, QStringLiteral("the word processor's window is not open"));
            return nullptr;
        }
        // A disabled window takes no click or key.
        if (!h.desktop_->windows().isEnabled(app->window())) {
            h.fail(c, QStringLiteral("the word processor's window is disabled"));
            return nullptr;
        }
        QAction* action = window->action(command);
        // Triggering a disabled action does nothing and tells nothing; this test turns that
        // silence into a failure of the script.
        if (!action->isEnabled()) {
            h.fail(c, QStringLiteral("the word processor offers no %1 now").arg(c.args.value(0)));
            return nullptr;
        }
        return action;
    }
};

// A second dispatch below the main table: args[0] is the sub-command, so its own parameter is
// args[1] and need(h, c, 2) asks for one parameter.
void Harness::Commands::word(Harness& h, const Command& c) {
    using Run = void (*)(Harness&, const Command&);
    // Lambdas without captures convert to plain function pointers, so everything they use must
    // come in through h and c. The map is built once, at the first call.
    static const std::map<QString, Run> words = {
        {QStringLiteral("absent"),
         [](Harness& h, const Command&) {
             // Takes away three things together: the state, the program file that startWord looks
             // for, and the folder setting of both versions, 7 and 8.
             h.wordState_ = WordState::Absent;
             QFile::remove(h.path(QStringLiteral("word/WINWORD.EXE")));
             for (int version : {7, 8}) {
                 const WordFolderSetting setting = WordProgramFolderSetting(version);
                 h.desktop_->registry().remove(setting.root, setting.key, setting.name);
             }
         }},
        {QStringLiteral("stopped"), [](Harness& h, const Command&) { h.wordState_ = WordState::Stopped; }},
        {QStringLiteral("running"),
         [](Harness& h, const Command&) {
             h.wordState_ = WordState::Running;
             // Before the first start only the state is noted, and the start command launches the
             // word processor; afterwards it has to be launched here.
             if (h.started_) h.startWord();
         }},
        {QStringLiteral("minimized"),
         [](Harness& h, const Command&) {
             h.wordState_ = WordState::Minimized;
             if (h.started_) h.startWord();
         }},
        {QStringLiteral("version"),
         [](Harness& h, const Command& c) {
             // 7 is kept and anything else becomes 8, so 9 or a word that is no number also gives
             // 8.
             if (need(h, c, 2)) changeWordSettings([&](::word::Settings& s) { s.version = c.args[1].toInt() == 7 ? 7 : 8; });
         }},
        {QStringLiteral("user-address"),
         [](Harness& h, const Command& c) {
             if (need(h, c, 2)) changeWordSettings([&](::word::Settings& s) { s.userAddress = c.args[1]; });
         }},
        {QStringLiteral("doc-folder"),
         [](Harness& h, const Command& c) {
             // An empty text stays empty instead of going through path(), which leaves the setting
             // without a folder.
             if (need(h, c, 2))
                 changeWordSettings([&](::word::Settings& s) { s.documentFolder = c.args[1].isEmpty() ? QString() : h.path(c.args[1]); });
         }},
        {QStringLiteral("smart-cut-paste"),
         [](Harness& h, const Command& c) {
             if (need(h, c, 2)) changeWordSettings([&](::word::Settings& s) { s.smartCutPaste = c.args[1].toInt() != 0; });
         }},
        {QStringLiteral("fail"),
         [](Harness& h, const Command& c) {
             // The numbers gather in a set: several fail commands add up, and repeating one
             // changes nothing.
             if (need(h, c, 2)) ::word::failingCommands().insert(c.args[1].toInt());
         }},
        {QStringLiteral("close"),
         [](Harness& h, const Command& c) {
             ::word::Application* app = ::word::Application::running();
             // Stays null when the program runs without an open window, which sends that case to
             // the last branch below.
             QWidget* window = app && app->windowOpen() ? app->windowWidget() : nullptr;
             if (!app)
                 h.fail(c, QStringLiteral("the word processor is not running"));
             else if (window && h.desktop_->windows().isEnabled(app->window()))
                 window->close();  // its close box, which asks about unsaved changes
             else  // locked behind the wizard or not yet shown: it goes as its process would
                 platform::RaiseApplicationEvent([] { ::word::Application::quit(); });
         }},
        {QStringLiteral("close-document"),
         [](Harness& h, const Command& c) {
             // The user closes the active document, unsaved; the word processor goes on.
             ::word::Application* app = ::word::Application::running();
             // The program may run with no document open, so both are tested before the event is
             // raised.
             if (!app || !app->active()) {
                 h.fail(c, QStringLiteral("the word processor has no document open"));
                 return;
             }
             platform::RaiseApplicationEvent([app] { app->closeActive(); });
         }},
        {QStringLiteral("save-as"),
         [](Harness& h, const Command& c) {
             // The user saves the active document from the menu and answers its dialog.
             if (!need(h, c, 2)) return;
             // The action is checked before the answer is queued, so a command that fails leaves
             // no stray answer for a later dialog.
             if (QAction* action = wordAction(h, c, ::word::MainWindow::Command::SaveAs)) {
                 // Must come before trigger, since the dialog opened by the action takes its
                 // answer from the queue.
                 h.desktop_->queueSaveAs(isWord(c, 1, "cancel") ? QString() : h.path(c.args[1]));
                 action->trigger();
             }
         }},
        {QStringLiteral("preview"),
         [](Harness& h, const Command& c) {
             if (QAction* action = wordAction(h, c, ::word::MainWindow::Command::Preview)) action->trigger();
         }},
    };
    // Without a sub-command value(0) gives an empty text, which no entry has, so the
    // unknown-command message covers that case too.
    const auto it = words.find(c.args.value(0));
    if (it == words.end())
        h.fail(c, QStringLiteral("unknown word command %1").arg(c.args.value(0)));
    else
        it->second(h, c);
}

const std::map<QString, Harness::Commands::Run>& Harness::Commands::table() {
    // Built once, at the first use. A word need not match its procedure's name: delete, a keyword
    // of the language, runs remove, and dblclick shares click.
    static const std::map<QString, Run> commands = {
        {QStringLiteral("install"), install},
        {QStringLiteral("setting"), setting},
        {QStringLiteral("registry"), registry},
        {QStringLiteral("printers"), printers},
        {QStringLiteral("fonts"), fonts},
        {QStringLiteral("instance"), instance},
        {QStringLiteral("file"), file},
        {QStringLiteral("copy"), copy},
        {QStringLiteral("delete"), remove},
        {QStringLiteral("volume"), volume},
        {QStringLiteral("start"), start},
        {QStringLiteral("click"), click},
        {QStringLiteral("dblclick"), click},
        {QStringLiteral("click-at"), clickAt},
        {QStringLiteral("caret"), caret},
        {QStringLiteral("select"), select},
        {QStringLiteral("type"), type},
        {QStringLiteral("key"), key},
        {QStringLiteral("close"), close},
        {QStringLiteral("answer"), answer},
        {QStringLiteral("shot"), shot},
        {QStringLiteral("open-data"), openData},
        {QStringLiteral("save-as"), saveAs},
        {QStringLiteral("data-form"), dataForm},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("foreground"), foreground},
        {QStringLiteral("help"), help},
        {QStringLiteral("wait"), wait},
        {QStringLiteral("expect"), expect},
        {QStringLiteral("dump"), dump},
        {QStringLiteral("word"), word},
    };
    return commands;
}

// Asks the same table that execute uses, so a verb accepted here is one that will run.
bool Harness::isCommand(const QString& verb) { return Commands::table().count(verb) > 0; }

void Harness::execute(const Command& c) {
    const auto it = Commands::table().find(c.verb);
    // An unknown verb is passed over without a failure; isCommand is the way to find out
    // beforehand.
    if (it != Commands::table().end()) it->second(*this, c);
}

// Lays out the folders under the script's root and then writes the registry and word processor
// settings that point into them. Running it again replaces files of the same names and leaves
// others alone.
void Harness::install() {
    // The program folder with the files beside the program, as the build laid it out.
    const QString built = programFolder();
    QDir dir(built);
    QDir().mkpath(path(QStringLiteral("program")));
    // Takes the files of the top level only; the template and word folders are copied below with
    // all they hold.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
        if (fi.isExecutable()) continue;  // the program itself runs from the build
        QFile::remove(path(QStringLiteral("program/") + fi.fileName()));
        QFile::copy(fi.absoluteFilePath(), path(QStringLiteral("program/") + fi.fileName()));
    }
    copyTree(built + QStringLiteral("/template"), path(QStringLiteral("template")));
    copyTree(built + QStringLiteral("/word"), path(QStringLiteral("word")));
    // copyTree creates nothing when its source is missing, so these calls make sure the folders
    // exist in any case; for a folder already there mkpath changes nothing.
    QDir(root_).mkpath(QStringLiteral("template"));
    QDir(root_).mkpath(QStringLiteral("word"));
    QDir(root_).mkpath(QStringLiteral("docs"));
    QDir(root_).mkpath(QStringLiteral("data"));
    WriteInstallerDefaults(desktop_->registry(), root_, true);
    ::word::Settings ws = ::word::readSettings();
    // Changed on a record just read, so the other word processor settings survive the
    // installation.
    ws.documentFolder = path(QStringLiteral("docs"));
    ::word::writeSettings(ws);
}

void Harness::startWord() {
    // Absent and Stopped leave the word processor alone, so callers may call this without looking
    // at the state first.
    if (wordState_ != WordState::Running && wordState_ != WordState::Minimized) return;
    // A script may have deleted the program file or never installed it; then the word processor
    // cannot start, whatever the state says.
    if (!QFileInfo::exists(path(QStringLiteral("word/WINWORD.EXE")))) return;
    ::word::Application& app = ::word::Application::start(0);
    // Minimizing needs the window's handle, so it can follow only after start.
    if (wordState_ == WordState::Minimized) desktop_->windows().showWindow(app.window(), platform::SW_MINIMIZE);
}

}  // namespace harness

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

#ifndef ORLIX_PROGRAM_DIR
#define ORLIX_PROGRAM_DIR ""
#endif

namespace harness {

namespace {

// Consecutive idle calls from one place that make a wait.
constexpr int kWaitSpins = 32;

QString programFolder() {
    QString dir = qEnvironmentVariable("ORLIX_PROGRAM_DIR");
    return dir.isEmpty() ? QStringLiteral(ORLIX_PROGRAM_DIR) : dir;
}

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
            QFile::remove(target);
            ok = QFile::copy(fi.absoluteFilePath(), target) && ok;
        }
    }
    return ok;
}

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
    if (name.size() == 1 && name[0].isLetterOrNumber()) return name[0].toUpper().unicode();
    return std::nullopt;
}

}  // namespace

TypedKey KeyOfCharacter(const QString& typed) {
    // As a keyboard gives it: the key is the character's capital ("a" Qt::Key_A, "ä"
    // Qt::Key_Adiaeresis, "«" Qt::Key_guillemotleft, "€" its own code), Shift for a capital.
    const char32_t code = typed.isEmpty() ? 0 : typed.toUcs4().value(0);
    const char32_t upper = QChar::toUpper(code);
    TypedKey k;
    k.key = static_cast<int>(upper);
    k.modifiers = code != QChar::toLower(code) && code == upper ? Qt::ShiftModifier : Qt::NoModifier;
    return k;
}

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
            if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r')) {
                ++i;
                continue;
            }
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
            int start = i;
            while (i < line.size() && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t') &&
                   line[i] != QLatin1Char('\r'))
                ++i;
            words << line.mid(start, i - start);
            c.quoted.push_back(false);
        }
        if (words.isEmpty()) continue;
        c.verb = words.takeFirst();
        c.quoted.erase(c.quoted.begin());
        c.args = words;
        static const QStringList verbs = {
            QStringLiteral("install"), QStringLiteral("setting"), QStringLiteral("registry"),
            QStringLiteral("printers"), QStringLiteral("fonts"), QStringLiteral("instance"),
            QStringLiteral("file"), QStringLiteral("copy"), QStringLiteral("start"),
            QStringLiteral("click"), QStringLiteral("dblclick"), QStringLiteral("select"),
            QStringLiteral("type"), QStringLiteral("key"), QStringLiteral("close"),
            QStringLiteral("answer"), QStringLiteral("foreground"), QStringLiteral("help"),
            QStringLiteral("wait"), QStringLiteral("expect"), QStringLiteral("word"), QStringLiteral("dump"),
            QStringLiteral("open-data"), QStringLiteral("delete"), QStringLiteral("data-form"), QStringLiteral("save-as"),
            QStringLiteral("volume"), QStringLiteral("shot"), QStringLiteral("preview"), QStringLiteral("caret"), QStringLiteral("click-at"),
        };
        if (!verbs.contains(c.verb)) {
            *error = QStringLiteral("line %1: unknown command %2").arg(c.line).arg(c.verb);
            return false;
        }
        commands->push_back(c);
    }
    return true;
}

Harness::Harness(const QString& keepDir) {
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
        const Command& c = commands_[next_++];
        execute(c);
        settle();
    }
    return failures_.isEmpty() ? 0 : 1;
}

int Harness::run(const QString& script) {
    if (!load(script)) return 2;
    return runRest();
}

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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool busy = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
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
    const bool idle = !QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents) && !desktop_->timerDue();
    if (site != waitSite_ || !idle) {
        waitSite_ = site;
        idleSpins_ = 0;
        return;
    }
    if (++idleSpins_ < kWaitSpins) return;
    idleSpins_ = 0;
    if (next_ >= commands_.size()) {
        // Nothing more will happen: the program is ended where it waits, as closing it would.
        log_ << QStringLiteral("script over while the program waits");
        desktop_->end();
    }
    const Command& c = commands_[next_++];
    execute(c);
    waitSite_.clear();
}

void Harness::fail(const Command& c, const QString& message) {
    QString line = QStringLiteral("failed line %1: %2").arg(c.line).arg(message);
    log_ << line;
    failures_ << line;
}

vb::Form* Harness::form(const QString& name) const { return vb::Forms::find(name); }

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
        index = name.mid(open + 1, name.size() - open - 2).toInt();
        name = name.left(open);
    }
    vb::Control* ctl = f->control(name, index);
    if (!ctl) fail(c, QStringLiteral("%1 has no control %2").arg(formName, spec.mid(dot + 1)));
    return ctl;
}

void Harness::install() {
    // The program folder with the files beside the program, as the build laid it out.
    const QString built = programFolder();
    QDir dir(built);
    QDir().mkpath(path(QStringLiteral("program")));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
        if (fi.isExecutable()) continue;  // the program itself runs from the build
        QFile::remove(path(QStringLiteral("program/") + fi.fileName()));
        QFile::copy(fi.absoluteFilePath(), path(QStringLiteral("program/") + fi.fileName()));
    }
    copyTree(built + QStringLiteral("/template"), path(QStringLiteral("template")));
    copyTree(built + QStringLiteral("/word"), path(QStringLiteral("word")));
    QDir(root_).mkpath(QStringLiteral("template"));
    QDir(root_).mkpath(QStringLiteral("word"));
    QDir(root_).mkpath(QStringLiteral("docs"));
    QDir(root_).mkpath(QStringLiteral("data"));
    QString templateFile;
    const QFileInfoList templates = QDir(path(QStringLiteral("template"))).entryInfoList(QDir::Files);
    if (!templates.isEmpty()) templateFile = templates.first().absoluteFilePath();
    platform::Registry& reg = desktop_->registry();
    auto sz = [](const QString& t) { return platform::RegValue{platform::REG_SZ, t, 0}; };
    reg.put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Locale"), QString(), sz(QStringLiteral("10000")));
    reg.put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Template"), QString(), sz(templateFile));
    reg.put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Target"), QString(), sz(QStringLiteral("Word8")));
    const QString wordDir = path(QStringLiteral("word")) + QLatin1Char('/');
    reg.put(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Word\\7.0\\Options"),
            QStringLiteral("PROGRAMDIR"), sz(wordDir));
    reg.put(platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot"),
            QStringLiteral("Path"), sz(wordDir));
    word::Settings ws = word::readSettings();
    ws.documentFolder = path(QStringLiteral("docs"));
    word::writeSettings(ws);
}

void Harness::startWord() {
    if (wordState_ != WordState::Running && wordState_ != WordState::Minimized) return;
    if (!QFileInfo::exists(path(QStringLiteral("word/WINWORD.EXE")))) return;
    word::Application& app = word::Application::start(0);
    if (wordState_ == WordState::Minimized) desktop_->windows().showWindow(app.window(), platform::SW_MINIMIZE);
}

bool Harness::wordCommand(const Command& c) {
    const QStringList& a = c.args;
    const QString what = a.value(0);
    word::Settings ws = word::readSettings();
    if (what == QLatin1String("absent")) {
        wordState_ = WordState::Absent;
        QFile::remove(path(QStringLiteral("word/WINWORD.EXE")));
        desktop_->registry().remove(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Word\\7.0\\Options"),
                                    QStringLiteral("PROGRAMDIR"));
        desktop_->registry().remove(platform::HKEY_LOCAL_MACHINE,
                                    QStringLiteral("Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot"), QStringLiteral("Path"));
    } else if (what == QLatin1String("stopped")) {
        wordState_ = WordState::Stopped;
    } else if (what == QLatin1String("running")) {
        wordState_ = WordState::Running;
        if (started_) startWord();
    } else if (what == QLatin1String("minimized")) {
        wordState_ = WordState::Minimized;
        if (started_) startWord();
    } else if (what == QLatin1String("version") && a.size() > 1) {
        ws.version = a[1].toInt() == 7 ? 7 : 8;
        word::writeSettings(ws);
    } else if (what == QLatin1String("user-address") && a.size() > 1) {
        ws.userAddress = a[1];
        word::writeSettings(ws);
    } else if (what == QLatin1String("doc-folder") && a.size() > 1) {
        ws.documentFolder = a[1].isEmpty() ? QString() : path(a[1]);
        word::writeSettings(ws);
    } else if (what == QLatin1String("smart-cut-paste") && a.size() > 1) {
        ws.smartCutPaste = a[1].toInt() != 0;
        word::writeSettings(ws);
    } else if (what == QLatin1String("fail") && a.size() > 1) {
        word::failingCommands().insert(a[1].toInt());
    } else if (what == QLatin1String("close")) {
        if (!word::Application::running()) {
            fail(c, QStringLiteral("the word processor is not running"));
            return true;
        }
        platform::RaiseEvent([] { word::Application::quit(); });
    } else if (what == QLatin1String("close-document")) {
        // The user closes the active document, unsaved; the word processor goes on.
        word::Application* app = word::Application::running();
        if (!app || !app->active()) {
            fail(c, QStringLiteral("the word processor has no document open"));
            return true;
        }
        platform::RaiseEvent([app] { app->closeActive(); });
    } else {
        return false;
    }
    return true;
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

void Harness::execute(const Command& c) {
    const QStringList& a = c.args;
    auto need = [&](int n) {
        if (a.size() >= n) return true;
        fail(c, QStringLiteral("%1 needs %2 arguments").arg(c.verb).arg(n));
        return false;
    };
    platform::WindowManager& wm = desktop_->windows();

    if (c.verb == QLatin1String("install")) {
        install();
    } else if (c.verb == QLatin1String("setting")) {
        if (!need(2)) return;
        const QString key = kWizardKey + a[0];
        if (a[1] == QLatin1String("none") && !c.quoted[1])
            desktop_->registry().remove(platform::HKEY_CURRENT_USER, key, QString());
        else
            desktop_->registry().put(platform::HKEY_CURRENT_USER, key, QString(),
                                     platform::RegValue{platform::REG_SZ, a[1], 0});
    } else if (c.verb == QLatin1String("registry")) {
        if (!need(4)) return;
        platform::HKEY root = a[0] == QLatin1String("HKLM") ? platform::HKEY_LOCAL_MACHINE : platform::HKEY_CURRENT_USER;
        if (a[3] == QLatin1String("none"))
            desktop_->registry().remove(root, a[1], a[2]);
        else if (a[3] == QLatin1String("sz") && need(5))
            desktop_->registry().put(root, a[1], a[2], platform::RegValue{platform::REG_SZ, a[4], 0});
        else if (a[3] == QLatin1String("dword") && need(5))
            desktop_->registry().put(root, a[1], a[2], platform::RegValue{platform::REG_DWORD, QString(), a[4].toUInt()});
    } else if (c.verb == QLatin1String("printers")) {
        if (need(1)) desktop_->setPrinterCount(a[0].toInt());
    } else if (c.verb == QLatin1String("fonts")) {
        desktop_->setFontFamilies(a);
    } else if (c.verb == QLatin1String("instance")) {
        desktop_->setOtherInstanceRunning(a.value(0) == QLatin1String("running"));
    } else if (c.verb == QLatin1String("file")) {
        if (!need(2)) return;
        QString p = path(a[0]);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(a[1].toUtf8()) < 0) fail(c, QStringLiteral("cannot write %1").arg(p));
    } else if (c.verb == QLatin1String("copy")) {
        if (!need(2)) return;
        QString to = path(a[1]);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        if (!QFile::copy(a[0], to)) fail(c, QStringLiteral("cannot copy %1").arg(a[0]));
    } else if (c.verb == QLatin1String("start")) {
        started_ = true;
        startWord();
        StartWizard();
    } else if (c.verb == QLatin1String("word")) {
        if (!wordCommand(c)) fail(c, QStringLiteral("unknown word command %1").arg(a.value(0)));
    } else if (c.verb == QLatin1String("click-at")) {
        if (!need(3)) return;
        if (vb::Control* ctl = control(c, a[0]); ctl && !ctl->userClickAt(a[1].toDouble(), a[2].toDouble()))
            fail(c, QStringLiteral("%1 takes no click there").arg(a[0]));
    } else if (c.verb == QLatin1String("caret")) {
        if (!need(2)) return;
        if (vb::Control* ctl = control(c, a[0]); ctl && !ctl->userCaret(a[1].toInt(), a.value(2).toInt()))
            fail(c, QStringLiteral("%1 takes no caret").arg(a[0]));
    } else if (c.verb == QLatin1String("preview")) {
        word::Application* app = word::Application::running();
        if (a.value(0) != QLatin1String("close") || !app)
            fail(c, QStringLiteral("no print preview to close"));
        else
            platform::RaiseEvent([app] { word::closePrintPreview(*app); });
    } else if (c.verb == QLatin1String("dump")) {
        if (a.value(0) == QLatin1String("word"))
            log_ << dumpWord().split(QLatin1Char('\n'));
        else
            fail(c, QStringLiteral("unknown dump %1").arg(a.value(0)));
    } else if (c.verb == QLatin1String("click") || c.verb == QLatin1String("dblclick")) {
        if (!need(1)) return;
        if (vb::Control* ctl = control(c, a[0])) {
            bool done = c.verb == QLatin1String("click") ? ctl->userClick() : ctl->userDblClick();
            if (!done) fail(c, QStringLiteral("%1 cannot be clicked").arg(a[0]));
        }
    } else if (c.verb == QLatin1String("select")) {
        if (!need(2)) return;
        if (vb::Control* ctl = control(c, a[0])) {
            bool done = c.quoted[1] ? ctl->userSelectText(a[1]) : ctl->userSelect(a[1].toInt());
            if (!done) fail(c, QStringLiteral("%1 has no row %2").arg(a[0], a[1]));
        }
    } else if (c.verb == QLatin1String("type")) {
        if (!need(2)) return;
        vb::Form* f = nullptr;
        vb::Control* ctl = control(c, a[0], &f);
        QPointer<QWidget> target = ctl ? ctl->widget() : (f ? f->widget() : nullptr);
        if (!target) return;
        if (ctl) ctl->SetFocus();
        const QString& text = a[1];
        for (int i = 0; i < text.size(); ++i) {
            // The first key goes to the named control, each later one where the focus is then.
            if (i > 0) target = focusedWidget();
            if (!target) {
                fail(c, QStringLiteral("no control has the focus for the rest of the text"));
                break;
            }
            if (text[i] == QLatin1Char('\r')) {
                QTest::keyClick(target, Qt::Key_Return);
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            } else if (text[i] == QLatin1Char('\t')) {
                QTest::keyClick(target, Qt::Key_Tab);
            } else {
                const int length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
                const QString typed = text.mid(i, length);
                i += length - 1;
                const TypedKey k = KeyOfCharacter(typed);
                QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, typed);
                QApplication::sendEvent(target, &press);
                if (target) {
                    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, typed);
                    QApplication::sendEvent(target, &release);
                }
            }
            if (desktop_->ended()) break;
        }
    } else if (c.verb == QLatin1String("key")) {
        if (!need(2)) return;
        vb::Form* f = nullptr;
        vb::Control* ctl = control(c, a[0], &f);
        QWidget* target = ctl ? ctl->widget() : (f ? f->widget() : nullptr);
        if (!target) return;
        auto code = keyCode(a[1]);
        if (!code) {
            fail(c, QStringLiteral("unknown key %1").arg(a[1]));
            return;
        }
        Qt::KeyboardModifiers mods;
        for (int i = 2; i < a.size(); ++i) {
            if (a[i] == QLatin1String("shift")) mods |= Qt::ShiftModifier;
            if (a[i] == QLatin1String("ctrl")) mods |= Qt::ControlModifier;
            if (a[i] == QLatin1String("alt")) mods |= Qt::AltModifier;
        }
        if (ctl) ctl->SetFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(*code), mods);
    } else if (c.verb == QLatin1String("close")) {
        if (!need(1)) return;
        if (vb::Form* f = form(a[0]))
            f->widget()->close();
        else
            fail(c, QStringLiteral("%1 is not loaded").arg(a[0]));
    } else if (c.verb == QLatin1String("answer")) {
        if (!need(1)) return;
        int answer = platform::answerFromName(a[0]);
        if (!answer)
            fail(c, QStringLiteral("unknown button %1").arg(a[0]));
        else
            desktop_->queueAnswer(answer);
    } else if (c.verb == QLatin1String("shot")) {
        // A picture of a window as the user would see it.
        if (!need(2)) return;
        vb::Form* f = form(a[0]);
        if (!f || !f->widget()->grab().save(path(a[1])))
            fail(c, QStringLiteral("cannot take a picture of %1").arg(a[0]));
    } else if (c.verb == QLatin1String("open-data")) {
        if (!need(1)) return;
        if (a[0] == QLatin1String("none") && !c.quoted[0]) {
            desktop_->queueOpenData(std::nullopt);
        } else {
            // A name in double quotes stays quoted, as the dialog may give it.
            QString file = a[0];
            const bool inQuotes = file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"'));
            if (inQuotes) file = QLatin1Char('"') + path(file.mid(1, file.size() - 2)) + QLatin1Char('"');
            else if (!file.isEmpty()) file = path(file);
            desktop_->queueOpenData(platform::Desktop::OpenDataChoice{file, a.value(1), a.value(2), a.value(3)});
        }
    } else if (c.verb == QLatin1String("save-as")) {
        if (!need(1)) return;
        desktop_->queueSaveAs(a[0] == QLatin1String("cancel") && !c.quoted[0] ? QString() : path(a[0]));
    } else if (c.verb == QLatin1String("delete")) {
        if (!need(1)) return;
        const QString p = path(a[0]);
        if (!QFileInfo(p).isFile() || !QFile::remove(p)) fail(c, QStringLiteral("cannot delete %1").arg(p));
    } else if (c.verb == QLatin1String("volume")) {
        if (!need(3)) return;
        bool ok = false;
        const int n = a[2].toInt(&ok);
        if (a[1] != QLatin1String("max-name") || !ok)
            fail(c, QStringLiteral("volume takes \"PATH\" max-name N"));
        else
            platform::setVolumeMaxName(path(a[0]), n);
    } else if (c.verb == QLatin1String("data-form")) {
        word::DataForm* form = word::DataForm::current();
        if (!form) {
            fail(c, QStringLiteral("no data form is open"));
        } else if (a.value(0) == QLatin1String("close") && !c.quoted.empty() && !c.quoted[0]) {
            platform::RaiseEvent([form] { form->finish(); });
        } else {
            platform::RaiseEvent([form, a] { form->addRecord(a); });
        }
    } else if (c.verb == QLatin1String("foreground")) {
        if (!need(1)) return;
        platform::HWND h = 0;
        if (a[0] == QLatin1String("help"))
            h = desktop_->help().window();
        else if (a[0] == QLatin1String("word"))
            h = word::Application::running() ? word::Application::running()->window() : 0;
        else if (a[0] == QLatin1String("dataform"))
            h = word::DataForm::current() ? word::DataForm::current()->handle() : 0;
        else if (vb::Form* f = form(a[0]))
            h = f->hWnd();
        if (!h || !wm.isWindow(h))
            fail(c, QStringLiteral("no window %1").arg(a[0]));
        else
            wm.setForeground(h);
    } else if (c.verb == QLatin1String("help")) {
        if (a.value(0) == QLatin1String("close"))
            desktop_->help().close();
        else if (a.value(0) == QLatin1String("foreign"))
            desktop_->help().openForeign(a.value(1, QStringLiteral("Ohje")));
        else
            fail(c, QStringLiteral("unknown help command"));
    } else if (c.verb == QLatin1String("wait")) {
        if (need(1)) desktop_->advance(a[0].toLongLong());
    } else if (c.verb == QLatin1String("expect")) {
        if (!need(2)) return;
        QString why;
        auto found = value(a[0], &why);
        if (!found)
            fail(c, QStringLiteral("%1: %2").arg(a[0], why));
        else if (*found != a[1])
            fail(c, QStringLiteral("%1 expected %2 found %3").arg(a[0], platform::logQuote(a[1]), platform::logQuote(*found)));
    }
}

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

QString Harness::pageOnScreen() const {
    platform::WindowManager& wm = desktop_->windows();
    const int screen = desktop_->screenHeight();
    for (platform::HWND h : wm.topLevels())
        for (vb::Form* f : vb::Forms::loaded())
            if (f->hWnd() == h && f->name() != QLatin1String("frmMain") && f->Visible() && f->Top() < screen)
                return f->name();
    return QStringLiteral("none");
}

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

std::optional<QString> Harness::value(const QString& path, QString* why) const {
    auto reason = [&](const QString& r) {
        if (why) *why = r;
        return std::nullopt;
    };
    if (path == QLatin1String("page")) return pageOnScreen();
    if (path == QLatin1String("ended")) return desktop_->ended() ? QStringLiteral("True") : QStringLiteral("False");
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
        if (path == QLatin1String("word.documents")) return QString::number(app ? app->documents().size() : 0);
        if (!app) return reason(QStringLiteral("the word processor is not running"));
        if (path == QLatin1String("word.title")) return app->windowOpen() ? desktop_->windows().title(app->window()) : QString();
        if (path == QLatin1String("word.enabled")) return desktop_->windows().isEnabled(app->window()) ? QStringLiteral("True") : QStringLiteral("False");
        if (path == QLatin1String("word.minimized")) return desktop_->windows().isIconic(app->window()) ? QStringLiteral("True") : QStringLiteral("False");
        if (path == QLatin1String("word.screen-updating")) return app->screenUpdating() ? QStringLiteral("True") : QStringLiteral("False");
        static const QString varPrefix = QStringLiteral("word.active.var(\"");
        if (path.startsWith(varPrefix) && path.endsWith(QLatin1String("\")"))) {
            if (!app->active()) return reason(QStringLiteral("no active document"));
            return app->active()->variable(path.mid(varPrefix.size(), path.size() - varPrefix.size() - 2));
        }
        return reason(QStringLiteral("unknown value"));
    }

    // PAGE.PROPERTY or PAGE.CONTROL.PROPERTY, a property optionally with (ARG).
    QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() < 2) return reason(QStringLiteral("unknown value"));
    vb::Form* f = vb::Forms::find(parts[0]);
    if (!f) return reason(QStringLiteral("%1 is not loaded").arg(parts[0]));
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
    QString prop = splitArg(parts.mid(2).join(QLatin1Char('.')), &arg);
    auto v = ctl->property(prop, arg);
    if (!v) return reason(QStringLiteral("%1 has no property %2").arg(parts[1], prop));
    return v;
}

}  // namespace harness

#include "platform/desktop.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <optional>
#include <utility>

#include "platform/clipboard.h"
#include "platform/help.h"
#include "platform/registry.h"
#include "platform/windows.h"

namespace platform {

namespace {
std::unique_ptr<Desktop>& current() {
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}
}  // namespace

Desktop::Desktop(std::unique_ptr<Registry> registry)
    : windows_(std::make_unique<WindowManager>()), registry_(std::move(registry)) {
    // The faces the layouts name, mapped to metric-compatible free ones where the machine has them.
    static const std::pair<const char*, QStringList> substitutes[] = {
        {"MS Sans Serif", {"Liberation Sans Narrow", "Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Small Fonts", {"Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    };
    registry_->setWriteObserver([this](HKEY root, const QString& key, const QString& name, const RegValue& v) {
        log(QStringLiteral("registry set %1 %2 %3 = %4")
                // Key paths keep their backslashes as they are, as the log has always shown them.
                .arg(Registry::rootName(root), logQuote(key).replace(QLatin1String("\\\\"), QLatin1String("\\")), logQuote(name),
                     v.type == REG_DWORD ? QString::number(v.number) : logQuote(v.text)));
    });
    for (const auto& [face, others] : substitutes)
        if (QFont::substitutes(QString::fromLatin1(face)).isEmpty()) QFont::insertSubstitutions(QString::fromLatin1(face), others);
}

Desktop::~Desktop() {
    // Destroyed by hand so that the viewer goes while the other members still exist.
    help_.reset();
}

// Dereferences without a check: code that may run when no desktop is installed, such as a late
// destructor, asks exists() first.
Desktop& Desktop::get() { return *current(); }
bool Desktop::exists() { return current() != nullptr; }
namespace {
// The font the application had before a desktop gave it the system's.
std::optional<QFont>& fontBefore() {
    static std::optional<QFont> font;
    return font;
}
}  // namespace

void Desktop::install(std::unique_ptr<Desktop> desktop) {
    // Qt's raster engine hands a large fill to helper threads and waits for them; for the
    // program's few windows the hand-over costs more than the fill, and on a busy machine many
    // times more. One helper at most (the program runs nothing else on the pool).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Windows draws menus, tool bars, message boxes and dialogs in its system font, MS Sans
    // Serif 8 pt, the font of the wizard's own pages too: one face for every window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!fontBefore()) fontBefore() = QApplication::font();
        QFont system(screenFace(QStringLiteral("MS Sans Serif")));
        system.setPointSizeF(8);
        QApplication::setFont(system);
    }
    current().reset();
    current() = std::move(desktop);
}
void Desktop::uninstall() {
    current().reset();
    if (fontBefore()) QApplication::setFont(*std::exchange(fontBefore(), std::nullopt));
}

QString screenFace(const QString& face) {
    // Without a GUI application there is no font database to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return face;
    static QHash<QString, QString> shown;
    if (const auto it = shown.constFind(face); it != shown.constEnd()) return *it;
    // The families as installed: hasFamily() would also count the font configuration's aliases,
    // which Qt's own matching does not.
    const QStringList installed = QFontDatabase::families();
    QString chosen = face;
    if (!installed.contains(face, Qt::CaseInsensitive))
        for (const QString& other : QFont::substitutes(face))
            if (installed.contains(other, Qt::CaseInsensitive)) {
                chosen = other;
                break;
            }
    shown.insert(face, chosen);
    return chosen;
}

HelpViewer& Desktop::help() {
    if (!help_) help_ = std::make_unique<HelpViewer>();
    return *help_;
}

Clipboard& Desktop::clipboard() {
    // Chosen at first use and kept, so a later change of isScripted does not alter the kind.
    if (!clipboard_) {
        if (isScripted())
            clipboard_ = std::make_unique<MemoryClipboard>();
        else
            clipboard_ = std::make_unique<SystemClipboard>();
    }
    return *clipboard_;
}

void Desktop::log(const QString& line) {
    if (logSink_) logSink_(line);
}

void Desktop::setPointer(Pointer p) {
    // An unchanged pointer is neither logged nor applied again.
    if (p == pointer_) return;
    pointer_ = p;
    log(p == Pointer::Hourglass ? QStringLiteral("pointer hourglass") : QStringLiteral("pointer default"));
    applyPointer(p);
}

int Desktop::messageBox(const QString& text, int style, const QString& title) {
    // A modal box runs a nested loop: handlers inside it start from the outermost level.
    int saved = eventDepth_;
    eventDepth_ = 0;
    int answer = askMessage(text, style, title);
    eventDepth_ = saved;
    log(QStringLiteral("message title=%1 style=%2 text=%3 -> %4")
            .arg(logQuote(title))
            .arg(style)
            .arg(logQuote(text), answerName(answer)));
    unwindIfEnded();
    return answer;
}

std::optional<Desktop::OpenDataChoice> Desktop::openDataDialog(const QString& folder, HWND owner) {
    int saved = eventDepth_;
    eventDepth_ = 0;
    auto choice = askOpenData(folder, owner);
    eventDepth_ = saved;
    if (!choice)
        log(QStringLiteral("open-data -> none"));
    else
        log(QStringLiteral("open-data -> %1 %2 %3 %4")
                .arg(logQuote(choice->path), logQuote(choice->connection), logQuote(choice->sql), logQuote(choice->sql1)));
    unwindIfEnded();
    return choice;
}

QString Desktop::saveAsDialog(const SaveAsRequest& request) {
    int saved = eventDepth_;
    eventDepth_ = 0;
    const QString path = askSaveAs(request);
    eventDepth_ = saved;
    log(QStringLiteral("save-as file=%1 filter=%2 folder=%3 -> %4")
            .arg(logQuote(request.fileName), logQuote(request.filter), logQuote(request.folder),
                 path.isEmpty() ? QStringLiteral("cancel") : logQuote(path)));
    unwindIfEnded();
    return path;
}

void Desktop::beep() {
    log(QStringLiteral("beep"));
    if (!isScripted()) QApplication::beep();
}

int Desktop::screenWidth() const {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the size falls back to 800 by 600 pixels, given in twips.
    return s ? s->size().width() * kTwipsPerPixel : 800 * kTwipsPerPixel;
}
int Desktop::screenHeight() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size().height() * kTwipsPerPixel : 600 * kTwipsPerPixel;
}

void Desktop::doEvents(const std::source_location& where) {
    unwindIfEnded();
    int saved = eventDepth_;
    eventDepth_ = 0;
    // A walk lets events run after each of its few steps; a wait calls from one place on and on.
    if (where.file_name() == lastSite_ && where.line() == lastLine_) {
        ++sameSite_;
    } else {
        lastSite_ = where.file_name();
        lastLine_ = where.line();
        sameSite_ = 0;
    }
    processEvents(sameSite_ >= kWaitCalls);
    if (!ended_ && waitHook_) waitHook_(where);
    eventDepth_ = saved;
    unwindIfEnded();
}

void Desktop::unwindIfEnded() const {
    // The word processor's own handlers go on after the wizard's run has ended.
    if (ended_ && !inApplication_) throw ProgramEnd{};
}

void Desktop::beginRun() {
    ended_ = false;
    endFinished_ = false;
}

void Desktop::requestStart(const QString& title) {
    if (startRequestHandler_) startRequestHandler_(title);
}

// Can be called again after the program has ended: it logs just the first time but throws on each
// call, so it does not return.
void Desktop::end() {
    if (!ended_) {
        ended_ = true;
        log(QStringLiteral("end"));
    }
    throw ProgramEnd{};
}

void Desktop::finishEnd() {
    if (endFinished_) return;
    // Set before the handler runs, so a call from inside it returns at once.
    endFinished_ = true;
    if (endHandler_) endHandler_();
}

QString answerName(int answer) {
    switch (answer) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDABORT: return QStringLiteral("Abort");
    case IDRETRY: return QStringLiteral("Retry");
    case IDIGNORE: return QStringLiteral("Ignore");
    case IDYES: return QStringLiteral("Yes");
    case IDNO: return QStringLiteral("No");
    }
    // Other answers are shown as digits; answerFromName does not read digits back and gives 0 for
    // them.
    return QString::number(answer);
}

int answerFromName(const QString& name) {
    for (int a : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (answerName(a).compare(name, Qt::CaseInsensitive) == 0) return a;
    return 0;
}

std::vector<int> styleButtons(int style) {
    // The low four bits choose the buttons and the rest is masked off, so MB_YESNO combined with
    // an icon flag still gives Yes and No.
    switch (style & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Takes the parts in pairs of description and patterns: "Text (*.txt)|*.txt;*.log|All|*.*" becomes
// "Text (*.txt *.log);;All (*.*)". A last part without a partner is dropped, and an empty
// description is replaced by its patterns.
QString qtFileFilter(const QString& commonDialogFilter) {
    const QStringList parts = commonDialogFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i].trimmed();
        // Qt reads the patterns from the description's parentheses: they must be the real ones.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && name.endsWith(QLatin1Char(')'))) name = name.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? patterns : name, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString filterExtension(const QString& commonDialogFilter, int index) {
    const QStringList parts = commonDialogFilter.split(QLatin1Char('|'));
    const QString patterns = parts.value(2 * index + 1).trimmed();
    const QString first = patterns.section(QLatin1Char(';'), 0, 0).trimmed();
    const QString ext = first.startsWith(QLatin1String("*.")) ? first.mid(2) : QString();
    return ext.contains(QLatin1Char('?')) || ext.contains(QLatin1Char('*')) ? QString() : ext;
}

// Escapes carriage returns and line feeds so a value does not split a log line, and quotes and
// backslashes so the end of the value stays clear. Other control characters become two hex digits:
// 0x1B is written \x1B.
QString logQuote(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

}  // namespace platform

/*
 * Shows one topic of a text help file at a time in a desktop window. On each HELP_CONTEXT,
 * winHelp() reads and parses the file anew, looks the topic up by number and puts it, or an error
 * text, into one window that later calls reuse. HelpViewer owns the widget and holds the window's
 * handle: ensureWindow() makes whichever is missing, and destroyWindow() lets both go, for
 * HELP_QUIT, close() and the destructor alike.
 */
#include "platform/help.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/windows.h"

namespace platform {

namespace {

// A help file is text of a few hundred kilobytes; anything far larger is no help file.
constexpr qint64 kMaxHelpFileBytes = 16 * 1024 * 1024;

// The viewer's window; closing it by its close button removes it from the desktop.
class HelpWindow : public QTextBrowser {
public:
    explicit HelpWindow(HelpViewer* owner) : owner_(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        resize(420, 360);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        owner_->close();
    }

private:
    HelpViewer* owner_;
};

}  // namespace

// A later topic with the same number replaces the earlier one. Text before the first topic belongs
// to none and is dropped.
std::map<quint32, HelpTopic> parseHelpFile(const QString& text) {
    std::map<quint32, HelpTopic> topics;
    HelpTopic* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A carriage return left on a blank line would hide the paragraph break that winHelp()
        // splits the body at.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('@'))) {
            int space = line.indexOf(QLatin1Char(' '));
            // In "@12 Printing" space is 3, so the two characters "12" are taken; without a space,
            // -1 takes the rest of the line and the title stays empty.
            QString number = line.mid(1, space < 0 ? -1 : space - 1);
            bool ok = false;
            quint32 context = number.toUInt(&ok);
            if (!ok) {
                // With no current topic, the lines under a bad number are skipped instead of
                // joining the topic before.
                current = nullptr;
                continue;
            }
            current = &topics[context];
            current->title = space < 0 ? QString() : line.mid(space + 1).trimmed();
            current->body.clear();
            continue;
        }
        if (current) {
            if (!current->body.isEmpty()) current->body += QLatin1Char('\n');
            current->body += line;
        }
    }
    for (auto& [context, topic] : topics) topic.body = topic.body.trimmed();
    return topics;
}

HelpViewer::HelpViewer() = default;
HelpViewer::~HelpViewer() { destroyWindow(); }

void HelpViewer::ensureWindow(const QString& caption) {
    if (!view_) view_ = new HelpWindow(this);
    WindowManager& wm = Desktop::get().windows();
    // The window manager may no longer know the handle while the widget lives on; the widget then
    // gets a new window.
    if (!window_ || !wm.isWindow(window_)) window_ = wm.create(kHelpWindowClass, caption, view_);
    wm.setTitle(window_, caption);
}

void HelpViewer::destroyWindow() {
    // The destructor may run when there is no desktop any more, and so no window manager to tell.
    if (window_ && Desktop::exists()) Desktop::get().windows().destroy(window_);
    window_ = 0;
    context_ = 0;
    delete view_;
    view_ = nullptr;
}

int HelpViewer::winHelp(HWND /*owner*/, const QString& fileSpec, int command, quint32 data) {
    Desktop& desktop = Desktop::get();
    int cut = fileSpec.indexOf(QLatin1Char('>'));
    QString path = cut < 0 ? fileSpec : fileSpec.left(cut);
    if (command == HELP_QUIT) {
        desktop.log(QStringLiteral("help quit"));
        destroyWindow();
        return 1;
    }
    if (command != HELP_CONTEXT) return 0;
    desktop.log(QStringLiteral("help context=%1").arg(data));

    QString title;
    QString body;
    ReadError why = ReadError::None;
    const QByteArray text = readRegularFile(path, kMaxHelpFileBytes, &why);
    if (why != ReadError::None) {
        // As WinHelp did, the viewer itself tells that the file cannot be read.
        title = QStringLiteral("Ohje");
        body = QStringLiteral("Ohjetiedostoa %1 ei voi avata.").arg(QFileInfo(path).fileName());
    } else {
        auto topics = parseHelpFile(QString::fromUtf8(text));
        auto it = topics.find(data);
        // An unknown topic, like an unreadable file, still opens the window and returns 1.
        if (it == topics.end()) {
            title = QStringLiteral("Ohje");
            body = QStringLiteral("Ohjeaihetta %1 ei löydy.").arg(data);
        } else {
            title = it->second.title;
            body = it->second.body;
        }
    }
    ensureWindow(title);
    context_ = data;
    QString html = QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped());
    // Blank lines part the paragraphs; a single line break within one shows as a space in HTML.
    for (const QString& para : body.split(QStringLiteral("\n\n")))
        html += QStringLiteral("<p>%1</p>").arg(para.toHtmlEscaped());
    view_->setHtml(html);
    view_->setWindowTitle(title);
    WindowManager& wm = desktop.windows();
    wm.setVisible(window_, true);
    wm.setForeground(window_);
    return 1;
}

// Reads no file and leaves context_ as it was; the title serves as the text too.
void HelpViewer::openForeign(const QString& title) {
    ensureWindow(title);
    view_->setPlainText(title);
    Desktop::get().windows().setVisible(window_, true);
}

QString HelpViewer::shownTitle() const { return window_ ? Desktop::get().windows().title(window_) : QString(); }
QString HelpViewer::shownText() const { return view_ ? view_->toPlainText() : QString(); }

void HelpViewer::close() {
    if (!window_) return;
    Desktop::get().log(QStringLiteral("help closed"));
    destroyWindow();
}

}  // namespace platform

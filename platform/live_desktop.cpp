#include "platform/live_desktop.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/windows.h"

namespace platform {

namespace {
QElapsedTimer& clock() {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer;
}
}  // namespace

QString liveRegistryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orlix-wizard/registry.json");
}

LiveDesktop::LiveDesktop()
    : Desktop(std::make_unique<Registry>(std::make_unique<FileRegistryStore>(liveRegistryPath()))) {
    windows().setFollowQtActivation(true);
}

LiveDesktop::~LiveDesktop() {
    for (auto& [id, t] : timers_) delete t;
    listener_.reset();
    if (guardFile_ >= 0) ::close(guardFile_);
}

qint64 LiveDesktop::now() const { return clock().elapsed(); }

int LiveDesktop::startTimer(int intervalMs, std::function<void()> onTick) {
    int id = nextTimer_++;
    auto* timer = new QTimer;
    timer->setInterval(std::max(1, intervalMs));
    QObject::connect(timer, &QTimer::timeout, timer, [tick = std::move(onTick)] { tick(); });
    timer->start();
    timers_[id] = timer;
    return id;
}

void LiveDesktop::stopTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

// The built-in PDF printer is always there beside the machine's own, which are asked for only
// when the user prints (asking the print system costs a start-up its connection).
bool LiveDesktop::printerInstalled() const { return true; }

namespace {

// The machine's font families as a person knows them: Qt names a family that several foundries
// make "Family [Foundry]", once for each; the family is one face to the user, and Qt finds it
// by its bare name. Each with the name Qt gave it first, to ask Qt about.
std::vector<std::pair<QString, QString>> userFamilies() {
    std::vector<std::pair<QString, QString>> out;
    QSet<QString> seen;
    for (const QString& family : QFontDatabase::families()) {
        QString bare = family;
        if (bare.endsWith(QLatin1Char(']'))) {
            const qsizetype open = bare.lastIndexOf(QStringLiteral(" ["));
            if (open > 0) bare.truncate(open);
        }
        if (!seen.contains(bare)) {
            seen.insert(bare);
            out.emplace_back(bare, family);
        }
    }
    return out;
}

}  // namespace

QStringList LiveDesktop::fontFamilies() const {
    QStringList out;
    for (const auto& [bare, family] : userFamilies()) out << bare;
    return out;
}

std::vector<FontFamilyInfo> LiveDesktop::enumerateFonts() const {
    std::vector<FontFamilyInfo> out;
    for (const auto& [bare, family] : userFamilies()) {
        const bool symbol = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
        out.push_back({bare, symbol ? 2 : 0, !QFontDatabase::isScalable(family)});
    }
    return out;
}

// The printers print through Qt with the same fonts as the screen.
int LiveDesktop::printerFontCount() const { return static_cast<int>(userFamilies().size()); }

bool LiveDesktop::otherInstanceRunning() {
    // Decided once this process runs as the instance: a fresh wizard it runs later is that one.
    if (guard_ != Guard::Unknown) return false;
    const QString name = instanceSocketPath();
    // Without a folder that only this user can reach there is no safe place to look or listen:
    // the wizard runs as the only one.
    if (name.isEmpty()) {
        guard_ = Guard::None;
        return false;
    }
    const Guard guard = takeGuard(name + QStringLiteral(".lock"));
    if (guard == Guard::Others) return true;
    if (guard == Guard::None) {
        // Nothing to lock with: a socket that answers is a running wizard's, and nothing of it
        // is removed; otherwise this one runs alone, without listening.
        if (const int probe = connectToInstance(name); probe >= 0) {
            ::close(probe);
            return true;
        }
    }
    guard_ = guard;
    if (guard == Guard::Ours) listen(name);
    return false;
}

LiveDesktop::Guard LiveDesktop::takeGuard(const QString& lockFile) {
    // No link and nobody else's file: the folder is this user's alone, and so must the lock be.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Guard::None;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return Guard::None;
    }
    // Held until the process ends; the system releases it when the process dies, however.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        return why == EWOULDBLOCK ? Guard::Others : Guard::None;
    }
    guardFile_ = fd;
    return Guard::Ours;
}

void LiveDesktop::listen(const QString& name) {
    if (listener_) return;
    listener_ = std::make_unique<InstanceListener>([this](const QString& title) { requestStart(title); });
    if (!listener_->listen(name)) qWarning("orlix-wizard: cannot listen for later starts at %s", qPrintable(name));
}

bool LiveDesktop::bringOtherInstanceToFront(const QString& title) {
    const QString name = instanceSocketPath();
    if (name.isEmpty()) return true;
    // The process that holds the guard may be a moment away from listening.
    QElapsedTimer waited;
    waited.start();
    bool answered = false;
    while (!answered && waited.elapsed() < 5000) {
        const int socket = connectToInstance(name);
        if (socket >= 0) {
            answered = askInstance(socket, title.toUtf8(), 3000).trimmed() == "started";
            ::close(socket);
            if (answered) break;
        }
        QThread::msleep(100);
    }
    if (answered) return true;
    messageBox(QStringLiteral("%1 on jo käynnissä, mutta se ei vastaa. Sulje se ja käynnistä ohjattu toiminto uudelleen.")
                   .arg(title),
               MB_OK | MB_ICONEXCLAMATION, title);
    return false;
}

QString wrappableText(const QString& text) {
    // A box wraps its text at blanks only, and a long path has none: it may break after a
    // separator, or every 40 characters of a run that has none, where nothing shows.
    constexpr int kRun = 40;
    const QChar zeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0, sinceBreak = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out += c;
        if (c.isSpace()) {
            run = sinceBreak = 0;
            continue;
        }
        ++run;
        ++sinceBreak;
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') ||
                               c == QLatin1Char('-') || c == QLatin1Char('.');
        const bool more = i + 1 < text.size() && !text[i + 1].isSpace() && !text[i + 1].isLowSurrogate();
        if (more && run > 12 && (separator || sinceBreak >= kRun)) {
            out += zeroWidthSpace;
            sinceBreak = 0;
        }
    }
    return out;
}

int LiveDesktop::askMessage(const QString& text, int style, const QString& title) {
    QMessageBox box;
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);  // paths and values the data holds are shown as they are
    box.setText(wrappableText(text));
    switch (style & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::map<QAbstractButton*, int> answers;
    bool first = true;
    for (int answer : styleButtons(style)) {
        // The system's own button texts, in the language of the texts: a question that says
        // "napsauta Ei" must have a button that reads "Ei".
        struct Button {
            int answer;
            QMessageBox::StandardButton standard;
            const char* text;
        };
        static const Button kButtons[] = {
            {IDOK, QMessageBox::Ok, "OK"},          {IDCANCEL, QMessageBox::Cancel, "Peruuta"},
            {IDABORT, QMessageBox::Abort, "&Keskeytä"}, {IDRETRY, QMessageBox::Retry, "&Yritä uudelleen"},
            {IDIGNORE, QMessageBox::Ignore, "&Ohita"},  {IDYES, QMessageBox::Yes, "&Kyllä"},
            {IDNO, QMessageBox::No, "&Ei"},
        };
        const Button* kind = &kButtons[0];
        for (const Button& k : kButtons)
            if (k.answer == answer) kind = &k;
        QPushButton* b = box.addButton(kind->standard);
        b->setText(QString::fromUtf8(kind->text));
        answers[b] = answer;
        if (first) box.setDefaultButton(b);
        first = false;
    }
    if (style & MB_SYSTEMMODAL) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    bool hadOverride = overrideCursor_;
    if (hadOverride) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (hadOverride) QApplication::restoreOverrideCursor();
    auto it = answers.find(box.clickedButton());
    if (it != answers.end()) return it->second;
    // Closed by Esc or its close button: the cancel answer where the box has one.
    std::vector<int> buttons = styleButtons(style);
    for (int a : {IDCANCEL, IDNO})
        if (std::find(buttons.begin(), buttons.end(), a) != buttons.end()) return a;
    return buttons.front();
}

std::optional<Desktop::OpenDataChoice> LiveDesktop::askOpenData(const QString& folder, HWND owner) {
    // Qt's own dialog, in front of the window it belongs to; it takes existing files only.
    QFileDialog dialog(windows().widgetOf(owner), QStringLiteral("Avaa tietolähde"), folder,
                       QStringLiteral("Tietolähteet (*.doc *.rtf *.txt *.csv *.tab);;Kaikki tiedostot (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return OpenDataChoice{dialog.selectedFiles().front(), {}, {}, {}};
}

QString LiveDesktop::askSaveAs(const SaveAsRequest& request) {
    QFileDialog dialog(windows().widgetOf(request.owner), QString(), request.folder, qtFileFilter(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The caller asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.appendFilterExtension) {
        const QStringList filters = qtFileFilter(request.filter).split(QStringLiteral(";;"));
        auto follow = [&dialog, &request, filters](const QString& chosen) {
            dialog.setDefaultSuffix(filterExtension(request.filter, static_cast<int>(filters.indexOf(chosen))));
        };
        follow(filters.value(0));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

void LiveDesktop::applyPointer(Pointer p) {
    if (p == Pointer::Hourglass && !overrideCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        overrideCursor_ = true;
    } else if (p == Pointer::Default && overrideCursor_) {
        QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
    }
}

void LiveDesktop::processEvents(bool waiting) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A wait loop calls this over and over: give the machine a breath between rounds.
    if (waiting) QThread::msleep(2);
}

}  // namespace platform

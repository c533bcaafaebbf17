#include "platform/live_desktop.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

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
    delete server_;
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

int LiveDesktop::printerCount() const {
    // The built-in PDF printer is always there beside the machine's own.
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size()) + 1;
}

QStringList LiveDesktop::fontFamilies() const { return QFontDatabase::families(); }

std::vector<FontFamilyInfo> LiveDesktop::enumerateFonts() const {
    std::vector<FontFamilyInfo> out;
    for (const QString& family : QFontDatabase::families()) {
        const bool symbol = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
        out.push_back({family, symbol ? 2 : 0, !QFontDatabase::isScalable(family)});
    }
    return out;
}

// The printers print through Qt with the same fonts as the screen.
int LiveDesktop::printerFontCount() const { return static_cast<int>(QFontDatabase::families().size()); }

bool LiveDesktop::otherInstanceRunning() {
    const QString name = instanceSocketPath();
    // Without a folder that only this user can reach there is no safe place to look or listen:
    // the wizard runs as the only one.
    if (name.isEmpty()) return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        const bool ours = peerIsSameUser(probe.socketDescriptor());
        probe.disconnectFromServer();
        if (ours) return true;
    }
    listen(name);
    return false;
}

void LiveDesktop::listen(const QString& name) {
    if (server_) return;
    server_ = new QLocalServer;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        QLocalServer::removeServer(name);  // left behind by a crashed run
        server_->listen(name);
    }
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            // Only another start of the wizard by this user may ask for anything.
            if (!peerIsSameUser(peer->socketDescriptor())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                // One request: bring the window with this title to the front.
                if (!peer->canReadLine()) return;
                QString title = QString::fromUtf8(peer->readLine()).trimmed();
                WindowManager& wm = windows();
                for (HWND h : wm.topLevels())
                    if (wm.isVisible(h) && wm.title(h) == title) {
                        if (QWidget* w = wm.widgetOf(h)) {
                            w->showNormal();
                            w->raise();
                            w->activateWindow();
                        }
                        wm.setForeground(h);
                        break;
                    }
                peer->disconnectFromServer();
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
}

void LiveDesktop::bringOtherInstanceToFront(const QString& title) {
    const QString name = instanceSocketPath();
    if (name.isEmpty()) return;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000) || !peerIsSameUser(socket.socketDescriptor())) return;
    socket.write(title.toUtf8() + '\n');
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
}

int LiveDesktop::askMessage(const QString& text, int style, const QString& title) {
    QMessageBox box;
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);  // paths and values the data holds are shown as they are
    box.setText(text);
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

void LiveDesktop::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A wait loop calls this over and over: give the machine a breath between rounds.
    QThread::msleep(2);
}

}  // namespace platform

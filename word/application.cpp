/*
 * Keeps the one running word processor behind a process-wide pointer and moves its documents and
 * settings between memory, disk and registry. start() creates the application with a blank
 * document and opens its window at once or from a timer; quit() empties the pointer and takes the
 * windows down. Changes to a document's content raise its revision, which pages() and
 * DocumentEditor compare with the revision they last worked on. Changes of title or active
 * document reach the window and the preview through refresh(), which does nothing until the window
 * exists.
 */
#include "word/application.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringTokenizer>

#include "platform/automation.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/windows.h"
#include "word/mainwindow.h"
#include "word/preview.h"

namespace word {

namespace {
std::unique_ptr<Application>& instance() {
    static std::unique_ptr<Application> app;
    return app;
}
}  // namespace

std::set<int>& failingCommands() {
    static std::set<int> ids;
    return ids;
}

// A value may be stored as text or as a number; sz gives both back as text, and nothing when the
// value is absent.
Settings readSettings() {
    Settings s;
    platform::Registry& reg = platform::Desktop::get().registry();
    auto sz = [&](const QString& name) -> std::optional<QString> {
        auto v = reg.get(platform::HKEY_CURRENT_USER, kSettingsKey, name);
        if (!v) return std::nullopt;
        return v->type == platform::REG_SZ ? v->text : QString::number(v->number);
    };
    if (auto v = sz(QStringLiteral("Version"))) s.version = v->toInt() == 7 ? 7 : 8;
    // Without a setting, the user's documents folder; where the account has none, the home
    // folder, so that a list can be saved where the wizard looks first.
    s.documentFolder = sz(QStringLiteral("DocumentFolder")).value_or([] {
        // Worked out on every call, since the argument of value_or is evaluated even when the
        // setting exists. A setting that is present but empty is kept empty.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileInfo(documents).isDir() ? documents : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }());
    s.userAddress = sz(QStringLiteral("UserAddress")).value_or(QString());
    if (auto v = sz(QStringLiteral("SmartCutPaste"))) s.smartCutPaste = v->toInt() != 0;
    return s;
}

void writeSettings(const Settings& s) {
    platform::Registry& reg = platform::Desktop::get().registry();
    auto put = [&](const QString& name, const QString& value) {
        reg.put(platform::HKEY_CURRENT_USER, kSettingsKey, name, platform::RegValue{platform::REG_SZ, value, 0});
    };
    put(QStringLiteral("Version"), QString::number(s.version));
    put(QStringLiteral("DocumentFolder"), s.documentFolder);
    put(QStringLiteral("UserAddress"), s.userAddress);
    put(QStringLiteral("SmartCutPaste"), s.smartCutPaste ? QStringLiteral("1") : QStringLiteral("0"));
}

// Tells the Editor whether the body is still in the shape the last editor left. If that one ended
// at revision 5 and edit() has since made it 6, the body is shaped again. shapedAt_ starts at the
// highest value, so a new document at revision 0 counts as unshaped.
DocumentEditor::DocumentEditor(Document& doc)
    : Editor(doc.content_, doc.selection, doc.shapedAt_ == doc.revision_), doc_(doc) {}

// However many edits were made, the revision rises by one. It must rise before shapedAt_ copies
// it, or the next editor would find the two unequal and shape the body again for nothing.
DocumentEditor::~DocumentEditor() {
    if (changed()) ++doc_.revision_;
    doc_.shapedAt_ = doc_.revision_;
}

QString Document::variable(const QString& name) const {
    for (const auto& [n, v] : content_.variables)
        if (QString::fromStdU16String(n).compare(name, Qt::CaseInsensitive) == 0) return QString::fromStdU16String(v);
    return QString();
}

void Document::setVariable(const QString& name, const QString& value) {
    for (auto& [n, v] : content_.variables)
        if (QString::fromStdU16String(n).compare(name, Qt::CaseInsensitive) == 0) {
            v = value.toStdU16String();
            return;
        }
    content_.variables.emplace_back(name.toStdU16String(), value.toStdU16String());
}

// The document holds the layout only weakly: it is freed with its last holder, and the next call
// lays the pages out anew. pagesAt_ is checked as well because a view may still hold the layout of
// an earlier revision.
std::shared_ptr<const PageRenderer> Document::pages() const {
    if (auto shared = pages_.lock(); shared && pagesAt_ == revision_) return shared;
    auto laidOut = std::make_shared<const PageRenderer>(content_);
    pages_ = laidOut;
    pagesAt_ = revision_;
    return laidOut;
}

Application* Application::running() { return instance().get(); }

Application::Application() : settings_(readSettings()) {}

Application& Application::start(int delayMs) {
    if (Application* app = running()) {
        if (app->windowOpen()) platform::Desktop::get().windows().setForeground(app->window_);
        return *app;
    }
    // The pointer is set before the first document is made, so running() already finds the
    // application. The constructor is private, which rules out make_unique.
    instance().reset(new Application());
    Application& app = *instance();
    // Word starts with one blank document.
    app.newDocument();
    platform::Desktop& desktop = platform::Desktop::get();
    if (delayMs <= 0) {
        app.openWindow();
    } else {
        // The callback asks running() instead of capturing the application, so it finds null after
        // a quit. Clearing openTimer_ tells quit() that no timer is left to stop.
        app.openTimer_ = desktop.startTimer(delayMs, [] {
            Application* a = running();
            if (!a) return;
            platform::Desktop::get().stopTimer(a->openTimer_);
            a->openTimer_ = 0;
            a->openWindow();
        });
    }
    return app;
}

void Application::openWindow() {
    widget_ = new MainWindow;
    platform::WindowManager& wm = platform::Desktop::get().windows();
    window_ = wm.create(windowClass(), title(), widget_);
    // The listener captures this, so quit() has to remove it before the object goes.
    enableListener_ = wm.addEnableListener([this](platform::HWND h, bool enabled) {
        if (h == window_)
            platform::Desktop::get().log(enabled ? QStringLiteral("word window enabled=yes")
                                                 : QStringLiteral("word window enabled=no"));
    });
    refresh();
    wm.showWindow(window_, platform::SW_SHOWNORMAL);
    wm.setForeground(window_);
}

// The pointer is emptied first: running() is null during the teardown and a nested quit() returns
// at once, while the local owner keeps the object alive to the end. Unlike endPrintPreview(), this
// leaves the document's "PrintPreview" variable alone.
void Application::quit() {
    std::unique_ptr<Application> app = std::move(instance());
    if (!app) return;
    platform::Desktop& desktop = platform::Desktop::get();
    if (app->openTimer_) desktop.stopTimer(app->openTimer_);
    app->previewed_ = nullptr;
    if (PrintPreview* preview = std::exchange(app->preview_, nullptr)) preview->dismiss();
    if (app->enableListener_) desktop.windows().removeEnableListener(app->enableListener_);
    if (app->window_) {
        desktop.log(QStringLiteral("word closed"));
        desktop.windows().destroy(app->window_);
    }
    if (app->widget_) {
        app->widget_->hide();
        // Deleted from the event loop, so a quit that began in one of the widget's own handlers
        // can still return through it.
        app->widget_->deleteLater();
    }
}

QString Application::windowClass() const {
    return settings_.version == 7 ? QStringLiteral("OpusApp") : QStringLiteral("_WwA");
}

QString Application::title() const {
    if (!active_) return kProgramName;
    return kProgramName + QStringLiteral(" - ") + active_->name + (previewed_ ? QStringLiteral(" (Esikatselu)") : QString());
}

Document* Application::active() { return active_; }

Document& Application::newDocument() {
    auto doc = std::make_shared<Document>();
    doc->name = QStringLiteral("Asiakirja%1").arg(nextNumber_++);
    Document* d = doc.get();
    // Growing the vector moves the shared pointers, not the documents, so raw pointers such as
    // active_ stay valid.
    documents_.push_back(std::move(doc));
    activate(d);
    return *d;
}

// Compares addresses without following the pointer, so null or a document already closed simply
// gives null.
std::shared_ptr<Document> Application::shared(const Document* doc) const {
    for (const auto& d : documents_)
        if (d.get() == doc) return d;
    return nullptr;
}

void Application::activate(Document* doc) {
    active_ = doc;
    refresh();
}

void Application::closeActive() { close(active_); }

void Application::close(Document* doc) {
    if (!doc || !shared(doc)) return;
    // The preview must end while the document is still held, as endPrintPreview() reads and sets
    // its variable.
    if (previewed_ == doc) endPrintPreview();
    std::erase_if(documents_, [&](const auto& d) { return d.get() == doc; });
    if (active_ == doc) active_ = documents_.empty() ? nullptr : documents_.back().get();
    refresh();
}

// Switching off counts up, but one switch on clears the whole count: off, off, on leaves updating
// on. The views are frozen or released only when the state really changes.
void Application::setScreenUpdating(bool on) {
    const bool was = screenUpdating();
    if (on)
        screenUpdatingOff_ = 0;
    else
        ++screenUpdatingOff_;
    // The screen keeps what it showed while updating is off, whatever the documents become.
    if (was != screenUpdating()) {
        if (widget_) widget_->setFrozen(!on);
        if (preview_) preview_->setFrozen(!on);
    }
    refresh();
}

void Application::refresh() {
    if (!window_) return;
    // The title follows even while screen updating is off; only the pages wait.
    platform::Desktop::get().windows().setTitle(window_, title());
    if (!screenUpdating()) return;
    if (widget_) widget_->showDocument(shared(active_));
    if (preview_ && previewed_) preview_->showDocument(shared(previewed_));
}

void Application::startPrintPreview() {
    if (previewed_ || !active_) return;
    // The title changes before the window comes to the front, as the wizard's wait watches it.
    previewed_ = active_;
    platform::Desktop::get().log(QStringLiteral("word print preview on"));
    refresh();
    preview_ = new PrintPreview(shared(previewed_), widget_, window_);
}

void Application::endPrintPreview() {
    if (!previewed_) return;
    // Both members are cleared before anything else runs, so title() drops its suffix in the
    // refresh below and a nested call returns at once.
    Document* doc = std::exchange(previewed_, nullptr);
    PrintPreview* preview = std::exchange(preview_, nullptr);
    // The wizard's template signals the end; the title then comes back in the same step.
    if (doc->variable(QStringLiteral("PrintPreview")) == QLatin1String("0"))
        doc->setVariable(QStringLiteral("PrintPreview"), QStringLiteral("1"));
    platform::Desktop::get().log(QStringLiteral("word print preview off"));
    refresh();
    if (preview) preview->dismiss();
}

QWidget* Application::windowWidget() const { return widget_; }

platform::HWND Application::previewWindow() const { return preview_ ? preview_->handle() : 0; }

namespace {

// Plain text: one paragraph a line, within the bounds of a document.
std::optional<rtf::Document> readPlainText(const QByteArray& bytes, SourceError* error) {
    rtf::Document doc;
    rtf::ModelBudget budget(static_cast<std::size_t>(bytes.size()));
    QString textContent = decodeText(bytes);
    textContent.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QStringView line : QStringTokenizer(textContent, u'\n')) {
        // Charged before the paragraph is built, at two bytes a UTF-16 unit: 40 characters cost 80
        // plus the fixed part. Blank lines pay the fixed part too, so a file of bare newlines is
        // also bounded.
        if (!budget.charge(rtf::ModelBudget::kParagraph + rtf::ModelBudget::kRun + 2 * static_cast<std::size_t>(line.size()))) {
            if (error) *error = SourceError::TooBig;
            return std::nullopt;
        }
        rtf::Paragraph p;
        if (!line.isEmpty()) p.runs.push_back(rtf::Run{line.toString().toStdU16String()});
        doc.blocks.emplace_back(p);
    }
    // A closing newline ends the last line and starts no new one: "a\nb\n" splits into "a", "b"
    // and "", and the empty piece is dropped. Only one goes, so "a\n\n" keeps a blank paragraph.
    if (!doc.blocks.empty() && std::get<rtf::Paragraph>(doc.blocks.back()).runs.empty()) doc.blocks.pop_back();
    if (error) *error = SourceError::None;
    return doc;
}

}  // namespace

std::optional<rtf::Document> readDocumentFile(const QString& file, SourceError* error) {
    // A regular file of RTF or text only: never a FIFO or a device, never binary bytes, and
    // within the bounds of a document.
    SourceError why = SourceError::None;
    const QByteArray bytes = readRegularFile(file, kMaxDataFileBytes, &why);
    if (why == SourceError::None && !isRtfBytes(bytes) && !looksLikeText(bytes)) why = SourceError::NotText;
    std::optional<rtf::Document> doc;
    if (why == SourceError::None && isRtfBytes(bytes)) {
        // Kept with its source: a save writes back what the word processor does not show.
        doc = rtf::readKeepingSourceWithinBounds(bytes.toStdString());
        if (!doc) why = SourceError::TooBig;
    } else if (why == SourceError::None) {
        doc = readPlainText(bytes, &why);
    }
    if (error) *error = why;
    return doc;
}

// The path is taken by value: were it a reference to doc.path, the assignment below would change
// it before the name and the log line are made from it.
bool saveDocumentAs(Document& doc, QString path) {
    if (path.isEmpty() || !writeDocumentFile(doc.content(), path)) return false;
    doc.path = QFileInfo(path).absoluteFilePath();
    doc.name = QFileInfo(path).fileName();
    doc.modified = false;
    platform::Desktop::get().log(QStringLiteral("document saved %1").arg(platform::logQuote(path)));
    if (Application* app = Application::running()) app->refresh();
    return true;
}

bool writeDocumentFile(const rtf::Document& doc, const QString& file) {
    const std::string bytes = rtf::write(doc);
    // fromRawData borrows the string's memory without copying it, so bytes must outlive the call.
    return platform::saveWholeFile(file, QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace word

#include "word/application.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTextEdit>

#include "platform/automation.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/windows.h"

namespace word {

class MainWindow : public QMainWindow {
public:
    MainWindow() {
        view_ = new QTextEdit(this);
        view_->setReadOnly(true);
        setCentralWidget(view_);
        resize(760, 560);
    }
    void show(const Document* doc) {
        if (!doc) {
            view_->clear();
            return;
        }
        view_->setPlainText(QString::fromStdU16String(doc->content.plainText()));
    }

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::EnabledChange)
            platform::Desktop::get().log(isEnabled() ? QStringLiteral("word window enabled=yes")
                                                     : QStringLiteral("word window enabled=no"));
        QMainWindow::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        platform::RaiseEvent([] { Application::quit(); });
    }

private:
    QTextEdit* view_;
};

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

Settings readSettings() {
    Settings s;
    platform::Registry& reg = platform::Desktop::get().registry();
    auto sz = [&](const QString& name) -> std::optional<QString> {
        auto v = reg.get(platform::HKEY_CURRENT_USER, kSettingsKey, name);
        if (!v) return std::nullopt;
        return v->type == platform::REG_SZ ? v->text : QString::number(v->number);
    };
    if (auto v = sz(QStringLiteral("Version"))) s.version = v->toInt() == 7 ? 7 : 8;
    s.documentFolder = sz(QStringLiteral("DocumentFolder"))
                           .value_or(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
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

QString Document::variable(const QString& name) const {
    for (const auto& [n, v] : content.variables)
        if (QString::fromStdU16String(n).compare(name, Qt::CaseInsensitive) == 0) return QString::fromStdU16String(v);
    return QString();
}

void Document::setVariable(const QString& name, const QString& value) {
    for (auto& [n, v] : content.variables)
        if (QString::fromStdU16String(n).compare(name, Qt::CaseInsensitive) == 0) {
            v = value.toStdU16String();
            return;
        }
    content.variables.emplace_back(name.toStdU16String(), value.toStdU16String());
}

Application* Application::running() { return instance().get(); }

Application::Application() : settings_(readSettings()) {}

Application& Application::start(int delayMs) {
    if (Application* app = running()) {
        if (app->windowOpen()) platform::Desktop::get().windows().setForeground(app->window_);
        return *app;
    }
    instance().reset(new Application());
    Application& app = *instance();
    // Word starts with one blank document.
    app.newDocument();
    platform::Desktop& desktop = platform::Desktop::get();
    if (delayMs <= 0) {
        app.openWindow();
    } else {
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
    refresh();
    wm.showWindow(window_, platform::SW_SHOWNORMAL);
    wm.setForeground(window_);
}

void Application::quit() {
    std::unique_ptr<Application> app = std::move(instance());
    if (!app) return;
    platform::Desktop& desktop = platform::Desktop::get();
    if (app->openTimer_) desktop.stopTimer(app->openTimer_);
    if (app->window_) {
        desktop.log(QStringLiteral("word closed"));
        desktop.windows().destroy(app->window_);
    }
    if (app->widget_) {
        app->widget_->hide();
        app->widget_->deleteLater();
    }
}

QString Application::windowClass() const {
    return settings_.version == 7 ? QStringLiteral("OpusApp") : QStringLiteral("_WwA");
}

QString Application::title() const {
    if (!active_) return QStringLiteral("Microsoft Word");
    return QStringLiteral("Microsoft Word - ") + active_->name;
}

Document* Application::active() { return active_; }

Document& Application::newDocument() {
    auto doc = std::make_unique<Document>();
    doc->name = QStringLiteral("Asiakirja%1").arg(nextNumber_++);
    Document* d = doc.get();
    documents_.push_back(std::move(doc));
    activate(d);
    return *d;
}

void Application::activate(Document* doc) {
    active_ = doc;
    refresh();
}

void Application::closeActive() {
    if (!active_) return;
    std::erase_if(documents_, [&](const auto& d) { return d.get() == active_; });
    active_ = documents_.empty() ? nullptr : documents_.back().get();
    refresh();
}

void Application::setScreenUpdating(bool on) {
    if (on)
        screenUpdatingOff_ = 0;
    else
        ++screenUpdatingOff_;
    refresh();
}

void Application::refresh() {
    if (!window_) return;
    platform::Desktop::get().windows().setTitle(window_, title());
    if (widget_ && screenUpdating()) widget_->show(active_);
}

std::optional<rtf::Document> readDocumentFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(64 * 1024 * 1024);
    if (bytes.trimmed().startsWith("{\\rtf")) return rtf::read(bytes.toStdString());
    // Plain text: one paragraph a line.
    rtf::Document doc;
    QString textContent = QString::fromUtf8(bytes);
    textContent.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : textContent.split(QLatin1Char('\n'))) {
        rtf::Paragraph p;
        if (!line.isEmpty()) p.runs.push_back(rtf::Run{line.toStdU16String()});
        doc.blocks.emplace_back(p);
    }
    if (!doc.blocks.empty() && std::get<rtf::Paragraph>(doc.blocks.back()).runs.empty()) doc.blocks.pop_back();
    return doc;
}

bool writeDocumentFile(const rtf::Document& doc, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string bytes = rtf::write(doc);
    return f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

std::optional<MergeSource> readMergeSource(const QString& file) {
    MergeSource src;
    src.file = file;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = f.peek(16);
    auto cellText = [](const rtf::Cell& c) {
        QString t;
        for (const rtf::Paragraph& p : c.paragraphs) {
            if (!t.isEmpty()) t += QLatin1Char('\r');
            t += QString::fromStdU16String(p.text());
        }
        return t;
    };
    if (head.trimmed().startsWith("{\\rtf")) {
        auto doc = readDocumentFile(file);
        if (!doc) return std::nullopt;
        for (const rtf::Block& b : doc->blocks) {
            const auto* table = std::get_if<rtf::Table>(&b);
            if (!table || table->rows.empty()) continue;
            for (const rtf::Cell& c : table->rows.front().cells) src.fields << cellText(c).trimmed();
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                QStringList rec;
                for (const rtf::Cell& c : table->rows[r].cells) rec << cellText(c);
                src.records.push_back(rec);
            }
            break;
        }
    } else {
        QString all = QString::fromUtf8(f.readAll());
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = all.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        if (lines.isEmpty()) return std::nullopt;
        const QChar sep = lines.first().contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
        for (const QString& field : lines.first().split(sep)) src.fields << field.trimmed();
        for (int i = 1; i < lines.size(); ++i) src.records.push_back(lines[i].split(sep));
    }
    if (src.fields.isEmpty() || src.fields.first().isEmpty()) return std::nullopt;
    return src;
}

}  // namespace word

// WordBasic: the word processor's automation object, called by dispatch id.
#include <QFileInfo>

#include "platform/automation.h"
#include "platform/desktop.h"
#include "platform/windows.h"
#include "word/application.h"

namespace word {

namespace {

struct Failure {
    long number;
    QString text;
};

// Errors as the word processor reports them.
const Failure kNoDocument{4248, QStringLiteral("Komento ei ole käytettävissä, koska yhtään asiakirjaa ei ole avoinna.")};
const Failure kFileNotFound{53, QStringLiteral("Tiedostoa ei löydy.")};
const Failure kCannotSave{75, QStringLiteral("Tiedostoa ei voi tallentaa.")};
const Failure kNoMacro{124, QStringLiteral("Makroa ei löydy.")};
const Failure kNoDataSource{5922, QStringLiteral("Tietolähdettä ei voi avata.")};
const Failure kBadArgument{5, QStringLiteral("Virheellinen argumentti.")};
const Failure kInjected{5, QStringLiteral("Komento epäonnistui.")};

class CommandError {
public:
    explicit CommandError(Failure f) : failure(std::move(f)) {}
    Failure failure;
};

class WordBasic : public platform::Dispatch {
public:
    platform::DispatchResult invoke(int id, const platform::DispatchArgs& args, bool asFunction) override {
        platform::DispatchResult result;
        try {
            if (failingCommands().count(id)) throw CommandError(kInjected);
            Application* app = Application::running();
            if (!app) throw CommandError(kNoDocument);
            result.value = run(*app, id, args);
        } catch (const CommandError& e) {
            result.error = e.failure.number;
            result.errorText = e.failure.text;
        }
        log(id, args, asFunction, result);
        return result;
    }

private:
    static void log(int id, const platform::DispatchArgs& args, bool asFunction, const platform::DispatchResult& r) {
        QStringList parts;
        for (const platform::DispatchArg& a : args) {
            QString v = platform::dispatchValueText(a.value);
            parts << (a.id < 0 ? v : QStringLiteral("%1=%2").arg(a.id).arg(v));
        }
        QString line = QStringLiteral("word %1(%2)").arg(id).arg(parts.join(QLatin1Char(',')));
        if (r.failed())
            line += QStringLiteral(" raises %1 %2").arg(r.error).arg(platform::logQuote(r.errorText));
        else if (asFunction)
            line += QStringLiteral(" -> ") + platform::dispatchValueText(r.value);
        platform::Desktop::get().log(line);
    }

    // The argument at a position, or the one named by that id.
    static QVariant arg(const platform::DispatchArgs& args, int position, int named = -2) {
        int pos = 0;
        for (const platform::DispatchArg& a : args) {
            if (a.id < 0 && pos++ == position) return a.value;
            if (a.id >= 0 && a.id == (named == -2 ? position : named)) return a.value;
        }
        return {};
    }

    static Document& activeDoc(Application& app) {
        Document* d = app.active();
        if (!d) throw CommandError(kNoDocument);
        return *d;
    }

    static const MergeSource& source(Application& app) {
        Document& d = activeDoc(app);
        if (!d.mergeSource) throw CommandError(kNoDataSource);
        return *d.mergeSource;
    }

    QVariant run(Application& app, int id, const platform::DispatchArgs& args) {
        switch (id) {
        case 79: {  // new document on a template (none: blank)
            const QString tmpl = arg(args, 0).toString();
            if (tmpl.isEmpty()) {
                app.newDocument();
                return {};
            }
            auto content = readDocumentFile(tmpl);
            if (!content) throw CommandError(kFileNotFound);
            Document& d = app.newDocument();
            d.content = *content;
            attach(d, tmpl, *content);
            app.refresh();
            return {};
        }
        case 80: {  // open
            const QString path = arg(args, 0).toString();
            auto content = readDocumentFile(path);
            if (!content) throw CommandError(kFileNotFound);
            Document& d = app.newDocument();
            d.content = *content;
            d.path = QFileInfo(path).absoluteFilePath();
            d.name = QFileInfo(path).fileName();
            app.refresh();
            return {};
        }
        case 81: {  // the file becomes the active document's merge data source
            Document& d = activeDoc(app);
            const QString file = arg(args, 0).toString();
            auto src = readMergeSource(file);
            if (!src) throw CommandError(kNoDataSource);
            src->connection = arg(args, 10).toString();
            src->sql = arg(args, 11).toString();
            src->sql1 = arg(args, 12).toString();
            d.mergeSource = *src;
            return {};
        }
        case 84: {  // save as
            Document& d = activeDoc(app);
            const QString path = arg(args, 0).toString();
            if (path.isEmpty() || !writeDocumentFile(d.content, path)) throw CommandError(kCannotSave);
            d.path = QFileInfo(path).absoluteFilePath();
            d.name = QFileInfo(path).fileName();
            platform::Desktop::get().log(QStringLiteral("document saved %1").arg(platform::logQuote(path)));
            app.refresh();
            return {};
        }
        case 87: {  // attach a template
            Document& d = activeDoc(app);
            const QString tmpl = arg(args, 1).toString();
            auto content = readDocumentFile(tmpl);
            if (!content) throw CommandError(kFileNotFound);
            attach(d, tmpl, *content);
            return {};
        }
        case 215: {  // run a macro to its end
            const QString macro = arg(args, 0).toString();
            Document& d = activeDoc(app);
            if (!d.macros.contains(macro, Qt::CaseInsensitive)) throw CommandError(kNoMacro);
            runMacro(app, d, macro);
            return {};
        }
        case 301:
            app.newDocument();
            return {};
        case 32798:
            return static_cast<int>(source(app).fields.size());
        case 32800: {
            const MergeSource& src = source(app);
            int n = arg(args, 0).toInt();
            if (n < 1 || n > src.fields.size()) throw CommandError(kBadArgument);
            return src.fields[n - 1];
        }
        case 32928: {  // close the active document: 2 unsaved, 1 saved
            Document& d = activeDoc(app);
            if (arg(args, 0).toInt() == 1 && !d.path.isEmpty() && !writeDocumentFile(d.content, d.path))
                throw CommandError(kCannotSave);
            app.closeActive();
            return {};
        }
        case 33041:  // screen updating: off without an argument, on with 1
            app.setScreenUpdating(arg(args, 0).isValid() && arg(args, 0).toInt() != 0);
            return {};
        case 33100: {  // set a document variable; nonzero when done
            Document& d = activeDoc(app);
            d.setVariable(arg(args, 0).toString(), arg(args, 1).toString());
            return -1;
        }
        case 33101:
            return activeDoc(app).variable(arg(args, 0).toString());
        case 33189: {  // a field's value in the current record
            const MergeSource& src = source(app);
            int i = static_cast<int>(src.fields.indexOf(arg(args, 0).toString()));
            if (i < 0) throw CommandError(kBadArgument);
            if (src.records.empty()) return QString();
            return src.records.front().value(i);
        }
        }
        throw CommandError(kBadArgument);
    }

    static void attach(Document& d, const QString& tmpl, const rtf::Document& content) {
        d.attachedTemplate = QFileInfo(tmpl).absoluteFilePath();
        d.macros.clear();
        for (const auto& [name, value] : content.variables)
            if (QString::fromStdU16String(name) == kMacroDeclaration)
                d.macros = QString::fromStdU16String(value).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // The wizard template's macros, built into the word processor.
    static void runMacro(Application& app, Document& d, const QString& macro) {
        if (macro.compare(QLatin1String("OrlixWizardApp"), Qt::CaseInsensitive) == 0) {
            const Settings& s = app.settings();
            const QString action = d.variable(QStringLiteral("sMSWordAction$"));
            QString answer;
            if (action == QLatin1String("cMSWordDefaultDocPath"))
                answer = s.documentFolder;
            else if (action == QLatin1String("cMSWordUserReturnAddress"))
                answer = s.userAddress;
            else if (action == QLatin1String("cMSWordSmartCutPaste"))
                answer = s.smartCutPaste ? QStringLiteral("1") : QStringLiteral("0");
            else
                return;  // no action: the data form, once data lists can be edited
            d.setVariable(QStringLiteral("sMSWordActionResult$"), answer);
        } else if (macro.compare(QLatin1String("OrlixWizardOpenData"), Qt::CaseInsensitive) == 0) {
            auto choice = platform::Desktop::get().openDataDialog(app.settings().documentFolder);
            if (!choice || choice->path.isEmpty()) {
                d.setVariable(QStringLiteral("sMSWordErr"), QStringLiteral("Ei tietolähdettä"));
                return;
            }
            d.setVariable(QStringLiteral("sMSWordErr"), QString());
            d.setVariable(QStringLiteral("sMSWordFilename"), choice->path);
            d.setVariable(QStringLiteral("sMSWordConnection"), choice->connection);
            d.setVariable(QStringLiteral("sMSWordSQLStatement"), choice->sql);
            d.setVariable(QStringLiteral("sMSWordSQLStatement1"), choice->sql1);
        }
    }
};

}  // namespace

void registerWordProcessor() {
    // The start of the program file opens the main window a moment later, as a process would.
    platform::registerProgram(QStringLiteral("WINWORD.EXE"), [](const QString& path) {
        platform::Desktop::get().log(QStringLiteral("word start %1").arg(platform::logQuote(path)));
        Application::start(1000);
        return true;
    });
    platform::registerObjectFactory(QStringLiteral("Word.Basic"), []() -> std::unique_ptr<platform::Dispatch> {
        // Only a running word processor answers; nothing here starts one.
        if (!Application::running()) return nullptr;
        return std::make_unique<WordBasic>();
    });
}

}  // namespace word

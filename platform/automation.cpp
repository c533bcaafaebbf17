/*
 * Keeps two tables of callbacks, one that makes automation objects by name and one that starts
 * programs by file name, and looks them up on request. A name has to be registered before it can
 * be found, and registering it again replaces the earlier entry. Names match without regard to
 * case.
 */
#include "platform/automation.h"

#include <QFileInfo>
#include <map>

#include "platform/desktop.h"

namespace platform {

namespace {
std::map<QString, ObjectFactory>& factories() {
    static std::map<QString, ObjectFactory> f;
    return f;
}
std::map<QString, ProgramStarter>& programs() {
    static std::map<QString, ProgramStarter> p;
    return p;
}
}  // namespace

void registerObjectFactory(const QString& progId, ObjectFactory factory) {
    factories()[progId.toLower()] = std::move(factory);
}

std::unique_ptr<Dispatch> CreateObject(const QString& progId) {
    auto it = factories().find(progId.toLower());
    return it == factories().end() ? nullptr : it->second();
}

void registerProgram(const QString& fileName, ProgramStarter starter) {
    programs()[fileName.toUpper()] = std::move(starter);
}

// The folder plays no part in the lookup: any existing winword.exe finds the starter registered as
// WINWORD.EXE, which is given the absolute path.
bool StartProcess(const QString& path) {
    QFileInfo file(path);
    // As a process start: only a program file that is really there starts.
    if (!file.isFile()) return false;
    auto it = programs().find(file.fileName().toUpper());
    if (it == programs().end()) return false;
    return it->second(file.absoluteFilePath());
}

// True shows as -1, an invalid value as empty text.
QString dispatchValueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: return logQuote(v.toString());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble());
    default: return v.isValid() ? v.toString() : QString();
    }
}

}  // namespace platform

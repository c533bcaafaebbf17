#include "datasource/modRecentFiles.h"

#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "platform/controls/basic.h"
#include "platform/desktop.h"
#include "platform/registry.h"

namespace {

const QString kOrder = QStringLiteral("MRUList");

// A value read whole: an entry with a long SQL statement is longer than the frame's
// fixed-buffer reader takes, and must come back as it was stored.
QString ReadEntry(const QString& name) {
    platform::Registry& registry = platform::Desktop::get().registry();
    platform::HKEY key = 0;
    if (registry.openKey(platform::HKEY_CURRENT_USER, kMRUKey, platform::KEY_READ, &key) != platform::ERROR_SUCCESS)
        return QString();
    platform::RegValue value;
    const long rc = registry.queryValue(key, name, &value);
    registry.closeKey(key);
    if (rc != platform::ERROR_SUCCESS || value.type != platform::REG_SZ) return QString();
    return value.text;
}

void WriteEntry(const QString& name, const QString& text) {
    SetRegString(platform::HKEY_CURRENT_USER, kMRUKey, name, text);
}

bool IsLetter(const QString& s) { return s.size() == 1 && s[0] >= u'a' && s[0] <= u'z'; }

// The letters of "MRUList" that can name entries: a damaged value's other characters, and
// any letter seen before, are passed over.
QString ReadOrder() {
    const QString raw = ReadEntry(kOrder);
    QString order;
    for (QChar c : raw)
        if (c >= u'a' && c <= u'z' && !order.contains(c)) order += c;
    return order;
}

QString PathPart(const QString& entry) {
    QString text = entry;
    return PopItem(text, gsTab);
}

}  // namespace

void MRUFilesLoad(vb::ListBox& lst) {
    lst.Clear();
    const QString order = ReadOrder();
    for (QChar c : order) {
        QString rest = ReadEntry(QString(c));
        const QString path = PopItem(rest, gsTab);
        if (!path.isEmpty() && FileExists(path, false)) AddFileToList(QString(c), path, rest, lst);
    }
    if (lst.ListCount() > 0) lst.setListIndex(0);
}

void MRUFilesUpdate(const QString& sLtr, const QString& sFile) {
    // An empty or foreign letter would "match" at the front and cost the newest letter.
    if (!IsLetter(sLtr)) return;
    QString order = ReadOrder();
    order.remove(sLtr[0]);
    WriteEntry(sLtr, sFile);
    WriteEntry(kOrder, sLtr + order);
}

QString MRUFilesGetLtr(const QString& sFileToFind) {
    const QString target = PathPart(sFileToFind).toLower();
    if (target.isEmpty()) return QString();
    for (QChar c : ReadOrder())
        if (PathPart(ReadEntry(QString(c))).toLower() == target) return QString(c);
    return QString();
}

void MRUFilesAdd(const QString& sFile) {
    const QString order = ReadOrder();
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        if (order.contains(QChar(c))) continue;
        WriteEntry(QString(QChar(c)), sFile);
        WriteEntry(kOrder, QString(QChar(c)) + order);
        return;
    }
    MRUFilesUpdate(order.right(1), sFile);
}

void AddFileToList(const QString& letter, const QString& path, const QString& details, vb::ListBox& list) {
    QString folder, file;
    SplitPath(path, folder, file);
    list.AddItem(file + gsTab + letter + gsTab + folder + gsTab + details);
}

void GetSelectedFile(const vb::ListBox& list, QString& letter, QString& path, QString& details) {
    if (list.ListIndex() < 0) return;
    QString text = list.Text();
    const QString file = PopItem(text, gsTab);
    letter = PopItem(text, gsTab);
    const QString folder = PopItem(text, gsTab);
    details = text;
    path = folder + file;
}

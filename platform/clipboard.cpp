/*
 * Puts RTF on a clipboard and reads it back through the content and put of the derived class, and
 * does those two for Qt's system clipboard. The text goes out under both RTF types and comes back
 * from the first one found.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

void Clipboard::setRtf(const QString& rtf) {
    const QByteArray bytes = rtf.toLatin1();
    put({{kRtfMimeType, bytes}, {kRtfMimeTypeAlt, bytes}});
}

QString Clipboard::rtf() const {
    const Content c = content();
    for (const QString& type : {kRtfMimeType, kRtfMimeTypeAlt})
        if (auto it = c.find(type); it != c.end()) return QString::fromLatin1(it->second);
    return QString();
}

Clipboard::Content SystemClipboard::content() const {
    Content c;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return c;
    for (const QString& type : data->formats()) c[type] = data->data(type);
    return c;
}

void SystemClipboard::put(const Content& c) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (c.empty()) {
        clipboard->clear();
        return;
    }
    // setMimeData takes ownership, so the object is not deleted here.
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : c) data->setData(type, bytes);
    clipboard->setMimeData(data);
}

}  // namespace platform

#pragma once
// A file larger than a bound without the bytes being written: its head, then a hole up to the size.
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool WriteSparseFile(const QString& path, const QByteArray& head, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

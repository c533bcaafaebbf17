#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLockFile>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <functional>

#include "platform/files.h"

namespace platform {

namespace {

const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");
const QString kRegSz = QStringLiteral("REG_SZ");
const QString kRegDword = QStringLiteral("REG_DWORD");

// The access bits that matter here (KEY_READ, KEY_WRITE and KEY_ALL_ACCESS are unions of them).
constexpr int kQueryValueRight = 0x0001;
constexpr int kSetValueRight = 0x0002;
constexpr int kCreateSubKeyRight = 0x0004;

bool isRoot(HKEY key) { return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE; }

QStringList splitPath(const QString& path) { return path.split(u'\\', Qt::SkipEmptyParts); }

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QJsonObject newKey() { return QJsonObject{{kKeys, QJsonObject()}, {kValues, QJsonObject()}}; }

// A value entry of a known shape; anything else reads as absent.
std::optional<RegValue> parseValue(const QJsonValue& entry) {
    if (!entry.isObject()) return std::nullopt;
    const QJsonObject obj = entry.toObject();
    const QJsonValue type = obj.value(kType);
    const QJsonValue data = obj.value(kData);
    RegValue v;
    if (type == kRegSz && data.isString()) {
        v.type = REG_SZ;
        v.text = data.toString();
        return v;
    }
    if (type == kRegDword && data.isDouble()) {
        const double d = data.toDouble();
        if (d < 0 || d > 4294967295.0 || std::floor(d) != d) return std::nullopt;
        v.type = REG_DWORD;
        v.number = static_cast<quint32>(d);
        return v;
    }
    return std::nullopt;
}

QJsonObject encodeValue(const RegValue& v) {
    if (v.type == REG_SZ) return QJsonObject{{kType, kRegSz}, {kData, v.text}};
    return QJsonObject{{kType, kRegDword}, {kData, static_cast<double>(v.number)}};
}

// Sub-keys and values match without regard to case. Of several entries that differ only in
// case, the first usable one (in the object's order) counts; unusable ones stay untouched.
std::optional<QString> findSubKey(const QJsonObject& keys, const QString& name) {
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it.value().isObject() && sameName(it.key(), name)) return it.key();
    return std::nullopt;
}

std::optional<QString> findValueName(const QJsonObject& values, const QString& name) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (sameName(it.key(), name) && parseValue(it.value())) return it.key();
    return std::nullopt;
}

std::optional<QJsonObject> findKey(const QJsonObject& doc, HKEY root, const QStringList& parts) {
    QJsonObject key = doc.value(Registry::rootName(root)).toObject();
    for (const QString& part : parts) {
        const QJsonObject keys = key.value(kKeys).toObject();
        const auto name = findSubKey(keys, part);
        if (!name) return std::nullopt;
        key = keys.value(*name).toObject();
    }
    return key;
}

std::optional<RegValue> findValue(const QJsonObject& key, const QString& name) {
    const QJsonObject values = key.value(kValues).toObject();
    const auto found = findValueName(values, name);
    if (!found) return std::nullopt;
    return parseValue(values.value(*found));
}

// A change to one key; it sets odd when it replaces an entry of another shape.
using KeyEdit = std::function<long(QJsonObject& key, bool& odd)>;

// An entry that is there but is not an object, so that writing an object there replaces it.
bool oddEntry(const QJsonObject& obj, const QString& name) {
    const auto it = obj.constFind(name);
    return it != obj.constEnd() && !it.value().isObject();
}

// Runs edit on the key at parts[from..] below key, creating missing keys when create is set.
// Nothing is written back unless edit succeeds, so a failed edit leaves the document as it was.
long editKey(QJsonObject& key, const QStringList& parts, qsizetype from, bool create, bool& odd,
             const KeyEdit& edit) {
    if (from == parts.size()) return edit(key, odd);
    if (oddEntry(key, kKeys)) odd = true;
    QJsonObject keys = key.value(kKeys).toObject();
    QString name = parts[from];
    QJsonObject child;
    if (const auto found = findSubKey(keys, name)) {
        name = *found;
        child = keys.value(name).toObject();
    } else if (create) {
        child = newKey();
        if (keys.contains(name)) odd = true;
    } else {
        return ERROR_FILE_NOT_FOUND;
    }
    const long rc = editKey(child, parts, from + 1, create, odd, edit);
    if (rc != ERROR_SUCCESS) return rc;
    keys.insert(name, child);
    key.insert(kKeys, keys);
    return ERROR_SUCCESS;
}

// Load, edit, save as one step of the store, so another process's changes to other parts of
// the tree are not overwritten by a stale copy.
long modify(RegistryStore& store, HKEY root, const QStringList& parts, bool create,
            const KeyEdit& edit) {
    return store.update([&](QJsonObject& doc, bool& odd) -> long {
        const QString rootKey = Registry::rootName(root);
        if (oddEntry(doc, rootKey)) odd = true;
        QJsonObject top = doc.value(rootKey).toObject();
        const long rc = editKey(top, parts, 0, create, odd, edit);
        if (rc != ERROR_SUCCESS) return rc;
        doc.insert(rootKey, top);
        return ERROR_SUCCESS;
    });
}

KeyEdit setEdit(const QString& name, const RegValue& value) {
    return [name, value](QJsonObject& key, bool& odd) -> long {
        if (oddEntry(key, kValues)) odd = true;
        QJsonObject values = key.value(kValues).toObject();
        const auto found = findValueName(values, name);
        if (!found && values.contains(name)) odd = true;
        values.insert(found.value_or(name), encodeValue(value));
        key.insert(kValues, values);
        return ERROR_SUCCESS;
    };
}

KeyEdit deleteEdit(const QString& name) {
    return [name](QJsonObject& key, bool&) -> long {
        QJsonObject values = key.value(kValues).toObject();
        bool removed = false;
        while (const auto found = findValueName(values, name)) {
            values.remove(*found);
            removed = true;
        }
        if (!removed) return ERROR_FILE_NOT_FOUND;
        key.insert(kValues, values);
        return ERROR_SUCCESS;
    };
}

QString joinPath(const QStringList& parts) { return parts.join(u'\\'); }

}  // namespace

long RegistryStore::update(const Edit& edit) {
    QJsonObject root = load();
    bool odd = false;
    const long rc = edit(root, odd);
    if (rc != ERROR_SUCCESS) return rc;
    // Nowhere to keep what the change would replace.
    if (odd) return ERROR_ACCESS_DENIED;
    return save(root) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

quint32 RegValue::byteSize() const {
    switch (type) {
    case REG_SZ: {
        // One byte a character in Windows-1252; a character it lacks becomes one "?", and a
        // surrogate pair is one character.
        quint32 bytes = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            ++bytes;
        }
        return bytes + 1;
    }
    case REG_DWORD:
        return 4;
    case REG_NONE:
        break;
    }
    return 0;
}

Registry::Registry(std::unique_ptr<RegistryStore> store) : store_(std::move(store)) {}

bool Registry::resolve(HKEY key, Open* out) const {
    if (isRoot(key)) {
        *out = Open{key, QString(), KEY_ALL_ACCESS};
        return true;
    }
    const auto it = open_.find(key);
    if (it == open_.end()) return false;
    *out = it->second;
    return true;
}

HKEY Registry::issue(HKEY root, const QString& path, int access) {
    while (nextHandle_ == 0 || isRoot(nextHandle_) || open_.count(nextHandle_)) ++nextHandle_;
    const HKEY handle = nextHandle_++;
    open_[handle] = Open{root, path, access};
    return handle;
}

long Registry::openKey(HKEY root, const QString& subKey, int access, HKEY* result) {
    if (result) *result = 0;
    Open parent;
    if (!resolve(root, &parent)) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_DATA;
    const QStringList parts = splitPath(parent.path) + splitPath(subKey);
    if (!findKey(store_->load(), parent.root, parts)) return ERROR_FILE_NOT_FOUND;
    *result = issue(parent.root, joinPath(parts), access);
    return ERROR_SUCCESS;
}

long Registry::createKey(HKEY root, const QString& subKey, int access, HKEY* result) {
    if (result) *result = 0;
    Open parent;
    if (!resolve(root, &parent)) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_DATA;
    const QStringList parts = splitPath(parent.path) + splitPath(subKey);
    if (!findKey(store_->load(), parent.root, parts)) {
        if (!(parent.access & kCreateSubKeyRight)) return ERROR_ACCESS_DENIED;
        const long rc = modify(*store_, parent.root, parts, true,
                               [](QJsonObject&, bool&) -> long { return ERROR_SUCCESS; });
        if (rc != ERROR_SUCCESS) return rc;
    }
    *result = issue(parent.root, joinPath(parts), access);
    return ERROR_SUCCESS;
}

long Registry::queryValue(HKEY key, const QString& name, RegValue* value,
                          std::optional<quint32> bufferSize, quint32* size) {
    Open open;
    if (!resolve(key, &open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & kQueryValueRight)) return ERROR_ACCESS_DENIED;
    const auto k = findKey(store_->load(), open.root, splitPath(open.path));
    if (!k) return ERROR_FILE_NOT_FOUND;
    const auto found = findValue(*k, name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    const quint32 bytes = found->byteSize();
    if (size) *size = bytes;
    if (bufferSize && bytes > *bufferSize) {
        if (value) {
            *value = RegValue{};
            value->type = found->type;
        }
        return ERROR_MORE_DATA;
    }
    if (value) *value = *found;
    return ERROR_SUCCESS;
}

long Registry::setValue(HKEY key, const QString& name, const RegValue& value) {
    Open open;
    if (!resolve(key, &open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & kSetValueRight)) return ERROR_ACCESS_DENIED;
    if (value.type != REG_SZ && value.type != REG_DWORD) return ERROR_INVALID_DATA;
    long rc = modify(*store_, open.root, splitPath(open.path), false, setEdit(name, value));
    if (rc == ERROR_SUCCESS && observer_) observer_(open.root, splitPath(open.path).join(QLatin1Char('\\')), name, value);
    return rc;
}

long Registry::deleteValue(HKEY key, const QString& name) {
    Open open;
    if (!resolve(key, &open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & kSetValueRight)) return ERROR_ACCESS_DENIED;
    return modify(*store_, open.root, splitPath(open.path), false, deleteEdit(name));
}

long Registry::closeKey(HKEY key) {
    if (isRoot(key)) return ERROR_SUCCESS;
    return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void Registry::put(HKEY root, const QString& subKey, const QString& name, const RegValue& value) {
    Open parent;
    if (!resolve(root, &parent)) return;
    if (value.type != REG_SZ && value.type != REG_DWORD) return;
    modify(*store_, parent.root, splitPath(parent.path) + splitPath(subKey), true,
           setEdit(name, value));
}

void Registry::remove(HKEY root, const QString& subKey, const QString& name) {
    Open parent;
    if (!resolve(root, &parent)) return;
    modify(*store_, parent.root, splitPath(parent.path) + splitPath(subKey), false,
           deleteEdit(name));
}

std::optional<RegValue> Registry::get(HKEY root, const QString& subKey, const QString& name) {
    Open parent;
    if (!resolve(root, &parent)) return std::nullopt;
    const auto k =
        findKey(store_->load(), parent.root, splitPath(parent.path) + splitPath(subKey));
    if (!k) return std::nullopt;
    return findValue(*k, name);
}

QString Registry::rootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return QStringLiteral("HKCU");
    if (root == HKEY_LOCAL_MACHINE) return QStringLiteral("HKLM");
    return QStringLiteral("HKEY(0x%1)").arg(QString::number(root, 16).toUpper());
}

// ---------------------------------------------------------------------------------------------

namespace {

// Larger than any registry the program keeps: a settings file of this size is damage.
constexpr qint64 kMaxRegistryBytes = 16 * 1024 * 1024;

struct FileContents {
    QJsonObject root;
    QByteArray bytes;         // the file as read
    bool damaged = false;     // there is something on disk that is not a registry document
    bool unreadable = false;  // there is something on disk that could not be read at all
};

FileContents readRegistryFile(const QString& path, FileStamp* stamp = nullptr) {
    // Opened directly: only a file that is not there is no registry, never a look-up that
    // happens to fall between another writer's steps.
    FileContents c;
    ReadError why = ReadError::None;
    c.bytes = readRegularFile(path, kMaxRegistryBytes, &why, stamp);
    switch (why) {
    case ReadError::None: break;
    case ReadError::Missing: return c;
    case ReadError::NotRegular:
    case ReadError::TooBig: {
        // A FIFO, a device or a file larger than any registry is never read but set aside; a
        // folder stays where it is, and no registry replaces it.
        struct stat st {};
        (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) ? c.unreadable : c.damaged) = true;
        return c;
    }
    case ReadError::Unreadable:
        c.unreadable = true;
        return c;
    }
    const QByteArray& bytes = c.bytes;
    if (bytes.trimmed().isEmpty()) return c;  // nothing there worth keeping
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        c.damaged = true;
        return c;
    }
    c.root = doc.object();
    for (const QString& rootKey : {QStringLiteral("HKCU"), QStringLiteral("HKLM")}) {
        if (c.root.contains(rootKey) && !c.root.value(rootKey).isObject()) {
            c.root.remove(rootKey);
            c.damaged = true;
        }
    }
    return c;
}

// Sets the file aside under a new name; the node itself is moved, whatever it is, and never opened.
bool setAside(const QString& path, const QString& target) {
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0;
}

// The first free ".damaged" name beside the file.
QString damagedName(const QString& path) {
    QString target = path + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged.%1").arg(n);
    return target;
}

// Holds the lock file beside the registry file for the life of the object. A lock left by a
// process that has died is taken over; a lock file that is not a file (a folder, a FIFO) is
// never waited for.
class FileLock {
public:
    explicit FileLock(const QString& path) : lock_(path + QStringLiteral(".lock")) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return;
        struct stat st {};
        const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
        if (::lstat(lockPath.constData(), &st) == 0 && !S_ISREG(st.st_mode)) return;
        locked_ = lock_.tryLock(kWaitMs);
    }
    bool locked() const { return locked_; }

private:
    static constexpr int kWaitMs = 10000;
    QLockFile lock_;
    bool locked_ = false;
};

bool writeRegistryFile(const QString& path, const QJsonObject& root) {
    return saveWholeFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

}  // namespace

FileRegistryStore::FileRegistryStore(QString path) : path_(std::move(path)) {}

QJsonObject FileRegistryStore::load() {
    if (lastRead_) {
        const std::optional<FileStamp> now = FileStamp::of(path_);
        if (now && now->sameFile(lastRead_->stamp)) return lastRead_->root;
        lastRead_.reset();
    }
    FileStamp stamp;
    FileContents c = readRegistryFile(path_, &stamp);
    if (!c.damaged && !c.unreadable) {
        if (stamp.settled && !c.bytes.isEmpty()) lastRead_ = Read{stamp, c.root};
        return c.root;
    }
    // Read again once no writer is at work. Found damaged: set it aside now, under the lock, so
    // that the copy exists to be told of and later reads and writes meet a plain missing file.
    FileLock lock(path_);
    if (!lock.locked()) return QJsonObject();
    c = readRegistryFile(path_);
    if (c.damaged) {
        const QString target = damagedName(path_);
        if (setAside(path_, target)) damagedCopy_ = target;
        return QJsonObject();
    }
    return c.root;
}

long FileRegistryStore::update(const Edit& edit) {
    FileLock lock(path_);
    if (!lock.locked()) return ERROR_ACCESS_DENIED;
    // Read again under the lock: what another process stored in the meantime counts.
    const FileContents onDisk = readRegistryFile(path_);
    if (onDisk.unreadable) return ERROR_ACCESS_DENIED;  // never replace what could not be read
    QJsonObject root = onDisk.root;
    bool odd = false;
    const long rc = edit(root, odd);
    if (rc != ERROR_SUCCESS) return rc;
    if (onDisk.damaged || odd) {
        const QString target = damagedName(path_);
        // A damaged file goes aside whole; one that is only partly odd stays until replaced.
        const bool kept = onDisk.damaged ? setAside(path_, target) : saveWholeFile(target, onDisk.bytes);
        if (!kept) return ERROR_ACCESS_DENIED;
        damagedCopy_ = target;
    }
    return writeRegistryFile(path_, root) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool FileRegistryStore::save(const QJsonObject& root) {
    return update([&root](QJsonObject& doc, bool&) -> long {
               doc = root;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

}  // namespace platform

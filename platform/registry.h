#pragma once
// The registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, keys, named and default values
// typed REG_SZ or REG_DWORD. Keys and value names compare without regard to letter case.
// Every key is opened and closed per access, as the old API did.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/files.h"
#include "platform/types.h"

namespace platform {

constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

enum RegType : int { REG_NONE = 0, REG_SZ = 1, REG_DWORD = 4 };

enum RegAccess : int { KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F };

// Result codes.
enum RegResult : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_DATA = 13,
    ERROR_MORE_DATA = 234,
};

// Where the registry's contents live. The whole tree is one JSON document:
// { "HKCU": KEY, "HKLM": KEY } with KEY = { "keys": { NAME: KEY }, "values": { NAME: VALUE } }
// and VALUE = { "type": "REG_SZ", "data": "text" } or { "type": "REG_DWORD", "data": 5 }.
// Entries of any other shape are kept as they are and read as absent.
class RegistryStore {
public:
    // One change to the tree. It sets replacesOddEntry when it puts something in the place of
    // an entry of another shape; anything but ERROR_SUCCESS stores nothing.
    using Edit = std::function<long(QJsonObject& root, bool& replacesOddEntry)>;

    virtual ~RegistryStore() = default;
    virtual QJsonObject load() = 0;
    // Returns false when the contents could not be stored.
    virtual bool save(const QJsonObject& root) = 0;
    // Load, edit and save as one step that no other writer comes between. A change that
    // replaces an odd entry is refused (ERROR_ACCESS_DENIED) unless the store can keep a copy.
    virtual long update(const Edit& edit);
    // Where a copy of damaged contents was set aside during this run ("" when none was).
    virtual QString damagedCopy() const { return QString(); }
    // The file that holds the contents, to name when a change could not be stored ("" when
    // there is none).
    virtual QString location() const { return QString(); }
};

class MemoryRegistryStore : public RegistryStore {
public:
    QJsonObject load() override { return root_; }
    bool save(const QJsonObject& root) override {
        if (!location_.isEmpty()) return false;
        root_ = root;
        return true;
    }
    QString damagedCopy() const override { return damagedCopy_; }
    QString location() const override { return location_; }
    // For tests: as if damaged contents had been set aside there.
    void setDamagedCopy(const QString& path) { damagedCopy_ = path; }
    // For tests: every change fails from now on, as the file there could not be written ("":
    // changes are stored again).
    void failChangesAt(const QString& file) { location_ = file; }

private:
    QJsonObject root_;
    QString damagedCopy_;
    QString location_;
};

// A JSON file replaced atomically, shared with other processes: every change takes the lock
// file beside it and reads the file afresh under the lock. A file that exists but cannot be
// read is never taken for an empty registry; only a file that is not there is no registry. A
// file that is not a registry document (also one that is not a regular file, or is larger
// than any registry) reads as empty and is set aside whole (renamed with ".damaged") as soon
// as it is found; before a change replaces an entry of another shape, a copy of the file is
// set aside the same way. A lock file that is not a file fails the change at once.
class FileRegistryStore : public RegistryStore {
public:
    explicit FileRegistryStore(QString path);
    QJsonObject load() override;
    bool save(const QJsonObject& root) override;
    long update(const Edit& edit) override;
    QString damagedCopy() const override { return damagedCopy_; }
    QString location() const override { return path_; }
    QString path() const { return path_; }

private:
    QString path_;
    QString damagedCopy_;
    // The last document read, while the file stays as it was then: a run asks for its settings
    // a value at a time, and reading the file anew for each one was most of the cost.
    struct Read {
        FileStamp stamp;
        QJsonObject root;
    };
    std::optional<Read> lastRead_;
};

struct RegValue {
    RegType type = REG_NONE;
    QString text;          // REG_SZ
    quint32 number = 0;    // REG_DWORD
    // Size in bytes as the old API reports it: ANSI bytes plus the NUL for REG_SZ, 4 for DWORD.
    quint32 byteSize() const;
};

class Registry {
public:
    explicit Registry(std::unique_ptr<RegistryStore> store);

    long openKey(HKEY root, const QString& subKey, int access, HKEY* result);
    // Opens or creates the key with every missing key on its path.
    long createKey(HKEY root, const QString& subKey, int access, HKEY* result);
    // Reads a value; with bufferSize given, a value larger than the buffer gives ERROR_MORE_DATA
    // (its type and size are still reported). size, when given, receives value.byteSize() of the
    // stored value, with ERROR_MORE_DATA too.
    long queryValue(HKEY key, const QString& name, RegValue* value,
                    std::optional<quint32> bufferSize = std::nullopt, quint32* size = nullptr);
    long setValue(HKEY key, const QString& name, const RegValue& value);
    long deleteValue(HKEY key, const QString& name);
    long closeKey(HKEY key);

    // Convenience for set-up code and scripts: one value by path, without handles.
    void put(HKEY root, const QString& subKey, const QString& name, const RegValue& value);
    void remove(HKEY root, const QString& subKey, const QString& name);
    std::optional<RegValue> get(HKEY root, const QString& subKey, const QString& name);

    static QString rootName(HKEY root);  // "HKCU", "HKLM"
    RegistryStore& store() { return *store_; }
    // Whether the user has been told that a change could not be stored: once is enough.
    bool& failureTold() { return failureTold_; }

    // Told of every value the program writes through a handle (not of put and remove).
    using WriteObserver = std::function<void(HKEY root, const QString& keyPath, const QString& name, const RegValue&)>;
    void setWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

private:
    struct Open {
        HKEY root;
        QString path;  // key path below the root, separators "\", empty parts dropped
        int access;
    };
    // The root and path of a handle; the roots count as open with every right.
    bool resolve(HKEY key, Open* out) const;
    HKEY issue(HKEY root, const QString& path, int access);

    std::unique_ptr<RegistryStore> store_;
    bool failureTold_ = false;
    WriteObserver observer_;
    std::map<HKEY, Open> open_;
    HKEY nextHandle_ = 0x1000;
};

}  // namespace platform

#pragma once
// Automation objects created by name and called by dispatch id, and program starts: how the
// program reaches the word processor, as it reached Word.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// One argument: by position (id -1) or named by its argument dispatch id.
struct DispatchArg {
    int id = -1;
    QVariant value;
};
using DispatchArgs = std::vector<DispatchArg>;

struct DispatchResult {
    QVariant value;
    long error = 0;  // 0: no error raised
    QString errorText;
    bool failed() const { return error != 0; }
};

class Dispatch {
public:
    virtual ~Dispatch() = default;
    // asFunction: the caller takes the command's result (a function call, not a statement).
    virtual DispatchResult invoke(int id, const DispatchArgs& args, bool asFunction) = 0;
};

using ObjectFactory = std::function<std::unique_ptr<Dispatch>()>;
void registerObjectFactory(const QString& progId, ObjectFactory factory);
// The object, or null when nothing provides it (the old "can't create object").
std::unique_ptr<Dispatch> CreateObject(const QString& progId);

// A program file the platform can start, by its file name ("WINWORD.EXE").
using ProgramStarter = std::function<bool(const QString& path)>;
void registerProgram(const QString& fileName, ProgramStarter starter);
// Starts the program file at path; false when there is no such program file there or it fails.
bool StartProcess(const QString& path);

// Text of an argument or result for the log: strings quoted, numbers in decimal.
QString dispatchValueText(const QVariant& v);

}  // namespace platform

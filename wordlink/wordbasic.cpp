/*
 * Holds one shared Word automation object and sends each command to it by dispatch id. Statement
 * and function calls both go through Invoke, which remembers the latest failure for callers to
 * read afterwards.
 */
#include "wordlink/wordbasic.h"

#include "frame/globals.h"

std::unique_ptr<platform::Dispatch> goWordBasic;

// Replaces the current object even when creation fails, leaving none; that failure is not recorded
// in gLastFailure.
bool NewWordBasic() {
    goWordBasic = platform::CreateObject(QStringLiteral("Word.Basic"));
    return goWordBasic != nullptr;
}

void ReleaseWordBasic() { goWordBasic.reset(); }

platform::DispatchArgs Args(std::initializer_list<QVariant> positional) {
    platform::DispatchArgs args;
    // Id -1 marks an argument as positional; Named supplies a real id instead.
    for (const QVariant& v : positional) args.push_back({-1, v});
    return args;
}

platform::DispatchArg Named(int id, const QVariant& value) { return {id, value}; }

namespace {
platform::DispatchResult gLastFailure;

platform::DispatchResult Invoke(int id, const platform::DispatchArgs& args, bool asFunction) {
    platform::DispatchResult r = goWordBasic ? goWordBasic->invoke(id, args, asFunction)
                                             : platform::DispatchResult{QVariant(), 91, QStringLiteral("Object variable not set")};
    // A success leaves the earlier error in place, so gLastFailure says nothing about whether the
    // latest call worked.
    if (r.failed()) gLastFailure = r;
    return r;
}
}  // namespace

const platform::DispatchResult& LastWordFailure() { return gLastFailure; }

platform::DispatchResult WordCall(int id, const platform::DispatchArgs& args) { return Invoke(id, args, false); }
platform::DispatchResult WordFunc(int id, const platform::DispatchArgs& args) { return Invoke(id, args, true); }

// Every version other than 7 gets "_WwA".
QString WordWindowClass() { return gnWordVersion == 7 ? QStringLiteral("OpusApp") : QStringLiteral("_WwA"); }

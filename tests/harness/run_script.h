#pragma once
// A script run in a fresh sandbox: its exit code and its log.
#include <QString>

#include "harness/harness.h"

struct Outcome {
    int rc;
    QString log;
};

inline Outcome RunScript(const QString& script) {
    harness::Harness h;
    int rc = h.run(script);
    return {rc, h.logText()};
}

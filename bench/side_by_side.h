#pragma once
// Measures taken side by side in the same run, so that a loaded machine shifts both alike:
// rounds of the program and its peer or floor in turn, compared by their medians.
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// A program built beside the benchmarks: in build/bench or build/bin.
inline QString BuiltProgram(const QString& name) {
    const QString here = QCoreApplication::applicationDirPath();
    return QFileInfo::exists(here + QLatin1Char('/') + name) ? here + QLatin1Char('/') + name
                                                            : here + QStringLiteral("/../bin/") + name;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds of one call; false from `work` marks the round as failed.
inline double TimeMs(const std::function<bool()>& work, bool* ok) {
    QElapsedTimer t;
    t.start();
    const bool done = work();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (!done) *ok = false;
    return ms;
}

// The acceptance driver's sandbox on a memory file system where there is one, so that the
// measure is the program's and not the disk's (creating files on a busy disk varies by tens of ms).
inline QProcessEnvironment SandboxInMemory() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/dev/shm"));
    return env;
}

// Runs one whole process to its end; true when it ended with status 0.
inline bool RunProcess(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One whole process run to its end: its time, and the peak memory of it and the processes it
// waited for (a program that starts a helper process is measured with it).
struct Run {
    double ms = 0;
    double peakMB = 0;
    bool ok = false;  // ended by itself with status 0 within the time allowed
};

inline Run RunMeasured(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000) {
    std::vector<QByteArray> argBytes{QFile::encodeName(program)}, envBytes;
    for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
    for (const QString& e : env.toStringList()) envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return run;
        if (t.elapsed() > timeoutMs) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return run;
        }
        usleep(1000);
    }
    run.ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

struct Pair {
    double ours = 0;  // median ms
    double floor = 0;
    double paired = 0;  // median of the rounds' own ratios
    bool ok = true;
    // Each round's two runs meet the machine at the same speed, so the median of the rounds'
    // ratios holds where the machine's speed drifts between rounds.
    double ratio() const { return paired; }
};

inline Pair SideBySide(int rounds, const std::function<bool()>& ours, const std::function<bool()>& floor) {
    Pair p;
    std::vector<double> a, b, r;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(TimeMs(ours, &p.ok));
        b.push_back(TimeMs(floor, &p.ok));
        if (b.back() > 0) r.push_back(a.back() / b.back());
    }
    p.ours = Median(a);
    p.floor = Median(b);
    p.paired = Median(r);
    return p;
}

}  // namespace bench

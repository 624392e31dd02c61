#pragma once

// One run of the report program kt410r, measured as the operating system
// counts it: the child's wall time, its CPU time and its peak memory (wait4
// gives the child's figures, not the parent's). The kernel starts a child's
// peak from its parent's resident size at the fork and keeps it across the
// exec: call these from a small process (build large data in another one),
// or the figure is the caller's size, not the program's.

#include "connection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProgramRun {
    double ms = 0;    // wall time
    double cpuMs = 0; // user and system time
    long peakKb = 0;  // peak resident memory
    int exitCode = -1;
};

// Runs program with arguments in a child process and waits for it; its
// standard output is dropped (standard error goes on to ours).
inline ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.peakKb = usage.ru_maxrss;
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000;
    };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// kt410r (the program at path kt410r) printing the chart of accounts of the
// database db to the file pdf, with the command line the report launcher
// gives it. Without a display it works headless by itself.
inline ProgramRun RunChartReport(const QString& kt410r, const ConnectionValues& db,
                                 const QString& pdf) {
    const QString commandLine =
        QStringLiteral("@Menu=Rp_PlanCtas;@Server=%1;@DbName=%2;@Usuario=%3;@Password=%4;brex@;")
            .arg(db.server, db.database, db.user, db.password);
    return RunProgram(kt410r, {QStringLiteral("--output"), pdf, commandLine});
}

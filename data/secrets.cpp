#include "secrets.h"

#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>

void KeepSecretsOutOfCoreDumps() {
#ifdef __linux__
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

QString TakeEnvironmentPassword() {
    char* value = std::getenv(kPasswordVariable);
    if (!value)
        return {};
    const QString password = QString::fromLocal8Bit(value);
    // The environment block the process started with is what
    // /proc/PID/environ shows, removed variables included.
    std::memset(value, 0, std::strlen(value));
    unsetenv(kPasswordVariable);
    return password;
}

#include "pgprobe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <poll.h>

namespace {

// The SQLSTATE of the server's refusal, which verbose messages carry after
// the severity ("FATAL:  28P01: ..."); empty when the client itself failed.
QString serverState(const char* message) {
    static const QRegularExpression state(QStringLiteral(":\\s+([0-9][0-9A-Z]{4}):\\s"));
    const auto match = state.match(QString::fromUtf8(message));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool encrypts(const QString& mode) {
    return mode == QLatin1String("require") || mode.startsWith(QLatin1String("verify-"));
}

} // namespace

PgProbe::Outcome PgProbe::attempt(const Values& values) {
    const QByteArray host = values.host.toUtf8(), port = QByteArray::number(values.port),
                     database = values.database.toUtf8(), user = values.user.toUtf8(),
                     password = values.password.toUtf8(), sslMode = values.sslMode.toUtf8(),
                     timeout = QByteArray::number(values.timeoutSeconds);
    // Keys left out (an empty password or mode) are libpq's to find: the
    // environment, ~/.pgpass, the service file.
    const char* keys[8] = {"host", "port", "dbname", "connect_timeout"};
    const char* given[8] = {host.constData(), port.constData(), database.constData(),
                            timeout.constData()};
    int n = 4;
    const auto add = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty())
            return;
        keys[n] = key;
        given[n++] = value.constData();
    };
    add("user", user);
    add("password", password);
    add("sslmode", sslMode);
    keys[n] = nullptr;
    given[n] = nullptr;

    PGconn* conn = PQconnectStartParams(keys, given, 0);
    if (!conn)
        return Outcome::Other;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    QDeadlineTimer deadline(qint64(values.timeoutSeconds + 1) * 1000);
    PostgresPollingStatusType polling =
        PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    ConnStatusType stage = PQstatus(conn); // where the attempt stood before its last step
    while (polling == PGRES_POLLING_READING || polling == PGRES_POLLING_WRITING) {
        pollfd fd{PQsocket(conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int left = int(deadline.remainingTime());
        if (left <= 0 || ::poll(&fd, 1, left) <= 0) {
            polling = PGRES_POLLING_FAILED;
            break;
        }
        stage = PQstatus(conn);
        polling = PQconnectPoll(conn);
    }

    Outcome outcome = Outcome::Other;
    if (polling == PGRES_POLLING_OK && PQstatus(conn) == CONNECTION_OK)
        outcome = Outcome::Connected;
    else if (PQconnectionNeedsPassword(conn))
        outcome = Outcome::PasswordRequired;
    else if (serverState(PQerrorMessage(conn)) == QLatin1String("28P01"))
        outcome = Outcome::PasswordRefused;
    else if (encrypts(values.sslMode) && stage == CONNECTION_SSL_STARTUP)
        outcome = Outcome::SecureChannel;
    PQfinish(conn);
    return outcome;
}

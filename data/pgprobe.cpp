#include "pgprobe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <functional>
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

namespace {

// One connection attempt followed step by step; `enough` may end it early
// (the attempt is then given up, as failed, where it stood).
struct Attempt {
    PGconn* conn = nullptr;
    bool connected = false;
    ConnStatusType stage = CONNECTION_BAD; // where it stood before its last step
    ~Attempt() {
        if (conn)
            PQfinish(conn);
    }
};

void run(Attempt& attempt, const PgProbe::Values& values, bool sendPassword,
         const std::function<bool(ConnStatusType)>& enough,
         const QByteArray& rootCertificate = {}) {
    const QByteArray host = values.host.toUtf8(), port = QByteArray::number(values.port),
                     database = values.database.toUtf8(), user = values.user.toUtf8(),
                     password = sendPassword ? values.password.toUtf8() : QByteArray(),
                     sslMode = values.sslMode.toUtf8(),
                     timeout = QByteArray::number(values.timeoutSeconds);
    // Keys left out (an empty password or mode) are libpq's to find: the
    // environment, ~/.pgpass, the service file.
    const char* keys[9] = {"host", "port", "dbname", "connect_timeout"};
    const char* given[9] = {host.constData(), port.constData(), database.constData(),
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
    add("sslrootcert", rootCertificate);
    keys[n] = nullptr;
    given[n] = nullptr;

    attempt.conn = PQconnectStartParams(keys, given, 0);
    if (!attempt.conn)
        return;
    PQsetErrorVerbosity(attempt.conn, PQERRORS_VERBOSE);
    QDeadlineTimer deadline(qint64(values.timeoutSeconds + 1) * 1000);
    PostgresPollingStatusType polling =
        PQstatus(attempt.conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    attempt.stage = PQstatus(attempt.conn);
    while (polling == PGRES_POLLING_READING || polling == PGRES_POLLING_WRITING) {
        if (enough && enough(PQstatus(attempt.conn)))
            return;
        pollfd fd{PQsocket(attempt.conn),
                  short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int left = int(deadline.remainingTime());
        if (left <= 0 || ::poll(&fd, 1, left) <= 0)
            return;
        attempt.stage = PQstatus(attempt.conn);
        polling = PQconnectPoll(attempt.conn);
    }
    attempt.connected = polling == PGRES_POLLING_OK && PQstatus(attempt.conn) == CONNECTION_OK;
}

} // namespace

PgProbe::Outcome PgProbe::attempt(const Values& values) {
    Attempt attempt;
    run(attempt, values, true, {});
    if (!attempt.conn)
        return Outcome::Other;
    if (attempt.connected)
        return Outcome::Connected;
    if (PQconnectionNeedsPassword(attempt.conn))
        return Outcome::PasswordRequired;
    if (serverState(PQerrorMessage(attempt.conn)) == QLatin1String("28P01"))
        return Outcome::PasswordRefused;
    if (encrypts(values.sslMode) && attempt.stage == CONNECTION_SSL_STARTUP)
        return Outcome::SecureChannel;
    return Outcome::Other;
}

// The attempt ends as soon as the encrypted channel stands: the startup
// packet is on its way and no password has been asked or sent.
bool PgProbe::channelStands(const Values& values, const QString& sslMode) {
    Values tried = values;
    tried.sslMode = sslMode;
    Attempt attempt;
    bool stood = false;
    // "require" checks the authority too when a root certificate is at hand;
    // asked whether the server encrypts at all, it is pointed at none.
    const QByteArray noRoot =
        sslMode == QLatin1String("require") ? QByteArray("/dev/null/ninguno") : QByteArray();
    run(
        attempt, tried, false,
        [&](ConnStatusType status) {
            stood = status == CONNECTION_AWAITING_RESPONSE || status == CONNECTION_AUTH_OK;
            return stood;
        },
        noRoot);
    return stood || attempt.connected;
}

#include "history.h"

#include "connection.h"
#include "dataerror.h"
#include "recordset.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> recording{true};

bool IsStamp(const QString& column) {
    return column.startsWith(QLatin1String("fechahora_"), Qt::CaseInsensitive);
}

bool SameValue(const QVariant& a, const QVariant& b) {
    const QString ta = History::text(a), tb = History::text(b);
    if (ta == tb)
        return true;
    // A number read back from the database may be spelt otherwise than the
    // value assigned ("1.50" against 1.5).
    bool okA = false, okB = false;
    const double da = ta.toDouble(&okA), db = tb.toDouble(&okB);
    return okA && okB && da == db;
}

QVariant Column(const QVariantMap& row, const QString& name) {
    const auto it = row.constFind(name);
    if (it != row.constEnd())
        return *it;
    for (auto i = row.constBegin(); i != row.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return *i;
    return {};
}

QList<HistoryEntry> RowChanges(const QString& account, const QVariantMap& before,
                               const QVariantMap& after, const QString& created,
                               const QString& changed, bool account_row) {
    if (before.isEmpty())
        return {{account, created, {}, {}, History::rowText(after)}};
    QList<HistoryEntry> entries;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (IsStamp(it.key()))
            continue;
        const QVariant old = Column(before, it.key());
        if (SameValue(old, *it))
            continue;
        QString what = changed;
        if (account_row &&
            it.key().compare(QLatin1String("Dada_De_Baja"), Qt::CaseInsensitive) == 0)
            what = History::text(*it).toInt() != 0 ? History::Dropped : History::Reused;
        entries.append({account, what, it.key(), History::text(old), History::text(*it)});
    }
    return entries;
}

// A stored time as this computer shows it: an instant (text ending in "Z")
// in its zone, a wall-clock time (what an earlier kt410 wrote) as it reads.
QDateTime StoredDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    QString t = value.toString().trimmed();
    t.replace(u' ', u'T');
    const QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
}

} // namespace

const QString History::Table = QStringLiteral("MA_CUENTAS_HISTORIAL");
const QString History::Created = QStringLiteral("CUENTA CREADA");
const QString History::Modified = QStringLiteral("CUENTA MODIFICADA");
const QString History::Dropped = QStringLiteral("CUENTA DADA DE BAJA");
const QString History::Reused = QStringLiteral("CUENTA REUTILIZADA");
const QString History::Deleted = QStringLiteral("CUENTA ELIMINADA");
const QString History::DistributionSaved = QStringLiteral("DISTRIBUCION GRABADA");
const QString History::DistributionDeleted = QStringLiteral("DISTRIBUCION ELIMINADA");
const QString History::ExtraDataSaved = QStringLiteral("DATOS ADICIONALES GRABADOS");
const QString History::ExtraDataDeleted = QStringLiteral("DATOS ADICIONALES ELIMINADOS");
const QString History::ManualChanged = QStringLiteral("MANUAL MODIFICADO");
const QString History::CashFlowRemoved = QStringLiteral("DETALLE CASH-FLOW ELIMINADO");

History::History(Connection& connection, QString user, QString program, QString screen)
    : connection_(connection), user_(user.trimmed().isEmpty() ? systemUser() : user.trimmed()),
      program_(std::move(program)), screen_(std::move(screen)) {}

History History::forAdmin(Connection& connection, const QString& task) {
    return History(connection, connection.values().user, QStringLiteral("kt410-admin"), task);
}

void History::record(const HistoryEntry& entry) const {
    record(QList<HistoryEntry>{entry});
}

void History::record(const QList<HistoryEntry>& entries) const {
    if (!enabled())
        return;
    // A few statement texts only, each kept prepared by the connection.
    constexpr qsizetype chunk = 64;
    for (qsizetype at = 0; at < entries.size(); at += chunk)
        insert(entries.mid(at, chunk));
}

void History::insert(const QList<HistoryEntry>& entries) const {
    // An instant: the server's clock where the kind has one, else this
    // computer's in UTC. A table of an earlier kt410 gets what that one
    // wrote: the server's clock read on the client's wall clock, else the
    // client's local time. Each value bound costs the driver more than the
    // row costs the database, so what every row shares is bound once: the
    // stamp, who wrote, and any of what, column and values that all the rows
    // have alike (a batch of new accounts shares what, column and before).
    // Each row brings the rest, its account always.
    const Dialect& dialect = connection_.dialect();
    const bool instants = storesInstants(connection_);
    QString stamp = QStringLiteral("?");
    QVariant stampValue;
    if (instants && dialect.kind() == DbKind::Postgres) {
        stamp = QStringLiteral("CURRENT_TIMESTAMP");
    } else if (instants) {
        stampValue = instantText(QDateTime::currentDateTimeUtc());
    } else if (const QString serverNow = dialect.serverNowAtClientOffset(); !serverNow.isEmpty()) {
        stamp = serverNow;
        stampValue = QDateTime::currentDateTime().offsetFromUtc();
    } else {
        stampValue = QDateTime::currentDateTime();
    }
    const auto value = [](const HistoryEntry& e, int k) -> QString {
        switch (k) {
        case 0:
            return e.account.trimmed();
        case 1:
            return e.what;
        case 2:
            return e.column;
        case 3:
            return e.before;
        default:
            return e.after;
        }
    };
    constexpr int kColumns = 5;
    std::array<bool, kColumns> shared{};
    for (int k = 1; k < kColumns; ++k) {
        const QString first = value(entries.front(), k);
        shared[k] = std::all_of(entries.begin(), entries.end(), [&](const HistoryEntry& e) {
            const QString v = value(e, k);
            return v == first && v.isNull() == first.isNull();
        });
    }
    QVariantList binds;
    if (stampValue.isValid())
        binds << stampValue;
    binds << user_ << program_ << screen_;
    QStringList selected, names;
    for (int k = 0; k < kColumns; ++k) {
        if (shared[k]) {
            selected << QStringLiteral("?");
            binds << value(entries.front(), k);
        } else {
            names << QStringLiteral("column%1").arg(names.size() + 1);
            selected << QStringLiteral("v.") + names.back();
        }
    }
    const QString row =
        QStringLiteral("(%1)").arg(QStringList(names.size(), QStringLiteral("?")).join(u','));
    QStringList rows;
    for (const HistoryEntry& e : entries) {
        rows << row;
        for (int k = 0; k < kColumns; ++k)
            if (!shared[k])
                binds << value(e, k);
    }
    // A table of values names its columns column1, column2... by itself,
    // except on SQL Server, which wants them named.
    const QString named = dialect.kind() == DbKind::SqlServer
                              ? QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")))
                              : QString();
    connection_.execute(QStringLiteral("INSERT INTO MA_CUENTAS_HISTORIAL (FECHAHORA, USUARIO, "
                                       "PROGRAMA, PANTALLA, CUENTA, QUE, COLUMNA, ANTES, "
                                       "DESPUES) SELECT %1, ?, ?, ?, %2 FROM (VALUES %3) AS v%4")
                            .arg(stamp, selected.join(QStringLiteral(", ")),
                                 rows.join(QStringLiteral(", ")), named),
                        binds);
}

void History::accountWritten(const QString& account, const QVariantMap& before,
                             const QVariantMap& after) const {
    record(accountChanges(account, before, after));
}

QList<HistoryEntry> History::accountChanges(const QString& account, const QVariantMap& before,
                                            const QVariantMap& after) {
    return RowChanges(account, before, after, Created, Modified, true);
}

QList<HistoryEntry> History::extraDataChanges(const QString& account, const QVariantMap& before,
                                              const QVariantMap& after) {
    return RowChanges(account, before, after, ExtraDataSaved, ExtraDataSaved, false);
}

QVariantMap History::rowValues(const RecordSet& rs) {
    QVariantMap row;
    if (!rs.isOpen() || rs.bof() || rs.eof())
        return row;
    const QList<FieldInfo> fields = rs.fields();
    for (int i = 0; i < fields.size(); ++i)
        row.insert(fields[i].name.toUpper(), rs.value(i));
    return row;
}

QString History::rowText(const QVariantMap& row) {
    // Written straight into one text: a batch writes one for every new account.
    QString out;
    out.reserve(32 * row.size());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (IsStamp(it.key()))
            continue;
        if (!out.isEmpty())
            out += QLatin1String("; ");
        out += it.key();
        out += u'=';
        out += text(*it);
    }
    return out;
}

QString History::text(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

QString History::systemUser() {
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString user = qEnvironmentVariable(name).trimmed();
        if (!user.isEmpty())
            return user;
    }
#ifdef Q_OS_UNIX
    // Started without a login environment (a service, a bare shell).
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    return QStringLiteral("?");
}

void History::setEnabled(bool on) {
    recording = on;
}

bool History::enabled() {
    return recording;
}

QStringList History::columns() {
    return {QStringLiteral("Fecha y hora"), QStringLiteral("Usuario"), QStringLiteral("Programa"),
            QStringLiteral("Pantalla"),     QStringLiteral("Cuenta"),  QStringLiteral("Qué"),
            QStringLiteral("Columna"),      QStringLiteral("Antes"),   QStringLiteral("Después")};
}

QList<QVariantList> History::read(Connection& connection, const QString& account, const QDate& from,
                                  const QDate& to) {
    QList<QVariantList> rows;
    forEach(connection, account, from, to, [&](const QVariantList& row) { rows << row; });
    return rows;
}

void History::forEach(Connection& connection, const QString& account, const QDate& from,
                      const QDate& to, const std::function<void(const QVariantList&)>& row) {
    const bool instants = storesInstants(connection);
    const bool postgres = connection.kind() == DbKind::Postgres;
    // PostgreSQL's instants are read as UTC text, whatever zone the session
    // or the driver would convert them to.
    const QString stamp =
        instants && postgres
            ? QStringLiteral(
                  "to_char(FECHAHORA AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')")
            : QStringLiteral("FECHAHORA");
    QString sql = QStringLiteral("SELECT %1, USUARIO, PROGRAMA, PANTALLA, CUENTA, QUE, COLUMNA, "
                                 "ANTES, DESPUES FROM MA_CUENTAS_HISTORIAL WHERE 1 = 1")
                      .arg(stamp);
    QVariantList binds;
    // Codes are stored trimmed, so the index on CUENTA serves the look-up.
    if (!account.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CUENTA = ?");
        binds << account.trimmed();
    }
    // The days are the reader's: their bounds are the instants where they
    // start here. Wall-clock times are compared as the text of a time.
    const auto bound = [&](const QDate& day) -> QVariant {
        const QDateTime start = day.startOfDay();
        if (!instants)
            return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return instantText(start);
    };
    const QString placeholder = instants && postgres
                                    ? QStringLiteral("CAST(? AS TIMESTAMP WITH TIME ZONE)")
                                    : QStringLiteral("?");
    if (from.isValid()) {
        sql += QStringLiteral(" AND FECHAHORA >= ") + placeholder;
        binds << bound(from);
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND FECHAHORA < ") + placeholder;
        binds << bound(to.addDays(1));
    }
    sql += QStringLiteral(" ORDER BY FECHAHORA DESC, ID DESC");
    QVariantList values(9);
    connection.forEachRow(sql, binds, [&](const Connection::Row& r) {
        values[0] = StoredDateTime(r.value(0));
        for (int i = 1; i < 9; ++i)
            values[i] = r.text(i);
        row(values);
    });
}

bool History::storesInstants(Connection& connection) {
    static const QString fact = QStringLiteral("MA_CUENTAS_HISTORIAL.FECHAHORA instants");
    const QVariant known = connection.schemaFact(fact);
    if (known.isValid())
        return known.toBool();
    bool instants = false;
    switch (connection.kind()) {
    case DbKind::Postgres: {
        // No row: no table yet (its statements fail on their own), asked again.
        const QVariant type = connection.scalar(
            QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                           "current_schema() AND LOWER(table_name) = LOWER(?) AND "
                           "LOWER(column_name) = LOWER(?)"),
            {Table, QStringLiteral("FECHAHORA")});
        if (type.isNull())
            return true;
        instants = type.toString().contains(QLatin1String("with time zone"), Qt::CaseInsensitive);
        break;
    }
    case DbKind::Sqlite: {
        // The form of the first entry, which the upgrade converted with the
        // rest: an empty table takes instants from the start.
        const QVariant first = connection.scalar(
            QStringLiteral("SELECT FECHAHORA FROM MA_CUENTAS_HISTORIAL ORDER BY ID LIMIT 1"));
        instants = first.isNull() || first.toString().trimmed().endsWith(u'Z');
        break;
    }
    case DbKind::SqlServer:
        // kt410 makes no schema there: the table keeps its wall-clock times.
        break;
    }
    connection.setSchemaFact(fact, instants);
    return instants;
}

QString History::instantText(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'Z';
}

std::optional<qint64> History::convertToInstants(Connection& connection, const QTimeZone& zone) {
    if (!zone.isValid())
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("la zona horaria no es válida"));
    const QString zoneName = QString::fromUtf8(zone.id());
    std::optional<qint64> converted;
    switch (connection.kind()) {
    case DbKind::Postgres: {
        if (storesInstants(connection))
            return std::nullopt;
        if (connection
                .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_timezone_names WHERE name = ?"),
                        {zoneName})
                .toLongLong() == 0)
            throw DataError(
                DataError::DatabaseFailure,
                QStringLiteral("el servidor no conoce la zona horaria \"%1\"").arg(zoneName));
        // The zone reaches the statement through a setting of this
        // transaction: a change of the schema takes no bound values.
        connection.scalar(QStringLiteral("SELECT set_config('kt410.zona', ?, true)"), {zoneName});
        connection.execute(QStringLiteral(
            "ALTER TABLE MA_CUENTAS_HISTORIAL ALTER COLUMN FECHAHORA TYPE TIMESTAMP WITH TIME "
            "ZONE USING FECHAHORA AT TIME ZONE current_setting('kt410.zona')"));
        converted = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL"))
                        .toLongLong();
        break;
    }
    case DbKind::Sqlite: {
        // A few hundred at a time, in the order of the entries, so that a
        // long history costs no more memory than a short one.
        const QString select = QStringLiteral(
            "SELECT ID, FECHAHORA FROM MA_CUENTAS_HISTORIAL WHERE ID > ? AND FECHAHORA NOT "
            "LIKE '%Z' ORDER BY ID LIMIT 500");
        const QString update =
            QStringLiteral("UPDATE MA_CUENTAS_HISTORIAL SET FECHAHORA = ? WHERE ID = ?");
        qint64 count = 0;
        qint64 last = std::numeric_limits<qint64>::min();
        for (;;) {
            QList<std::pair<qint64, QString>> batch;
            connection.forEachRow(select, {last}, [&](const Connection::Row& r) {
                batch.append({r.value(0).toLongLong(), r.text(1)});
            });
            if (batch.isEmpty())
                break;
            for (const auto& [id, text] : batch) {
                // Read as a date and a time, not as this computer's local time.
                const QString t = text.trimmed();
                const QDate day = QDate::fromString(t.left(10), Qt::ISODate);
                const QTime time = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
                if (!day.isValid() || !time.isValid() || t.size() < 19 ||
                    (t.at(10) != u' ' && t.at(10) != u'T'))
                    throw DataError(DataError::DatabaseFailure,
                                    QStringLiteral("la entrada %1 del historial tiene la fecha "
                                                   "\"%2\", que no se entiende; no se convirtió "
                                                   "nada")
                                        .arg(id)
                                        .arg(text));
                // A time the clocks skipped takes the offset before the jump,
                // as PostgreSQL's conversion does.
                QDateTime at(day, time, zone);
                if (!at.isValid()) {
                    const QDateTime asUtc(day, time, Qt::UTC);
                    at = asUtc.addSecs(-zone.offsetFromUtc(asUtc.addDays(-1)));
                }
                connection.execute(update, {instantText(at), id});
            }
            count += batch.size();
            last = batch.back().first;
        }
        if (count > 0)
            converted = count;
        break;
    }
    case DbKind::SqlServer:
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("las horas del historial sólo se convierten en "
                                       "PostgreSQL y SQLite"));
    }
    connection.setSchemaFact(QStringLiteral("MA_CUENTAS_HISTORIAL.FECHAHORA instants"), true);
    return converted;
}

HistoryBatch::HistoryBatch(Connection& connection, const QString& task)
    : history_(History::forAdmin(connection, task)) {}

void HistoryBatch::accountWritten(const QString& account, const QVariantMap& before,
                                  const QVariantMap& after) {
    pending_ << History::accountChanges(account, before, after);
    if (pending_.size() >= 256)
        write();
}

void HistoryBatch::write() {
    history_.record(pending_);
    pending_.clear();
}

// kt410-admin historial on a long history.
//
//   bench_history [ENTRIES]
//
// On SQLite and, when KT410_TEST_PG names a server ("HOST:PORT:USER[:PASSWORD]",
// as the tests take it), on PostgreSQL: a fresh database whose history holds
// ENTRIES entries (1,000,000 by default), listed whole by kt410-admin
// historial in a process of its own (its output dropped), against the same
// listing of an empty history, the program's floor. Goal: the peak memory of
// the long listing stays within 32 MB of the floor's, as a listing written
// while it is read keeps no row. Its wall time is shown too. One line per
// kind, ending in "met" or "NOT MET".

#include "benchsupport.h"
#include "connection.h"
#include "dbadmin.h"
#include "reportrun.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr long kAllowanceKb = 32 * 1024;

// A fresh database with the schema, on SQLite or on the PostgreSQL server.
class Database {
public:
    Database(bool pg, QTemporaryDir& folder, const QString& name) : pg_(pg) {
        if (pg) {
            PostgresServer(values_);
            values_.database = QStringLiteral("kt410_bench_history_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(name);
            DbAdmin::CreateDatabase(values_, values_.database);
        } else {
            values_.server = QStringLiteral("sqlite");
            values_.database = folder.filePath(name + QStringLiteral(".sqlite"));
        }
        auto db = Connection::create(values_);
        DbAdmin::CreateSchema(*db);
    }
    ~Database() {
        if (pg_)
            DbAdmin::DropDatabase(values_, values_.database);
    }
    const ConnectionValues& values() const { return values_; }
    QStringList target() const {
        if (!pg_)
            return {QStringLiteral("sqlite:") + values_.database};
        return {values_.server, values_.database, values_.user};
    }

private:
    bool pg_;
    ConnectionValues values_;
};

// entries entries a second apart, as the program writes them, in one statement.
void FillHistory(const ConnectionValues& values, bool pg, int entries) {
    auto db = Connection::open(values);
    const QString rows =
        pg ? QStringLiteral("SELECT CURRENT_TIMESTAMP - i * INTERVAL '1 second' AS t, i FROM "
                            "generate_series(1, CAST(? AS INTEGER)) AS g(i)")
           : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < ?) SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', '-' || i || "
                            "' seconds') || 'Z' AS t, i FROM n");
    Transaction t(*db);
    db->execute(QStringLiteral("INSERT INTO MA_CUENTAS_HISTORIAL (FECHAHORA, USUARIO, PROGRAMA, "
                               "PANTALLA, CUENTA, QUE, COLUMNA, ANTES, DESPUES) SELECT r.t, ?, ?, "
                               "?, CAST(? AS VARCHAR(40)) || CAST(r.i % 1000 AS VARCHAR(10)), ?, "
                               "?, CAST(? AS VARCHAR(40)) || CAST(r.i AS VARCHAR(10)), CAST(? AS "
                               "VARCHAR(40)) || CAST(r.i AS VARCHAR(10)) FROM (%1) AS r")
                    .arg(rows),
                {QStringLiteral("OPERADOR"), QStringLiteral("kt410"), QStringLiteral("ChartScreen"),
                 QStringLiteral("110101"), QStringLiteral("CUENTA MODIFICADA"),
                 QStringLiteral("DESCRIPCION"), QStringLiteral("NOMBRE ANTERIOR DE LA CUENTA "),
                 QStringLiteral("NOMBRE NUEVO DE LA CUENTA "), entries});
    t.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int entries = args.isEmpty() ? 1000000 : std::max(1, args.first().toInt());
    std::printf("kt410-admin historial of %d entries against an empty history (wall time; the "
                "machine is shared)\n",
                entries);
    QTemporaryDir folder;
    bool allMet = true;
    std::vector<bool> kinds{false};
    ConnectionValues server;
    if (PostgresServer(server))
        kinds.push_back(true);
    for (bool pg : kinds) {
        const char* kind = pg ? "PostgreSQL" : "SQLite";
        Database empty(pg, folder, QStringLiteral("vacio"));
        Database full(pg, folder, QStringLiteral("lleno"));
        FillHistory(full.values(), pg, entries);
        qputenv("KT410_PASSWORD", full.values().password.toUtf8());
        const QString admin = QStringLiteral(KT410_ADMIN_PATH);
        const ProgramRun floor =
            RunProgram(admin, QStringList{QStringLiteral("historial")} + empty.target());
        const ProgramRun goal =
            RunProgram(admin, QStringList{QStringLiteral("historial")} + full.target());
        const bool met =
            floor.exitCode == 0 && goal.exitCode == 0 && goal.peakKb <= floor.peakKb + kAllowanceKb;
        std::printf("historial %-10s peak %ld kB against %ld kB (limit +%ld kB), %.0f ms: %s\n",
                    kind, goal.peakKb, floor.peakKb, kAllowanceKb, goal.ms,
                    met ? "met" : "NOT MET");
        allMet = allMet && met;
    }
    std::printf("%s\n", allMet ? "all goals met" : "SOME GOALS NOT MET");
    return allMet ? 0 : 1;
}

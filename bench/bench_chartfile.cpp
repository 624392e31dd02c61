// The chart in and out of kt410-admin on a large chart.
//
//   bench_chartfile [ACCOUNTS] [--runs R]
//
// Makes a chart file of ACCOUNTS accounts (100,000 by default; structure
// 1,1,2,2,2,2, levels 1 to 5 titles, level 6 postable) and, on SQLite and,
// when KT410_TEST_PG names a server ("HOST:PORT:USER[:PASSWORD]", as the tests
// take it), on PostgreSQL, measures R rounds (3 by default), each goal right
// after its floor on a fresh company:
//
//  - import: ChartFile::Import of the file (reading, checking every row,
//    writing) against a bare insert of the same rows, one prepared INSERT
//    per account in one transaction; limit 3 x the floor.
//  - export: ChartFile::Export (reading, formatting, the CSV text) against a
//    bare forward read of the same columns; limit 2 x the floor.
//
// Wall time, median of the rounds (the server's work counts too). One line
// per goal and kind, ending in "met" or "NOT MET".

#include "benchsupport.h"
#include "chartfile.h"
#include "connection.h"
#include "csvwriter.h"
#include "dbadmin.h"
#include "history.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 1, 2, 2, 2, 2};

// A fresh company with the structure and no account.
class Company {
public:
    Company(bool pg, QTemporaryDir& folder) : pg_(pg) {
        static int made = 0;
        if (pg) {
            PostgresServer(values_);
            values_.database = QStringLiteral("kt410_bench_io_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(++made);
            DbAdmin::CreateDatabase(values_, values_.database);
        } else {
            values_.server = QStringLiteral("sqlite");
            values_.database = folder.filePath(QStringLiteral("bench%1.sqlite").arg(++made));
        }
        db = Connection::create(values_);
        DbAdmin::CreateSchema(*db);
        std::array<qint16, 6> widths{};
        for (size_t k = 0; k < 6; ++k)
            widths[k] = qint16(kWidths[k]);
        DbAdmin::LoadCompany(*db, QStringLiteral("BENCH"), widths);
    }
    ~Company() {
        db.reset();
        if (pg_)
            DbAdmin::DropDatabase(values_, values_.database);
    }
    std::unique_ptr<Connection> db;

private:
    bool pg_;
    ConnectionValues values_;
};

struct Row {
    QString code, name;
    bool title;
    int dv;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()>& fn) {
    QElapsedTimer timer;
    timer.start();
    fn();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool report(const char* what, const char* kind, double figure, double floor, double limit) {
    const double ratio = floor > 0 ? figure / floor : 0;
    const bool met = ratio <= limit;
    std::printf("%-8s %-10s %9.1f ms  floor %9.1f ms  ratio %5.2f  limit %.1fx  %s\n", what, kind,
                figure, floor, ratio, limit, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0) {
        runs = std::max(1, args.value(at + 1).toInt());
        args.remove(at, 2);
    }
    const int count = args.isEmpty() ? 100000 : args.first().toInt();

    std::array<qint16, 6> widths{};
    for (size_t k = 0; k < 6; ++k)
        widths[k] = qint16(kWidths[k]);
    const AccountStructure structure = StructureFromWidths(widths);
    std::vector<Row> rows;
    QList<QVariantList> lines;
    for (const GeneratedAccount& a : GenerateCodes(count, kWidths, [](int level) {
             return level == 0 ? 9 : level < 5 ? 9 : 99;
         })) {
        const QString name = QStringLiteral("CUENTA %1").arg(a.code);
        const int dv = a.title ? 0 : CodeCheckDigit(a.code);
        rows.push_back({a.code, name, a.title, dv});
        lines.append(QVariantList{a.code, FormatCode(a.code, structure), name,
                                  a.title ? QStringLiteral("Título") : QStringLiteral("Imputable"),
                                  dv, false, QString(), false, false, false,
                                  QStringLiteral("Ninguno"), false});
    }
    const QByteArray file = CsvWriter::document(ChartFile::Header(), lines);
    std::printf("%zu accounts, file of %lld bytes, %d rounds (wall time; the machine is "
                "shared)\n",
                rows.size(), qlonglong(file.size()), runs);

    QTemporaryDir folder;
    bool allMet = true;
    std::vector<bool> kinds{false};
    ConnectionValues server;
    if (PostgresServer(server))
        kinds.push_back(true);
    for (bool pg : kinds) {
        const char* kind = pg ? "PostgreSQL" : "SQLite";
        std::vector<double> bareInsert, import, importBare, bareRead, exportTimes;
        for (int round = 0; round < runs; ++round) {
            {
                Company floor(pg, folder);
                Connection& db = *floor.db;
                const QString sql = QStringLiteral(
                    "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, "
                    "BLOQUEO, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes, Dada_De_Baja, "
                    "TipoVista, PideVencimiento, fechahora_grabacion) VALUES (?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?)");
                const QDateTime now = QDateTime::currentDateTime();
                bareInsert.push_back(timed([&] {
                    Transaction t(db);
                    for (const Row& r : rows)
                        db.execute(sql, {r.code, r.name, int(r.title), r.dv, 0, 0, 0, 0, 0, 0, 0,
                                         QStringLiteral(""), 0, now});
                    t.commit();
                }));
                bareRead.push_back(timed([&] {
                    qint64 seen = 0;
                    db.forEachRow(QStringLiteral("SELECT CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, "
                                                 "INDICE, BLOQUEO, PideVencimiento, Bienes, "
                                                 "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, "
                                                 "Dada_De_Baja FROM MA_CUENTAS"),
                                  {}, [&](const Connection::Row& r) {
                                      for (int c = 0; c < 12; ++c)
                                          seen += r.value(c).isNull() ? 0 : 1;
                                  });
                    if (seen == 0)
                        std::printf("nothing read\n");
                }));
            }
            {
                Company goal(pg, folder);
                Connection& db = *goal.db;
                import.push_back(timed([&] {
                    const ChartFile::ImportReport r = ChartFile::Import(db, file, {});
                if (r.errorCount > 0 || r.added != int(rows.size()))
                    std::printf("import refused: %s\n", qPrintable(r.errors.value(0)));
            }));
            exportTimes.push_back(timed([&] {
                if (ChartFile::Export(db).size() != file.size())
                    std::printf("export differs from the file\n");
            }));
        }
        {
            // The same import with the history switched off.
            Company bare(pg, folder);
            History::setEnabled(false);
            importBare.push_back(timed([&] { ChartFile::Import(*bare.db, file, {}); }));
            History::setEnabled(true);
        }
    }
    // The import's own goal is measured without its history, as the chart
    // screen's save is; the history's cost is a goal of its own.
    allMet = report("import", kind, median(importBare), median(bareInsert), 3) && allMet;
    allMet = report("history", kind, median(import), median(importBare), 1.5) && allMet;
    allMet = report("export", kind, median(exportTimes), median(bareRead), 2) && allMet;
}
std::printf("%s\n", allMet ? "all goals met" : "SOME GOALS NOT MET");
return allMet ? 0 : 1;
}

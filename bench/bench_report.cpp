// The printed chart of accounts on large charts: kt410r's time and memory.
//
//   bench_report [ACCOUNTS ...] [--runs R]
//   bench_report --database FILE [--runs R]
//
// For each size (100,000 and 1,000,000 accounts by default) it builds, in a
// temporary folder, a SQLite chart of exactly that many accounts over six
// levels (widths 1,2,2,3,3,3; names up to 30 characters; the flag columns
// filled here and there, one account in 101 dropped), then runs the real
// report program, kt410r --output, R times (3 by default) as the launcher
// would start it, and prints each run's wall time, CPU time and peak memory.
// An existing database (--database) is measured as it is. The chart is built
// by this program run again in a process of its own (--generate), so that the
// measuring process stays small: a child's peak as the system gives it starts
// from its parent's size at the fork.
//
// One goal line per size, each ending "met" or "NOT MET": kt410r's median
// wall time within 10 s and its peak memory within 200 MB. With two or more
// sizes, growth lines follow: the peak's growth from one size to the next
// within 1.5 times (the report's memory must not grow with the chart).

#include "benchsupport.h"
#include "connection.h"
#include "dataerror.h"
#include "dbadmin.h"
#include "reportrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 2, 2, 3, 3, 3};
constexpr double kMaxSeconds = 10;
constexpr double kMaxPeakMb = 200;
constexpr double kMaxPeakGrowth = 1.5;

void Generate(Connection& db, int count) {
    const QStringList names = {"CAJA",
                               "BANCOS",
                               "DEUDORES POR VENTAS",
                               "BIENES DE USO",
                               "PROVEEDORES DEL EXTERIOR",
                               "VENTAS",
                               "COMPRAS",
                               "SUELDOS Y JORNALES A PAGAR",
                               "IMPUESTOS",
                               "GASTOS DE ADMINISTRACION"};
    const int g = FanOut(count);
    const std::vector<GeneratedAccount> rows =
        GenerateCodes(count, kWidths, [g](int level) { return level < 2 ? 9 : g; });

    Transaction t(db);
    const size_t perStatement = 200;
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        const size_t end = std::min(rows.size(), start + perStatement);
        QString sql = QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, "
                                     "AJUSTE, INDICE, BLOQUEO, LIBRO_IVA_COMPRAS, Bienes, "
                                     "Dada_De_Baja) VALUES ");
        QVariantList binds;
        for (size_t i = start; i < end; ++i) {
            sql += (i == start ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const bool title = rows[i].title;
            const bool adjusted = !title && i % 7 == 0;
            binds
                << rows[i].code
                << QStringLiteral("%1 %2").arg(names[int(i % size_t(names.size()))]).arg(i).left(30)
                << (title ? 1 : 0) << (title ? 0 : int(i % 10)) << (adjusted ? 1 : 0)
                << (adjusted ? int(i % 4) + 1 : 0) << (!title && i % 11 == 0 ? 1 : 0)
                << (!title && i % 13 == 0 ? 1 : 0) << (!title && i % 17 == 0 ? 1 : 0)
                << (i % 101 == 0 ? 1 : 0);
        }
        db.execute(sql, binds);
    }
    WriteLevelWidths(db, kWidths);
    const std::array<std::pair<const char*, QString>, 7> params = {{
        {"NOMBRE", QStringLiteral("EMPRESA BENCHMARK S.A.")},
        {"USADIGITOVERIFICADOR", QStringLiteral("SI")},
        {"USA BIENES DE USO", QStringLiteral("SI")},
        {"Nombre_Indice1", QStringLiteral("I.P.C.")},
        {"Nombre_Indice2", QStringLiteral("I.P.I.M.")},
        {"Nombre_Indice3", QStringLiteral("C.E.R.")},
        {"Nombre_Indice4", QStringLiteral("U.V.A.")},
    }};
    for (const auto& [name, value] : params)
        db.execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
                   {QString::fromLatin1(name), value});
    t.commit();
    const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();
    if (stored != count)
        throw DataError(
            DataError::DatabaseFailure,
            QStringLiteral("%1 cuentas generadas en lugar de %2").arg(stored).arg(count));
}

int Pages(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.start(tool, {pdf});
    p.waitForFinished();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

struct Result {
    int accounts = 0;
    double seconds = 0; // median wall time
    double peakMb = 0;  // the highest of the runs
};

bool Goal(const QString& where, const char* what, double figure, const char* unit, double limit) {
    const bool met = figure <= limit;
    std::printf("%-24s %-18s %8.2f %-3s limit <= %6.1f %-3s %s\n", qPrintable(where), what, figure,
                unit, limit, unit, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

// R runs of kt410r on the SQLite chart database; nothing when one fails.
std::optional<Result> Measure(const QString& database, int runs, const QString& folder) {
    auto db = Connection::create(ConnectionValues{QStringLiteral("sqlite"), database, {}, {}});
    Result result;
    result.accounts = db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();
    const int live =
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE COALESCE(Dada_De_Baja, "
                                  "0) = 0"))
            .toInt();
    db.reset();

    const QString pdf = QDir(folder).filePath(QStringLiteral("plan.pdf"));
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const ProgramRun r =
            RunChartReport(QStringLiteral(KT410R_PATH),
                           ConnectionValues{QStringLiteral("sqlite"), database, {}, {}}, pdf);
        if (r.exitCode != 0) {
            std::fprintf(stderr, "kt410r ended with %d\n", r.exitCode);
            return std::nullopt;
        }
        std::printf("  run %d: %.0f ms (cpu %.0f ms), peak %ld MB\n", run, r.ms, r.cpuMs,
                    r.peakKb / 1024);
        std::fflush(stdout);
        times.push_back(r.ms);
        result.peakMb = std::max(result.peakMb, double(r.peakKb) / 1024);
    }
    std::sort(times.begin(), times.end());
    result.seconds = times[times.size() / 2] / 1000;
    std::printf("  %d accounts (%d printed): %d pages, %.1f MB of PDF\n", result.accounts, live,
                Pages(pdf), double(QFileInfo(pdf).size()) / (1024 * 1024));
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    QString existing;
    int runs = 3;
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("--generate")) {
        auto db =
            Connection::create(ConnectionValues{QStringLiteral("sqlite"), arguments.at(1), {}, {}});
        DbAdmin::CreateSchema(*db);
        Generate(*db, arguments.at(2).toInt());
        return 0;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = std::max(1, arguments.at(++i).toInt());
        else if (a == QLatin1String("--database") && i + 1 < arguments.size())
            existing = arguments.at(++i);
        else if (a.toInt() > 0)
            sizes.push_back(a.toInt());
        else {
            std::fprintf(stderr, "uso: bench_report [CUENTAS ...] [--runs R]\n"
                                 "     bench_report --database ARCHIVO [--runs R]\n");
            return 2;
        }
    }
    if (sizes.empty() && existing.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir folder;
    std::vector<Result> results;
    bool allMet = true;
    const auto measured = [&](const QString& where, const std::optional<Result>& result) {
        if (!result)
            return false;
        allMet = Goal(where, "kt410r time", result->seconds, "s", kMaxSeconds) && allMet;
        allMet = Goal(where, "kt410r peak", result->peakMb, "MB", kMaxPeakMb) && allMet;
        results.push_back(*result);
        return true;
    };
    if (!existing.isEmpty()) {
        if (!QFileInfo::exists(existing)) {
            std::fprintf(stderr, "no existe %s\n", qPrintable(existing));
            return 1;
        }
        std::printf("sqlite %s\n", qPrintable(existing));
        if (!measured(QStringLiteral("sqlite"), Measure(existing, runs, folder.path())))
            return 1;
    }
    for (const int count : sizes) {
        const QString database = folder.filePath(QStringLiteral("bench-%1.sqlite").arg(count));
        const ProgramRun generated =
            RunProgram(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--generate"), database, QString::number(count)});
        if (generated.exitCode != 0) {
            std::fprintf(stderr, "no se pudo generar el plan de %d cuentas\n", count);
            return 1;
        }
        std::printf("sqlite %d: chart of %d accounts (fan-out %d) generated in %.1f s\n", count,
                    count, FanOut(count), generated.ms / 1000);
        if (!measured(QStringLiteral("sqlite %1").arg(count),
                      Measure(database, runs, folder.path())))
            return 1;
        QFile::remove(database);
    }

    // The report's memory must not follow the chart's size.
    for (size_t s = 1; s < results.size(); ++s) {
        const Result& small = results[s - 1];
        const Result& large = results[s];
        const QString where =
            QStringLiteral("sqlite growth %1->%2").arg(small.accounts).arg(large.accounts);
        allMet = Goal(where, "kt410r peak", small.peakMb > 0 ? large.peakMb / small.peakMb : 0, "x",
                      kMaxPeakGrowth) &&
                 allMet;
    }
    return allMet ? 0 : 1;
}

// The printed chart of accounts on a large chart.
//
// Builds a SQLite chart of N accounts (100,000 by default) over six levels
// (widths 1,2,2,3,3,3; descriptions up to 30 characters; the flag columns
// filled here and there) in a temporary folder, then runs the real report
// program, kt410r --output, three times as the launcher would start it, and
// prints each run's time and peak memory, the median time, the pages and the
// size of the PDF.
//
//   bench_report [accounts [DATABASE]]   (an existing DATABASE is used as it is)

#include "benchsupport.h"
#include "connection.h"
#include "dbadmin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 2, 2, 3, 3, 3};
constexpr std::array<int, 6> kFanOut = {9, 5, 4, 5, 10, 10};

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
    const std::vector<GeneratedAccount> rows =
        GenerateCodes(count, kWidths, [](int level) { return kFanOut[size_t(level)]; });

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
}

struct Figures {
    double ms = 0;
    double cpuMs = 0; // user and system time
    long peakKb = 0;
    int exitCode = -1;
};

// One run of the program in a child process: its wall time and its own peak
// memory (wait4 gives the child's figures alone).
Figures RunProgram(const QString& program, const QStringList& arguments) {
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
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Figures f;
    f.ms = double(timer.nsecsElapsed()) / 1e6;
    f.peakKb = usage.ru_maxrss;
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000;
    };
    f.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir folder;
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                      : folder.filePath(QStringLiteral("bench.sqlite"));
    QElapsedTimer timer;
    timer.start();
    if (!QFileInfo::exists(database)) {
        auto db = Connection::create(ConnectionValues{QStringLiteral("sqlite"), database, {}, {}});
        DbAdmin::CreateSchema(*db);
        Generate(*db, count);
        std::printf("chart of %d accounts generated in %.1f s\n", count,
                    double(timer.elapsed()) / 1000);
    }

    const QString pdf = folder.filePath(QStringLiteral("plan.pdf"));
    const QString commandLine = QStringLiteral("@Menu=Rp_PlanCtas;@Server=;@DbName=%1;@Usuario=;"
                                               "@Password=;brex@;")
                                    .arg(database);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<double> times, cpu;
    long peak = 0;
    for (int run = 1; run <= 3; ++run) {
        const Figures f =
            RunProgram(QStringLiteral(KT410R_PATH), {QStringLiteral("--output"), pdf, commandLine});
        if (f.exitCode != 0) {
            std::fprintf(stderr, "kt410r ended with %d\n", f.exitCode);
            return 1;
        }
        std::printf("  run %d: %.0f ms (cpu %.0f ms), peak %ld MB\n", run, f.ms, f.cpuMs,
                    f.peakKb / 1024);
        times.push_back(f.ms);
        cpu.push_back(f.cpuMs);
        peak = std::max(peak, f.peakKb);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("kt410r --output, %d accounts: median %.0f ms (cpu %.0f ms), peak %ld MB, %d "
                "pages, %.1f MB (targets: 10 s, 200 MB)\n",
                count, times[1], cpu[1], peak / 1024, Pages(pdf),
                double(QFileInfo(pdf).size()) / (1024 * 1024));
    return 0;
}

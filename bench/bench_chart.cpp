// Start-up of the chart screen on a large chart of accounts.
//
// Builds a SQLite chart of 100,000 accounts over six levels (widths
// 1,2,2,3,3,3) in a temporary folder, then measures, each in a process of
// its own so that memory figures do not mix:
//  - query:  one plain read of every account (CODIGO, DESCRIPCION ordered)
//            through the data layer;
//  - screen: creating ChartScreen with the tree preference on, its load,
//            show and the first processing of events, until it is on screen;
// and prints the times, the ratio, and each process's peak memory.
//
//   bench_chart [accounts]
//   bench_chart --query DB | --screen DB CONFIGFOLDER   (one measurement)

#include "chartscreen.h"
#include "connection.h"
#include "dbadmin.h"
#include "inistore.h"
#include "recordset.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 2, 2, 3, 3, 3};
// Children per node at each level below the first, and chapters.
constexpr std::array<int, 6> kFanOut = {9, 5, 4, 5, 10, 10};
const char* kCompany = "EMPRESA BENCHMARK";

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ConnectionValues Values(const QString& path) {
    return ConnectionValues{QStringLiteral("sqlite"), path, {}, {}};
}

// Accounts in depth-first order (a parent before its children), levels 1-5
// titles, level 6 postable; stops at count.
void Generate(Connection& db, int count) {
    const QStringList names = {"CAJA",   "BANCOS",  "DEUDORES", "BIENES",    "PROVEEDORES",
                               "VENTAS", "COMPRAS", "SUELDOS",  "IMPUESTOS", "GASTOS"};
    struct Row {
        QString code;
        bool title;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    std::function<void(const QString&, int)> walk = [&](const QString& prefix, int level) {
        for (int i = 1; i <= kFanOut[size_t(level)] && int(rows.size()) < count; ++i) {
            const QString code =
                prefix + QStringLiteral("%1").arg(i, kWidths[size_t(level)], 10, QLatin1Char('0'));
            rows.push_back({code, level < 5});
            if (level < 5)
                walk(code, level + 1);
        }
    };
    walk(QString(), 0);

    const int perStatement = 500;
    Transaction t(db);
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        const size_t end = std::min(rows.size(), start + perStatement);
        QString sql =
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv) VALUES ");
        QVariantList binds;
        for (size_t i = start; i < end; ++i) {
            sql += (i == start ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)"));
            binds << rows[i].code
                  << QStringLiteral("%1 %2").arg(names[int(i % size_t(names.size()))]).arg(i)
                  << (rows[i].title ? 1 : 0) << int(i % 10);
        }
        db.execute(sql, binds);
    }
    const char* params[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                            "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
    for (int k = 0; k < 6; ++k)
        db.execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
                   {QString::fromLatin1(params[k]), QString::number(kWidths[size_t(k)])});
    db.execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
               {QStringLiteral("NOMBRE"), QString::fromLatin1(kCompany)});
    t.commit();
}

void Attach(const QString& path) {
    auto& session = SessionInfo::instance();
    session.server = QStringLiteral("sqlite");
    session.database = path;
    session.Attach(Connection::open(Values(path)));
}

// Child: one plain query through the data layer.
int RunQuery(const QString& path) {
    Attach(path);
    QElapsedTimer timer;
    timer.start();
    RecordSet rs;
    rs.open(SessionInfo::instance().Connection(),
            QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"));
    qint64 chars = 0;
    int rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows)
        chars += rs.value(QStringLiteral("CODIGO")).toString().size() +
                 rs.value(QStringLiteral("DESCRIPCION")).toString().size();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = PeakKb();

    // The same rows read forward without keeping them (how the tree reads).
    timer.restart();
    qint64 forwardChars = 0;
    SessionInfo::instance().Connection().forEachRow(
        QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"), {},
        [&](const Connection::Row& row) {
            forwardChars += row.text(0).size() + row.text(1).size();
        });
    const double forward = double(timer.nsecsElapsed()) / 1e6;
    std::printf("query_ms=%.1f rows=%d chars=%lld peak_kb=%ld forward_ms=%.1f\n", ms, rows, chars,
                peak, forward);
    return forwardChars == chars ? 0 : 1;
}

// Child: the screen from its creation to its first showing, with the tree.
int RunScreen(const QString& path, const QString& config) {
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    Attach(path);
    IniStore::instance().WriteKey(QStringLiteral("KT410.INI"), QString::fromLatin1(kCompany),
                                  QStringLiteral("Mostrar Treeview"), QStringLiteral("True"));
    QElapsedTimer timer;
    timer.start();
    auto* screen = new ChartScreen;
    screen->Form_Load();
    screen->show();
    QApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = PeakKb();
    const int nodes = screen->TreeV->nodeCount();

    // Where the time goes: one more tree fill, on its own.
    timer.restart();
    SystemParams::instance().FillAccountTree(*screen->TreeV);
    const double fill = double(timer.nsecsElapsed()) / 1e6;
    std::printf("screen_ms=%.1f nodes=%d fill_ms=%.1f peak_kb=%ld\n", ms, nodes, fill, peak);
    std::fflush(stdout);
    std::_Exit(0); // as the program ends: no tear-down of the screen
}

struct Figures {
    double ms = 0;
    double fillMs = 0;
    double forwardMs = 0;
    long peakKb = 0;
};

Figures Child(const QStringList& args, const char* key) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    Figures f;
    for (const QString& part : out.split(u' ')) {
        const QString name = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (name == QLatin1String(key))
            f.ms = value.toDouble();
        else if (name == QLatin1String("forward_ms"))
            f.forwardMs = value.toDouble();
        else if (name == QLatin1String("fill_ms"))
            f.fillMs = value.toDouble();
        else if (name == QLatin1String("peak_kb"))
            f.peakKb = value.toLong();
    }
    std::printf("  %s\n", qPrintable(out));
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--query"))
        return RunQuery(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("--screen"))
        return RunScreen(args[2], args[3]);

    const int accounts = args.size() >= 2 ? args[1].toInt() : 100000;
    QTemporaryDir folder;
    // KT410_BENCH_KEEP=1 keeps the generated database (for profiling the children).
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("KT410_BENCH_KEEP"));
    const QString path = folder.filePath(QStringLiteral("chart.sqlite"));
    QElapsedTimer timer;
    timer.start();
    {
        auto db = Connection::create(Values(path));
        DbAdmin::CreateSchema(*db);
        Generate(*db, accounts);
    }
    std::printf("chart of %d accounts generated in %.1f s (%s)\n", accounts,
                double(timer.elapsed()) / 1000.0, qPrintable(path));

    const int runs = 3;
    std::vector<double> query, screen, fill, forward;
    long queryPeak = 0, screenPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const Figures q = Child({QStringLiteral("--query"), path}, "query_ms");
        const Figures s = Child({QStringLiteral("--screen"), path, folder.path()}, "screen_ms");
        query.push_back(q.ms);
        screen.push_back(s.ms);
        fill.push_back(s.fillMs);
        forward.push_back(q.forwardMs);
        queryPeak = std::max(queryPeak, q.peakKb);
        screenPeak = std::max(screenPeak, s.peakKb);
    }
    const double q = Median(query), s = Median(screen);
    std::printf("\nmedian of %d runs\n", runs);
    std::printf("plain query (CODIGO, DESCRIPCION ordered): %8.1f ms   peak %6.1f MB\n", q,
                double(queryPeak) / 1024.0);
    std::printf("same rows read forward, not kept:          %8.1f ms\n", Median(forward));
    std::printf("screen ready, tree shown:                  %8.1f ms   peak %6.1f MB\n", s,
                double(screenPeak) / 1024.0);
    std::printf("  of which one tree fill:                  %8.1f ms (the load fills it twice)\n",
                Median(fill));
    std::printf("ratio screen / query: %.2f (target < 3); screen peak target < 200 MB\n", s / q);
    const bool ok = s < 3 * q && screenPeak < 200 * 1024;
    std::printf("%s\n", ok ? "targets met" : "TARGETS NOT MET");
    return 0;
}

// The account manual screen on a large chart of accounts.
//
// Builds a SQLite chart of exactly the accounts asked (100,000 by default)
// over six levels (widths 1,2,2,3,3,3; nine chapters of nine sub-chapters,
// below them as many children per level as reach the count) in a temporary
// folder,
// then measures, each in a process of its own so that memory figures do not
// mix:
//  - read:   one bare forward read of every account (CODIGO, DESCRIPCION in
//            code order) through the data layer, nothing kept;
//  - screen: creating ManualScreen on an account, its load, show and the
//            first processing of events, until it is on screen with its tree;
//            then ChkRama expanding every node and collapsing them again,
//            each until the tree is drawn;
// and prints the times, the ratio, and each process's peak memory.
//
//   bench_manual [accounts]
//   bench_manual --read DB | --screen DB   (one measurement)

#include "accounttree.h"
#include "benchsupport.h"
#include "connection.h"
#include "dbadmin.h"
#include "estructura.h"
#include "manualscreen.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 2, 2, 3, 3, 3};

ConnectionValues Values(const QString& path) {
    return ConnectionValues{QStringLiteral("sqlite"), path, {}, {}};
}

// Accounts in depth-first order, levels 1-5 titles, level 6 postable, each
// with both manual texts; stops at count. Answers a postable code from the
// middle of the chart.
QString Generate(Connection& db, int count) {
    const std::vector<GeneratedAccount> rows =
        GenerateCodes(count, kWidths, [g = FanOut(count)](int level) { return level < 2 ? 9 : g; });

    const int perStatement = 500;
    Transaction t(db);
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        const size_t end = std::min(rows.size(), start + perStatement);
        QString sql = QStringLiteral(
            "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, Manual, Manual_Haber) VALUES ");
        QVariantList binds;
        for (size_t i = start; i < end; ++i) {
            sql += (i == start ? QStringLiteral("(?, ?, ?, ?, ?)")
                               : QStringLiteral(", (?, ?, ?, ?, ?)"));
            binds << rows[i].code << QStringLiteral("CUENTA %1").arg(i) << (rows[i].title ? 1 : 0)
                  << QStringLiteral("Se debita por el movimiento %1").arg(i)
                  << QStringLiteral("Se acredita por el movimiento %1").arg(i);
        }
        db.execute(sql, binds);
    }
    WriteLevelWidths(db, kWidths);
    t.commit();
    size_t middle = rows.size() / 2;
    while (middle < rows.size() && rows[middle].title)
        ++middle;
    return middle < rows.size() ? rows[middle].code : rows.back().code;
}

void Attach(const QString& path) {
    auto& session = SessionInfo::instance();
    session.server = QStringLiteral("sqlite");
    session.database = path;
    session.Attach(Connection::open(Values(path)));
    SystemParams::instance().LoadParams();
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Child: the accounts read forward once, not kept.
int RunRead(const QString& path) {
    Attach(path);
    QElapsedTimer timer;
    timer.start();
    qint64 chars = 0;
    int rows = 0;
    SessionInfo::instance().Connection().forEachRow(
        QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"), {},
        [&](const Connection::Row& row) {
            chars += row.text(0).size() + row.text(1).size();
            ++rows;
        });
    const double ms = Ms(timer);
    std::printf("read_ms=%.1f rows=%d chars=%lld peak_kb=%ld\n", ms, rows, chars, PeakKb());
    return 0;
}

// Child: the screen from its creation to its first showing with the tree,
// then the expand switch both ways.
int RunScreen(const QString& path, const QString& account) {
    Attach(path);
    CargarDigitos(); // the chart screen has loaded the structure before
    CargarPosiciones();
    CuentaActual = account;
    QElapsedTimer timer;
    timer.start();
    auto* screen = new ManualScreen;
    screen->Form_Load();
    screen->show();
    QApplication::processEvents();
    const double ms = Ms(timer);
    const long peak = PeakKb();
    const int nodes = screen->TreeV->nodeCount();
    const bool shown = screen->LblCuenta->text().contains(account);

    // Where the time goes: one more tree fill, then the account's row shown
    // and marked in the tree, each on its own.
    timer.restart();
    SystemParams::instance().FillAccountTree(*screen->TreeV);
    const double fill = Ms(timer);
    timer.restart();
    screen->Generar(screen->NombreTabla);
    const double row = Ms(timer);
    QApplication::processEvents();

    timer.restart();
    screen->ChkRama->click();
    QApplication::processEvents();
    const double expand = Ms(timer);
    timer.restart();
    screen->ChkRama->click();
    QApplication::processEvents();
    const double collapse = Ms(timer);
    std::printf("screen_ms=%.1f nodes=%d shown=%d fill_ms=%.1f row_ms=%.1f "
                "expand_ms=%.1f collapse_ms=%.1f peak_kb=%ld expanded_peak_kb=%ld\n",
                ms, nodes, shown ? 1 : 0, fill, row, expand, collapse, peak, PeakKb());
    std::fflush(stdout);
    std::_Exit(0); // as the program ends: no tear-down of the screen
}

std::map<QString, double> Child(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    std::map<QString, double> figures;
    for (const QString& part : out.split(u' '))
        figures[part.section(u'=', 0, 0)] = part.section(u'=', 1).toDouble();
    std::printf("  %s\n", qPrintable(out));
    return figures;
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
    if (args.size() >= 3 && args[1] == QLatin1String("--read"))
        return RunRead(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("--screen"))
        return RunScreen(args[2], args[3]);

    const int accounts = args.size() >= 2 ? args[1].toInt() : 100000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.sqlite"));
    QElapsedTimer timer;
    timer.start();
    QString account;
    {
        auto db = Connection::create(Values(path));
        DbAdmin::CreateSchema(*db);
        account = Generate(*db, accounts);
    }
    std::printf("chart of %d accounts generated in %.1f s; manual opened on %s\n", accounts,
                double(timer.elapsed()) / 1000.0, qPrintable(account));

    const int runs = 3;
    std::vector<double> read, screen, expand, collapse;
    double readPeak = 0, screenPeak = 0, expandedPeak = 0;
    bool shown = true;
    for (int i = 0; i < runs; ++i) {
        auto r = Child({QStringLiteral("--read"), path});
        auto s = Child({QStringLiteral("--screen"), path, account});
        read.push_back(r["read_ms"]);
        screen.push_back(s["screen_ms"]);
        expand.push_back(s["expand_ms"]);
        collapse.push_back(s["collapse_ms"]);
        readPeak = std::max(readPeak, r["peak_kb"]);
        screenPeak = std::max(screenPeak, s["peak_kb"]);
        expandedPeak = std::max(expandedPeak, s["expanded_peak_kb"]);
        shown = shown && s["shown"] == 1;
    }
    const double r = Median(read), s = Median(screen), e = Median(expand);
    std::printf("\nmedian of %d runs\n", runs);
    std::printf("accounts read forward, not kept:   %8.1f ms   peak %6.1f MB\n", r,
                readPeak / 1024.0);
    std::printf("manual screen ready, tree shown:   %8.1f ms   peak %6.1f MB\n", s,
                screenPeak / 1024.0);
    std::printf("ChkRama expanding every node:      %8.1f ms   peak %6.1f MB\n", e,
                expandedPeak / 1024.0);
    std::printf("ChkRama collapsing every node:     %8.1f ms\n", Median(collapse));
    std::printf("ratio screen / read: %.2f (target < 2); expand target < 500 ms\n", s / r);
    const bool ok = shown && s < 2 * r && e < 500;
    std::printf("%s\n", ok ? "targets met" : "TARGETS NOT MET");
    return 0;
}

// The chart of accounts at scale: every speed and memory goal of the chart
// screen, each against its floor measured in the same run.
//
//   bench_chart [ACCOUNTS ...] [--runs R]
//
// For each size (100,000 accounts by default) it builds a chart of exactly
// that many accounts over the structure 1,1,2,2,2,2 (codes of 10 digits,
// shown in 14 characters, as the chart screen's code box holds them; levels
// 1-5 titles, level 6 postable) in a temporary SQLite file and, when
// KT410_TEST_PG names a server ("HOST:PORT:USER[:PASSWORD]", as the tests
// take it), in a fresh PostgreSQL database. Then, on each database:
//
//  - screen ready: ChartScreen with the tree preference on, from its creation
//    through its load, show and first processing of events, in a process of
//    its own, against a bare forward QSqlQuery read of CODIGO, DESCRIPCION in
//    code order in another process; R rounds, the two interleaved. CPU time of
//    the process (the machine is shared, wall time is noisy).
//  - peak memory at screen ready, against the floor process's peak (Qt, the
//    driver and a shown tree view, with the same bare read).
//  - code validation (Campo_Valida on an existing postable code) against a
//    bare keyed SELECT; GRABAR of an account whose name changed, with its
//    history off, against one bare durable UPDATE; the same GRABAR with its
//    history against it without; wall time, median of many, interleaved one
//    by one.
//  - a batch writer's 200 new accounts in one transaction (as kt410-admin
//    import writes them) with their history, against the same without it;
//    wall time, rounds interleaved.
//  - F3 look-up list of the code box and the PLANILLA sheet, from the command
//    until the list or sheet window is on screen, against a bare forward read
//    of the same rows; CPU time, R rounds interleaved.
//  - FILTRAR: the find box's search for a part of a name typed without its
//    accent ("nacion 777" finds the "BANCO NACIÓN" accounts numbered so),
//    until the filtered tree is on screen, against a bare forward read of
//    every code and name; CPU time, R rounds interleaved.
//
// One line per goal: what, the figure, its floor, the ratio, the limit, and
// last "met" or "NOT MET". With two or more sizes, growth lines follow: each
// goal's growth from one size to the next (limited to 1.1 times the growth of
// the chart), beside the growth of its floor.
//
//   bench_chart --child MODE KIND DATABASE ROUNDS   (one measuring process)

#include "accounttree.h"
#include "benchsupport.h"
#include "chartscreen.h"
#include "connection.h"
#include "dbadmin.h"
#include "dialogs.h"
#include "estructura.h"
#include "fieldbox.h"
#include "history.h"
#include "inistore.h"
#include "lookupdialog.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "tablewindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr std::array<int, 6> kWidths = {1, 1, 2, 2, 2, 2};
const char* kCompany = "EMPRESA BENCHMARK";

// ---- clocks and figures ----

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- databases ----

ConnectionValues Values(const QString& kind, const QString& database) {
    ConnectionValues values;
    if (kind == QLatin1String("pg"))
        PostgresServer(values);
    else
        values.server = QStringLiteral("sqlite");
    values.database = database;
    return values;
}

// The chart's shape: nine chapters of nine sub-chapters each, and below them
// the same number g of children at every level, the smallest g that reaches
// the count. Accounts are made depth first and stop at exactly count.
int FanOut(int count) {
    for (int g = 1; g < 99; ++g) {
        double total = 9 + 81, below = 81;
        for (int level = 3; level <= 6; ++level)
            total += (below *= g);
        if (total >= count)
            return g;
    }
    return 99;
}

void Generate(Connection& db, int count) {
    const QStringList names = {"CAJA",        "BANCO NACIÓN", "DEUDORES", "BIENES DE CAMBIO",
                               "PROVEEDORES", "VENTAS",       "COMPRAS",  "SUELDOS",
                               "IMPUESTOS",   "GASTOS"};
    const int g = FanOut(count);
    const std::vector<GeneratedAccount> rows =
        GenerateCodes(count, kWidths, [g](int level) { return level < 2 ? 9 : g; });

    const size_t perStatement = 250;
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
    WriteLevelWidths(db, kWidths);
    db.execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
               {QStringLiteral("NOMBRE"), QString::fromLatin1(kCompany)});
    t.commit();
    db.execute(QStringLiteral("ANALYZE"));
    const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();
    if (stored != count)
        throw DataError(
            DataError::DatabaseFailure,
            QStringLiteral("%1 cuentas generadas en lugar de %2").arg(stored).arg(count));
}

void Attach(const QString& kind, const QString& database) {
    const ConnectionValues values = Values(kind, database);
    auto& session = SessionInfo::instance();
    session.server = values.server;
    session.database = values.database;
    session.user = values.user;
    session.password = values.password;
    session.Attach(Connection::open(values));
}

QSqlDatabase Bare() {
    return SessionInfo::instance().Connection().database();
}

// A bare forward read of a statement, every value fetched; answers the rows.
int BareRead(const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(Bare());
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        q.exec();
    }
    int rows = 0;
    const int columns = q.record().count();
    qint64 chars = 0;
    while (q.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            chars += q.value(c).toString().size();
    }
    return chars >= 0 ? rows : -1;
}

const QString kTreeRead =
    QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO");

// ---- the dialogs the operator would see, timed to the moment they show ----

class BenchDialogs : public Dialogs {
public:
    std::function<void()> shown; // a list or sheet is on screen
    int rows = 0;
    QStringList surprises; // messages and error reports (none expected)

    MsgAnswer message(const Message& m) override {
        surprises << m.text;
        return DefaultAnswer(m);
    }
    int errorReport(int number, const QString& description, const QString& procedure) override {
        surprises << QStringLiteral("%1 %2 (%3)").arg(number).arg(description, procedure);
        return ReportAnswer::Leave;
    }
    std::optional<int> lookup(const LookupRequest& request) override {
        LookupDialog dialog(request);
        dialog.show();
        QApplication::processEvents();
        if (shown)
            shown();
        rows = dialog.visibleRows();
        return std::nullopt;
    }
    void help(const QString&, const QString&) override {}
    void sheet(const SheetRequest& request) override {
        SheetWindow window(request);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QApplication::processEvents();
        if (shown)
            shown();
        rows = int(request.rows.size());
    }
    void hierarchy(const QString&, const std::vector<TreeNode>&) override {}
};

// ---- the measuring processes ----

void Report(const QMap<QString, double>& figures) {
    QStringList parts;
    for (auto it = figures.begin(); it != figures.end(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value(), 0, 'f', 4);
    std::printf("%s\n", qPrintable(parts.join(u' ')));
    std::fflush(stdout);
}

// Floor of the screen: the bare read, then Qt's widgets on screen.
int RunFloor(const QString& kind, const QString& database) {
    Attach(kind, database);
    const double start = CpuMs();
    const int rows = BareRead(kTreeRead);
    const double cpu = CpuMs() - start;
    QWidget window;
    auto* tree = new QTreeView(&window);
    tree->resize(200, 200);
    window.show();
    QApplication::processEvents();
    Report({{"floor_cpu_ms", cpu}, {"rows", rows}, {"peak_kb", double(PeakKb())}});
    std::_Exit(0);
}

int RunScreen(const QString& kind, const QString& database, const QString& config) {
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    Attach(kind, database);
    IniStore::instance().WriteKey(QStringLiteral("KT410.INI"), QString::fromLatin1(kCompany),
                                  QStringLiteral("Mostrar Treeview"), QStringLiteral("True"));
    const double start = CpuMs();
    auto* screen = new ChartScreen;
    const double made = CpuMs();
    screen->Form_Load();
    const double loaded = CpuMs();
    screen->show();
    QApplication::processEvents();
    const double cpu = CpuMs() - start;
    const long peak = PeakKb();
    // Where the time goes: one more fill of the tree, on its own.
    const double fillStart = CpuMs();
    SystemParams::instance().FillAccountTree(*screen->TreeV);
    const double fill = CpuMs() - fillStart;
    Report({{"screen_cpu_ms", cpu},
            {"create_cpu_ms", made - start},
            {"load_cpu_ms", loaded - made},
            {"show_cpu_ms", cpu - (loaded - start)},
            {"fill_cpu_ms", fill},
            {"nodes", screen->TreeV->nodeCount()},
            {"peak_kb", double(peak)}});
    std::_Exit(0); // as the program ends: no tear-down of the screen
}

// Validation, save, F3 and PLANILLA on a loaded screen, each interleaved
// with its floor.
int RunOperations(const QString& kind, const QString& database, const QString& config, int rounds) {
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    Attach(kind, database);
    auto dialogs = std::make_unique<BenchDialogs>();
    BenchDialogs& seen = *dialogs;
    Dialogs::install(std::move(dialogs));
    auto* screen = new ChartScreen;
    screen->Form_Load();
    screen->show();
    QApplication::processEvents();
    FieldBox* code = screen->txtFields[0];
    FieldBox* name = screen->txtFields[1];

    // Postable accounts spread over the chart.
    QStringList postable;
    {
        QSqlQuery q(Bare());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE TITULO = 0 ORDER BY CODIGO"));
        while (q.next())
            postable << q.value(0).toString().trimmed();
    }
    if (postable.isEmpty())
        return 1;
    QRandomGenerator random(410);
    auto anyAccount = [&] { return postable.at(int(random.bounded(quint32(postable.size())))); };

    auto reset = [&] {
        screen->Modificado = false;
        screen->LimpiarPantalla();
        QApplication::processEvents();
    };
    QElapsedTimer wall;
    const QString keyed = QStringLiteral("SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) = ?");
    const QString update =
        QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = ? WHERE LTRIM(RTRIM(CODIGO)) = ?");
    std::vector<double> validate, validateFloor, save, saveFloor, saveBare, lookup, lookupFloor,
        sheet, sheetFloor;
    int failures = 0;

    const int repetitions = std::max(rounds * 10, 50);
    for (int i = 0; i < repetitions; ++i) {
        // Floor: one keyed read of the row.
        const QString a = anyAccount();
        wall.start();
        BareRead(keyed, {a});
        validateFloor.push_back(double(wall.nsecsElapsed()) / 1e6);

        reset();
        const QString b = anyAccount();
        code->setText(FormatearCuenta(b));
        wall.start();
        screen->Campo_Valida(0, code);
        validate.push_back(double(wall.nsecsElapsed()) / 1e6);
        if (screen->HayError || !screen->EsExistente || name->text().isEmpty())
            ++failures;
        QApplication::processEvents();

        // Floor: one durable UPDATE.
        const QString c = anyAccount();
        {
            wall.start();
            QSqlQuery q(Bare());
            q.prepare(update);
            q.addBindValue(QStringLiteral("PISO %1").arg(i));
            q.addBindValue(c);
            q.exec();
            saveFloor.push_back(double(wall.nsecsElapsed()) / 1e6);
        }

        reset();
        const QString d = anyAccount();
        code->setText(FormatearCuenta(d));
        screen->Campo_Valida(0, code);
        const QString newName = QStringLiteral("GRABADA %1").arg(i);
        name->setText(newName);
        QApplication::processEvents();
        wall.start();
        screen->ActBar1_Click(QStringLiteral("GRABAR"));
        save.push_back(double(wall.nsecsElapsed()) / 1e6);
        if (SystemParams::instance().AccountDescription(d) != newName)
            ++failures;
        QApplication::processEvents();

        // The same save with the history switched off.
        reset();
        const QString e = anyAccount();
        code->setText(FormatearCuenta(e));
        screen->Campo_Valida(0, code);
        name->setText(QStringLiteral("SIN HISTORIAL %1").arg(i));
        QApplication::processEvents();
        History::setEnabled(false);
        wall.start();
        screen->ActBar1_Click(QStringLiteral("GRABAR"));
        saveBare.push_back(double(wall.nsecsElapsed()) / 1e6);
        History::setEnabled(true);
        QApplication::processEvents();
    }

    const Dialect& dialect = SessionInfo::instance().Connection().dialect();
    const int minimum = Estructura.end[2];
    const QString lookupRead =
        QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE %1 > ? ORDER BY CODIGO")
            .arg(dialect.length(QStringLiteral("CODIGO")));
    const QString sheetRead = QStringLiteral(
        "SELECT CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO FROM MA_CUENTAS WHERE "
        "(DADA_DE_BAJA = 0) ORDER BY CODIGO");
    int lookupRows = 0, sheetRows = 0;
    double stop = 0;
    seen.shown = [&] { stop = CpuMs(); };
    for (int i = 0; i < rounds; ++i) {
        double start = CpuMs();
        const int floorRows = BareRead(lookupRead, {minimum});
        lookupFloor.push_back(CpuMs() - start);

        reset();
        code->setFocus();
        screen->IndiceCampo = 0;
        start = CpuMs();
        stop = start;
        screen->ConsultarCampo();
        lookup.push_back(stop - start);
        lookupRows = seen.rows;
        if (lookupRows != floorRows)
            ++failures;

        start = CpuMs();
        const int sheetFloorRows = BareRead(sheetRead);
        sheetFloor.push_back(CpuMs() - start);

        start = CpuMs();
        stop = start;
        screen->ActBar1_Click(QStringLiteral("PLANILLA"));
        sheet.push_back(stop - start);
        sheetRows = seen.rows;
        if (sheetRows != sheetFloorRows)
            ++failures;
    }
    // FILTRAR: a part of a name typed without its accent, against a bare
    // read of every code and name.
    std::vector<double> filter, filterFloor;
    int filterRows = 0;
    for (int i = 0; i < rounds; ++i) {
        double start = CpuMs();
        BareRead(kTreeRead);
        filterFloor.push_back(CpuMs() - start);
        start = CpuMs();
        screen->Buscar(QStringLiteral("nacion 777"));
        QApplication::processEvents();
        filter.push_back(CpuMs() - start);
        filterRows = screen->TreeV->nodeCount();
        if (filterRows == 0)
            ++failures;
        screen->CerrarBusqueda();
        QApplication::processEvents();
    }
    // A batch writer's accounts (what kt410-admin import writes): 200 new
    // accounts in one transaction with their history entries, against the
    // same batch with the history off; wall time, rounds interleaved.
    std::vector<double> batch, batchBare;
    Connection& db = SessionInfo::instance().Connection();
    auto writeBatch = [&](int round, bool history) {
        History::setEnabled(history);
        wall.start();
        Transaction t(db);
        HistoryBatch importer(db);
        for (int n = 0; n < 200; ++n) {
            const QString code = QStringLiteral("Z%1%2%3")
                                     .arg(round, 4, 10, QLatin1Char('0'))
                                     .arg(history ? 1 : 0)
                                     .arg(n, 4, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("IMPORTADA %1").arg(n);
            db.execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES "
                                      "(?, ?, 0)"),
                       {code, name});
            importer.accountWritten(code, {},
                                    {{QStringLiteral("CODIGO"), code},
                                     {QStringLiteral("DESCRIPCION"), name},
                                     {QStringLiteral("TITULO"), 0}});
        }
        importer.write();
        t.commit();
        (history ? batch : batchBare).push_back(double(wall.nsecsElapsed()) / 1e6);
        History::setEnabled(true);
    };
    for (int i = 0; i < std::max(rounds, 5); ++i) {
        writeBatch(i, false);
        writeBatch(i, true);
    }
    for (const QString& s : std::as_const(seen.surprises))
        std::fprintf(stderr, "  mensaje inesperado: %s\n", qPrintable(s));

    Report({{"validate_ms", Median(validate)},
            {"validate_floor_ms", Median(validateFloor)},
            {"save_ms", Median(save)},
            {"save_floor_ms", Median(saveFloor)},
            {"save_without_history_ms", Median(saveBare)},
            {"batch_ms", Median(batch)},
            {"batch_without_history_ms", Median(batchBare)},
            {"lookup_cpu_ms", Median(lookup)},
            {"lookup_floor_cpu_ms", Median(lookupFloor)},
            {"lookup_rows", lookupRows},
            {"sheet_cpu_ms", Median(sheet)},
            {"sheet_floor_cpu_ms", Median(sheetFloor)},
            {"sheet_rows", sheetRows},
            {"filter_cpu_ms", Median(filter)},
            {"filter_floor_cpu_ms", Median(filterFloor)},
            {"filter_rows", filterRows},
            {"failures", failures + int(seen.surprises.size())}});
    std::_Exit(0);
}

QMap<QString, double> Child(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    p.waitForFinished(-1);
    QMap<QString, double> figures;
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    for (const QString& part : out.split(u' ', Qt::SkipEmptyParts))
        figures.insert(part.section(u'=', 0, 0), part.section(u'=', 1).toDouble());
    if (figures.isEmpty())
        std::fprintf(stderr, "  el proceso %s no informó nada (salida %d)\n",
                     qPrintable(args.join(u' ')), p.exitCode());
    return figures;
}

// ---- goals ----

struct Goal {
    QString what;
    double figure = 0, floor = 0;
    QString unit;
    double maxRatio = 0;  // 0: no limit on the ratio
    double maxFigure = 0; // 0: no limit on the figure itself
};

// One line: what, the figure, its floor, the ratio, the limit, met / NOT MET.
bool Print(const QString& where, const Goal& g) {
    const double ratio = g.floor > 0 ? g.figure / g.floor : 0;
    bool met = true;
    QStringList limits;
    if (g.maxFigure > 0) {
        met = met && g.figure <= g.maxFigure;
        limits << QStringLiteral("<= %1 %2")
                      .arg(g.maxFigure, 0, 'f', g.unit == "MB" ? 0 : 1)
                      .arg(g.unit);
    }
    if (g.maxRatio > 0) {
        met = met && ratio <= g.maxRatio;
        limits << QStringLiteral("<= %1x floor").arg(g.maxRatio, 0, 'f', 1);
    }
    std::printf("%-22s %-24s %9.2f %-6s floor %9.2f %-6s ratio %6.2f  limit %-26s %s\n",
                qPrintable(where), qPrintable(g.what), g.figure, qPrintable(g.unit), g.floor,
                qPrintable(g.unit), ratio, qPrintable(limits.join(QStringLiteral(", "))),
                met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

std::vector<Goal> Measure(const QString& kind, const QString& database, int accounts, int rounds,
                          const QString& config) {
    std::vector<double> floorCpu, screenCpu, floorPeak, screenPeak;
    for (int i = 0; i < rounds; ++i) {
        const auto f = Child({QStringLiteral("floor"), kind, database, config});
        const auto s = Child({QStringLiteral("screen"), kind, database, config});
        floorCpu.push_back(f.value(QStringLiteral("floor_cpu_ms")));
        screenCpu.push_back(s.value(QStringLiteral("screen_cpu_ms")));
        floorPeak.push_back(f.value(QStringLiteral("peak_kb")) / 1024.0);
        screenPeak.push_back(s.value(QStringLiteral("peak_kb")) / 1024.0);
        if (int(s.value(QStringLiteral("nodes"))) != accounts)
            std::fprintf(stderr, "  el árbol tiene %d nodos, no %d\n",
                         int(s.value(QStringLiteral("nodes"))), accounts);
    }
    const auto ops =
        Child({QStringLiteral("operations"), kind, database, config, QString::number(rounds)});
    if (ops.value(QStringLiteral("failures")) > 0)
        std::fprintf(stderr, "  %d operaciones no dieron el resultado esperado\n",
                     int(ops.value(QStringLiteral("failures"))));
    // Memory: 70 MB up to 100,000 accounts, growing with the chart beyond.
    const double memoryLimit = 70.0 * std::max(1.0, accounts / 100000.0);
    return {
        {QStringLiteral("screen ready"), Median(screenCpu), Median(floorCpu), "ms cpu", 2.0, 0},
        {QStringLiteral("peak memory, ready"), Median(screenPeak), Median(floorPeak), "MB", 0,
         memoryLimit},
        {QStringLiteral("code validation"), ops.value(QStringLiteral("validate_ms")),
         ops.value(QStringLiteral("validate_floor_ms")), "ms", 0, 1.0},
        {QStringLiteral("save (GRABAR)"), ops.value(QStringLiteral("save_without_history_ms")),
         ops.value(QStringLiteral("save_floor_ms")), "ms", 3.0, 5.0},
        {QStringLiteral("save with history"), ops.value(QStringLiteral("save_ms")),
         ops.value(QStringLiteral("save_without_history_ms")), "ms", 1.5, 0},
        {QStringLiteral("import batch with history"), ops.value(QStringLiteral("batch_ms")),
         ops.value(QStringLiteral("batch_without_history_ms")), "ms", 1.5, 0},
        {QStringLiteral("F3 list ready"), ops.value(QStringLiteral("lookup_cpu_ms")),
         ops.value(QStringLiteral("lookup_floor_cpu_ms")), "ms cpu", 2.0, 0},
        {QStringLiteral("PLANILLA ready"), ops.value(QStringLiteral("sheet_cpu_ms")),
         ops.value(QStringLiteral("sheet_floor_cpu_ms")), "ms cpu", 2.0, 0},
        {QStringLiteral("FILTRAR"), ops.value(QStringLiteral("filter_cpu_ms")),
         ops.value(QStringLiteral("filter_floor_cpu_ms")), "ms cpu", 2.0, 0},
    };
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 6 && args[1] == QLatin1String("--child")) {
        const QString mode = args[2];
        if (mode == QLatin1String("floor"))
            return RunFloor(args[3], args[4]);
        if (mode == QLatin1String("screen"))
            return RunScreen(args[3], args[4], args[5]);
        if (mode == QLatin1String("operations") && args.size() >= 7)
            return RunOperations(args[3], args[4], args[5], args[6].toInt());
        return 2;
    }

    std::vector<int> sizes;
    int rounds = 5;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes.push_back(args[i].toInt());
    }
    if (sizes.empty())
        sizes.push_back(100000);

    QStringList kinds{QStringLiteral("sqlite")};
    ConnectionValues server;
    if (PostgresServer(server))
        kinds << QStringLiteral("pg");

    QTemporaryDir folder;
    // KT410_BENCH_KEEP=1 keeps the generated databases (for profiling).
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("KT410_BENCH_KEEP"));
    std::printf("bench_chart: median of %d rounds (CPU time of the process for loads, wall time "
                "for single operations)\n",
                rounds);
    QMap<QString, std::vector<Goal>> results; // "kind size" -> goals
    bool allMet = true;
    for (int accounts : sizes) {
        for (const QString& kind : kinds) {
            QString database;
            QElapsedTimer timer;
            timer.start();
            try {
                if (kind == QLatin1String("pg")) {
                    database = QStringLiteral("kt410_bench_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(accounts);
                    DbAdmin::CreateDatabase(server, database);
                } else {
                    database = folder.filePath(QStringLiteral("chart-%1.sqlite").arg(accounts));
                }
                auto db = Connection::create(Values(kind, database));
                DbAdmin::CreateSchema(*db);
                Generate(*db, accounts);
            } catch (const DataError& e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(e.description()));
                return 1;
            }
            std::printf("\n%s, %d accounts (fan-out %d) generated in %.1f s (%s)\n",
                        qPrintable(kind), accounts, FanOut(accounts),
                        double(timer.elapsed()) / 1000.0, qPrintable(database));
            const QString where = QStringLiteral("%1 %2").arg(kind).arg(accounts);
            std::vector<Goal> goals = Measure(kind, database, accounts, rounds, folder.path());
            for (const Goal& g : goals)
                allMet = Print(where, g) && allMet;
            results.insert(where, goals);
            if (kind == QLatin1String("pg") && qEnvironmentVariableIsEmpty("KT410_BENCH_KEEP"))
                DbAdmin::DropDatabase(server, database);
        }
    }

    // Growth between consecutive sizes: linear at most, with 10% to spare.
    for (size_t s = 1; s < sizes.size(); ++s) {
        std::printf("\n");
        for (const QString& kind : kinds) {
            const auto& small = results.value(QStringLiteral("%1 %2").arg(kind).arg(sizes[s - 1]));
            const auto& large = results.value(QStringLiteral("%1 %2").arg(kind).arg(sizes[s]));
            const double growth = double(sizes[s]) / sizes[s - 1];
            // The figure is the goal's growth, its floor the growth of the
            // goal's floor over the same sizes.
            for (size_t i = 0; i < small.size() && i < large.size(); ++i) {
                Goal g;
                g.what = small[i].what;
                g.figure = small[i].figure > 0 ? large[i].figure / small[i].figure : 0;
                g.floor = small[i].floor > 0 ? large[i].floor / small[i].floor : 0;
                g.unit = QStringLiteral("x");
                g.maxFigure = 1.1 * growth;
                allMet = Print(QStringLiteral("%1 growth %2->%3")
                                   .arg(kind)
                                   .arg(sizes[s - 1])
                                   .arg(sizes[s]),
                               g) &&
                         allMet;
            }
        }
    }
    std::printf("\n%s\n", allMet ? "all goals met" : "SOME GOALS NOT MET");
    return allMet ? 0 : 1;
}

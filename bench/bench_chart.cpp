// The chart of accounts at scale: every speed and memory goal of the chart
// screen, each against its floor measured in the same run.
//
//   bench_chart [ACCOUNTS ...] [--runs R]
//
// For each size (100,000 and 1,000,000 accounts by default) it builds a chart
// of exactly that many accounts over the structure 1,1,2,2,2,2 (codes of 10
// digits, shown in 14 characters; levels 1-5 titles, level 6 postable), with
// the demo company's parameters, views and cost centres, additional-data
// ranges over the whole chart, additional data and cost-centre lines here and
// there, in a temporary SQLite file and, when KT410_TEST_PG names a server
// ("HOST:PORT:USER[:PASSWORD]", as the tests take it), in a fresh PostgreSQL
// database on it. Then, on each database:
//
//  - screen ready: ChartScreen with the tree preference on, from its creation
//    through its load, show and first processing of events, in a process of
//    its own, against a bare forward QSqlQuery read of CODIGO, DESCRIPCION in
//    code order in another process; R rounds, the two interleaved.
//  - peak memory at screen ready, against the floor process's peak (Qt, the
//    driver and a shown tree view, with the same bare read).
//  - branch open: the first chapter's node opened in the screen's tree until
//    drawn, against a bare read of the same accounts by the primary key; on
//    PostgreSQL the branch statement's plan, which must need no sort.
//  - expand-all and collapse-all of the screen's tree (every branch read and
//    every node open, then every node closed), each until drawn, against a
//    bare read of every code and name; the peak memory of the opened tree
//    against a bare program holding every code and name in one list.
//  - code validation (Campo_Valida on an existing postable code) against a
//    bare keyed SELECT; GRABAR of an account whose name changed (every
//    account falls in an additional-data range with a view), with its
//    history off, against one bare durable UPDATE; the same GRABAR with its
//    history against it without; wall time, median of many, interleaved.
//  - a batch writer's 200 new accounts in one transaction (as kt410-admin
//    import writes them) with their history, against the same without it.
//  - F3 look-up list of the code box and the PLANILLA sheet, from the command
//    until the list or sheet window is on screen, against a bare forward read
//    of the same rows; each one's peak memory, in a process of its own,
//    against a bare program reading the same rows into one list.
//  - deep-code look-up: F3, the last account of the chart picked, until the
//    screen shows it, against the bare read of the list's rows and of the
//    account's row.
//  - FILTRAR: the find box's search for a part of a name typed without its
//    accent ("nacion 777"), until the filtered tree is on screen, against a
//    bare forward read of every code and name.
//  - kt410r: the printed chart of the whole chart, its time and peak memory.
//
// Loads are CPU time (the machine is shared, wall time is noisy): on
// PostgreSQL the client process's and its server process's together, read
// before and after from the server process's scheduler figures (the server
// is local, as the tests' is); the same for every floor. Single operations
// are wall time, median of many.
//
// One line per goal: what, the figure, its floor, the ratio, the limit, and
// last "met" or "NOT MET". With two or more sizes, growth lines follow: each
// goal's growth from one size to the next, beside the growth of its floor,
// limited to 1.1 times the larger of the two growths, the chart's and the
// floor's (collapse-all: the chart's alone).
//
//   bench_chart --child MODE KIND DATABASE CONFIG [ROUNDS]   (one measuring process)

#include "accountreader.h"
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
#include "reportrun.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "tablewindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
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

// The PostgreSQL server process of this session (0 on SQLite): its CPU time
// counts with the client's, as the server's work is part of every read.
qint64 backendPid = 0;

double ServerCpuMs() {
    if (backendPid == 0)
        return 0;
    // The scheduler's figure is in nanoseconds; the tick counts of stat
    // would round a short read to nothing.
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(backendPid));
    if (!stat.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "  no se puede leer el tiempo del servidor (%s)\n",
                     qPrintable(stat.fileName()));
        backendPid = 0;
        return 0;
    }
    return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

// CPU time of a load: the client's and, on PostgreSQL, its server process's.
double LoadMs() {
    return CpuMs() + ServerCpuMs();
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

// Multi-row INSERTs of rows of binds, many rows to a statement.
void InsertRows(Connection& db, const QString& head, const std::vector<QVariantList>& rows) {
    const size_t perStatement = 200;
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        const size_t end = std::min(rows.size(), start + perStatement);
        QString sql = head + QStringLiteral(" VALUES ");
        QVariantList binds;
        for (size_t i = start; i < end; ++i) {
            QStringList marks(rows[i].size(), QStringLiteral("?"));
            sql += (i == start ? QString() : QStringLiteral(", ")) + u'(' +
                   marks.join(QStringLiteral(", ")) + u')';
            binds += rows[i];
        }
        db.execute(sql, binds);
    }
}

// What a real company holds beside its accounts: additional-data ranges over
// the whole chart, each with one of the company's views; the additional data
// of every hundredth postable account and the cost-centre distribution of
// every fiftieth.
void GenerateCompanyData(Connection& db, const std::vector<GeneratedAccount>& accounts) {
    QStringList views, centres;
    db.forEachRow(QStringLiteral("SELECT DISTINCT NOMBRE FROM TA_VISTAS ORDER BY NOMBRE"), {},
                  [&](const Connection::Row& r) { views << r.text(0).trimmed(); });
    db.forEachRow(QStringLiteral("SELECT CODIGO FROM TA_CCOSTO ORDER BY CODIGO"), {},
                  [&](const Connection::Row& r) { centres << r.text(0).trimmed(); });
    if (views.size() < 2 || centres.size() < 2)
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("la empresa no tiene vistas ni centros de costo"));
    const Dialect& d = db.dialect();
    InsertRows(
        db,
        QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (%1, %2, Descripcion, Vista, "
                       "PideVencimiento)")
            .arg(d.name(QStringLiteral("CUENTA-DESDE")), d.name(QStringLiteral("CUENTA-HASTA"))),
        {{QStringLiteral("1"), QStringLiteral("4999999999"), QStringLiteral("DEUDORES"), views[0],
          0},
         {QStringLiteral("5"), QStringLiteral("9999999999"), QStringLiteral("ACREEDORES"), views[1],
          1}});
    std::vector<QVariantList> extra, shares;
    int postable = 0;
    for (const GeneratedAccount& a : accounts) {
        if (a.title)
            continue;
        if (postable % 100 == 0)
            extra.push_back({a.code, QStringLiteral("CONTACTO %1").arg(postable),
                             QStringLiteral("SAN MARTÍN"), QStringLiteral("ROSARIO")});
        if (postable % 50 == 0) {
            shares.push_back({a.code, centres[0], 60.0});
            shares.push_back({a.code, centres[1], 40.0});
        }
        ++postable;
    }
    InsertRows(db,
               QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, CALLE, LOCALIDAD)"),
               extra);
    InsertRows(db, QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE)"),
               shares);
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
    DbAdmin::LoadCompany(db, QString::fromLatin1(kCompany),
                         {kWidths[0], kWidths[1], kWidths[2], kWidths[3], kWidths[4], kWidths[5]});
    GenerateCompanyData(db, rows);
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
    if (kind == QLatin1String("pg"))
        backendPid =
            session.Connection().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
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

// The shortest code the F3 list of the code box holds is one level longer
// than this, as the screen asks for it.
int LookupMinimum() {
    return Estructura
        .end[SystemParams::instance().IsSet(QStringLiteral("Rubro_Imputable")) ? 1 : 2];
}

// The F3 list's read and PLANILLA's, as the screen makes them.
QString LookupRead() {
    return QStringLiteral("SELECT CODIGO, DESCRIPCION, Dada_De_Baja FROM MA_CUENTAS WHERE %1 > ? "
                          "ORDER BY CODIGO")
        .arg(SessionInfo::instance().Connection().dialect().length(QStringLiteral("CODIGO")));
}
const QString kSheetRead = QStringLiteral(
    "SELECT CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO FROM MA_CUENTAS WHERE "
    "(DADA_DE_BAJA = 0) ORDER BY CODIGO");

// A statement with its values written in as the driver writes them, for EXPLAIN
// (a prepared statement cannot be explained).
QString WithValues(QString sql, const QVariantList& binds) {
    for (const QVariant& b : binds) {
        QSqlField field(QString(), b.metaType());
        field.setValue(b);
        sql.replace(sql.indexOf(u'?'), 1, Bare().driver()->formatValue(field));
    }
    return sql;
}

// ---- the dialogs the operator would see, timed to the moment they show ----

class BenchDialogs : public Dialogs {
public:
    std::function<void()> shown;  // a list or sheet is on screen
    std::function<void()> picked; // the last row of a list was picked
    bool pickLast = false;
    int rows = 0;
    long residentAfter = 0; // kB, once the list or sheet is closed
    QStringList surprises;  // messages and error reports (none expected)

    MsgAnswer message(const Message& m) override {
        // After a save in an additional-data range the screen offers the
        // account's additional data: the operator goes on without them.
        if (m.text.startsWith(
                QLatin1String("Esta cuenta esta informada en el rango de cuentas de datos")))
            return MsgAnswer::No;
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
        if (!pickLast)
            return std::nullopt;
        if (picked)
            picked();
        return int(request.rows.size()) - 1;
    }
    void help(const QString&, const QString&) override {}
    // As the program's: the sheet stays open after the command, until closed.
    void sheet(const SheetRequest& request) override {
        auto* window = new SheetWindow(request);
        window->show();
        QApplication::processEvents();
        if (shown)
            shown();
        rows = int(request.rows.size());
        open = window;
    }
    void closeSheet() {
        if (open)
            open->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QPointer<QWidget> open;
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
    const double start = LoadMs();
    const int rows = BareRead(kTreeRead);
    const double cpu = LoadMs() - start;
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
    const double start = LoadMs();
    auto* screen = new ChartScreen;
    const double made = LoadMs();
    screen->Form_Load();
    const double loaded = LoadMs();
    screen->show();
    QApplication::processEvents();
    const double cpu = LoadMs() - start;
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

// The chart screen loaded and on screen with its tree, as the operator has it.
ChartScreen* ReadyScreen(const QString& kind, const QString& database, const QString& config) {
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    Attach(kind, database);
    auto* screen = new ChartScreen;
    screen->Form_Load();
    screen->show();
    QApplication::processEvents();
    return screen;
}

BenchDialogs& InstallDialogs() {
    auto dialogs = std::make_unique<BenchDialogs>();
    BenchDialogs& seen = *dialogs;
    Dialogs::install(std::move(dialogs));
    return seen;
}

// The floor of a list's memory: Qt's widgets on screen and the rows of sql
// read into one list, every value as the driver gives it.
int RunRowsFloor(const QString& kind, const QString& database, const QString& which) {
    Attach(kind, database);
    SystemParams::instance().LoadParams();
    CargarDigitos(); // the code structure, for the list's shortest code
    CargarPosiciones();
    QWidget window;
    auto* view = new QTreeView(&window);
    view->resize(200, 200);
    window.show();
    QApplication::processEvents();
    const bool lookup = which == QLatin1String("lookup");
    const bool tree = which == QLatin1String("tree");
    QSqlQuery q(Bare());
    q.setForwardOnly(true);
    q.prepare(lookup ? LookupRead() : tree ? kTreeRead : kSheetRead);
    if (lookup)
        q.addBindValue(LookupMinimum());
    q.exec();
    const int columns = q.record().count();
    QList<QVariantList> rows;  // the sheet's floor
    QList<QStringList> texts;  // the list's floor
    QStringList codesAndNames; // the tree's floor: every code and name in one list
    while (q.next()) {
        if (tree) {
            codesAndNames << q.value(0).toString().trimmed() << q.value(1).toString().trimmed();
            continue;
        }
        QVariantList row;
        QStringList text;
        for (int c = 0; c < columns; ++c) {
            if (lookup)
                text << q.value(c).toString();
            else
                row << q.value(c);
        }
        if (lookup)
            texts << text;
        else
            rows << row;
    }
    Report({{"rows", double(rows.size() + texts.size() + codesAndNames.size() / 2)},
            {"peak_kb", double(PeakKb())}});
    std::_Exit(0);
}

// The peak memory of PLANILLA or the F3 list on a ready screen, and the
// memory left once it is closed against that of the screen ready.
int RunListMemory(const QString& kind, const QString& database, const QString& config,
                  const QString& which) {
    BenchDialogs& seen = InstallDialogs();
    ChartScreen* screen = ReadyScreen(kind, database, config);
    const long ready = ResidentKb();
    if (which == QLatin1String("lookup")) {
        screen->txtFields[0]->setFocus();
        screen->IndiceCampo = 0;
        screen->ConsultarCampo();
    } else {
        screen->ActBar1_Click(QStringLiteral("PLANILLA"));
    }
    const long peak = PeakKb();
    seen.closeSheet();
    Report({{"rows", seen.rows},
            {"peak_kb", double(peak)},
            {"ready_kb", double(ready)},
            {"after_kb", double(ResidentKb())},
            {"failures", double(seen.surprises.size())}});
    std::_Exit(0);
}

// The screen's tree: the first chapter's branch opened (rounds times, the
// tree filled anew each time), then every node opened and closed again.
int RunTree(const QString& kind, const QString& database, const QString& config, int rounds) {
    ChartScreen* screen = ReadyScreen(kind, database, config);
    AccountTree& tree = *screen->TreeV;
    const QString top = tree.keyAt(tree.model()->index(0, 0)).mid(1);
    QString past = top;
    past.back() = QChar(past.back().unicode() + 1);
    const QString byKey = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE "
                                         "CODIGO > ? AND CODIGO < ? ORDER BY CODIGO");
    std::vector<double> branch, branchFloor;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        double start = LoadMs();
        BareRead(byKey, {top, past});
        branchFloor.push_back(LoadMs() - start);
        SystemParams::instance().FillAccountTree(tree);
        QApplication::processEvents();
        const QModelIndex node = tree.model()->index(0, 0);
        start = LoadMs();
        tree.expand(node);
        QApplication::processEvents();
        branch.push_back(LoadMs() - start);
        if (tree.model()->rowCount(node) == 0)
            ++failures;
    }
    // The plan of the branch's statement: a sort means the rows do not come
    // in the index's order.
    int sorts = 0;
    if (kind == QLatin1String("pg")) {
        QVariantList binds;
        const QString sql =
            AccountReader(SessionInfo::instance().Connection()).branchStatement(top, binds);
        QSqlQuery q(Bare());
        q.exec(QStringLiteral("EXPLAIN ") + WithValues(sql, binds));
        static const QRegularExpression sortNode(QStringLiteral("\\bSort\\s+\\("));
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (sortNode.match(line).hasMatch())
                ++sorts;
            if (line.contains(QLatin1String("Scan")))
                std::fprintf(stderr, "  plan de la rama: %s\n", qPrintable(line.trimmed()));
        }
    }

    double start = LoadMs();
    BareRead(kTreeRead);
    const double expandFloor = LoadMs() - start;
    SystemParams::instance().FillAccountTree(tree);
    QApplication::processEvents();
    start = LoadMs();
    tree.expandAllNodes();
    QApplication::processEvents();
    const double expand = LoadMs() - start;
    const long peak = PeakKb();
    const int nodes = tree.nodeCount();
    start = LoadMs();
    BareRead(kTreeRead);
    const double collapseFloor = LoadMs() - start;
    start = LoadMs();
    tree.collapseAllNodes();
    QApplication::processEvents();
    const double collapse = LoadMs() - start;
    if (tree.indexBelow(tree.model()->index(0, 0)) != tree.model()->index(1, 0))
        ++failures;
    Report({{"branch_cpu_ms", Median(branch)},
            {"branch_floor_cpu_ms", Median(branchFloor)},
            {"branch_sorts", sorts},
            {"expand_cpu_ms", expand},
            {"expand_floor_cpu_ms", expandFloor},
            {"collapse_cpu_ms", collapse},
            {"collapse_floor_cpu_ms", collapseFloor},
            {"expanded_peak_kb", double(peak)},
            {"nodes", nodes},
            {"failures", failures}});
    std::_Exit(0);
}

// Validation, save, F3 and PLANILLA on a loaded screen, each interleaved
// with its floor.
int RunOperations(const QString& kind, const QString& database, const QString& config, int rounds) {
    BenchDialogs& seen = InstallDialogs();
    ChartScreen* screen = ReadyScreen(kind, database, config);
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

    const int minimum = LookupMinimum();
    const QString lookupRead = LookupRead();
    int lookupRows = 0, sheetRows = 0;
    double stop = 0;
    seen.shown = [&] { stop = LoadMs(); };
    for (int i = 0; i < rounds; ++i) {
        double start = LoadMs();
        const int floorRows = BareRead(lookupRead, {minimum});
        lookupFloor.push_back(LoadMs() - start);

        reset();
        code->setFocus();
        screen->IndiceCampo = 0;
        start = LoadMs();
        stop = start;
        screen->ConsultarCampo();
        lookup.push_back(stop - start);
        lookupRows = seen.rows;
        if (lookupRows != floorRows)
            ++failures;

        start = LoadMs();
        const int sheetFloorRows = BareRead(kSheetRead);
        sheetFloor.push_back(LoadMs() - start);

        start = LoadMs();
        stop = start;
        screen->ActBar1_Click(QStringLiteral("PLANILLA"));
        sheet.push_back(stop - start);
        seen.closeSheet();
        sheetRows = seen.rows;
        if (sheetRows != sheetFloorRows)
            ++failures;
    }
    // The deep-code look-up: F3, the chart's last account picked, until the
    // screen shows it; against the list's read and the account's.
    std::vector<double> deep, deepFloor;
    const QString last = SessionInfo::instance()
                             .Connection()
                             .scalar(QStringLiteral("SELECT MAX(CODIGO) FROM MA_CUENTAS"))
                             .toString()
                             .trimmed();
    seen.shown = nullptr;
    seen.pickLast = true;
    for (int i = 0; i < rounds; ++i) {
        double start = LoadMs();
        BareRead(lookupRead, {minimum});
        BareRead(keyed, {last});
        deepFloor.push_back(LoadMs() - start);

        reset();
        code->setFocus();
        screen->IndiceCampo = 0;
        start = LoadMs();
        screen->ConsultarCampo();
        QApplication::processEvents();
        deep.push_back(LoadMs() - start);
        if (!screen->EsExistente || code->text().remove(u'-') != last)
            ++failures;
    }
    seen.pickLast = false;
    // FILTRAR: a part of a name typed without its accent, against a bare
    // read of every code and name.
    std::vector<double> filter, filterFloor;
    int filterRows = 0;
    for (int i = 0; i < rounds; ++i) {
        double start = LoadMs();
        BareRead(kTreeRead);
        filterFloor.push_back(LoadMs() - start);
        start = LoadMs();
        screen->Buscar(QStringLiteral("nacion 777"));
        QApplication::processEvents();
        filter.push_back(LoadMs() - start);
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
            {"deep_cpu_ms", Median(deep)},
            {"deep_floor_cpu_ms", Median(deepFloor)},
            {"failures", failures + int(seen.surprises.size())}});
    std::_Exit(0);
}

// kt410r printing the whole chart, run as the launcher runs it, from a
// process that has not started Qt: the child's peak as the system counts it
// starts from this process's size at the fork.
int RunReport(const QString& kind, const QString& database, const QString& folder) {
#ifdef KT410R_PATH
    const ProgramRun run =
        RunChartReport(QStringLiteral(KT410R_PATH), Values(kind, database),
                       QDir(folder).filePath(QStringLiteral("plan-%1.pdf").arg(getpid())));
    std::printf("report_ms=%.1f report_peak_kb=%ld exit=%d\n", run.ms, run.peakKb, run.exitCode);
    return run.exitCode == 0 ? 0 : 1;
#else
    Q_UNUSED(kind)
    Q_UNUSED(database)
    Q_UNUSED(folder)
    return 1;
#endif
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
    // Its growth from one size to the next: at most maxGrowth when given,
    // else 1.1 times the larger of the chart's growth and its floor's (a
    // bare read that itself grows more than the chart on the machine sets
    // the pace), or of the chart's alone when chartGrowth is set.
    double maxGrowth = 0;
    bool chartGrowth = false;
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
    // The tree: a process per round, each opening every node once.
    std::vector<double> branch, branchFloor, expand, expandFloor, collapse, collapseFloor,
        expandedPeak, listPeak;
    int sorts = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t = Child({QStringLiteral("tree"), kind, database, config, QString::number(3)});
        const auto f =
            Child({QStringLiteral("rowsfloor"), kind, database, config, QStringLiteral("tree")});
        branch.push_back(t.value(QStringLiteral("branch_cpu_ms")));
        branchFloor.push_back(t.value(QStringLiteral("branch_floor_cpu_ms")));
        expand.push_back(t.value(QStringLiteral("expand_cpu_ms")));
        expandFloor.push_back(t.value(QStringLiteral("expand_floor_cpu_ms")));
        collapse.push_back(t.value(QStringLiteral("collapse_cpu_ms")));
        collapseFloor.push_back(t.value(QStringLiteral("collapse_floor_cpu_ms")));
        expandedPeak.push_back(t.value(QStringLiteral("expanded_peak_kb")) / 1024.0);
        listPeak.push_back(f.value(QStringLiteral("peak_kb")) / 1024.0);
        sorts = std::max(sorts, int(t.value(QStringLiteral("branch_sorts"))));
        if (t.value(QStringLiteral("failures")) > 0 ||
            int(t.value(QStringLiteral("nodes"))) != accounts)
            std::fprintf(stderr, "  el árbol abierto no es el esperado (%d nodos)\n",
                         int(t.value(QStringLiteral("nodes"))));
    }
    // PLANILLA's and the F3 list's memory, each against one list of its rows.
    std::vector<double> sheetPeak, sheetFloorPeak, lookupPeak, lookupFloorPeak, sheetReady,
        sheetAfter;
    for (int i = 0; i < std::min(rounds, 3); ++i) {
        for (const QString& which : {QStringLiteral("sheet"), QStringLiteral("lookup")}) {
            const auto m = Child({QStringLiteral("listmemory"), kind, database, config, which});
            const auto f = Child({QStringLiteral("rowsfloor"), kind, database, config, which});
            const bool sheet = which == QLatin1String("sheet");
            (sheet ? sheetPeak : lookupPeak).push_back(m.value(QStringLiteral("peak_kb")) / 1024.0);
            (sheet ? sheetFloorPeak : lookupFloorPeak)
                .push_back(f.value(QStringLiteral("peak_kb")) / 1024.0);
            if (sheet) {
                sheetReady.push_back(m.value(QStringLiteral("ready_kb")) / 1024.0);
                sheetAfter.push_back(m.value(QStringLiteral("after_kb")) / 1024.0);
            }
            if (int(m.value(QStringLiteral("rows"))) != int(f.value(QStringLiteral("rows"))) ||
                m.value(QStringLiteral("failures")) > 0)
                std::fprintf(stderr, "  %s: %d filas en lugar de %d\n", qPrintable(which),
                             int(m.value(QStringLiteral("rows"))),
                             int(f.value(QStringLiteral("rows"))));
        }
    }
    // The printed chart of the whole chart.
    std::vector<double> report, reportPeak;
    for (int i = 0; i < std::min(rounds, 3); ++i) {
        const auto r = Child({QStringLiteral("report"), kind, database, config});
        if (r.value(QStringLiteral("exit")) != 0 || r.isEmpty()) {
            std::fprintf(stderr, "  kt410r no imprimió el plan\n");
            continue;
        }
        report.push_back(r.value(QStringLiteral("report_ms")));
        reportPeak.push_back(r.value(QStringLiteral("report_peak_kb")) / 1024.0);
    }
    // Last: its batch writer adds accounts to the chart.
    const auto ops =
        Child({QStringLiteral("operations"), kind, database, config, QString::number(rounds)});
    if (ops.value(QStringLiteral("failures")) > 0)
        std::fprintf(stderr, "  %d operaciones no dieron el resultado esperado\n",
                     int(ops.value(QStringLiteral("failures"))));
    // Memory: 70 MB up to 100,000 accounts, growing with the chart beyond.
    const double memoryLimit = 70.0 * std::max(1.0, accounts / 100000.0);
    std::vector<Goal> goals = {
        {QStringLiteral("screen ready"), Median(screenCpu), Median(floorCpu), "ms cpu", 2.0, 0},
        {QStringLiteral("peak memory, ready"), Median(screenPeak), Median(floorPeak), "MB", 0,
         memoryLimit},
        {QStringLiteral("code validation"), ops.value(QStringLiteral("validate_ms")),
         ops.value(QStringLiteral("validate_floor_ms")), "ms", 0, 1.0},
        {QStringLiteral("branch open"), Median(branch), Median(branchFloor), "ms cpu", 1.5, 0},
        {QStringLiteral("branch plan: sorts"), double(sorts), 0, "", 0, 0.5},
        {QStringLiteral("expand-all"), Median(expand), Median(expandFloor), "ms cpu", 2.0, 0},
        {QStringLiteral("peak memory, expanded"), Median(expandedPeak), Median(listPeak), "MB", 2.0,
         0},
        {QStringLiteral("collapse-all"), Median(collapse), Median(collapseFloor), "ms cpu", 2.0, 0,
         0, true},
        {QStringLiteral("save (GRABAR)"), ops.value(QStringLiteral("save_without_history_ms")),
         ops.value(QStringLiteral("save_floor_ms")), "ms", 2.5, 5.0},
        {QStringLiteral("save with history"), ops.value(QStringLiteral("save_ms")),
         ops.value(QStringLiteral("save_without_history_ms")), "ms", 1.5, 0},
        {QStringLiteral("import batch with history"), ops.value(QStringLiteral("batch_ms")),
         ops.value(QStringLiteral("batch_without_history_ms")), "ms", 1.5, 0},
        {QStringLiteral("F3 list ready"), ops.value(QStringLiteral("lookup_cpu_ms")),
         ops.value(QStringLiteral("lookup_floor_cpu_ms")), "ms cpu", 2.0, 0},
        {QStringLiteral("F3 peak memory"), Median(lookupPeak), Median(lookupFloorPeak), "MB", 2.0,
         0},
        {QStringLiteral("deep-code look-up"), ops.value(QStringLiteral("deep_cpu_ms")),
         ops.value(QStringLiteral("deep_floor_cpu_ms")), "ms cpu", 2.0, 0},
        {QStringLiteral("PLANILLA ready"), ops.value(QStringLiteral("sheet_cpu_ms")),
         ops.value(QStringLiteral("sheet_floor_cpu_ms")), "ms cpu", 2.0, 0},
        {QStringLiteral("PLANILLA peak memory"), Median(sheetPeak), Median(sheetFloorPeak), "MB",
         2.0, 0},
        {QStringLiteral("memory, PLANILLA closed"), Median(sheetAfter), Median(sheetReady), "MB",
         1.5, 0},
        {QStringLiteral("FILTRAR"), ops.value(QStringLiteral("filter_cpu_ms")),
         ops.value(QStringLiteral("filter_floor_cpu_ms")), "ms cpu", 2.0, 0},
        // The report's limits are its own; the floors beside them are the
        // bare read of the chart and its process's peak.
        {QStringLiteral("kt410r time"), Median(report), Median(floorCpu), "ms", 0, 10000},
        {QStringLiteral("kt410r peak memory"), Median(reportPeak), Median(floorPeak), "MB", 0, 200,
         1.5},
    };
    if (kind != QLatin1String("pg")) // the plan is PostgreSQL's to choose
        goals.erase(std::find_if(goals.begin(), goals.end(),
                                 [](const Goal& g) { return g.what.startsWith(u"branch plan"); }));
    return goals;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before Qt starts (see RunReport).
    if (argc >= 6 && qstrcmp(argv[1], "--child") == 0 && qstrcmp(argv[2], "report") == 0)
        return RunReport(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                         QString::fromLocal8Bit(argv[5]));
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
        if (mode == QLatin1String("tree") && args.size() >= 7)
            return RunTree(args[3], args[4], args[5], args[6].toInt());
        if (mode == QLatin1String("rowsfloor") && args.size() >= 7)
            return RunRowsFloor(args[3], args[4], args[6]);
        if (mode == QLatin1String("listmemory") && args.size() >= 7)
            return RunListMemory(args[3], args[4], args[5], args[6]);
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
        sizes = {100000, 1000000};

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
                {
                    auto db = Connection::create(Values(kind, database));
                    // Written durably: a vacuum can only mark the pages all
                    // visible once the commit is on disk, which a server
                    // committing asynchronously (the tests') does later.
                    if (kind == QLatin1String("pg"))
                        db->execute(QStringLiteral("SET synchronous_commit = on"));
                    DbAdmin::CreateSchema(*db);
                    Generate(*db, accounts);
                }
                // The chart at rest, as the server's autovacuum leaves it
                // (its pages all visible), once the writing session is gone.
                if (kind == QLatin1String("pg"))
                    Connection::create(Values(kind, database))
                        ->execute(QStringLiteral("VACUUM ANALYZE MA_CUENTAS"));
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

    // Growth between consecutive sizes: linear (or as the floor's) at most,
    // with 10% to spare.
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
                g.maxFigure = large[i].maxGrowth > 0 ? large[i].maxGrowth
                              : large[i].chartGrowth ? 1.1 * growth
                                                     : 1.1 * std::max(growth, g.floor);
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

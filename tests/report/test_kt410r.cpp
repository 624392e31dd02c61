// The report program as the launcher starts it: kt410r in a process of its
// own, on a small chart written for the cases, and the text of the PDF it
// writes as pdftotext reads it.

#include "chartfixture.h"
#include "codeformat.h"
#include "reportlauncher.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Run {
    int exitCode = -1;
    QString out, err;
};

// In the environment the launcher gives it: the session's password in KT410_PASSWORD.
Run kt410r(const QStringList& arguments,
           const QProcessEnvironment& environment = ReportEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KT410R_PATH), arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The PDF's text, laid out as on the page.
QString pdfText(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        qFatal("pdftotext is missing (package poppler-utils, scripts/setup.sh installs it)");
    QProcess process;
    process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The account lines of the text: those that begin with a formatted code.
QStringList accountLines(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[0-9A-Z]+(-[0-9A-Z]+)*(\\s{2,}|$)"));
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (code.match(line).hasMatch())
            lines << line.trimmed();
    return lines;
}

QString firstWord(const QString& line) {
    return line.section(u' ', 0, 0, QString::SectionSkipEmpty);
}

} // namespace

class TestKt410r : public QObject {
    Q_OBJECT
private slots:
    void printsTheChart_data() { ChartFixture::kindRows(); }
    void printsTheChart();
    void demoChart();
    void everyLiveAccountInOrder_data() { ChartFixture::kindRows(); }
    void everyLiveAccountInOrder();
    void badInput_data();
    void badInput();
    void oldTemporaryDocumentsGo();
    void passwordNotInTheArguments_data() { ChartFixture::kindRows(); }
    void passwordNotInTheArguments();
};

void TestKt410r::printsTheChart() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    f.setParam(QStringLiteral("USADIGITOVERIFICADOR"), QStringLiteral("SI"));
    f.setParam(QStringLiteral("USA BIENES DE USO"), QStringLiteral("SI"));
    f.setParam(QStringLiteral("Nombre_Indice2"), QStringLiteral("I.P.I.M."));
    using A = ChartFixture::Account;
    f.addAccounts({
        A{" 2", "PASIVO", true}, // stored with a blank: still after 1
        A{"1", "ACTIVO", true},
        A{"11", "ACTIVO CORRIENTE", true},
        A{"1101", "CAJA Y BANCOS", true},
        A{"110101", "CAJA", true},
        A{"110101001", "Caja Moneda Nacional", false, 7, false, 0, true},
        A{"110101002", "Caja Vieja", false, 5, false, 0, false, false, false, false, true},
        A{"110101003", "Fondo Fijo Oficina", false, 3, true, 2, false, true}, // "fi" as letters
        A{"11010100301", "Alquileres Pagados por Adelant", false, 4, false, 0, false, false, true,
          true}, // a whole name of 30 characters at the deepest level
        A{"21", "PASIVO CORRIENTE", true},
    });
    // Written by another program: a Null drop flag is not a drop.
    f.db().execute(QStringLiteral("UPDATE MA_CUENTAS SET Dada_De_Baja = NULL WHERE CODIGO = ?"),
                   {QStringLiteral("21")});

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("plan.pdf"));
    const Run run = kt410r({QStringLiteral("--output"), pdf, ReportArguments("Rp_PlanCtas")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(pdf));
    const QString password = SessionInfo::instance().password;
    if (!password.isEmpty())
        QVERIFY(!run.out.contains(password) && !run.err.contains(password));

    const QString text = pdfText(pdf);
    const QStringList lines = accountLines(text);
    QStringList codes;
    for (const QString& line : lines)
        codes << firstWord(line);
    QCOMPARE(codes, QStringList({"1", "1-1", "1-1-01", "1-1-01-01", "1-1-01-01-001",
                                 "1-1-01-01-003", "1-1-01-01-00301", "2", "2-1"}));
    // Code, check digit (postable accounts only), name and flags on one line.
    const QRegularExpression blank(QStringLiteral("\\s+"));
    QCOMPARE(lines.at(0).split(blank), QStringList({"1", "ACTIVO"}));
    QCOMPARE(lines.at(4).split(blank),
             QStringList({"1-1-01-01-001", "7", "Caja", "Moneda", "Nacional", "SI"}));
    QCOMPARE(lines.at(5).split(blank), QStringList({"1-1-01-01-003", "3", "Fondo", "Fijo",
                                                    "Oficina", "I.P.I.M.", "Compras"}));
    QCOMPARE(lines.at(6).split(blank), QStringList({"1-1-01-01-00301", "4", "Alquileres", "Pagados",
                                                    "por", "Adelant", "Ventas", "SI"}));
    QVERIFY(!text.contains(QStringLiteral("Caja Vieja")));

    QVERIFY(text.contains(QLatin1String(ChartFixture::Company)));
    QVERIFY(text.contains(QStringLiteral("Fecha: ") +
                          QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    for (const char* heading :
         {"Código", "DV", "Descripción", "Ajuste", "Bloqueo", "Libro IVA", "B. de Uso"})
        QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    QVERIFY(text.contains(QStringLiteral("Total de cuentas: 9")));
    QVERIFY(text.contains(QStringLiteral("Página 1 de 1")));
}

// The demo company's whole chart, over several pages: every account that is
// not dropped, in code order, and the dropped one nowhere.
void TestKt410r::demoChart() {
    ChartFixture f(true);
    QStringList expected;
    int dropped = 0;
    const AccountStructure structure = StructureFromWidths({1, 1, 2, 2, 3, 2});
    f.db().forEachRow(QStringLiteral("SELECT CODIGO, Dada_De_Baja FROM MA_CUENTAS"), {},
                      [&](const Connection::Row& row) {
                          if (row.value(1).toInt() != 0)
                              ++dropped;
                          else
                              expected << row.text(0).trimmed();
                      });
    QVERIFY(dropped > 0);
    std::sort(expected.begin(), expected.end());
    for (QString& code : expected)
        code = FormatCode(code, structure);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("demo.pdf"));
    const Run run = kt410r({QStringLiteral("--output"), pdf, ReportArguments("Rp_PlanCtas")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text = pdfText(pdf);
    QStringList codes;
    for (const QString& line : accountLines(text))
        codes << firstWord(line);
    QCOMPARE(codes, expected);
    QVERIFY(text.contains(QStringLiteral("DEMO S.A.")));
    QVERIFY(!text.contains(QStringLiteral("Llave de Negocio"))); // the dropped account
    const int pages = int(text.count(u'\f'));
    QVERIFY(pages > 1);
    QVERIFY(text.contains(QStringLiteral("Página %1 de %1").arg(pages)));
}

// A chart over several pages, on each kind: every account that is not
// dropped printed once with its name, in code order (codes compared trimmed;
// equal ones in the order of their stored codes), the dropped ones nowhere,
// and every page numbered of the whole. Among them: codes stored with blanks
// and one with a tab (which the database orders otherwise), a name beyond
// Latin and an index beyond the four named ones, late in the chart.
void TestKt410r::everyLiveAccountInOrder() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    using A = ChartFixture::Account;
    std::vector<A> accounts = {
        {"1", "ACTIVO", true},
        {"11", "ACTIVO CORRIENTE", true},
        {" 2", "PASIVO", true},
        {"21", "PASIVO CORRIENTE", true},
        {"2101 ", "DEUDAS SEGUNDAS", true}, // after "2101": the same code trimmed
        {"2101", "DEUDAS PRIMERAS", true},
        {"\t3", "PATRIMONIO NETO", true},
        {"31", "CAPITAL", true},
    };
    for (int rubro = 1; rubro <= 3; ++rubro) {
        const QString r = QStringLiteral("110%1").arg(rubro);
        accounts.push_back({r, QStringLiteral("RUBRO %1").arg(rubro), true});
        for (int sub = 1; sub <= 2; ++sub) {
            const QString s = r + QStringLiteral("0%1").arg(sub);
            accounts.push_back({s, QStringLiteral("SUBRUBRO %1").arg(s), true});
            for (int n = 1; n <= 25; ++n) {
                const QString code = s + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                A a{code, QStringLiteral("Cuenta %1").arg(code), false, n % 10};
                a.baja = n % 9 == 0;
                if (a.baja)
                    a.name = QStringLiteral("Baja %1").arg(code);
                accounts.push_back(a);
            }
        }
    }
    accounts.push_back({"110101026", "Δραχμές en caja"});
    A late{"110302026", "Ajustada por otro índice"};
    late.ajuste = true;
    late.indice = 7;
    accounts.push_back(late);
    for (const A& a : accounts)
        f.addAccount(a);

    std::vector<A> live;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(live),
                 [](const A& a) { return !a.baja; });
    std::stable_sort(live.begin(), live.end(), [](const A& a, const A& b) {
        return std::pair(a.code.trimmed(), a.code) < std::pair(b.code.trimmed(), b.code);
    });
    const AccountStructure structure = StructureFromWidths({1, 1, 2, 2, 3, 2});

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("plan.pdf"));
    const Run run = kt410r({QStringLiteral("--output"), pdf, ReportArguments("Rp_PlanCtas")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text = pdfText(pdf).normalized(QString::NormalizationForm_C);
    const QStringList lines = accountLines(text);
    QStringList codes, expected;
    for (const QString& line : lines)
        codes << firstWord(line);
    for (const A& a : live)
        expected << FormatCode(a.code.trimmed(), structure);
    QCOMPARE(codes, expected);
    for (size_t i = 0; i < live.size(); ++i)
        QVERIFY2(lines.at(qsizetype(i)).contains(live[i].name), qPrintable(lines.at(qsizetype(i))));
    QVERIFY(lines.at(codes.indexOf(QStringLiteral("1-1-03-02-026")))
                .contains(QStringLiteral("Índice 7")));
    QVERIFY(!text.contains(QStringLiteral("Baja ")));
    QVERIFY(text.contains(QStringLiteral("Total de cuentas: %1").arg(live.size())));
    const int pages = int(text.count(u'\f'));
    QVERIFY(pages > 2);
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(page).arg(pages)),
                 qPrintable(QString::number(page)));
}

// Bad input ends with a message on standard error and an exit code that says
// so, never shows the password, and leaves an existing file as it was.
void TestKt410r::badInput_data() {
    QTest::addColumn<QStringList>("arguments"); // "DB" stands for a good database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString good =
        QStringLiteral("@Server=sqlite;@DbName=DB;@Usuario=ana;@Password=Secreto99;");
    QTest::newRow("unknown report") << QStringList{"@Menu=Rp_Balance;" + good + "brex@;"} << 1
                                    << "el reporte \"Rp_Balance\" no existe";
    QTest::newRow("no report name") << QStringList{good + "brex@;"} << 1 << "@Menu";
    QTest::newRow("key without ;")
        << QStringList{"@Menu=Rp_PlanCtas;@Server=sqlite;@DbName=DB"} << 1 << "@DbName";
    QTest::newRow("missing database")
        << QStringList{"@Menu=Rp_PlanCtas;@Server=sqlite;@DbName=/nonexistent/kt.sqlite;"
                       "@Usuario=ana;@Password=Secreto99;brex@;"}
        << 1 << "no se pudo abrir la base de datos";
    QTest::newRow("server refuses")
        << QStringList{"@Menu=Rp_PlanCtas;@Server=pg:127.0.0.1:1;@DbName=conta;"
                       "@Usuario=ana;@Password=Secreto99;brex@;"}
        << 1 << "no se pudo abrir la base de datos";
    // Qt's own text reaches the operator in Spanish too.
    QTest::newRow("server refuses, Qt's text")
        << QStringList{"@Menu=Rp_PlanCtas;@Server=pg:127.0.0.1:1;@DbName=conta;"
                       "@Usuario=ana;@Password=Secreto99;brex@;"}
        << 1 << "QPSQL: No es posible establecer conexión";
    QTest::newRow("unwritable path")
        << QStringList{"--output", "/nonexistent/plan.pdf", "@Menu=Rp_PlanCtas;" + good + "brex@;"}
        << 1 << "no se puede escribir \"/nonexistent/plan.pdf\"";
    QTest::newRow("--output without a file")
        << QStringList{"@Menu=Rp_PlanCtas;", "--output"} << 2 << "--output";
    QTest::newRow("unknown option")
        << QStringList{"--imprimir", "@Menu=Rp_PlanCtas;"} << 2 << "--imprimir";
}

void TestKt410r::badInput() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ChartFixture f;
    const QString database = SessionInfo::instance().database;
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("anterior.pdf"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("anterior");
    }
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("DB"), database);
    if (!arguments.contains(QStringLiteral("--output")))
        arguments.prepend(existing), arguments.prepend(QStringLiteral("--output"));

    const Run run = kt410r(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!(run.out + run.err).contains(QStringLiteral("Secreto99")), qPrintable(run.err));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("anterior"));
}

// A run without --output removes the documents earlier runs left in the
// temporary folder once they are a day old, and keeps the newer ones and its
// own.
void TestKt410r::oldTemporaryDocumentsGo() {
    ChartFixture f;
    QTemporaryDir temp;
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        qint64 ageHours;
        bool kept;
    } files[] = {{"Rp_PlanCtas-a1b2c3.pdf", 30, false},
                 {"Rp_PlanCtas-d4e5f6.pdf", 20, true},
                 {"Rp_PlanCtas-notmine.pdf", 30, true}, // not named as the program names them
                 {"informe.pdf", 30, true}};
    for (const auto& file : files) {
        QFile pdf(temp.filePath(QLatin1String(file.name)));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF");
        QVERIFY(pdf.flush()); // a later flush would stamp it again
        QVERIFY(
            pdf.setFileTime(now.addSecs(-file.ageHours * 3600), QFileDevice::FileModificationTime));
    }
    QProcessEnvironment environment = ReportEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    const Run run = kt410r({ReportArguments("Rp_PlanCtas")}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const auto& file : files)
        QVERIFY2(QFile::exists(temp.filePath(QLatin1String(file.name))) == file.kept, file.name);
    const QStringList made = QDir(temp.path()).entryList({QStringLiteral("Rp_PlanCtas-*.pdf")});
    QCOMPARE(made.size(), 3); // its own, beside the two kept
    QVERIFY2(run.out.contains(temp.path()), qPrintable(run.out));
}

// The launcher starts kt410r with the password in its environment only: any
// local user can read a program's arguments in /proc/PID/cmdline. The report
// that appears shows that the password reached it all the same.
void TestKt410r::passwordNotInTheArguments() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    SessionInfo& session = SessionInfo::instance();
    if (kind == TestDb::Kind::Sqlite)
        session.password = QStringLiteral("Secreto99"); // not needed, but handed over all the same
    const QString password = session.password;
    QVERIFY(!password.isEmpty());

    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    QByteArray cmdline;
    QString environmentPassword;
    LlamarReporte(QStringLiteral("Rp_PlanCtas"), QFileInfo(QStringLiteral(KT410R_PATH)).path(),
                  [&](const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment) {
                      qint64 pid = 0;
                      if (!StartDetached(program, arguments, environment, &pid))
                          return false;
                      QFile proc(QStringLiteral("/proc/%1/cmdline").arg(pid));
                      if (proc.open(QIODevice::ReadOnly))
                          cmdline = proc.readAll();
                      environmentPassword = environment.value(QStringLiteral("KT410_PASSWORD"));
                      return true;
                  });
    qputenv("TMPDIR", oldTemp);

    QVERIFY2(cmdline.contains("@Usuario="), cmdline.constData());
    QVERIFY2(!cmdline.contains(password.toUtf8()), cmdline.constData());
    QVERIFY(!cmdline.contains("@Password"));
    QCOMPARE(environmentPassword, password);
    // The document is opened before connecting and written only once connected.
    const auto written = [&] {
        const QFileInfoList made =
            QDir(temp.path()).entryInfoList({QStringLiteral("Rp_PlanCtas-*.pdf")}, QDir::Files);
        return !made.isEmpty() && made.first().size() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);
}

QTEST_MAIN(TestKt410r)
#include "test_kt410r.moc"

// The chart in and out of kt410-admin: export, import and a company made
// from a chart file, run as the operator runs them, on every kind.
#include "chartfile.h"
#include "codeformat.h"
#include "connection.h"
#include "dbadmin.h"
#include "testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <map>

// Drives export, import and create --plan through the admin command, then compares the files and
// rows they leave. demos, filled once in initTestCase, serves every row of the refused-file test,
// and none of those rows may change it.
class TestChartFile : public QObject {
    Q_OBJECT

    struct Result {
        // -1 when the run timed out after five minutes or ended abnormally.
        int code = -1;
        QString out, err;
    };

    // One temporary folder for the whole test object. Files are reached by name, and a later write
    // under the same name replaces the earlier file.
    QTemporaryDir folder;
    // One demo company per kind for the refused files: none of them may change it.
    std::map<TestDb::Kind, std::unique_ptr<Connection>> demos;

    // Turns connection values into the command's target arguments. SQLite values have server
    // "sqlite" and give one sqlite: argument; anything else gives server, database and user.
    static QStringList targetOf(const ConnectionValues& v) {
        if (v.server == QLatin1String("sqlite"))
            return {QStringLiteral("sqlite:") + v.database};
        return {v.server, v.database, v.user};
    }

    // Appends the target after the given arguments, so the command and its options always come
    // first. The password travels in the environment.
    static Result run(const QStringList& arguments, const ConnectionValues& v) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT410_PASSWORD"), v.password);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KT410_ADMIN_PATH), arguments + targetOf(v));
        if (!process.waitForFinished(300000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Returns the path of name inside the folder, writing bytes there first when bytes is not
    // null. A default QByteArray is null and writes nothing, so file(name) only names a path.
    // QByteArray("") is empty but not null, so it writes a zero-length file. A failed or short
    // write stops the whole test run.
    QString file(const QString& name, const QByteArray& bytes = {}) {
        const QString path = folder.filePath(name);
        if (!bytes.isNull()) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                qFatal("no se pudo escribir %s", qPrintable(path));
        }
        return path;
    }

    // Exports the chart of v to name and returns the file's bytes. A failed export is only logged,
    // and an unreadable file gives an empty array, so a later comparison fails instead of the test
    // stopping here.
    QByteArray exported(const ConnectionValues& v, const QString& name) {
        const QString path = file(name);
        const Result r = run({QStringLiteral("export"), path}, v);
        if (r.code != 0)
            qWarning("%s", qPrintable(r.err));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Shared data table with one row per database kind.
    static void kinds() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }

private slots:
    // A kind with no available server gets no entry, so the refused-file test runs only on the
    // kinds present.
    void initTestCase() {
        for (TestDb::Kind kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres})
            if (TestDb::available(kind))
                demos[kind] = TestDb::create(kind, true);
    }

    // Export, a new company from that file with the demo's level widths,
    // export again: the same bytes.
    void roundTripIsByteIdentical_data() { kinds(); }
    void roundTripIsByteIdentical() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        // The demo chart, with names a spreadsheet would evaluate: they go out
        // protected and come back as they were.
        auto source = TestDb::create(kind, true);
        // (A name beginning with a tab is kept only by the chart that holds it:
        // a new company takes names without surrounding blanks. See below.)
        const QStringList risky = {"=1+2", "+54 11 4444", "-2+3", "@SUMA(1;2)", "'=A"};
        // The postable accounts in code order, leaving out 110301001, whose exported line is
        // pinned below. The first five of them get the risky names.
        QStringList codes;
        source->forEachRow(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE TITULO = 0 AND "
                                          "CODIGO <> '110301001' ORDER BY CODIGO"),
                           {}, [&](const Connection::Row& r) { codes << r.text(0).trimmed(); });
        // There must be at least as many accounts as names, or codes[i] would run past the list.
        QVERIFY(codes.size() >= risky.size());
        for (qsizetype i = 0; i < risky.size(); ++i)
            source->execute(
                QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = ? WHERE CODIGO = ?"),
                {risky[i], codes[i]});
        // first is the reference that the made company's export must match byte for byte.
        const QByteArray first = exported(source->values(), QStringLiteral("primero.csv"));
        // The file opens with the UTF-8 byte-order mark and then the header. The next check pins
        // one known account's whole line, with its code formatted by the level widths 1, 1, 2, 2
        // and 3.
        QVERIFY(first.startsWith("\xEF\xBB\xBF"
                                 "Código;Código con formato;Nombre;Tipo;"));
        QVERIFY(first.contains("\r\n110301001;1-1-03-01-001;Clientes Varios;Imputable;9;No;;No;"
                               "Sí;No;Ninguno;No\r\n"));
        // As a spreadsheet opens it: no cell that it would evaluate.
        const QString text = QString::fromUtf8(first.mid(3));
        // Reads first the way a spreadsheet would. Outside quotes, a semicolon or newline ends a
        // cell; inside quotes, a doubled quote is one literal quote. Each finished cell is
        // checked.
        QString cell;
        bool quoted = false, protectedSeen = false;
        // The loop runs one step past the end and feeds a newline there, so the last cell is
        // checked too.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const QChar c = i < text.size() ? text[i] : QChar(u'\n');
            if (quoted) {
                // Two quotes in a row inside a quoted cell are one literal quote, and the index
                // skips the second.
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    cell += c, ++i;
                else if (c == u'"')
                    quoted = false;
                else
                    cell += c;
                continue;
            }
            if (c == u'"') {
                quoted = true;
            } else if (c == u';' || c == u'\n') {
                // Lines end in CRLF, so the cell before a newline carries a CR that is not part of
                // its value.
                if (cell.endsWith(u'\r'))
                    cell.chop(1);
                // No cell may begin with =, +, -, @, tab or CR, the characters that lead a
                // spreadsheet to evaluate a cell. An empty cell is allowed.
                QVERIFY2(cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell.front()),
                         qPrintable(cell));
                // =1+2 must appear as '=1+2, which shows the name was protected rather than
                // dropped or altered otherwise.
                protectedSeen = protectedSeen || cell == QLatin1String("'=1+2");
                cell.clear();
            } else {
                cell += c;
            }
        }
        // Without this, a file missing the risky names altogether would pass the cell checks.
        QVERIFY(protectedSeen);

        // For PostgreSQL the name gets a suffix, so the database does not exist yet and create
        // must make it.
        ConnectionValues made = TestDb::freshDatabase(kind);
        if (kind == TestDb::Kind::Postgres)
            made.database += QStringLiteral("_plan"); // one the command must make itself
        // --niveles gives each level's width. 1,1,2,2,3,2 adds up to codes of 1, 2, 4, 6, 9 and 11
        // digits, the widths the demo uses, so the export can come out identical.
        const Result created = run({QStringLiteral("create"), QStringLiteral("--plan"),
                                    file(QStringLiteral("primero.csv")),
                                    QStringLiteral("--niveles"), QStringLiteral("1,1,2,2,3,2"),
                                    QStringLiteral("--nombre"), QStringLiteral("OTRA S.A.")},
                                   made);
        QVERIFY2(created.code == 0, qPrintable(created.err));
        // Same bytes means the same accounts, flags, order and protection.
        QCOMPARE(exported(made, QStringLiteral("segundo.csv")), first);
        {
            // On import the protecting apostrophe is removed, so the stored names equal the risky
            // strings exactly.
            auto db = Connection::open(made);
            for (qsizetype i = 0; i < risky.size(); ++i)
                QCOMPARE(db->scalar(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE "
                                                   "CODIGO = ?"),
                                    {codes[i]})
                             .toString(),
                         risky[i]);
        }

        // A name that begins with a tab goes out protected and, imported back
        // into the chart that holds it, stays as it is: the file is the same.
        source->execute(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = ? WHERE CODIGO = ?"),
                        {QStringLiteral("\tTAB"), codes[0]});
        // The tab name goes out as a cell that begins with an apostrophe and then the tab.
        const QByteArray withTab = exported(source->values(), QStringLiteral("tab.csv"));
        QVERIFY(withTab.contains(";'\tTAB;"));
        // Importing its own export with --actualizar keeps the tab, and exporting again gives the
        // same bytes.
        const Result back = run({QStringLiteral("import"), file(QStringLiteral("tab.csv")),
                                 QStringLiteral("--actualizar")},
                                source->values());
        QVERIFY2(back.code == 0, qPrintable(back.err));
        QCOMPARE(source
                     ->scalar(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?"),
                              {codes[0]})
                     .toString(),
                 QStringLiteral("\tTAB"));
        QCOMPARE(exported(source->values(), QStringLiteral("tab2.csv")), withTab);

        // The demo's look-up tables, its own name, and nothing that names an account.
        auto db = Connection::open(made);
        // --nombre is stored as the NOMBRE parameter.
        QCOMPARE(db->scalar(QStringLiteral("SELECT VALOR FROM TA_PARAMETROS WHERE NOMBRE = ?"),
                            {QStringLiteral("NOMBRE")})
                     .toString(),
                 QStringLiteral("OTRA S.A."));
        // Look-up tables come from the demo. The tables listed next hold rows that name accounts
        // and must stay empty.
        QVERIFY(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TA_ESTADOS")).toInt() > 20);
        for (const char* table : {"MV_ASIENTOS", "MA_CUENTASADIC", "MA_CUENTASCCOSTO",
                                  "MA_SUBDIARIOS", "TA_RANGOS_DATOS_ADIC"})
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 0);
        // The connection is closed before the drop, because PostgreSQL will not drop a database
        // that a session is connected to.
        db.reset();
        if (kind == TestDb::Kind::Postgres)
            DbAdmin::DropDatabase(made, made.database);
    }

    // A refused file lists every fault by row and column, ends with 1 and
    // leaves the chart exactly as it was.
    void refusedFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        // With header h, the header is row 1 and the first account is row 2. In the first case,
        // 610101001 and 610101002 (rows 4 and 5) both lack 6101 and 610101. 610201001 finds 610201
        // on row 6, but that row lacks 6102. Three messages therefore cover every affected row.
        const QByteArray h = "Código;Nombre;Tipo;Índice;Ajustable\n";
        // The check digit the company expects for 110101099, used to build the expected message.
        const QString digit = QString::number(CodeCheckDigit(QStringLiteral("110101099")));
        // Every missing title once, at every level, with the rows that need
        // it: the file is mended in one pass.
        QTest::newRow("missing titles at every level")
            << h + "6;OTROS;Título\n61;O;Título\n610101001;A;Imputable\n610101002;B;Imputable\n"
                   "610201;C;Título\n610201001;D;Imputable\n"
            << QStringList{"Falta la cuenta Título 6-1-01, nivel superior de las filas 4 y 5",
                           "Falta la cuenta Título 6-1-01-01, nivel superior de las filas 4 y 5",
                           "Falta la cuenta Título 6-1-02, nivel superior de la fila 6"};
        // 6 is refused for its type, so it counts neither as present nor as missing. 6101 on row 3
        // reports its direct parent 6-1 as absent.
        QTest::newRow("a title refused for its type is not missing")
            << h + "6;OTROS;Titlo\n6101;A;Título\n"
            << QStringList{"Fila 2, Tipo: \"Titlo\" no es Título ni Imputable",
                           "Falta la cuenta Título 6-1, nivel superior de la fila 3"};
        // 610101 comes on row 6, after 610101001 on row 5, which needs it. A parent must come
        // before its children.
        QTest::newRow("parent later in the file")
            << h + "6;OTROS;Título\n61;OTROS;Título\n6101;A;Título\n610101001;Caja;Imputable\n"
                   "610101;B;Título\n"
            << QStringList{"Fila 6, Código 6-1-01-01: es el nivel superior de la fila 5 y debe "
                           "ir antes"};
        // 11010100101 falls under the 9-digit 110101001, which exists but is not a Título.
        QTest::newRow("parent not a title")
            << h + "11010100101;Sub;Imputable\n"
            << QStringList{"Fila 2, Código 1-1-01-01-00101: su nivel superior 1-1-01-01-001 no "
                           "es una cuenta Título"};
        // Seven digits fall between the 6-digit and 9-digit widths.
        QTest::newRow("wrong level width")
            << h + "6;OTROS;Título\n6101010;X;Imputable\n"
            << QStringList{"Fila 3, Código 6101010: la cantidad de dígitos no corresponde a "
                           "ningún nivel (los códigos tienen 1, 2, 4, 6, 9 o 11 dígitos)"};
        // This company accepts digits only in codes.
        QTest::newRow("letters where the company wants digits")
            << h + "6;OTROS;Título\n6A;X;Título\n"
            << QStringList{"Fila 3, Código 6A: no está permitido ingresar cuentas alfanuméricas "
                           "en esta configuración"};
        // With only the formatted code column, a date-like value there is no code at all.
        QTest::newRow("a code a spreadsheet made a date")
            << QByteArray("Código con formato;Nombre;Tipo\n6;OTROS;Título\n01/06/2001;X;Título\n")
            << QStringList{"Fila 3, Código 01/06/2001: no es un código de cuenta"};
        // 6101 has 4 digits, which is the third level. A postable account needs at least 6.
        QTest::newRow("postable in the first three levels")
            << h + "6;O;Título\n61;O;Título\n6101;O;Imputable\n"
            << QStringList{"Fila 4, Código 6-1-01: una cuenta Imputable no puede ser de los tres "
                           "primeros niveles (mínimo 6 dígitos)"};
        // 11 digits is the last level, so such an account can have no children and cannot be a
        // Título.
        QTest::newRow("title in the last level")
            << h + "11010109901;X;Título\n"
            << QStringList{"Fila 2, Código 1-1-01-01-09901: la cantidad de dígitos ingresados no "
                           "permite que sea cuenta Título"};
        QTest::newRow("duplicate code in the file")
            << h + "6;A;Título\n6;B;Título\n"
            << QStringList{"Fila 3, Código 6: está repetido en el archivo (fila 2)"};
        // 1 ACTIVO already exists in the demo chart.
        QTest::newRow("code already in the chart")
            << h + "6;A;Título\n1;ACTIVO;Título\n"
            << QStringList{"Fila 3, Código 1: ya existe en el plan de cuentas"};
        // Characters as the database counts them: an emoji is one.
        QTest::newRow("empty name and names too long, all listed")
            << h + "6;  ;Título\n61;Un nombre demasiado largo para caber;Título\n"
                   "62;\"  Treinta y un caracteres 💰💰💰💰💰💰.  \";Título\n"
            << QStringList{"Fila 2, Nombre: debe ingresar el nombre de la cuenta",
                           "Fila 3, Código 6-1, Nombre \"Un nombre demasiado largo para "
                           "caber\": tiene 36 caracteres y caben 30",
                           "Fila 4, Código 6-2, Nombre \"Treinta y un caracteres 💰💰💰💰💰💰.\": "
                           "tiene 31 caracteres y caben 30"};
        // The tab and the newline sit inside quotes, so each row stays whole: the newline case is
        // still row 3, and each name is reported once.
        QTest::newRow("control characters in a name")
            << h + "6;\"OTROS\tACTIVOS\";Título\n61;\"DOS\nLÍNEAS\";Título\n"
            << QStringList{"Fila 2, Código 6, Nombre: tiene un carácter de control",
                           "Fila 3, Código 6-1, Nombre: tiene un carácter de control"};
        QTest::newRow("a formatted code that disagrees")
            << QByteArray("Código;Código con formato;Nombre;Tipo\n6;7;OTROS;Título\n")
            << QStringList{"Fila 2, Código 6, Código con formato 7: no es el mismo código"};
        // 6.1.0 ends in a one-digit part where the third level takes two.
        QTest::newRow("dots that are no levels")
            << QByteArray("Código con formato;Nombre;Tipo\n6;OTROS;Título\n6.1.0;X;Título\n")
            << QStringList{"Fila 3, Código 6.1.0: no es un código de cuenta"};
        // The message lists the company's own indices.
        QTest::newRow("unknown index")
            << h + "110101099;Caja chica;Imputable;UVA;Sí\n"
            << QStringList{"Fila 2, Índice: \"UVA\" no es un índice de la empresa (I.P.C., "
                           "I.P.I.M., C.E.R., U.V.A.)"};
        // digit from CodeCheckDigit is the value the command must demand in place of X.
        QTest::newRow("wrong check digit")
            << QByteArray("Código;Nombre;Tipo;Dígito verificador\n110101099;Caja chica;"
                          "Imputable;X\n")
            << QStringList{"Fila 2, Código 1-1-01-01-099, Dígito verificador: es X y debe ser " +
                           digit};
        QTest::newRow("unknown column")
            << QByteArray("Código;Nombre;Tipo;Saldo\n6;A;Título;0\n")
            << QStringList{"Fila 1: la columna \"Saldo\" no es del plan de cuentas"};
        // The quote opened on row 2 never closes, which stops reading there, so only that message
        // is given.
        QTest::newRow("broken quote") << h + "6;\"OTROS;Título\n61;A;Título\n"
                                      << QStringList{"Fila 2: una comilla abierta no se cierra"};
        // The eight bytes are given with an explicit length, because without it the literal would
        // end at its first NUL. They begin with the little-endian UTF-16 byte-order mark, which
        // the message names as a guess.
        QTest::newRow("wrong encoding")
            << QByteArray("\xFF\xFE"
                          "C\0"
                          "o\0d\0",
                          8)
            << QStringList{"Fila 1: el archivo no está en UTF-8 ni en Latin-1 (¿UTF-16?)"};
        // QByteArray("") is not null, so file() writes a zero-length file.
        QTest::newRow("empty file")
            << QByteArray("") << QStringList{"Fila 1: el archivo está vacío"};
        QTest::newRow("header only")
            << h << QStringList{"Fila 2: el archivo no tiene cuentas, sólo el encabezado"};
    }
    void refusedFilesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        const QString path = file(QStringLiteral("malo.csv"), bytes);
        bool ran = false;
        // Each available demo company in turn gets the same file.
        for (const auto& [kind, db] : demos) {
            const ConnectionValues v = db->values();
            // The chart before the import, to compare against after the refusal.
            const QByteArray before = exported(v, QStringLiteral("antes.csv"));
            const Result r = run({QStringLiteral("import"), path}, v);
            QCOMPARE(r.code, 1);
            for (const QString& m : messages)
                QVERIFY2(r.err.contains(m), qPrintable(r.err));
            // One line of standard error per fault, so no message beyond the expected ones may
            // appear.
            QCOMPARE(r.err.trimmed().split(u'\n').size(), messages.size());
            QVERIFY2(r.out.contains(QStringLiteral("no se grabó nada")), qPrintable(r.out));
            // The chart exported after the refusal equals the chart before it, byte for byte.
            QCOMPARE(exported(v, QStringLiteral("despues.csv")), before);
            ran = true;
        }
        // Fails if no database kind was available, instead of passing with nothing run.
        QVERIFY(ran);
    }

    // Adding in a Latin-1 file with commas; --probar writes nothing;
    // --actualizar changes names and flags but never type or dropped state.
    void importsAndUpdates_data() { kinds(); }
    void importsAndUpdates() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        const ConnectionValues v = db->values();
        // Latin-1 bytes with commas as separators; the escapes supply the accented letters of
        // Código and Título. Titulo without the accent is accepted too, and the quoted name holds
        // a comma.
        const QString adds =
            file(QStringLiteral("alta.csv"),
                 QByteArray("C\xF3"
                            "digo,Nombre,Tipo,Bloqueada\n"
                            "6,OTROS ACTIVOS,T\xEDtulo,\n61,INVERSIONES,T\xEDtulo,No\n"
                            "6101,PLAZOS FIJOS,Titulo,\n610101,BANCOS,T\xEDtulo,\n"
                            "610101001,Plazo fijo Naci\xF3n,Imputable,S\xED\n"
                            "110301050,\"Cliente Nuevo, S.A.\",Imputable,\n"));
        const int accounts = db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();

        // --probar reports what it would add and update but writes nothing, as the unchanged count
        // shows.
        Result r = run({QStringLiteral("import"), adds, QStringLiteral("--probar")}, v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("se agregarían 6 cuentas y se actualizarían 0")),
                 qPrintable(r.out));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), accounts);

        r = run({QStringLiteral("import"), adds}, v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(),
                 accounts + 6);
        // The seven columns read in this order: name, title flag, check digit, blocked, view type,
        // due date and dropped.
        const QString row = QStringLiteral("SELECT DESCRIPCION, TITULO, dv, BLOQUEO, TipoVista, "
                                           "PideVencimiento, Dada_De_Baja FROM MA_CUENTAS WHERE "
                                           "CODIGO = ?");
        auto read = [&](const char* code) {
            QStringList values;
            db->forEachRow(row, {QString::fromLatin1(code)}, [&](const Connection::Row& x) {
                for (int i = 0; i < 7; ++i)
                    values << x.text(i);
            });
            return values;
        };
        const QString dv = QString::number(CodeCheckDigit(QStringLiteral("610101001")));
        // Bloqueada Sí is stored as BLOQUEO 1, and TITULO 0 marks the account as postable with no
        // view type.
        QCOMPARE(read("610101001"), (QStringList{"Plazo fijo Nación", "0", dv, "1", "", "0", "0"}));
        // Exported in code order, though added after the accounts of chapter 6.
        const QByteArray after = exported(v, QStringLiteral("con_altas.csv"));
        // Codes compare as text, so 110301050 comes before 6 even though it was added together
        // with chapter 6.
        QVERIFY(after.indexOf("\r\n110301050;") > 0);
        QVERIFY(after.indexOf("\r\n110301050;") < after.indexOf("\r\n6;"));
        // Every line whole and in code order, after the mark and the header.
        QVERIFY(
            after.startsWith("\xEF\xBB\xBF" + ChartFile::Header().join(u';').toUtf8() + "\r\n"));
        QVERIFY(after.endsWith("\r\n"));
        // Splitting on LF puts the header first and leaves an empty last item; the slice keeps
        // only the account lines.
        QList<QByteArray> codes;
        const QList<QByteArray> lines = after.split('\n'); // the last one empty
        for (const QByteArray& line : lines.mid(1, lines.size() - 2)) {
            // Eleven semicolons make twelve columns, matching the header, and each line must keep
            // its CR.
            QVERIFY2(line.endsWith('\r') && line.count(';') == 11, line.constData());
            codes << line.left(line.indexOf(';'));
        }
        QCOMPARE(codes.size(), accounts + 6);
        // A byte-wise sort check on the code column confirms the lines are in code order.
        QVERIFY(std::is_sorted(codes.begin(), codes.end()));
        // In the customers' range: its view type, and it asks for a due date.
        QCOMPARE(read("110301050"),
                 (QStringList{"Cliente Nuevo, S.A.", "0",
                              QString::number(CodeCheckDigit("110301050")), "0", "CL", "1", "0"}));

        // 6102's formatted code is date-like, so the plain code in the Código column is the one
        // that counts.
        const QString changes =
            file(QStringLiteral("cambios.csv"),
                 // A spreadsheet made a date of a formatted code: the plain one counts.
                 QByteArray("Código;Código con formato;Nombre;Tipo;Bloqueada;Dada de baja\n"
                            "610101001;6-1-01-01-001;Plazo fijo Banco Nación;Imputable;No;No\n"
                            "6102;01/02/2006;INMUEBLES;Título;;\n"));
        // Without --actualizar, an account that already exists is a fault and nothing is written.
        r = run({QStringLiteral("import"), changes}, v);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Fila 2, Código 6-1-01-01-001: ya existe")),
                 qPrintable(r.err));
        // With --actualizar, 6102 is added and 610101001 is renamed and unblocked.
        r = run({QStringLiteral("import"), changes, QStringLiteral("--actualizar")}, v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Cuentas agregadas: 1, actualizadas: 1")),
                 qPrintable(r.out));
        QCOMPARE(read("610101001"),
                 (QStringList{"Plazo fijo Banco Nación", "0", dv, "0", "", "0", "0"}));
        // Each written account is in the history: created with its values, and
        // an update only with the columns it changed; refused runs left none.
        QStringList entries;
        db->forEachRow(
            QStringLiteral("SELECT QUE, COLUMNA, ANTES, DESPUES, PROGRAMA FROM "
                           "MA_CUENTAS_HISTORIAL WHERE CUENTA = ? ORDER BY ID"),
            {QStringLiteral("610101001")}, [&](const Connection::Row& x) {
                entries << QStringList{x.text(0), x.text(1), x.text(2), x.text(3), x.text(4)}.join(
                    u'|');
            });
        // Three entries: the creation, then one per changed column, with BLOQUEO before
        // DESCRIPCION in ID order.
        QCOMPARE(entries.size(), 3);
        QVERIFY2(entries[0].startsWith(QStringLiteral("CUENTA CREADA|||")), qPrintable(entries[0]));
        QVERIFY2(entries[0].endsWith(QStringLiteral("|kt410-admin")), qPrintable(entries[0]));
        QCOMPARE(entries.mid(1),
                 (QStringList{"CUENTA MODIFICADA|BLOQUEO|1|0|kt410-admin",
                              "CUENTA MODIFICADA|DESCRIPCION|Plazo fijo Nación|Plazo fijo Banco "
                              "Nación|kt410-admin"}));
        // Seven creations: the six from the first import plus 6102. The --probar run and the
        // refused run added none.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                           "QUE = 'CUENTA CREADA'"))
                     .toInt(),
                 7);

        // Dropping an account carries the chart screen's checks: refused by row.
        const QString drop =
            file(QStringLiteral("baja.csv"),
                 QByteArray("Código;Nombre;Tipo;Dada de baja\n610101001;Bancos;Imputable;Sí\n"));
        // Setting Dada de baja through import is refused by the same check as the chart screen.
        r = run({QStringLiteral("import"), drop, QStringLiteral("--actualizar")}, v);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Fila 2, Código 6-1-01-01-001, Dada de baja: la "
                                               "cuenta no está dada de baja")),
                 qPrintable(r.err));

        const QString retype = file(QStringLiteral("tipo.csv"),
                                    QByteArray("Código;Nombre;Tipo\n610101001;Bancos;Título\n"));
        // A postable account cannot become a Título through import.
        r = run({QStringLiteral("import"), retype, QStringLiteral("--actualizar")}, v);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Fila 2, Código 6-1-01-01-001: ya existe como "
                                               "cuenta Imputable; el tipo no se cambia al "
                                               "importar")),
                 qPrintable(r.err));
    }
    // --actualizar with the README's minimum columns: what the file leaves out
    // keeps its stored value, names equal but for blanks around them are no
    // change, and only accounts that change are updated, stamped and recorded.
    void updateChangesOnlyWhatTheFileCarries_data() { kinds(); }
    void updateChangesOnlyWhatTheFileCarries() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        const ConnectionValues v = db->values();
        // Índice C.E.R., the Sí flags and Libro IVA Compras give the values read below.
        const QString marks = file(
            QStringLiteral("marcas.csv"),
            QByteArray("Código;Nombre;Tipo;Ajustable;Índice;Bloqueada;Pide vencimiento;Bienes de "
                       "uso;Libro IVA\n6;OTROS;Título\n61;INVERSIONES;Título\n6101;PLAZOS;Título\n"
                       "610101;BANCOS;Título\n"
                       "610101001;Plazo fijo;Imputable;Sí;C.E.R.;Sí;Sí;Sí;Compras\n"
                       "610101002;Bonos;Imputable;No;;Sí;No;Sí;Ventas\n"));
        Result r = run({QStringLiteral("import"), marks}, v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // read returns ten columns, the last being the modification stamp.
        auto read = [&](const char* code) {
            QStringList values;
            db->forEachRow(QStringLiteral("SELECT DESCRIPCION, AJUSTE, INDICE, BLOQUEO, "
                                          "PideVencimiento, Bienes, LIBRO_IVA_COMPRAS, "
                                          "LIBRO_IVA_VENTAS, Dada_De_Baja, fechahora_modificacion "
                                          "FROM MA_CUENTAS WHERE CODIGO = ?"),
                           {QString::fromLatin1(code)}, [&](const Connection::Row& x) {
                               for (int i = 0; i < 10; ++i)
                                   values << x.text(i);
                           });
            return values;
        };
        // history lists every entry except creations, oldest first.
        auto history = [&] {
            QStringList entries;
            db->forEachRow(QStringLiteral("SELECT CUENTA, QUE, COLUMNA, ANTES, DESPUES FROM "
                                          "MA_CUENTAS_HISTORIAL WHERE QUE <> 'CUENTA CREADA' "
                                          "ORDER BY ID"),
                           {}, [&](const Connection::Row& x) {
                               entries << QStringList{x.text(0), x.text(1), x.text(2), x.text(3),
                                                      x.text(4)}
                                              .join(u'|');
                           });
            return entries;
        };
        // fixedTerm and bonds hold the values before the update.
        const QStringList fixedTerm = read("610101001"), bonds = read("610101002");
        // C.E.R. is stored as INDICE 3, and Compras sets LIBRO_IVA_COMPRAS to 1 and
        // LIBRO_IVA_VENTAS to 0. The stamp, column 9, is left out of the comparison.
        QCOMPARE(fixedTerm.mid(0, 9),
                 (QStringList{"Plazo fijo", "1", "3", "1", "1", "1", "1", "0", "0"}));

        const QString minimum =
            file(QStringLiteral("minimo.csv"),
                 QByteArray("Código;Nombre;Tipo\n610101001;  Plazo fijo ;Imputable\n"
                            "610101002;Bonos del Tesoro;Imputable\n"));
        // The file carries only code, name and type; every other column keeps its stored value.
        r = run({QStringLiteral("import"), minimum, QStringLiteral("--actualizar")}, v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Cuentas agregadas: 0, actualizadas: 1, sin "
                                               "cambios: 1")),
                 qPrintable(r.out));
        // The name equals the stored one once the surrounding blanks are dropped, so it is no
        // change and all ten values stay the same.
        QCOMPARE(read("610101001"), fixedTerm); // not even its stamp
        const QStringList renamed = read("610101002");
        // Only the name changes; the eight columns after it keep their values.
        QCOMPARE(renamed.mid(0, 9), QStringList{"Bonos del Tesoro"} + bonds.mid(1, 8));
        // The changed account gets a modification stamp.
        QVERIFY(!renamed.at(9).isEmpty());
        QCOMPARE(history(), QStringList{"610101002|CUENTA MODIFICADA|DESCRIPCION|Bonos|Bonos del "
                                        "Tesoro"});

        // A check that combines columns takes the stored value of the one left out.
        const QString unadjust =
            file(QStringLiteral("ajuste.csv"),
                 QByteArray("Código;Nombre;Tipo;Ajustable\n610101001;Plazo fijo;Imputable;No\n"));
        // Ajustable No from the file is checked together with the stored index C.E.R., which the
        // check refuses.
        r = run({QStringLiteral("import"), unadjust, QStringLiteral("--actualizar")}, v);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Fila 2, Índice: sólo una cuenta ajustable lleva "
                                               "índice (la cuenta tiene el índice C.E.R.")),
                 qPrintable(r.err));

        // The whole chart exported imports back as no change at all.
        const int accounts = db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();
        exported(v, QStringLiteral("todo.csv"));
        // Importing the whole export back changes nothing, so every account is counted as
        // unchanged.
        r = run({QStringLiteral("import"), file(QStringLiteral("todo.csv")),
                 QStringLiteral("--actualizar")},
                v);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Cuentas agregadas: 0, actualizadas: 0, sin "
                                               "cambios: %1")
                                    .arg(accounts)),
                 qPrintable(r.out));
        // Only the one modification made earlier is in the history.
        QCOMPARE(history().size(), 1);
    }

    // A file saved by a Windows spreadsheet: "€", dashes and curly quotes
    // stored as such, blanks around a new name removed, codes written with
    // dots in the levels' widths, and a row of separators alone skipped.
    void windowsFilesAndDottedCodes_data() { kinds(); }
    void windowsFilesAndDottedCodes() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        // \x96, \x93, \x94 and \x80 are Windows-1252 bytes for a dash, curly quotes and the euro
        // sign, all kept after the name's outer blanks are removed. The ;; row is skipped, and
        // dotted codes follow the level widths, so 6.1.01.01.001 becomes 610101001.
        const QString path = file(QStringLiteral("windows.csv"),
                                  QByteArray("C\xF3"
                                             "digo con formato;Nombre;Tipo\r\n"
                                             "6;  Otros \x96 \x93varios\x94 \x80  ;T\xEDtulo\r\n"
                                             ";;\r\n"
                                             "6.1;Inversiones;T\xEDtulo\r\n"
                                             "6.1.01;Plazos;Titulo\r\n6.1.01.01;Bancos;Titulo\r\n"
                                             "6.1.01.01.001;Plazo fijo;Imputable\r\n"));
        const Result r = run({QStringLiteral("import"), path}, db->values());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Five accounts are added, because the separator-only row adds none.
        QVERIFY2(r.out.contains(QStringLiteral("Cuentas agregadas: 5,")), qPrintable(r.out));
        QCOMPARE(db->scalar(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?"),
                            {QStringLiteral("6")})
                     .toString(),
                 QStringLiteral("Otros – “varios” €"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = ?"),
                            {QStringLiteral("610101001")})
                     .toInt(),
                 1);
    }

    // A refused file on a database made beforehand (an empty SQLite file, a
    // PostgreSQL database an administrator created) leaves it empty, and the
    // mended file goes in on the next run.
    void refusedPlanLeavesTheDatabaseAsItWas_data() { kinds(); }
    void refusedPlanLeavesTheDatabaseAsItWas() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        const ConnectionValues made = TestDb::freshDatabase(kind);
        // An empty SQLite file made beforehand: opening it for writing creates it with zero bytes.
        if (kind == TestDb::Kind::Sqlite) {
            QFile empty(made.database);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const QStringList plan = {QStringLiteral("create"), QStringLiteral("--plan")};
        const QStringList levels = {QStringLiteral("--niveles"), QStringLiteral("1,1,2,2,3,2")};
        // 1101 needs 11, shown as 1-1, which the file lacks.
        Result r =
            run(plan +
                    QStringList{file(QStringLiteral("plan_malo.csv"),
                                     "Código;Nombre;Tipo\n1;ACTIVO;Título\n1101;X;Título\n")} +
                    levels,
                made);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("1-1")), qPrintable(r.err));
        {
            auto db = Connection::open(made);
            // No tables: the refused create left the database as empty as it was.
            QVERIFY(!DbAdmin::HasTables(*db));
        }
        // The mended file goes into the same database.
        r = run(
            plan +
                QStringList{file(QStringLiteral("plan_bueno.csv"),
                                 "Código;Nombre;Tipo\n1;ACTIVO;Título\n11;CORRIENTE;Título\n")} +
                levels,
            made);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        auto db = Connection::open(made);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), 2);
    }

    // The import reads the chart inside its transaction, with other writers
    // kept out: an account another operator removes while the import waits
    // for it is added back, never "updated" into nothing.
    void importSeesWhatItWrites_data() { kinds(); }
    void importSeesWhatItWrites() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        const ConnectionValues v = db->values();
        // Loads a complete chain down to 610101001, so the rename below has a target.
        Result r = run({QStringLiteral("import"),
                        file(QStringLiteral("cadena.csv"),
                             "Código;Nombre;Tipo\n6;OTROS;Título\n61;INVERSIONES;Título\n"
                             "6101;PLAZOS;Título\n610101;BANCOS;Título\n"
                             "610101001;Plazo fijo;Imputable\n")},
                       v);
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // A second session opens a transaction and deletes 610101001 without committing.
        auto other = Connection::open(v);
        other->begin();
        QCOMPARE(other->execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = ?"),
                                {QStringLiteral("610101001")}),
                 1);
        // The rename import starts while that transaction still holds its lock.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT410_PASSWORD"), v.password);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KT410_ADMIN_PATH),
                      QStringList{QStringLiteral("import"),
                                  file(QStringLiteral("renombre.csv"),
                                       "Código;Nombre;Tipo\n610101001;Plazo fijo UVA;Imputable\n"),
                                  QStringLiteral("--actualizar")} +
                          targetOf(v));
        // Polls for up to 30 s until some session in this database waits on a lock, which is the
        // import blocked behind the other session.
        if (kind == TestDb::Kind::Postgres) {
            // Until the import waits for the other operator's transaction.
            QTRY_VERIFY_WITH_TIMEOUT(
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                          "current_database() AND wait_event_type = 'Lock'"))
                        .toInt() > 0,
                30000);
        } else {
            // On SQLite the import must still be running after 1.5 s, held back by the other
            // session's uncommitted write.
            QVERIFY(!process.waitForFinished(1500));
        }
        // Once the delete is committed, the import goes on and finds the account gone.
        other->commit();
        QVERIFY(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));
        // The account is added back rather than updated, carries the new name, and no modification
        // is recorded.
        QVERIFY2(out.contains(QStringLiteral("Cuentas agregadas: 1, actualizadas: 0")),
                 qPrintable(out));
        QCOMPARE(db->scalar(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?"),
                            {QStringLiteral("610101001")})
                     .toString(),
                 QStringLiteral("Plazo fijo UVA"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE QUE = "
                                           "'CUENTA MODIFICADA'"))
                     .toInt(),
                 0);
    }
    // A refusal of the database itself (here a unique index the checks do not
    // know) is told in Spanish with its row, and nothing is written.
    void databaseRefusalIsToldByRow_data() { kinds(); }
    void databaseRefusalIsToldByRow() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        // A partial unique index on DESCRIPCION for codes that sort at or after 6 as text. Codes 6
        // and 7, both named OTROS, collide there, and the file checks do not see it.
        db->execute(QStringLiteral("CREATE UNIQUE INDEX UX_NOMBRE ON MA_CUENTAS (DESCRIPCION) "
                                   "WHERE CODIGO >= '6'"));
        const int accounts = db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt();
        const Result r = run({QStringLiteral("import"),
                              file(QStringLiteral("repetido.csv"),
                                   "Código;Nombre;Tipo\n6;OTROS;Título\n7;OTROS;Título\n")},
                             db->values());
        QCOMPARE(r.code, 1);
        // The database's refusal is reported with the row and code of the rejected account.
        QVERIFY2(r.err.contains(QStringLiteral("Fila 3, Código 7: la base de datos no aceptó la "
                                               "cuenta (repite un valor")),
                 qPrintable(r.err));
        // The count is unchanged, so row 2, accepted before the refusal, was not kept either.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), accounts);
    }
};

// Runs the tests without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestChartFile)
#include "test_chartfile.moc"

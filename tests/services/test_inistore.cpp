/*
 * Tests IniStore, a singleton that reads and writes key=value settings in a named INI file under
 * the XDG configuration folder. init gives each test a fresh temporary folder and points
 * XDG_CONFIG_HOME at it, so PathOf resolves inside it and writeFile and fileBytes work on that
 * same path. The cases cover lookup that ignores case and falls back to a default, and edits in
 * place that keep every other byte: comments, blank lines, line endings, encoding and the UTF-8
 * mark. They also cover creating missing folders and sections, refusing input that would break the
 * format, and failures on full or unreadable files that leave the file as it was.
 */
#include "inistore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// File name shared by every test; PathOf joins it to the configuration folder.
const QString kFile = QStringLiteral("KT410.INI");

} // namespace

// Each test works in a configuration folder of its own.
class TestIniStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;

    // Where IniStore is expected to put kFile while XDG_CONFIG_HOME points at home_.
    QString path() const { return home_->filePath(kFile); }

    // Replaces the file with exact bytes, so tests can set the encoding and line endings IniStore
    // must keep.
    void writeFile(const QByteArray& bytes) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes rather than failing.
    QByteArray fileBytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        // Replacing the pointer destroys the previous test's QTemporaryDir, which removes its
        // folder and files.
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        // IniStore reads the variable on each call, as pathFollowsXdgConfigHome shows by changing
        // it between calls.
        qputenv("XDG_CONFIG_HOME", home_->path().toLocal8Bit());
    }

    void pathFollowsXdgConfigHome() {
        QCOMPARE(IniStore::instance().PathOf(kFile), path());
        // An empty or relative XDG_CONFIG_HOME is ignored and the path falls back to .config under
        // the home folder.
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(IniStore::instance().PathOf(kFile), QDir::homePath() + "/.config/" + kFile);
        qputenv("XDG_CONFIG_HOME", "relativa/config");
        QCOMPARE(IniStore::instance().PathOf(kFile), QDir::homePath() + "/.config/" + kFile);
    }

    void readAnswersTheValueOrTheDefault_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* section, const char* key, const char* out) {
            QTest::newRow(name) << QString(section) << QString(key) << QString(out);
        };
        // Against the file below: names match without regard to case, values are trimmed, and an
        // empty value still counts as present, while a line commented with ';', a key of another
        // section and a key before any header all give the default.
        row("present", "Empresa Demo", "Mostrar Treeview", "False");
        row("names ignore case", "EMPRESA DEMO", "mostrar treeview", "False");
        row("value trimmed", "Otra", "Clave", "con blancos");
        row("empty value is not missing", "Otra", "Vacia", "");
        row("missing key", "Empresa Demo", "Otra Clave", "defecto");
        row("missing section", "Sin Seccion", "Mostrar Treeview", "defecto");
        row("key of another section", "Otra", "Mostrar Treeview", "defecto");
        row("commented key", "Otra", "Comentada", "defecto");
        row("key before any section", "", "Suelta", "defecto");
    }
    void readAnswersTheValueOrTheDefault() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The header has blanks outside and inside its brackets, yet it is found as "Otra".
        writeFile("Suelta=1\n"
                  "[Empresa Demo]\n"
                  "Mostrar Treeview=False\n"
                  "\n"
                  " [ Otra ] \n"
                  "  Clave =  con blancos  \n"
                  "Vacia=\n"
                  ";Comentada=1\n");
        QCOMPARE(IniStore::instance().ReadKey(kFile, section, key, "defecto"), expected);
    }

    void readWithoutFileAnswersTheDefault() {
        // With no file, reading answers the default and creates nothing.
        QCOMPARE(IniStore::instance().ReadKey(kFile, "Empresa", "Mostrar Treeview", "True"),
                 QStringLiteral("True"));
        QVERIFY(!QFile::exists(path()));
    }

    // Only the value of the one line changes; the key keeps the case it was
    // written in, and comments, other sections and blank lines stay.
    void writeKeepsTheRestOfTheFile() {
        // Comments start with ';' or '#'; the target key is written in lower case with blanks
        // around '=', and both must survive the write.
        writeFile("; preferencias del plan de cuentas\n"
                  "[General]\n"
                  "Idioma = es\n"
                  "\n"
                  "# empresa de prueba\n"
                  "[Empresa Demo]\n"
                  "mostrar treeview = False\n"
                  "Ancho=300\n"
                  "\n"
                  "[Otra]\n"
                  "Mostrar Treeview=False\n");
        // The upper-case section name still finds [Empresa Demo]; only that key's value changes,
        // not the same key under [Otra].
        IniStore::instance().WriteKey(kFile, "EMPRESA DEMO", "Mostrar Treeview", "True");
        QCOMPARE(fileBytes(), QByteArray("; preferencias del plan de cuentas\n"
                                         "[General]\n"
                                         "Idioma = es\n"
                                         "\n"
                                         "# empresa de prueba\n"
                                         "[Empresa Demo]\n"
                                         "mostrar treeview = True\n"
                                         "Ancho=300\n"
                                         "\n"
                                         "[Otra]\n"
                                         "Mostrar Treeview=False\n"));
        QCOMPARE(IniStore::instance().ReadKey(kFile, "Empresa Demo", "Mostrar Treeview", ""),
                 QStringLiteral("True"));
    }

    void writeAppendsMissingKeyAndSection() {
        // CRLF endings and a last line with no line ending.
        writeFile("[Empresa Demo]\r\n"
                  "Ancho=300\r\n"
                  "\r\n"
                  "[Otra]\r\n"
                  "Ancho=200");
        // A missing key goes at the end of its section, before the blank line that closes it; a
        // missing section is appended after a blank line; both take the file's CRLF endings, and
        // the unterminated last line gets one.
        IniStore::instance().WriteKey(kFile, "Empresa Demo", "Mostrar Treeview", "False");
        IniStore::instance().WriteKey(kFile, "Nueva Empresa", "Mostrar Treeview", "True");
        QCOMPARE(fileBytes(), QByteArray("[Empresa Demo]\r\n"
                                         "Ancho=300\r\n"
                                         "Mostrar Treeview=False\r\n"
                                         "\r\n"
                                         "[Otra]\r\n"
                                         "Ancho=200\r\n"
                                         "\r\n"
                                         "[Nueva Empresa]\r\n"
                                         "Mostrar Treeview=True\r\n"));
    }

    void writeCreatesFolderAndFile() {
        // Points at a folder that does not exist yet, so WriteKey has to create it.
        qputenv("XDG_CONFIG_HOME", home_->filePath("sin crear").toLocal8Bit());
        IniStore::instance().WriteKey(kFile, "Compañía Ñandú", "Mostrar Treeview", "True");
        QFile f(home_->filePath("sin crear/" + kFile));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A new file is written as UTF-8 with LF endings and names in the case given; the read
        // back matches beyond ASCII, so Ñ equals ñ.
        QCOMPARE(f.readAll(), QString("[Compañía Ñandú]\nMostrar Treeview=True\n").toUtf8());
        QCOMPARE(IniStore::instance().ReadKey(kFile, "COMPAÑÍA ÑANDÚ", "Mostrar Treeview", ""),
                 QStringLiteral("True"));
    }

    // The section is the company's name, which may be empty or hold brackets.
    void sectionNamesOfAnyCompany_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("empty") << QString();
        QTest::newRow("brackets") << QStringLiteral("Empresa [Demo]");
        QTest::newRow("closing bracket") << QStringLiteral("A]");
    }
    void sectionNamesOfAnyCompany() {
        QFETCH(QString, section);
        writeFile("[A]\nMostrar Treeview=1\n");
        // The section written must stay apart from [A]; an empty name gets a section of its own,
        // even though an empty name does not reach keys before the first header.
        IniStore::instance().WriteKey(kFile, section, "Mostrar Treeview", "True");
        QCOMPARE(IniStore::instance().ReadKey(kFile, section, "Mostrar Treeview", ""),
                 QStringLiteral("True"));
        QCOMPARE(IniStore::instance().ReadKey(kFile, "A", "Mostrar Treeview", ""),
                 QStringLiteral("1"));
    }

    // A file written by an older tool in Latin-1 keeps its bytes.
    void latin1FileKeepsItsBytes() {
        // The non-ASCII bytes here are Latin-1, not UTF-8; WriteKey has to notice this and keep
        // the comment and header bytes as they are.
        const QByteArray latin1 = QString("; configuración\n[Año]\nClave=uno\n").toLatin1();
        writeFile(latin1);
        IniStore::instance().WriteKey(kFile, "Año", "Clave", "dos");
        QCOMPARE(fileBytes(), QString("; configuración\n[Año]\nClave=dos\n").toLatin1());
    }

    // A company name Latin-1 cannot hold, in a Latin-1 file: one section,
    // read back, and every other byte as it was.
    void nameOutsideLatin1InLatin1File() {
        const QByteArray before = QString("; configuración\n[Año]\nClave=uno\n").toLatin1();
        writeFile(before);
        const QString company = QStringLiteral("ŁÓDŹ S.A.");
        auto& ini = IniStore::instance();
        ini.WriteKey(kFile, company, "Mostrar Treeview", "True");
        // Writing twice must update the one section rather than add another; two '[' in the file
        // prove it.
        ini.WriteKey(kFile, company, "Mostrar Treeview", "False");
        QCOMPARE(ini.ReadKey(kFile, company, "Mostrar Treeview", "x"), QStringLiteral("False"));
        QCOMPARE(ini.ReadKey(kFile, "Año", "Clave", "x"), QStringLiteral("uno"));
        const QByteArray after = fileBytes();
        // The Latin-1 part is left alone, so the new section sits after it.
        QVERIFY(after.startsWith(before));
        QCOMPARE(after.count('['), 2);
        // A key written later in the Latin-1 part stays Latin-1.
        ini.WriteKey(kFile, "Año", "Clave", "dúo");
        // "dúo" is stored as Latin-1 bytes because its line lies in the Latin-1 part, while the
        // later section keeps its own bytes.
        QVERIFY(fileBytes().startsWith(QString("; configuración\n[Año]\nClave=dúo\n").toLatin1()));
        QCOMPARE(ini.ReadKey(kFile, company, "Mostrar Treeview", "x"), QStringLiteral("False"));
    }

    // On a full disk the write fails, says so, and the file stays whole.
    void fullDiskLeavesTheFileAsItWas() {
        QTemporaryDir mountPoint;
        QProcess mount;
        // Mounting a 64 KiB tmpfs needs root; anywhere else the test skips.
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("kt410full"), mountPoint.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("no small file system can be mounted here (needs root)");
        // Unmounts on every way out of the slot, including failed checks, which return early.
        const auto unmount =
            qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint.path()}); });
        qputenv("XDG_CONFIG_HOME", mountPoint.path().toLocal8Bit());

        QByteArray before = "; preferencias de la empresa\n[Otra]\nClave=uno\n[Empresa]\n";
        // The 4000 padding bytes make a rewrite need more room than is left once the filler has
        // run.
        before += "Mostrar Treeview=False\n" + QByteArray(4000, ';') + '\n';
        {
            QFile f(mountPoint.filePath(kFile));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        // Fill what is left of the disk.
        QFile filler(mountPoint.filePath(QStringLiteral("relleno")));
        // Unbuffered, so each write reaches the file system and the loop stops at the first short
        // write, once the disk is full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        try {
            // WriteKey must throw a std::runtime_error whose text holds "No se puede escribir";
            // returning normally fails the test.
            IniStore::instance().WriteKey(kFile, "Empresa", "Mostrar Treeview", "True");
            QFAIL("the write on a full disk was taken for done");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("No se puede escribir")),
                     e.what());
        }
        QFile f(mountPoint.filePath(kFile));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Only the settings file and the filler may remain, so no partial or temporary file is
        // left.
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files).size(), 2); // nothing left behind
    }

    void utf8MarkIsKept() {
        // The leading UTF-8 mark does not hide the first section, and it is written back.
        writeFile("\xEF\xBB\xBF[A]\nB=1\n");
        QCOMPARE(IniStore::instance().ReadKey(kFile, "A", "B", ""), QStringLiteral("1"));
        IniStore::instance().WriteKey(kFile, "A", "B", "2");
        QCOMPARE(fileBytes(), QByteArray("\xEF\xBB\xBF[A]\nB=2\n"));
    }

    // A value or name that would add lines or keys to the file is refused
    // and the file is left as it was.
    void refusesWhatWouldBreakTheFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        auto row = [](const char* name, const char* section, const char* key, const char* value) {
            QTest::newRow(name) << QString(section) << QString(key) << QString(value);
        };
        // A line break in a value or section would start new lines, '=' in a key would split it,
        // and a key of blanks only counts as empty.
        row("value with line break", "A", "B", "True\n[Otra]");
        row("key with equals", "A", "B=C", "1");
        row("empty key", "A", " ", "1");
        row("section with line break", "A\r\nB", "B", "1");
    }
    void refusesWhatWouldBreakTheFile() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile("[A]\nB=1\n");
        // Refusal is std::invalid_argument, raised before the file is touched.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 IniStore::instance().WriteKey(kFile, section, key, value));
        QCOMPARE(fileBytes(), QByteArray("[A]\nB=1\n"));
    }

    void unreadableFileIsNotReplaced() {
        writeFile("[A]\nB=1\n");
        // Write-only permissions make the file unreadable; root can still read it, so the test
        // skips there.
        QFile::setPermissions(path(), QFileDevice::WriteOwner);
        if (QFile f(path()); f.open(QIODevice::ReadOnly))
            QSKIP("the file stays readable for this user (root)");
        // WriteKey must not rewrite a file it could not read, since that would drop its keys; it
        // throws instead.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 IniStore::instance().WriteKey(kFile, "A", "C", "2"));
        // Read access comes back only so the bytes can be checked.
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fileBytes(), QByteArray("[A]\nB=1\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniStore)
#include "test_inistore.moc"

/*
 * Tests LlamarReporte, which starts the kt410r report program from a given folder with one
 * argument text built from the report name and the SessionInfo connection fields, and passes the
 * password only in the environment. Most tests pass a recorder starter that stores each request in
 * starts_ instead of running anything, while ScriptedDialogs captures any message shown. init
 * resets both, fills the session and places a shell-script kt410r in folder_. The last test runs
 * the script for real and reads back what it received.
 */
#include "misc.h"
#include "reportlauncher.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {

// Text expected in the critical message when the program file is missing.
const QString kIntegrity =
    QStringLiteral("Error de integridad en los Archivos del sistema (KT410R), copie este mensaje "
                   "y comuniquese con su proveedor de software");

// One call to the starter, as recorder() stores it.
struct StartRequest {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Puts a report program that writes how many arguments it got, each of them,
// one a line, and the password of its environment into the file `out`.
void PlaceReportProgram(const QString& folder, const QString& out) {
    QFile f(QDir(folder).filePath("kt410r"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes to out.tmp and then renames it, so the waiting test never reads a half-written file;
    // "(ninguna)" stands for an unset password.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done;\n"
                           "  echo \"${KT410_PASSWORD-(ninguna)}\"; } > '%1.tmp'\n"
                           "mv '%1.tmp' '%1'\n")
                .arg(out)
                .toUtf8());
    f.close();
    // The owner's execute bit lets the launcher run the script.
    QVERIFY(
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

} // namespace

class TestReportLauncher : public QObject {
    Q_OBJECT

    ScriptedDialogs* dialogs_ = nullptr;
    QTemporaryDir folder_;
    QList<StartRequest> starts_;

    // Starter that records the request and answers result, so tests see what would run and can act
    // out a failed start.
    ProgramStarter recorder(bool result = true) {
        return [this, result](const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment) {
            starts_.append({program, arguments, environment});
            return result;
        };
    }

private slots:
    void init() {
        dialogs_ = &ScriptedDialogs::installNew();
        starts_.clear();
        SessionInfo& s = SessionInfo::instance();
        s.server = "SRV1";
        s.database = "CONTA";
        s.user = "ANA";
        // The password holds '=', ';' and a blank, the characters that shape the argument text, to
        // show it never goes there.
        s.password = "cl=ave; 1";
        QVERIFY(folder_.isValid());
        // Every test gets a kt410r in folder_ that writes to folder_/salida.
        PlaceReportProgram(folder_.path(), folder_.filePath("salida"));
    }

    void argumentTextCarriesReportAndSession() {
        LlamarReporte("Rp_PlanCtas", folder_.path(), recorder());
        QCOMPARE(starts_.size(), 1);
        QCOMPARE(starts_[0].program, folder_.filePath("kt410r"));
        // Values go in as they are, without quoting or escaping; the
        // password in the environment only.
        QCOMPARE(starts_[0].arguments,
                 QStringList{"@Menu=Rp_PlanCtas;@Server=SRV1;@DbName=CONTA;@Usuario=ANA;brex@;"});
        QCOMPARE(starts_[0].environment.value("KT410_PASSWORD"), QStringLiteral("cl=ave; 1"));
        QVERIFY(starts_[0].environment.contains("PATH")); // the program's own, beside it
        QVERIFY(dialogs_->calls.isEmpty());
    }

    // The encryption mode goes on; an empty password puts none in the
    // environment, whatever this program's own environment held.
    void modeGoesOnAndNoEmptyPassword() {
        SessionInfo& s = SessionInfo::instance();
        s.sslMode = "verify-full";
        s.password.clear();
        // A password inherited by this process must not reach the program when the session's
        // password is empty.
        qputenv("KT410_PASSWORD", "de otro");
        LlamarReporte("Rp_PlanCtas", folder_.path(), recorder());
        qunsetenv("KT410_PASSWORD");
        s.sslMode.clear();
        QCOMPARE(starts_.size(), 1);
        // @SSL follows @Usuario and comes before the closing "brex@;" when sslMode is set.
        QCOMPARE(starts_[0].arguments,
                 QStringList{"@Menu=Rp_PlanCtas;@Server=SRV1;@DbName=CONTA;@Usuario=ANA;"
                             "@SSL=verify-full;brex@;"});
        QVERIFY(!starts_[0].environment.contains("KT410_PASSWORD"));
    }

    void blankReportNameDoesNothing_data() {
        QTest::addColumn<QString>("report");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void blankReportNameDoesNothing() {
        QFETCH(QString, report);
        // Blank means empty after trimming: nothing starts and no message is shown.
        LlamarReporte(report, folder_.path(), recorder());
        // Not even the missing-program check runs.
        LlamarReporte(report, folder_.filePath("no existe"), recorder());
        QVERIFY(starts_.isEmpty());
        QVERIFY(dialogs_->calls.isEmpty());
    }

    void missingProgramShowsIntegrityMessageOncePerRequest() {
        QTemporaryDir empty;
        // The empty folder has no kt410r, so nothing starts and one critical message with an OK
        // button and kIntegrity is shown.
        LlamarReporte("Rp_PlanCtas", empty.path(), recorder());
        QVERIFY(starts_.isEmpty());
        QCOMPARE(dialogs_->calls.size(), 1);
        const Message& m = dialogs_->calls[0].message;
        QCOMPARE(dialogs_->calls[0].kind, QStringLiteral("message"));
        QCOMPARE(m.text, kIntegrity);
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(m.title, QStringLiteral("Aviso al operador"));

        // A second request shows the message again; nothing records that it was already shown.
        LlamarReporte("Rp_PlanCtas", empty.path(), recorder());
        QCOMPARE(dialogs_->messages().size(), 2);
    }

    // A folder of the same name is not the program.
    void folderNamedLikeTheProgramIsMissingProgram() {
        QTemporaryDir parent;
        QVERIFY(QDir(parent.path()).mkdir("kt410r"));
        LlamarReporte("Rp_PlanCtas", parent.path(), recorder());
        QVERIFY(starts_.isEmpty());
        QCOMPARE(dialogs_->messages().size(), 1);
    }

    void failureToStartIsSilent() {
        // Neither a starter answering false nor one that throws produces a message; the throwing
        // one records nothing, so starts_ holds only the first call.
        LlamarReporte("Rp_PlanCtas", folder_.path(), recorder(false));
        LlamarReporte("Rp_PlanCtas", folder_.path(),
                      [](const QString&, const QStringList&, const QProcessEnvironment&) -> bool {
                          throw std::runtime_error("no arranca");
                      });
        QCOMPARE(starts_.size(), 1);
        QVERIFY(dialogs_->calls.isEmpty());
    }

    // The real start: a folder with a blank in its name, the argument text
    // arriving as exactly one argument.
    void startsTheProgramInAFolderWithABlank() {
        QTemporaryDir parent;
        const QString folder = parent.filePath("Sistema Contable");
        QVERIFY(QDir().mkpath(folder));
        const QString out = parent.filePath("salida");
        PlaceReportProgram(folder, out);

        // No starter is passed, so the default one really starts the script; the "1" it writes
        // first proves the argument text, blanks and all, arrived as one argument.
        LlamarReporte("Rp_PlanCtas", folder);
        // The script runs on its own, so the test polls up to 10 seconds for the renamed output.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("1\n@Menu=Rp_PlanCtas;@Server=SRV1;@DbName=CONTA;@Usuario=ANA;"
                                "brex@;\ncl=ave; 1\n"));
        QVERIFY(dialogs_->calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReportLauncher)
#include "test_reportlauncher.moc"

#pragma once

// Shared fixture of the chart screen tests: a ChartScreen on a fresh SQLite
// (or PostgreSQL, when KT410_TEST_PG names a server) database with the
// parameters and accounts a test chooses, the INI file in a temporary
// configuration folder of its own, scripted dialogs, and an EndProgram that
// throws ProgramEnded instead of ending the test process.
//
//   ChartFixture f;                       // widths 1,1,2,2,3,2, no accounts
//   f.addAccount({"1", "ACTIVO", true});
//   ChartScreen& s = f.open();            // constructed, loaded, shown, active
//   ...
//   QCOMPARE(f.unload(), 0);              // Form_Unload ended the program
//
// A test that runs on both kinds takes the kind from a "kind" column of its
// data (rows added with ChartFixture::kinds()) and starts with
// CHART_FETCH_KIND(kind), which skips the PostgreSQL rows without a server.

#include "accounttree.h"
#include "bars.h"
#include "chartscreen.h"
#include "connection.h"
#include "fieldbox.h"
#include "inistore.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "testdb.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

// Fetches the "kind" column of the current data row into a TestDb::Kind
// named var, and skips the row when that kind cannot be tested here.
#define CHART_FETCH_KIND(var)                                                                      \
    QFETCH(TestDb::Kind, var);                                                                     \
    if (!TestDb::available(var))                                                                   \
        QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");

// Thrown by the fixture's EndProgram handler.
struct ProgramEnded {
    int code = 0;
};

class ChartFixture {
public:
    // One MA_CUENTAS row; flags that may be Null in a row are QVariants
    // (a null QVariant() stores NULL).
    struct Account {
        QString code;
        QString name;
        bool title = false;
        int dv = 0;
        bool ajuste = false;
        int indice = 0;
        bool bloqueo = false;
        QVariant compras = false;
        QVariant ventas = false;
        QVariant bienes = false;
        bool baja = false;
    };

    static constexpr const char* Company = "EMPRESA DE PRUEBA";

    // demo: the demo company's database as it comes. Otherwise an empty chart
    // with widths 1,1,2,2,3,2, company name Company, and no options set.
    explicit ChartFixture(bool demo = false) : ChartFixture(TestDb::Kind::Sqlite, demo) {}
    explicit ChartFixture(TestDb::Kind kind, bool demo = false) {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        TestDb::attachSession(kind, demo);
        dialogs_ = &ScriptedDialogs::installNew();
        SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        CuentaActual.clear();
        if (!demo) {
            setWidths({1, 1, 2, 2, 3, 2});
            setParam(QStringLiteral("NOMBRE"), QString::fromLatin1(Company));
        }
    }

    ~ChartFixture() {
        delete screen_.data();
        SetEndProgramHandler({});
    }

    ChartFixture(const ChartFixture&) = delete;
    ChartFixture& operator=(const ChartFixture&) = delete;

    // The kinds a test runs on, each with the name its data rows carry:
    //   for (const auto& [kind, name] : ChartFixture::kinds())
    //       QTest::addRow("%s: case", name) << kind << ...;
    static std::array<std::pair<TestDb::Kind, const char*>, 2> kinds() {
        return {{{TestDb::Kind::Sqlite, "sqlite"}, {TestDb::Kind::Postgres, "postgres"}}};
    }
    // Adds the "kind" column and one row per kind, for a test without other data.
    static void kindRows() {
        QTest::addColumn<TestDb::Kind>("kind");
        for (const auto& [kind, name] : kinds())
            QTest::newRow(name) << kind;
    }

    Connection& db() { return SessionInfo::instance().Connection(); }
    ScriptedDialogs& dialogs() { return *dialogs_; }

    // Stored in TA_PARAMETROS (the screen's load reads the parameters again)
    // and set in memory at once.
    void setParam(const QString& name, const QString& value) {
        db().execute(QStringLiteral("DELETE FROM TA_PARAMETROS WHERE UPPER(NOMBRE) = UPPER(?)"),
                     {name});
        db().execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
                     {name, value});
        SystemParams::instance().SetParam(name, value);
    }

    void setWidths(const std::array<int, 6>& widths) {
        static const char* names[6] = {"Digitos_Capitulo", "Digitos_SubCapitulo",
                                       "Digitos_Rubro",    "Digitos_SubRubro",
                                       "Digitos_Cuenta",   "Digitos_SubCuenta"};
        for (int k = 0; k < 6; ++k)
            setParam(QString::fromLatin1(names[k]), QString::number(widths[k]));
    }

    void addAccount(const Account& a) {
        db().execute(QStringLiteral(
                         "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, "
                         "BLOQUEO, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes, Dada_De_Baja) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {a.code, a.name, flag(a.title), a.dv, flag(a.ajuste), a.indice,
                      flag(a.bloqueo), flag(a.compras), flag(a.ventas), flag(a.bienes),
                      flag(a.baja)});
    }
    void addAccounts(std::initializer_list<Account> accounts) {
        for (const Account& a : accounts)
            addAccount(a);
    }

    // The INI file the screen reads at load and writes at unload.
    QString iniPath() const { return IniStore::instance().PathOf(QStringLiteral("KT410.INI")); }
    void writeIni(const QByteArray& text) {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray iniText() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The tree preference as the INI file has it for the company (its
    // section is the "NOMBRE" parameter).
    void setTreePreference(bool show) {
        const QByteArray section =
            SystemParams::instance().GetParam(QStringLiteral("NOMBRE")).toUtf8();
        writeIni("[" + section +
                 "]\nMostrar Treeview=" + (show ? QByteArray("True") : QByteArray("False")) + "\n");
    }

    // Creates the screen, runs its load, shows it and makes it the active
    // window (so focus moves as an operator's would).
    ChartScreen& open() {
        screen_ = new ChartScreen;
        screen_->Form_Load();
        screen_->show();
        screen_->activateWindow();
        QApplication::setActiveWindow(screen_);
        if (!QTest::qWaitForWindowActive(screen_))
            qWarning("chart screen did not become active");
        return *screen_;
    }
    ChartScreen& screen() { return *screen_; }
    bool screenAlive() const { return !screen_.isNull(); }

    // Runs the screen's unload; answers the exit code it ended the program
    // with, or -1 when it did not end it.
    int unload() {
        try {
            screen_->Form_Unload();
        } catch (const ProgramEnded& e) {
            return e.code;
        }
        return -1;
    }

private:
    // Flags are stored as 0/1; a null QVariant stays NULL.
    static QVariant flag(const QVariant& v) {
        if (v.isNull())
            return QVariant(QMetaType(QMetaType::Int));
        return v.toBool() ? 1 : 0;
    }
    static QVariant flag(bool v) { return v ? 1 : 0; }

    QTemporaryDir config_;
    ScriptedDialogs* dialogs_ = nullptr;
    QPointer<ChartScreen> screen_;
};

// What an operator does on the chart screen, for the tests.
namespace chartops {

// Types a code into the code box and confirms it with Enter.
inline void TypeCode(ChartScreen& s, const QString& code) {
    FieldBox* box = s.txtFields[0];
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

inline void TypeName(ChartScreen& s, const QString& name) {
    FieldBox* box = s.txtFields[1];
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, name);
}

// A small chart under widths 1,1,2,2,3,2: three titles down to "CAJA Y
// BANCOS" and its two postable accounts 110101 and 110102.
inline void AddCashAndBanks(ChartFixture& f) {
    f.addAccounts({{"1", "ACTIVO", true},
                   {"11", "ACTIVO CORRIENTE", true},
                   {"1101", "CAJA Y BANCOS", true},
                   {"110101", "CAJA", false, 5},
                   {"110102", "BANCOS", false, 3}});
}

// Clicks an action-bar command, which must be offered.
inline void Command(ChartScreen& s, const char* word) {
    QToolButton* b = s.ActBar1->button(QString::fromLatin1(word));
    QVERIFY2(b && b->isEnabled(), word);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A column of an account as stored.
inline QVariant Column(ChartFixture& f, const QString& code, const char* column) {
    return f.db().scalar(QStringLiteral("SELECT %1 FROM MA_CUENTAS WHERE CODIGO = ?")
                             .arg(QString::fromLatin1(column)),
                         {code});
}

} // namespace chartops

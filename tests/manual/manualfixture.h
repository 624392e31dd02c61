#pragma once

// Fixture of the manual screen tests: a ManualScreen on a fresh SQLite (or
// PostgreSQL, when KT410_TEST_PG names a server) database with the accounts a
// test chooses, the code structure loaded as the chart screen leaves it, and
// scripted dialogs.
//
//   ManualFixture f(kind);
//   f.addAccount({"110101", "CAJA", "debe", "haber"});
//   ManualScreen& s = f.open("110101");  // CuentaActual, loaded, shown, active

#include "accounttree.h"
#include "widgets.h"
#include "connection.h"
#include "estructura.h"
#include "manualscreen.h"
#include "multilinebox.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "testdb.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVariant>
#include <initializer_list>

#define MANUAL_FETCH_KIND(var)                                                                     \
    QFETCH(TestDb::Kind, var);                                                                     \
    if (!TestDb::available(var))                                                                   \
        QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");

class ManualFixture {
public:
    // One MA_CUENTAS row; a null QVariant stores NULL.
    struct Account {
        QString code;
        QString name;
        QVariant debe;
        QVariant haber;
        bool title = false;
    };

    explicit ManualFixture(TestDb::Kind kind = TestDb::Kind::Sqlite) {
        TestDb::attachSession(kind);
        dialogs_ = &ScriptedDialogs::installNew();
        static const char* names[6] = {"Digitos_Capitulo", "Digitos_SubCapitulo",
                                       "Digitos_Rubro",    "Digitos_SubRubro",
                                       "Digitos_Cuenta",   "Digitos_SubCuenta"};
        const int widths[6] = {1, 1, 2, 2, 3, 2};
        for (int k = 0; k < 6; ++k)
            SystemParams::instance().SetParam(QString::fromLatin1(names[k]),
                                              QString::number(widths[k]));
        CargarDigitos();
        CargarPosiciones();
        CuentaActual.clear();
        SoloMayusculas = false;
    }
    ~ManualFixture() { delete screen_.data(); }
    ManualFixture(const ManualFixture&) = delete;
    ManualFixture& operator=(const ManualFixture&) = delete;

    static void kindRows() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }

    Connection& db() { return SessionInfo::instance().Connection(); }
    ScriptedDialogs& dialogs() { return *dialogs_; }

    void addAccount(const Account& a) {
        db().execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, Manual, "
                                    "Manual_Haber) VALUES (?, ?, ?, ?, ?)"),
                     {a.code, a.name, a.title ? 1 : 0, text(a.debe), text(a.haber)});
    }
    void addAccounts(std::initializer_list<Account> accounts) {
        for (const Account& a : accounts)
            addAccount(a);
    }
    // Titles down to "CAJA Y BANCOS" and two postable accounts with texts.
    void addCashAndBanks() {
        addAccounts({{"1", "ACTIVO", QVariant(), QVariant(), true},
                     {"11", "ACTIVO CORRIENTE", QVariant(), QVariant(), true},
                     {"1101", "CAJA Y BANCOS", QVariant(), QVariant(), true},
                     {"110101", "CAJA", "Cobranzas en efectivo", "Pagos en efectivo"},
                     {"110102", "BANCOS", "Depósitos", "Cheques emitidos"},
                     {"2", "PASIVO", QVariant(), QVariant(), true}});
    }

    // A column of an account as stored (a null QVariant for NULL).
    QVariant column(const QString& code, const char* name) {
        return db().scalar(QStringLiteral("SELECT %1 FROM MA_CUENTAS WHERE CODIGO = ?")
                               .arg(QString::fromLatin1(name)),
                           {code});
    }
    bool isNull(const QString& code, const char* name) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = ? AND "
                                          "%1 IS NULL")
                               .arg(QString::fromLatin1(name)),
                           {code})
                   .toInt() == 1;
    }

    ManualScreen& open(const QString& cuentaActual) {
        CuentaActual = cuentaActual;
        screen_ = new ManualScreen;
        screen_->Form_Load();
        screen_->show();
        screen_->activateWindow();
        QApplication::setActiveWindow(screen_);
        if (!QTest::qWaitForWindowActive(screen_))
            qWarning("manual screen did not become active");
        return *screen_;
    }
    ManualScreen& screen() { return *screen_; }
    bool screenAlive() const { return !screen_.isNull(); }

private:
    static QVariant text(const QVariant& v) {
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    }
    ScriptedDialogs* dialogs_ = nullptr;
    QPointer<ManualScreen> screen_;
};

// What an operator does on the manual screen.
namespace manualops {

// Focus into a box by the mouse, its text replaced by typing.
inline void TypeInto(MultiLineBox* box, const QString& text) {
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), box);
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Clicks a node of the tree (shown first).
inline void ClickNode(AccountTree* tree, const QString& code) {
    const QModelIndex index = tree->indexOfKey(QStringLiteral("C") + code);
    QVERIFY2(index.isValid(), qPrintable(code));
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

} // namespace manualops

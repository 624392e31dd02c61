#pragma once

// Shared fixture of the additional-data tests: the demo company's database
// (SQLite, or PostgreSQL when KT410_TEST_PG names a server), scripted
// dialogs, and the screen opened as the chart screen opens it.
//
//   ExtraDataFixture f(kind);
//   ExtraDataScreen& s = f.open("110301004");   // CuentaActual, opened, active
//   ...
//   f.column("110301004", "CALLE")              // as stored
//
// Demo accounts used: 110301002 and 110301003 have additional data (range
// "CLIENTES": purchase/sale condition, credit limit, category); 110301004
// and 110301005 lie in that range without data; 210101002 has data in the
// range "PROVEEDORES" (condition and category); 110402001 lies in a range
// without a view.

#include "connection.h"
#include "extradatascreen.h"
#include "fieldbox.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "testdb.h"

#include <QApplication>
#include <QTest>
#include <array>
#include <utility>

#define EXTRA_FETCH_KIND(var)                                                                      \
    QFETCH(TestDb::Kind, var);                                                                     \
    if (!TestDb::available(var))                                                                   \
        QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");

class ExtraDataFixture {
public:
    explicit ExtraDataFixture(TestDb::Kind kind = TestDb::Kind::Sqlite) {
        TestDb::attachSession(kind, true);
        dialogs_ = &ScriptedDialogs::installNew();
        CuentaActual.clear();
    }
    ~ExtraDataFixture() {
        if (ExtraDataScreen* s = ExtraDataScreen::Abierta())
            delete s;
    }
    ExtraDataFixture(const ExtraDataFixture&) = delete;
    ExtraDataFixture& operator=(const ExtraDataFixture&) = delete;

    static std::array<std::pair<TestDb::Kind, const char*>, 2> kinds() {
        return {{{TestDb::Kind::Sqlite, "sqlite"}, {TestDb::Kind::Postgres, "postgres"}}};
    }
    static void kindRows() {
        QTest::addColumn<TestDb::Kind>("kind");
        for (const auto& [kind, name] : kinds())
            QTest::newRow(name) << kind;
    }

    Connection& db() { return SessionInfo::instance().Connection(); }
    ScriptedDialogs& dialogs() { return *dialogs_; }

    // Opens the screen on the account, as the chart screen does.
    ExtraDataScreen& open(const QString& account) {
        CuentaActual = account;
        auto* s = new ExtraDataScreen;
        s->Form_Load();
        s->show();
        QApplication::setActiveWindow(s);
        if (!QTest::qWaitForWindowActive(s))
            qWarning("additional-data screen did not become active");
        return *s;
    }
    // The open screen, or none once it closed itself.
    ExtraDataScreen* screen() const { return ExtraDataScreen::Abierta(); }

    QVariant column(const QString& account, const char* column) {
        return db().scalar(QStringLiteral("SELECT %1 FROM MA_CUENTASADIC WHERE CODIGO = ?")
                               .arg(QString::fromLatin1(column)),
                           {account});
    }
    bool hasRow(const QString& account) {
        return !db().scalar(QStringLiteral("SELECT 1 FROM MA_CUENTASADIC WHERE CODIGO = ?"),
                            {account})
                    .isNull();
    }
    int rows() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC")).toInt();
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& c : dialogs_->messages())
            texts << c.message.text;
        return texts;
    }

private:
    ScriptedDialogs* dialogs_ = nullptr;
};

// What an operator does on the screen.
namespace extraops {

// Replaces the text of a box as typed (characters one by one, so that
// accented letters pass too).
inline void Type(FieldBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

inline FieldBox* Box(ExtraDataScreen& s, int index) {
    return s.txtFields[size_t(index)];
}

// Fills the required boxes and the document number of a new account.
inline void FillRequired(ExtraDataScreen& s) {
    Type(Box(s, 2), QStringLiteral("Mitre"));
    Type(Box(s, 3), QStringLiteral("125"));
    Type(Box(s, 6), QStringLiteral("C1000"));
    Type(Box(s, 7), QStringLiteral("Buenos Aires"));
    Type(Box(s, 8), QStringLiteral("00"));
    Type(Box(s, 9), QStringLiteral("AR"));
    Type(Box(s, 12), QStringLiteral("20-12345678-9"));
}

} // namespace extraops

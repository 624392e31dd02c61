/*
 * Builds a test database with fixed cost centres and accounts, then opens the cost-centre screen
 * on demand and drives it the way an operator would. The constructor attaches the session,
 * installs the scripted dialogs and resets the globals CuentaActual and SoloMayusculas before
 * inserting rows, so every test starts from the same state. The insert helpers and stored() work
 * directly on the session's connection, either before the screen opens or to check what it saved.
 * open() must come before screen() and the ccops helpers, which act on that screen or on whatever
 * widget has focus.
 */
#pragma once

// Shared fixture of the cost-centre tests: a fresh database (SQLite, or
// PostgreSQL when KT410_TEST_PG names a server) with four cost centres, a
// title account, three postable accounts and scripted dialogs; the screen on
// demand.
//
//   CostCentreFixture f(kind);
//   f.addLine("510101", "ADMN", 50);
//   CostCentreScreen& s = f.open("510101");   // CuentaActual, loaded, shown

#include "bars.h"
#include "connection.h"
#include "costcentrescreen.h"
#include "fieldbox.h"
#include "grid.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "testdb.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <array>
#include <utility>

// Reads the "kind" column that kindRows() declares and skips only the PostgreSQL row when no
// server is available.
#define CC_FETCH_KIND(var)                                                                         \
    QFETCH(TestDb::Kind, var);                                                                     \
    if (!TestDb::available(var))                                                                   \
        QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");

class CostCentreFixture {
public:
    explicit CostCentreFixture(TestDb::Kind kind = TestDb::Kind::Sqlite) : kind_(kind) {
        TestDb::attachSession(kind);
        dialogs_ = &ScriptedDialogs::installNew();
        CuentaActual.clear();
        SoloMayusculas = true;
        // Codes are Latin-1 and names UTF-8, so accented names such as Producción keep their
        // characters.
        for (const auto& [code, name] :
             {std::pair{"ADMN", "Administración"}, std::pair{"PROD", "Producción"},
              std::pair{"COMR", "Comercialización"}, std::pair{"SIST", "Sistemas"}})
            db().execute(
                QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES (?, ?)"),
                {QString::fromLatin1(code), QString::fromUtf8(name)});
        // "51" is stored as a title account; the three 5101xx accounts are not.
        addAccount(QStringLiteral("51"), QStringLiteral("GASTOS"), true);
        addAccount(QStringLiteral("510101"), QStringLiteral("SUELDOS"), false);
        addAccount(QStringLiteral("510102"), QStringLiteral("ALQUILERES"), false);
        addAccount(QStringLiteral("510103"), QStringLiteral("SEGUROS"), false);
    }
    // Deletes the screen only if it still exists: the QPointer becomes null when the screen has
    // already been destroyed, and deleting null does nothing.
    ~CostCentreFixture() { delete screen_.data(); }
    CostCentreFixture(const CostCentreFixture&) = delete;
    CostCentreFixture& operator=(const CostCentreFixture&) = delete;

    static void kindRows() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }

    TestDb::Kind kind() const { return kind_; }
    // Always the connection of the session attached in the constructor, so the fixture and the
    // screen see the same database.
    Connection& db() { return SessionInfo::instance().Connection(); }
    ScriptedDialogs& dialogs() { return *dialogs_; }

    void addAccount(const QString& code, const QString& name, bool title) {
        db().execute(
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, ?, ?)"),
            {code, name, title ? 1 : 0});
    }
    void addLine(const QString& account, const QString& centre, double percent) {
        db().execute(QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) "
                                    "VALUES (?, ?, ?)"),
                     {account, centre, percent});
    }
    void addPosting(const QString& account, const QString& centre, double amount) {
        db().execute(QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (NUMERO, PERIODO, CUENTA, "
                                    "CCOSTO, Importe) VALUES (1, '202512', ?, ?, ?)"),
                     {account, centre, amount});
    }
    // The stored lines of an account, "CODE=percent" in code order.
    QStringList stored(const QString& account) {
        // Codes are trimmed, and percentages go through QString::number, so lines of ADMN 50 and
        // PROD 50 read "ADMN=50" and "PROD=50".
        QStringList lines;
        db().forEachRow(QStringLiteral("SELECT CCOSTO, PORCENTAJE FROM MA_CUENTASCCOSTO WHERE "
                                       "CODIGO = ? ORDER BY CCOSTO"),
                        {account}, [&](const Connection::Row& r) {
                            lines << r.text(0).trimmed() + u'=' +
                                         QString::number(r.value(1).toDouble());
                        });
        return lines;
    }
    // Makes every insert of the cost centre fail inside the database.
    void failInsertsOf(const QString& centre) {
        // SQLite accepts a WHEN clause and RAISE(ABORT) inside the trigger; PostgreSQL needs a
        // plpgsql function first and then a row trigger that calls it. The centre code is spliced
        // into the SQL text with arg().
        if (kind_ == TestDb::Kind::Sqlite) {
            db().execute(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON MA_CUENTASCCOSTO "
                                        "WHEN NEW.CCOSTO = '%1' BEGIN SELECT RAISE(ABORT, "
                                        "'insercion forzada a fallar'); END")
                             .arg(centre));
            return;
        }
        db().execute(QStringLiteral("CREATE FUNCTION falla() RETURNS trigger AS $$ BEGIN IF "
                                    "NEW.CCOSTO = '%1' THEN RAISE EXCEPTION 'insercion forzada a "
                                    "fallar'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                         .arg(centre));
        db().execute(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON MA_CUENTASCCOSTO FOR "
                                    "EACH ROW EXECUTE FUNCTION falla()"));
    }

    // Publishes the account, creates the screen, loads it, shows it active.
    CostCentreScreen& open(const QString& account, bool menu = false) {
        // The account and Menu are both set before Form_Load runs, so the load sees them.
        CuentaActual = account;
        screen_ = new CostCentreScreen;
        screen_->Menu = menu;
        screen_->Form_Load();
        screen_->show();
        screen_->activateWindow();
        QApplication::setActiveWindow(screen_);
        // A failed activation only logs a warning; the test goes on.
        if (!QTest::qWaitForWindowActive(screen_))
            qWarning("cost-centre screen did not become active");
        return *screen_;
    }
    CostCentreScreen& screen() { return *screen_; }
    bool screenAlive() const { return !screen_.isNull(); }

private:
    TestDb::Kind kind_;
    ScriptedDialogs* dialogs_ = nullptr;
    QPointer<CostCentreScreen> screen_;
};

// What an operator does on the screen.
namespace ccops {

inline FieldBox* Editor(CostCentreScreen& s) {
    return s.FGCCosto->editor();
}

// Types the account into the box and confirms it with Enter.
inline void Accept(CostCentreScreen& s, const QString& account) {
    FieldBox* box = s.txtCuenta[0];
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, account);
    QTest::keyClick(box, Qt::Key_Return);
}

// Types text where the focus is (the grid opens the box on the first key).
inline void Type(const QString& text) {
    // Re-reads the focus widget for every character, because the first key opens the grid's edit
    // box and moves focus into it; characters outside Latin-1 become 0.
    for (QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

inline void Key(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Empties the open edit box and types text, then Enter.
inline void Enter(CostCentreScreen& s, const QString& text) {
    FieldBox* box = Editor(s);
    // With the box closed, typing opens it on the first key; with it open, its old text is cleared
    // first. Enter then goes to whichever widget holds focus.
    if (!s.FGCCosto->editorVisible()) {
        Type(text);
    } else {
        box->clear();
        QTest::keyClicks(box, text);
    }
    Key(Qt::Key_Return);
}

inline void Command(CostCentreScreen& s, const char* word) {
    // Looks the button up by its command word; a missing or disabled button fails the test with
    // that word, and QVERIFY2 leaves only this helper, not its caller.
    QToolButton* b = s.ActBar1->button(QString::fromLatin1(word));
    QVERIFY2(b && b->isEnabled(), word);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The texts of a grid row, columns 0 to 3.
inline QStringList Row(CostCentreScreen& s, int row) {
    QStringList cells;
    // Reads each cell's text from the grid itself, not from the database.
    for (int c = 0; c < 4; ++c)
        cells << s.FGCCosto->text(row, c);
    return cells;
}

} // namespace ccops

// The sheet window of PLANILLA: readable columns, sorting, closing from the
// keyboard, and "Exportar" writing the rows as shown.
#include "scripteddialogs.h"
#include "tablewindows.h"

#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// As PLANILLA makes it: the code held once and shown twice (as held, then
// with its separators), the flag held as a number and shown as Sí/No.
SheetRequest Chart() {
    SheetRequest r;
    r.title = QStringLiteral("Plan General de Cuentas");
    r.columns = {QStringLiteral("Código"), QStringLiteral("Código con formato"),
                 QStringLiteral("Nombre"), QStringLiteral("Título"), QStringLiteral("Indice")};
    r.rows = RowTable::of(QList<QVariantList>{
        {QStringLiteral("1"), QStringLiteral("ACTIVO"), 1, 0},
        {QStringLiteral("110102"), QStringLiteral("BANCO DE LA NACIÓN ARGENTINA"), 0, 2},
        {QStringLiteral("110101"), QStringLiteral("CAJA; CHICA"), 0, 10},
        // Longer, yet narrower than the capitals above.
        {QStringLiteral("110103"), QStringLiteral("fondo fijo de la caja chica ii"), 0, 1},
    });
    const auto format = [](const QVariant& code) {
        QString text = code.toString();
        for (int at : {4, 2, 1})
            if (text.size() > at)
                text.insert(at, u'-');
        return QVariant(text);
    };
    const auto flag = [](const QVariant& v) {
        return QVariant(v.toInt() ? QStringLiteral("Sí") : QStringLiteral("No"));
    };
    r.shown = {{0, {}}, {0, format}, {1, {}}, {2, flag}, {3, {}}};
    return r;
}

QPointer<SheetWindow> Open(const SheetRequest& r) {
    QPointer<SheetWindow> sheet = new SheetWindow(r);
    sheet->show();
    sheet->activateWindow();
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("sheet did not become active");
    return sheet;
}

} // namespace

class TestSheetWindow : public QObject {
    Q_OBJECT
private slots:
    void columnsShowWholeTexts() {
        QPointer<SheetWindow> sheet = Open(Chart());
        QTableView* t = sheet->table();
        const QFontMetrics fm = t->fontMetrics();
        QVERIFY(t->columnWidth(2) >=
                fm.horizontalAdvance(QStringLiteral("BANCO DE LA NACIÓN ARGENTINA")));
        // A made column is as wide as what it shows.
        QVERIFY(t->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("1-1-01-02")));
        QCOMPARE(t->model()->index(0, 3).data().toString(), QStringLiteral("Sí"));
        QCOMPARE(t->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
        // The window is as wide as its columns.
        int columns = 0;
        for (int c = 0; c < 5; ++c)
            columns += t->columnWidth(c);
        QVERIFY(sheet->width() >= std::min(columns, 1000));
        delete sheet;
    }

    void headerClickSortsAndKeysClose() {
        for (const QKeyCombination key :
             {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
            QPointer<SheetWindow> sheet = Open(Chart());
            QTableView* t = sheet->table();
            QHeaderView* h = t->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(4) + 5, h->height() / 2));
            QCOMPARE(t->model()->index(0, 4).data().toInt(), 0);
            QCOMPARE(t->model()->index(3, 4).data().toInt(), 10); // numbers sort as numbers
            // A made column sorts as the values it is made of.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
            QStringList shown;
            for (int r = 0; r < 4; ++r)
                shown << t->model()->index(r, 1).data().toString();
            QCOMPARE(shown, QStringList({"1", "1-1-01-01", "1-1-01-02", "1-1-01-03"}));
            QTest::keyClick(t, key.key(), key.keyboardModifiers());
            QTRY_VERIFY(sheet.isNull());
        }
    }

    // The rows in the order shown go to the file the operator names; a name
    // a spreadsheet would evaluate goes protected, a negative number as it is.
    void exportWritesTheRowsShown() {
        ScriptedDialogs& d = ScriptedDialogs::installNew();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.csv"));
        SheetRequest chart = Chart();
        chart.rows.appendRow(QVariantList{QStringLiteral("110104"), QStringLiteral("=1+2"), 0, -5});
        QPointer<SheetWindow> sheet = Open(chart);
        sheet->table()->sortByColumn(2, Qt::DescendingOrder);
        d.answerFile(path);
        QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
        QCOMPARE(d.calls.size(), 1);
        QCOMPARE(d.calls.first().kind, QStringLiteral("saveFile"));
        QVERIFY(
            d.calls.first().message.text.endsWith(QStringLiteral("Plan General de Cuentas.csv")));
        QVERIFY(d.calls.first().filter.startsWith(QStringLiteral("Archivos CSV (*.csv)")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes,
                 QByteArray("\xEF\xBB\xBF") +
                     QStringLiteral("Código;Código con formato;Nombre;Título;Indice\r\n"
                                    "110103;1-1-01-03;fondo fijo de la caja chica ii;No;1\r\n"
                                    "110101;1-1-01-01;\"CAJA; CHICA\";No;10\r\n"
                                    "110102;1-1-01-02;BANCO DE LA NACIÓN ARGENTINA;No;2\r\n"
                                    "1;1;ACTIVO;Sí;0\r\n"
                                    "110104;1-1-01-04;'=1+2;No;-5\r\n")
                         .toUtf8());

        // Given up: nothing written, nothing said. A path that cannot be written: said so.
        QVERIFY(!sheet->exportRows());
        d.answerFile(dir.filePath(QStringLiteral("no/such/folder/plan.csv")));
        QVERIFY(!sheet->exportRows());
        QCOMPARE(d.messages().size(), 1);
        delete sheet;
    }
};

QTEST_MAIN(TestSheetWindow)
#include "test_sheetwindow.moc"

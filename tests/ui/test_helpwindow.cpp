#include "helpwindow.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

// The guide window finds a section by its heading and shows it at the top;
// a guide that cannot be read says where it was looked for.
class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void showsTheSectionAtTheTop() {
        QTemporaryDir folder;
        const QString guide = folder.filePath(QStringLiteral("guia.md"));
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "# Guía\n\n";
        for (const char* section : {"Plan de cuentas", "Centros de costo", "Manual de cuentas"}) {
            text += QByteArray("## ") + section + "\n\n";
            for (int i = 0; i < 40; ++i)
                text += "Texto de la sección, línea " + QByteArray::number(i) + ".\n\n";
        }
        file.write(text);
        file.close();

        HelpWindow window;
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.load(guide));
        QScrollBar* bar = window.browser()->verticalScrollBar();

        QVERIFY(window.showSection(QStringLiteral("centros de costo")));
        const int centres = bar->value();
        QVERIFY(centres > 0);
        QCOMPARE(window.browser()->textCursor().block().text(), QStringLiteral("Centros de costo"));
        // A text that is no heading leaves the view where it was.
        QVERIFY(!window.showSection(QStringLiteral("Texto de la sección, línea 3.")));
        QCOMPARE(bar->value(), centres);
        QVERIFY(window.showSection(QStringLiteral("Manual de cuentas")));
        QVERIFY(bar->value() > centres);
        QVERIFY(window.showSection(QString()));
        QCOMPARE(bar->value(), 0);
    }

    void missingGuide() {
        HelpWindow window;
        QVERIFY(!window.load(QStringLiteral("/no/existe/guia.md")));
        QVERIFY(window.browser()->toPlainText().contains(QStringLiteral("/no/existe/guia.md")));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_helpwindow.moc"

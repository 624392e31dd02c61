#include "dialogs.h"
#include "prepararventana.h"
#include "scripteddialogs.h"

#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

// Stands in for the manual screen: the guide's section is found by the
// window's class.
class ManualScreen : public QWidget {
    Q_OBJECT
};

class TestPrepararVentana : public QObject {
    Q_OBJECT
private slots:
    void iconTitleAndMdi() {
        QWidget screen;
        PrepararVentana(&screen);
        QVERIFY(!screen.windowIcon().isNull());
        QVERIFY(!screen.windowIcon().pixmap(32, 32).isNull());
        QCOMPARE(screen.windowTitle(), ApplicationTitle());

        QWidget mdi;
        mdi.setObjectName(QStringLiteral("frmMDI"));
        PrepararVentana(&mdi);
        QVERIFY(!mdi.windowIcon().isNull());
        QCOMPARE(mdi.windowTitle(), QString()); // stops before the window preparation
        PrepararVentana(nullptr);
    }

    // F1 anywhere in a prepared window opens the guide at its screen's
    // section, once per press however often the window was prepared.
    void f1OpensTheGuideAtTheScreensSection() {
        auto& dialogs = ScriptedDialogs::installNew();
        ManualScreen screen;
        auto* box = new QLineEdit(&screen);
        new QVBoxLayout(&screen);
        screen.layout()->addWidget(box);
        PrepararVentana(&screen);
        PrepararVentana(&screen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F1);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.at(0).kind, QStringLiteral("help"));
        QCOMPARE(dialogs.calls.at(0).message.title, QStringLiteral("Manual de cuentas"));
        QVERIFY(dialogs.calls.at(0).message.text.endsWith(QStringLiteral("/guia-del-usuario.md")));
        QCOMPARE(box->text(), QString());

        QWidget other;
        QCOMPARE(UserGuideSection(&other), QString()); // the guide's top
    }
};

QTEST_MAIN(TestPrepararVentana)
#include "test_prepararventana.moc"

#include "chartscreen.h"

#include "accounttree.h"
#include "bars.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "widgets.h"

#include <QAction>
#include <QFrame>
#include <QToolBar>

// The row set stands on at most one postable account, enough for the
// navigation bar to start from.
void ChartScreen::Generar(const QString& tabla) {
    Q_UNUSED(tabla) // every caller passes NombreTabla, which the statement is built from
    ErrorSteps steps(QStringLiteral("Generar"));
    if (!steps.run([] { CargarDigitos(); }) || !steps.run([] { CargarPosiciones(); }))
        return;
    steps.run([this] {
        auto& session = SessionInfo::instance();
        const Dialect& dialect = session.Connection().dialect();
        const QString sql =
            dialect.selectFirst(1, QStringLiteral("* FROM %1 WHERE TITULO = 0")
                                       .arg(dialect.name(CheckedName(NombreTabla))));
        session.OpenRecordset(sql, rs, RecordSet::Mode::Updatable);
    });
}

// Shown, the screen takes its full size with the record beside the tree;
// hidden, it narrows by the tree's width and the record moves to the left edge.
void ChartScreen::Treev_Estado(bool show) {
    ErrorSteps steps(QStringLiteral("Treev_Estado"));
    // The toolbar flush right; the navigation bar as wide as the screen, so
    // that no part of it lies outside.
    auto tbarAlBorde = [this] {
        Tbar->move(width() - Tbar->width(), Tbar->y());
        NavBar1->resize(width(), NavBar1->height());
    };
    const std::function<void()> mostrar[] = {
        [this] { TreeV->setVisible(true); },
        [this] { resize(Twips(9480), Twips(3885)); },
        [this] {
            ActBar1->move(Twips(3000), ActBar1->y());
            Frame1->move(Twips(3000), Frame1->y());
        },
        tbarAlBorde,
        [this] {
            MostrarArbol = true;
            TbarButtons[0]->setEnabled(true);
        },
        [this] { SystemParams::instance().FillAccountTree(*TreeV); },
    };
    const std::function<void()> ocultar[] = {
        [this] { TreeV->setVisible(false); },
        [this] { resize(width() - TreeV->width(), height()); },
        tbarAlBorde,
        [this] {
            ActBar1->move(0, ActBar1->y());
            Frame1->move(0, Frame1->y());
        },
        [this] {
            MostrarArbol = false;
            TbarButtons[0]->setEnabled(false);
        },
    };
    bool seguir = true;
    if (show) {
        for (const auto& paso : mostrar)
            if (!(seguir = steps.run(paso)))
                break;
    } else {
        for (const auto& paso : ocultar)
            if (!(seguir = steps.run(paso)))
                break;
    }
    if (seguir)
        steps.run([this] { ErrorReporter::instance().PlaceForm(this, 0); });
}

// A click brings the node's code and name into the boxes without validating
// them; the account is shown in full once the code is confirmed. While an
// existing account is on display the click does nothing.
void ChartScreen::TreeV_NodeClick(const QString& key) {
    if (EsExistente)
        return;
    const QString code = key.mid(1);
    txtFields[0]->clear();
    auto& reporter = ErrorReporter::instance();
    if (SystemParams::instance().FindAccount(code, rs)) {
        txtFields[0]->setText(reporter.NullToEmpty(rs.value(QStringLiteral("Codigo"))));
        txtFields[1]->setText(reporter.NullToEmpty(rs.value(QStringLiteral("Descripcion"))));
    } else {
        txtFields[0]->clear();
        txtFields[1]->clear();
    }
}

void ChartScreen::TreeV_KeyPress(int key) {
    Q_UNUSED(key) // the key itself is dropped
    FocoEnCodigo();
}

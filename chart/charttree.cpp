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
// hidden, it narrows by the tree's width and the record moves to the left
// edge. Once the operator has sized the window, it keeps that size and the
// record takes the room.
void ChartScreen::Treev_Estado(bool show) {
    ErrorSteps steps(QStringLiteral("Treev_Estado"));
    auto acomodar = [this] { Acomodar(); };
    const std::function<void()> mostrar[] = {
        [this] {
            TreeV->setVisible(true);
            const bool antes = acomodando_;
            acomodando_ = true;
            setMinimumWidth(Twips(900) + Divisor->width() + Twips(6480));
            acomodando_ = antes;
        },
        [this] {
            if (!redimensionada_)
                TamanoPropio(QSize(Twips(9480), Twips(3885)));
        },
        acomodar,
        [this] {
            MostrarArbol = true;
            TbarButtons[0]->setEnabled(true);
        },
        [this] {
            SystemParams::instance().FillAccountTree(*TreeV);
            SeguirArbol(codigoMostrado_);
        },
    };
    const std::function<void()> ocultar[] = {
        [this] {
            TreeV->setVisible(false);
            txtBuscar->hide();
            const bool antes = acomodando_;
            acomodando_ = true;
            setMinimumWidth(Twips(6480));
            acomodando_ = antes;
        },
        [this] {
            if (!redimensionada_)
                TamanoPropio(QSize(width() - TreeV->width(), height()));
        },
        acomodar,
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

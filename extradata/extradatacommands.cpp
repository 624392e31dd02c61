// What the action bar and the navigation bar do on the additional-data screen.

#include "extradatascreen.h"

#include "bars.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "misc.h"
#include "sessioninfo.h"

#include <QLabel>

void ExtraDataScreen::ActBar1_Click(const QString& word) {
    const QString command = word.trimmed().toUpper();
    ErrorSteps steps(QStringLiteral("Form_Load"));

    if (command == QLatin1String("NUEVO")) {
        if (!steps.run([&] { LimpiarPantalla(); }))
            return;
        EsNuevo = true;
        SoloBorrar = false;
        EsExistente = false;
        steps.run([&] { txtFields[0]->setFocus(); });
    } else if (command == QLatin1String("BORRAR")) {
        if (MsgBox(QStringLiteral("Confirma la baja de este registro?"), MsgIcon::Exclamation,
                   MsgButtons::YesNo, QStringLiteral("Atención!"), MsgAnswer::No) != MsgAnswer::Yes)
            return;
        EsNuevo = false;
        SoloBorrar = true;
        EsExistente = false;
        if (!steps.run([&] { ActualizarDatos(); }))
            return;
        if (!steps.run([&] { Generar(NombreTabla); }))
            return;
        steps.run([&] { MostrarRegistro(); });
    } else if (command == QLatin1String("GRABAR")) {
        Grabando = true;
        const bool completed = steps.run([&] {
            if (ValidarCampos())
                ActualizarDatos();
        });
        Grabando = false;
        if (!completed || HayError)
            return;
        Form_Unload();
    } else if (command == QLatin1String("PLANILLA")) {
        steps.run([&] {
            // Headed as the screen names its boxes; the code also formatted.
            QList<SheetColumn> columns;
            for (const FieldBox* box : txtFields)
                if (box && !box->dataField().isEmpty())
                    columns.append({box->dataField(), box->toolTip().section(u'\n', 0, 0)});
            columns.append({QStringLiteral("CODIGO"), QStringLiteral("Código"),
                            SheetColumn::Kind::Code, CodeFormatter()});
            SheetViewer::instance().ShowSheet(
                QStringLiteral("SELECT * FROM ") + CheckedName(NombreTabla),
                SessionInfo::instance().ConnectionText(),
                QStringLiteral("Plan General de Cuentas, Datos Adicionales"), {}, columns);
        });
    } else if (command == QLatin1String("CONSULTAR")) {
        steps.run([&] { ConsultarCampo(); });
    } else if (command == QLatin1String("REPORTE")) {
        steps.run([&] { LlamarReporte(QStringLiteral("Rp_PlanCtas")); });
    } else if (command == QLatin1String("CERRAR") || command == QLatin1String("CANCELAR")) {
        Form_Unload();
    }
}

// Every failure here is passed over: the next step runs.
void ExtraDataScreen::NavBar1_Click(const QString& word) {
    const QString command = word.trimmed().toUpper();
    auto callado = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception&) {
        }
    };
    callado([&] {
        if (command == QLatin1String("PRIMERO"))
            rs.moveFirst();
        else if (command == QLatin1String("ANTERIOR"))
            rs.movePrevious();
        else if (command == QLatin1String("SIGUIENTE"))
            rs.moveNext();
        else if (command == QLatin1String("ULTIMO"))
            rs.moveLast();
    });
    callado([&] { MostrarRegistro(); });
    callado([&] {
        const QString codigo = txtFields[0]->text().trimmed();
        if (!codigo.isEmpty())
            lblTitulo->setText(SessionInfo::instance().LookupText(
                QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("DESCRIPCION"),
                QStringLiteral("CODIGO"), 8, QString()));
    });
    callado([&] { DetalleOn(false); });
}

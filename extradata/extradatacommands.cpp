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
#include <utility>

// The command word is trimmed and uppercased, so " grabar " matches GRABAR; an unknown word does
// nothing.
void ExtraDataScreen::ActBar1_Click(const QString& word) {
    const QString command = word.trimmed().toUpper();
    ErrorSteps steps(QStringLiteral("Form_Load"));

    if (command == QLatin1String("NUEVO")) {
        // If clearing the screen fails, the mode flags are left as they were and focus is not
        // moved.
        if (!steps.run([&] { LimpiarPantalla(); }))
            return;
        EsNuevo = true;
        SoloBorrar = false;
        EsExistente = false;
        steps.run([&] { txtFields[0]->setFocus(); });
    } else if (command == QLatin1String("BORRAR")) {
        steps.run([&] { Borrar(); });
    } else if (command == QLatin1String("GRABAR")) {
        // Grabando is set only while validating and updating; the screen unloads only if the step
        // completed and HayError stayed clear, so a failed save keeps it open.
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
            // One column for each box that has a data field, headed by the first line of its
            // tooltip; null boxes are skipped.
            for (const FieldBox* box : txtFields)
                if (box && !box->dataField().isEmpty())
                    columns.append({box->dataField(), box->toolTip().section(u'\n', 0, 0)});
            // CODIGO is added last, as a Code column with its formatter.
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
        // Both words ask first; if the operator declines, the screen stays.
        if (ConfirmaSalir())
            Form_Unload();
    }
}

// Deletes the additional data of the account the screen was loaded for, read
// again by its code, so that no other row can be the one deleted; the screen
// then closes, as its account has nothing more to show.
void ExtraDataScreen::Borrar() {
    SessionInfo& session = SessionInfo::instance();
    RecordSet deCuenta;
    if (!session.Exists(NombreTabla, Cuenta, QStringLiteral("CODIGO"), &deCuenta, 8)) {
        MsgBox(QStringLiteral("La cuenta %1 no tiene datos adicionales grabados.").arg(Cuenta),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    const QString nombre =
        session.LookupText(QStringLiteral("MA_CUENTAS"), Cuenta, QStringLiteral("DESCRIPCION"),
                           QStringLiteral("CODIGO"), 8, QString());
    if (MsgBox(QStringLiteral("Confirma la baja de este registro?\r\n\r\nDatos adicionales de "
                              "la cuenta %1 %2")
                   .arg(Cuenta, nombre.trimmed())
                   .trimmed(),
               MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Atención!"),
               MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // The flags and the shown record set are saved so that a failed delete can restore them.
    const bool nuevo = EsNuevo, existente = EsExistente;
    // ActualizarDatos works on rs, so the freshly read row is swapped in and the shown one is kept
    // in mostrada.
    RecordSet mostrada = std::exchange(rs, std::move(deCuenta));
    EsNuevo = false;
    SoloBorrar = true;
    EsExistente = false;
    // HayError is cleared so that only an error from this ActualizarDatos decides what follows.
    HayError = false;
    ActualizarDatos();
    if (HayError) {
        // Nothing was deleted: the screen stays as it was, and a later
        // save saves.
        rs = std::move(mostrada);
        EsNuevo = nuevo;
        SoloBorrar = false;
        EsExistente = existente;
        return;
    }
    Form_Unload();
}

// Every failure here is passed over: the next step runs.
void ExtraDataScreen::NavBar1_Click(const QString& word) {
    const QString command = word.trimmed().toUpper();
    // Only std::exception is swallowed; any other exception type still propagates.
    auto callado = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception&) {
        }
    };
    // An unknown word moves nothing, but the record is still shown again and the title and detail
    // are refreshed.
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
        // The title is replaced only when the code box is not blank; otherwise it keeps its text.
        const QString codigo = txtFields[0]->text().trimmed();
        if (!codigo.isEmpty())
            lblTitulo->setText(SessionInfo::instance().LookupText(
                QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("DESCRIPCION"),
                QStringLiteral("CODIGO"), 8, QString()));
    });
    callado([&] { DetalleOn(false); });
}

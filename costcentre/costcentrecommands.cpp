// What the action bar's commands and the lookups do on the cost-centre screen.

#include "costcentrescreen.h"

#include "bars.h"
#include "camposconsulta.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "misc.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "widgets.h"

#include <QLabel>

namespace {

// Every distribution line of every account with the account's and the cost
// centre's descriptions. The cost centre's description is named apart, as a
// row names each of its columns once.
QString Planilla() {
    const Dialect& d = SessionInfo::instance().Connection().dialect();
    // The two aliases contain spaces, so the dialect quotes them. Each code comparison trims both
    // sides, so codes that differ only by leading or trailing blanks still join.
    return QStringLiteral(
               "SELECT MA_CUENTASCCOSTO.CODIGO,MA_CUENTAS.DESCRIPCION ,MA_CUENTASCCOSTO.CCOSTO AS "
               "%1,TA_CCOSTO.DESCRIPCION AS %2, MA_CUENTASCCOSTO.PORCENTAJE FROM "
               "MA_CUENTAS,MA_CUENTASCCOSTO,TA_CCOSTO WHERE LTRIM(RTRIM(MA_CUENTASCCOSTO.CODIGO)) "
               "= LTRIM(RTRIM(MA_CUENTAS.CODIGO)) AND LTRIM(RTRIM(TA_CCOSTO.CODIGO)) = "
               "LTRIM(RTRIM(MA_CUENTASCCOSTO.CCOSTO))")
        .arg(d.name(QStringLiteral("C COSTOS")), d.name(QStringLiteral("DESCRIPCION C COSTOS")));
}

} // namespace

void CostCentreScreen::ActBar1_Click(const QString& word) {
    // Upper-casing lets "grabar" and "Grabar" pick the same branch. A word that matches no branch
    // does nothing.
    const QString command = word.toUpper();
    CostCentreProtegido([&] {
        if (command == QLatin1String("NUEVO")) {
            LimpiarPantalla();
            // The flags are set after LimpiarPantalla, so whatever the clearing does, they end up
            // describing a new entry.
            EsNuevo = true;
            SoloBorrar = false;
            EsExistente = false;
            FieldBox* box = txtCuenta[0];
            // The cursor goes after any text the account box still holds, so typing continues from
            // there.
            box->setCursorPosition(int(box->text().size()));
            box->setFocus();
        } else if (command == QLatin1String("BORRAR")) {
            const int i = FieldTools::instance().FieldIndex(QStringLiteral("codigo"), txtCuenta);
            // This text is used only in the message below; it is empty when no box is bound to
            // "codigo". The check itself uses CuentaAceptada, which is not necessarily the same
            // text.
            const QString texto = i >= 0 ? txtCuenta[size_t(i)]->text() : QString();
            // Postings and rows both of the account on display.
            const bool movimientos = TieneMov(CuentaAceptada);
            // An error raised inside TieneMov ends the command silently: nothing is deleted and
            // nothing is cleared.
            if (HayError)
                return;
            if (!movimientos) {
                // The question defaults to No, so an accidental Enter keeps the distribution.
                if (MsgBox(QStringLiteral("¿Confirma la baja de la distribución de la cuenta %1?")
                               .arg(CuentaAceptada),
                           MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Atención!"),
                           MsgAnswer::No) != MsgAnswer::Yes)
                    return;
                // SoloBorrar is raised only around this one call to Actualizar_Datos and lowered
                // right after, so no later command inherits it.
                SoloBorrar = true;
                Actualizar_Datos();
                SoloBorrar = false;
                // A failed delete leaves the distribution on screen.
                if (!HayError)
                    LimpiarPantalla();
                return;
            }
            // An account with postings keeps its distribution; the screen is still cleared.
            MsgBox(QStringLiteral("La cuenta ") + texto + QStringLiteral(" tiene movimientos"),
                   MsgIcon::None, MsgButtons::Ok, ApplicationTitle());
            LimpiarPantalla();
        } else if (command == QLatin1String("GRABAR")) {
            // Grabando stays raised for the whole save. It is lowered on the normal path and in
            // the handler, which rethrows so the caller still sees the failure.
            Grabando = true;
            HayError = false;
            try {
                // The text still in the edit box is checked first, as a
                // move key would, so that what the operator sees is saved.
                FieldBox* box = BrwTxt[0];
                // When the grid editor is closed there is no pending text, so validation starts
                // with the fields.
                if (FGCCosto->editorVisible())
                    ValidarDato(box, 0, true);
                if (!HayError && ValidarCampos()) {
                    // Lines are checked before the total; the first non-empty message stops the
                    // save.
                    QString mensaje = dist.ValidarLineas();
                    if (mensaje.isEmpty())
                        mensaje = dist.ValidarTotal();
                    if (!mensaje.isEmpty()) {
                        Fallar(mensaje, true);
                    } else {
                        // Modificado is cleared before writing; a failed write raises it again.
                        Modificado = false;
                        Actualizar_Datos();
                        if (HayError)
                            Modificado = true; // the lines stay for the operator to mend
                        else
                            LimpiarPantalla();
                    }
                }
            } catch (...) {
                Grabando = false;
                throw;
            }
            Grabando = false;
        } else if (command == QLatin1String("PLANILLA")) {
            SheetViewer::instance().ShowSheet(
                Planilla(), SessionInfo::instance().ConnectionText(),
                QStringLiteral("Plan General de Cuentas, Centros de Costos"), {},
                {{QStringLiteral("CODIGO"), QStringLiteral("Código"), SheetColumn::Kind::Code,
                  [](const QString& code) { return FormatearCuenta(code); }},
                 {QStringLiteral("DESCRIPCION"), QStringLiteral("Cuenta")},
                 {QStringLiteral("C COSTOS"), QStringLiteral("C. Costo")},
                 {QStringLiteral("DESCRIPCION C COSTOS"), QStringLiteral("Centro de Costo")},
                 {QStringLiteral("PORCENTAJE"), QStringLiteral("Porcentaje")}});
        } else if (command == QLatin1String("CONSULTAR")) {
            AbrirConsulta();
        } else if (command == QLatin1String("REPORTE")) {
            LlamarReporte(QStringLiteral("Rp_PlanCtas"));
        } else if (command == QLatin1String("CERRAR")) {
            Form_Unload();
        } else if (command == QLatin1String("CANCELAR")) {
            // With nothing modified, CANCELAR neither asks nor clears.
            if (!Modificado)
                return;
            if (MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                       MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Atención!!!"),
                       MsgAnswer::No) != MsgAnswer::Yes)
                return;
            Modificado = false;
            LimpiarPantalla();
        }
    });
}

// The lookup of the box that last had the focus: a cost centre for the
// grid's "C. Costo" column, an account for the account box. Failures are silent.
void CostCentreScreen::AbrirConsulta() {
    try {
        auto& session = SessionInfo::instance();
        // The grid box is tried first. If its index is out of range, it has no table tag, or its
        // lookup returns nothing, control falls through to the account box.
        if (IndiceEditor >= 0 && IndiceEditor < qint16(BrwTxt.size()) &&
            !BrwTxt[size_t(IndiceEditor)]->tag().trimmed().isEmpty()) {
            FieldBox* box = BrwTxt[size_t(IndiceEditor)];
            const QString tabla = box->tag().trimmed();
            QString descripcion, codigo, segundo;
            CamposConsulta(tabla, descripcion, codigo, segundo);
            const std::optional<QString> elegido =
                session.ShowLookup(tabla, codigo, segundo, descripcion);
            if (elegido) {
                // The editor state is read before validating, because it decides afterwards
                // whether the box text is kept.
                const bool abierta = FGCCosto->editorVisible();
                box->setText(elegido->trimmed());
                ValidarDato(box, IndiceEditor, true);
                // With the editor closed, validation has already placed the code on the line, so
                // the box is emptied. With it open and valid, the Tab moves on to the next cell.
                if (!abierta)
                    box->clear(); // the line holds the code; the closed box keeps nothing
                else if (!HayError)
                    SendTab();
                return;
            }
        }
        if (IndiceCuenta >= 0 && IndiceCuenta < qint16(txtCuenta.size()) &&
            !txtCuenta[size_t(IndiceCuenta)]->tag().trimmed().isEmpty()) {
            FieldBox* box = txtCuenta[0];
            QString cuenta = box->text();
            // PickAccount receives the current text by reference and may replace it with the
            // chosen account.
            SystemParams::instance().PickAccount(cuenta);
            box->setText(cuenta);
            const QString descripcion =
                session
                    .LookupText(QStringLiteral("ma_cuentas"), box->text().trimmed(),
                                QStringLiteral("descripcion"), QStringLiteral("codigo"))
                    .trimmed();
            lblDescripcion->setText(descripcion);
            // Return is only simulated when the code has a description, so an unknown code is left
            // in the box for the operator to correct.
            if (!descripcion.isEmpty())
                txtCuenta_KeyDown(0, Qt::Key_Return);
        }
    } catch (...) {
    }
}

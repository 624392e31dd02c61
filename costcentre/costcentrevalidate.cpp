// The checks of the account box and of an edited cell, the save and the
// postings test. The rules themselves are Distribucion's; here they meet the
// screen's boxes, grid and messages.

#include "costcentrescreen.h"

#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "fieldbox.h"
#include "grid.h"
#include "session.h"

#include <QLabel>
#include <algorithm>

namespace {

bool Contiene(const std::vector<FieldBox*>& boxes, const FieldBox* box) {
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

bool Es(const QString& campo, const char* nombre) {
    return campo.trimmed().compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

} // namespace

void CostCentreScreen::Fallar(const QString& mensaje, bool mostrar) {
    HayError = true;
    if (mostrar)
        MsgBox(mensaje, MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
}

void CostCentreScreen::ValidarDato(FieldBox* control, int, bool mostrar) {
    if (!control)
        return;
    const QString campo = control->dataField();
    const QString valor = control->text().trimmed();
    HayError = false;
    dist.Extender(FilaActual);

    if (Contiene(BrwTxt, control)) {
        if (FilaActual < 1)
            return; // no line entered yet
        QString mensaje;
        if (Es(campo, "CCosto"))
            mensaje = dist.ValidarCCosto(FilaActual, valor);
        else if (Es(campo, "Porcentaje"))
            mensaje = dist.ValidarPorcentaje(FilaActual, valor);
        if (mensaje.isEmpty() && Grabando)
            mensaje = dist.ValidarTotal();
        if (!mensaje.isEmpty()) {
            Fallar(mensaje, mostrar);
            return;
        }
        MostrarLinea(FilaActual);
        MostrarTotal();
        return;
    }

    if (!Contiene(txtCuenta, control) || !Es(campo, "CODIGO"))
        return;
    // A code may be typed (or pasted) as the chart shows it, with "-" between
    // its levels: the code is what remains, and the box shows it so.
    const QString codigo =
        ErrorReporter::instance().ReplaceText(valor, QStringLiteral("-")).trimmed();
    if (codigo.isEmpty()) {
        Fallar(Distribucion::M1, mostrar);
        return;
    }
    if (codigo != control->text())
        control->setText(codigo);
    CuentaActual = codigo;
    const QString mensaje = Distribucion::ValidarCuenta(codigo);
    if (!mensaje.isEmpty()) {
        Fallar(mensaje, mostrar);
        return;
    }
    lblDescripcion->setText(Distribucion::DescripcionCuenta(CuentaActual));
    CuentaAceptada = codigo;
    if (!Grabando) {
        // The grid may still show another account's lines (those of the
        // load): it shows this account's only.
        dist.Reducir();
        MsFlex_Inicializa();
        Generar(NombreTabla);
    }
    ModoEdicion(true);
    Modificado = true;
}

bool CostCentreScreen::ValidarCampos() {
    HayError = false;
    for (size_t i = 0; i < txtCuenta.size(); ++i) {
        ValidarDato(txtCuenta[i], int(i), true);
        if (HayError)
            break;
    }
    return !HayError;
}

// One transaction: everything or nothing is written. A failure leaves the
// lines on screen for the operator to mend; "retry" runs the whole save
// again, any other answer ends it with nothing written.
void CostCentreScreen::Actualizar_Datos() {
    HayError = false;
    for (;;) {
        try {
            dist.Grabar(CuentaAceptada, SoloBorrar);
            HayError = false; // a retry that went through
            return;
        } catch (const std::exception& e) {
            HayError = true;
            ErrorReporter::instance().PrepareErrorHandling(false);
            const auto* data = dynamic_cast<const DataError*>(&e);
            const int numero = data ? data->number() : 0;
            if (numero == DataError::WrongType) {
                FieldBox* box = BrwTxt[0];
                MsgBox(ConversionMessage(box->tag() + u'/' + box->dataField()), MsgIcon::Critical,
                       MsgButtons::Ok, QStringLiteral("Error en conversion de datos"));
                if (box->isVisible())
                    box->setFocus();
                return;
            }
            if (numero == DataError::ChangedByOther) {
                MsgBox(data->description() +
                           QStringLiteral(": no se grabó nada. Cancele y vuelva a consultarla "
                                          "antes de grabar."),
                       MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
                return;
            }
            if (numero == DataError::DatabaseBusy) {
                MsgBox(data->description() + QStringLiteral(": no se grabó nada."),
                       MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
                return;
            }
            if (ErrorReporter::instance().ReportError(e, QStringLiteral("Actualizar_Datos")) !=
                ReportAnswer::Retry) {
                MsgBox(QStringLiteral("La distribución no se grabó: sigue en pantalla para "
                                      "grabarla o cancelarla."),
                       MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
                return;
            }
        }
    }
}

// A failure that is not retried leaves HayError set: without knowing
// whether the account has postings, nothing may be deleted.
bool CostCentreScreen::TieneMov(const QString& cuenta) {
    bool tiene = false;
    bool leido = false;
    ErrorSteps(QStringLiteral("TieneMov")).run([&] {
        tiene = Distribucion::TieneMov(cuenta);
        leido = true;
    });
    HayError = !leido;
    return tiene;
}

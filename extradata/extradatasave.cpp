// Saving and deleting the additional data on display: the screen gathers the
// request (the row as read, the boxes the operator changed) and the writer
// writes it. What a box writes is ExtraDataRules'.

#include "extradatascreen.h"

#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "extradatarules.h"
#include "extradatawriter.h"
#include "fieldbox.h"
#include "grid.h"
#include "historyview.h"
#include "sessioninfo.h"

#include <QDateTime>

namespace {

// Each call builds a fresh writer on the session connection, with history recorded under
// "ExtraDataScreen".
ExtraDataWriter Writer() {
    return ExtraDataWriter(SessionInfo::instance().Connection(),
                           ScreenHistory(QStringLiteral("ExtraDataScreen")));
}

} // namespace

// There are three outcomes. SoloBorrar on a row that is neither new nor existing deletes it. A row
// with neither flag set does nothing. Anything else is saved. The row as read is taken before any
// box is read, so the writer receives both images. Any failure sets HayError and leaves the boxes
// as they are; success clears the screen.
void ExtraDataScreen::ActualizarDatos() {
    using namespace ExtraDataRules;
    // A new row has no before-image, so the account then comes from Cuenta.
    const QVariantMap antes = EsNuevo ? QVariantMap() : History::rowValues(rs);
    QString cuenta =
        antes.isEmpty() ? Cuenta.trimmed() : History::text(antes.value(QStringLiteral("CODIGO")));

    if (SoloBorrar && !EsNuevo && !EsExistente) {
        WriteSteps borrar(QStringLiteral("ActualizarDatos"),
                          QStringLiteral("Los datos adicionales no se eliminaron: siguen en "
                                         "pantalla."));
        if (!borrar.run([&] { Writer().remove(cuenta, antes); })) {
            HayError = true;
            return;
        }
        LimpiarPantalla();
        return;
    }
    if (!EsNuevo && !EsExistente)
        return;

    ExtraDataSave pedido;
    pedido.before = antes;
    FieldBox* escribiendo = nullptr; // the box being read, named by a conversion failure
    try {
        // Index i pairs each box with its snapshot in TextosCargados, taken by TomarCargados; a
        // box past the end of that list counts as changed.
        for (size_t i = 0; i < txtFields.size(); ++i) {
            FieldBox* const box = txtFields[i];
            // Set before the box is read, so that a DataError names the box that raised it.
            escribiendo = box;
            const QString columna = box->dataField().trimmed();
            const QString texto = ErrorReporter::instance().NullToEmpty(box->text());
            const bool cambiado = EsNuevo || qsizetype(i) >= TextosCargados.size() ||
                                  texto != TextosCargados[qsizetype(i)];
            const Caja caja{columna, texto, OcultaPorVista(box), cambiado};
            if (SeEscribe(caja))
                pedido.after.insert(columna.toUpper(),
                                    rs.converted(columna, ValorAEscribir(caja, rs.field(columna))));
        }
    } catch (const DataError& e) {
        HayError = true;
        // Only conversion and length errors are reported here; any other error is rethrown to the
        // caller.
        if (e.number() != DataError::WrongType && e.number() != DataError::ValueTooLong)
            throw;
        MsgBox(MensajeConversion(escribiendo ? escribiendo->tag() : QString(),
                                 escribiendo ? escribiendo->dataField() : QString()),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Error en conversion de datos"));
        if (escribiendo && escribiendo->isVisible())
            escribiendo->setFocus();
        return;
    }
    // Custom grid values go into the same after-map; a cell the grid refuses stops the save.
    if (!GrabarPersonalizados(MSFlexGrid1, pedido.after)) {
        HayError = true;
        return;
    }
    if (EsNuevo)
        cuenta = History::text(pedido.after.value(QStringLiteral("CODIGO"), cuenta)).trimmed();
    pedido.account = cuenta;
    // Exactly one stamp is written: the recording time for a new row, the modification time
    // otherwise.
    pedido.stamps.insert(EsNuevo ? QStringLiteral("FECHAHORA_GRABACION")
                                 : QStringLiteral("FECHAHORA_MODIFICACION"),
                         QDateTime::currentDateTime());

    WriteSteps grabar(QStringLiteral("ActualizarDatos"),
                      QStringLiteral("Los datos adicionales no se grabaron: siguen en pantalla "
                                     "para grabarlos o cancelarlos."));
    // A WrongType error shows the conversion message without naming a box and returns true; any
    // other error returns false.
    grabar.onError = [&](const DataError& e) {
        if (e.number() != DataError::WrongType)
            return false;
        MsgBox(MensajeConversion(QString(), QString()), MsgIcon::Critical, MsgButtons::Ok,
               QStringLiteral("Error en conversion de datos"));
        return true;
    };
    if (!grabar.run([&] { Writer().save(pedido); })) {
        HayError = true;
        return;
    }
    // Clearing the screen also resets EsNuevo and EsExistente, so a second save does nothing until
    // a row is loaded again.
    LimpiarPantalla();
}

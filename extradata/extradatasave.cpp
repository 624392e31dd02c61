// Saving and deleting the additional data on display. What is written is
// ExtraDataRules'; this runs the steps and answers their failures.

#include "extradatascreen.h"

#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "extradatarules.h"
#include "fieldbox.h"
#include "grid.h"
#include "historyview.h"
#include "sessioninfo.h"

#include <QDateTime>
#include <functional>

void ExtraDataScreen::ActualizarDatos() {
    using namespace ExtraDataRules;
    FieldBox* escribiendo = nullptr; // the box being written, named by a conversion failure

    auto terminar = [this] {
        HayError = true;
        if (rs.isEditing())
            rs.cancelUpdate();
    };
    // Runs one step; false when the procedure ends.
    auto paso = [&](const std::function<void()>& fn) {
        for (;;) {
            try {
                fn();
                return true;
            } catch (const std::exception& e) {
                HayError = true;
                ErrorReporter::instance().PrepareErrorHandling(false);
                const auto* data = dynamic_cast<const DataError*>(&e);
                const int numero = data ? data->number() : 0;
                if (numero == DataError::WrongType) {
                    // Nothing half-written is kept: the next save starts afresh.
                    terminar();
                    MsgBox(MensajeConversion(escribiendo ? escribiendo->tag() : QString(),
                                             escribiendo ? escribiendo->dataField() : QString()),
                           MsgIcon::Critical, MsgButtons::Ok,
                           QStringLiteral("Error en conversion de datos"));
                    if (escribiendo && escribiendo->isVisible())
                        escribiendo->setFocus();
                    return false;
                }
                if (numero == DataError::ChangedByOther) {
                    terminar();
                    MsgBox(QStringLiteral("Los datos adicionales de esta cuenta fueron "
                                          "modificados por otro operador. Cierre la pantalla y "
                                          "vuelva a abrirla antes de grabar."),
                           MsgIcon::Critical, MsgButtons::Ok,
                           QStringLiteral("Aviso al operador..."));
                    return false;
                }
                const int answer =
                    ErrorReporter::instance().ReportError(e, QStringLiteral("ActualizarDatos"));
                if (answer == ReportAnswer::Retry)
                    continue;
                if (answer == ReportAnswer::GoOn)
                    return true;
                terminar();
                return false;
            }
        }
    };

    const QDateTime ahora = QDateTime::currentDateTime();
    // The row as stored, for the history; the change and its entries are
    // written in one transaction.
    const QVariantMap antes = EsNuevo ? QVariantMap() : History::rowValues(rs);
    const QString cuenta =
        antes.isEmpty() ? QString() : History::text(antes.value(QStringLiteral("CODIGO")));
    const QString pantalla = QStringLiteral("ExtraDataScreen");
    if (EsNuevo) {
        if (!paso([&] { Preparar(rs, Accion::Insertar, ahora); }))
            return;
    } else if (EsExistente) {
        if (!paso([&] { Preparar(rs, Accion::Actualizar, ahora); }))
            return;
    } else if (SoloBorrar) {
        if (!paso([&] {
                Transaction transaccion(SessionInfo::instance().Connection());
                Preparar(rs, Accion::Borrar, ahora);
                ScreenHistory(pantalla).record(
                    {cuenta, History::ExtraDataDeleted, {}, History::rowText(antes), {}});
                transaccion.commit();
            }))
            return;
        LimpiarPantalla();
        return;
    }

    for (size_t i = 0; i < txtFields.size(); ++i) {
        FieldBox* const box = txtFields[i];
        escribiendo = box;
        if (!paso([&] {
                const QString columna = box->dataField().trimmed();
                const QString texto = ErrorReporter::instance().NullToEmpty(box->text());
                const bool cambiado = EsNuevo || qsizetype(i) >= TextosCargados.size() ||
                                      texto != TextosCargados[qsizetype(i)];
                const Caja caja{columna, texto, OcultaPorVista(box), cambiado};
                if (SeEscribe(caja))
                    rs.setValue(columna, ValorAEscribir(caja, rs.field(columna)));
            }))
            return;
    }
    escribiendo = nullptr;

    if (!GrabarPersonalizados(MSFlexGrid1, rs)) {
        terminar();
        return;
    }
    if (!paso([&] {
            if (EsNuevo || EsExistente) {
                Transaction transaccion(SessionInfo::instance().Connection());
                rs.update();
                const QVariantMap despues = History::rowValues(rs);
                ScreenHistory(pantalla).record(History::extraDataChanges(
                    History::text(despues.value(QStringLiteral("CODIGO"))), antes, despues));
                transaccion.commit();
            }
        }))
        return;
    LimpiarPantalla();
}

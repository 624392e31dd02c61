// Checking the additional-data boxes, the descriptions of the coded boxes and
// the lookup of the focused box.

#include "extradatascreen.h"

#include "camposconsulta.h"
#include "connection.h"
#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "extradatarules.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "sessioninfo.h"

#include <QLabel>
#include <QTabWidget>

namespace {

// Title of the information box Campo_valida shows when a box is refused.
const QString kTituloAviso = QStringLiteral("Aviso al operador...");

// Only a is trimmed before the case-insensitive comparison, so a padded column name or tag such as
// " CODIGO " still matches.
bool Is(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Case-insensitive and untrimmed; callers trim the text first.
bool StartsWith(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

// Checks one box by the column it is bound to, leaving HayError set and, when the box is refused,
// showing the message and moving focus to the box. CODIGO reloads the title from the loaded
// account and the view for the typed code. The address columns are required. NUMERO_DOCUMENTO is
// required and must have 13 characters after trimming, so "20-12345678-9" passes and "20123456789"
// fails. An amount box is rewritten. A box with a tag then gets its description.
void ExtraDataScreen::Campo_valida(int index, FieldBox* box) {
    // Reset first so that a caller reading HayError afterwards sees only this box's outcome.
    HayError = false;
    if (!box)
        return;
    const QString text = box->text().trimmed();
    const QString field = box->dataField();
    QString mensaje;

    ErrorSteps(QStringLiteral("Campo_valida")).run([&] {
        // An empty box sets both the message, naming the box by its tooltip, and the error flag.
        auto requerido = [&] {
            if (text.isEmpty()) {
                mensaje = QStringLiteral("Debe ingresar el campo : ") + box->toolTip();
                HayError = true;
            }
        };
        if (Is(field, "CODIGO")) {
            lblTitulo->setText(SessionInfo::instance().LookupText(
                QStringLiteral("MA_CUENTAS"), Cuenta, QStringLiteral("DESCRIPCION"),
                QStringLiteral("CODIGO"), 8, QString()));
            DeterminaVista(text);
        } else if (Is(field, "CALLE") || Is(field, "NUMERO") || Is(field, "CPOSTAL") ||
                   Is(field, "LOCALIDAD") || Is(field, "PROVINCIA") || Is(field, "PAIS")) {
            requerido();
        } else if (Is(field, "NUMERO_DOCUMENTO")) {
            requerido();
            // Tested only when the box is not empty, so an empty box keeps the "Debe ingresar"
            // message rather than the length one.
            if (!HayError && text.size() != 13) {
                HayError = true;
                mensaje = QStringLiteral("La C.U.I.T. debe tener 13 caracteres");
            }
        } else if (box->property("importe").toBool()) {
            // Its own message is shown: the one a save would give.
            if (!ReescribirImporte(index))
                HayError = true;
        }
        // Only a box that passed and has a tag (its lookup source) is described;
        // MostrarDescripcion can itself set HayError and the message.
        if (!HayError && !box->tag().trimmed().isEmpty())
            MostrarDescripcion(field, mensaje);
    });

    if (!HayError)
        return;
    // A refused amount reaches this point with an empty message, because ReescribirImporte has
    // already shown its own, so no second box appears.
    if (!mensaje.isEmpty())
        MsgBox(mensaje, MsgIcon::Information, MsgButtons::Ok, kTituloAviso);
    // Focus goes to the screen's box at index when index is in range, otherwise to the box passed
    // in.
    FieldBox* const foco =
        (index >= 0 && index < int(txtFields.size())) ? txtFields[size_t(index)] : box;
    // A box on another tab is shown first, so the operator sees what to mend.
    for (int t = 0; t < SSTab1->count(); ++t)
        if (SSTab1->widget(t)->isAncestorOf(foco) && SSTab1->isTabEnabled(t))
            SSTab1->setCurrentIndex(t);
    foco->setFocus();
}

// isVisibleTo the parent ignores whether the parent or window is shown, so only a box hidden on
// its own counts; a box without a parent never counts as hidden.
bool ExtraDataScreen::OcultaPorVista(const QWidget* box) {
    return box && box->parentWidget() && !box->isVisibleTo(box->parentWidget());
}

// Boxes the view hides are not checked: the operator cannot reach them.
bool ExtraDataScreen::ValidarCampos() {
    // Stops at the first refused box, which Campo_valida has already reported and focused; the
    // custom grid is checked only once every box has passed.
    HayError = false;
    for (size_t i = 0; i < txtFields.size(); ++i) {
        if (OcultaPorVista(txtFields[i]))
            continue;
        Campo_valida(int(i), txtFields[i]);
        if (HayError)
            break;
    }
    if (!HayError && !ValidarPersonalizados())
        HayError = true;
    return !HayError;
}

// Numbers of the custom columns are read before anything is written, so a
// refused one is named in words and shown in its cell, and nothing is saved.
bool ExtraDataScreen::ValidarPersonalizados() {
    Grid* grid = MSFlexGrid1;
    // An open cell editor is closed before the cells are read.
    if (grid->editorVisible())
        grid->closeEditor(true);
    // Rows start at 1. Column 0 holds the column name and column 1 the typed value; rows beyond
    // FilasNumericas or not numeric are skipped.
    for (int fila = 1; fila < grid->rows(); ++fila) {
        if (fila >= int(FilasNumericas.size()) || !FilasNumericas[size_t(fila)])
            continue;
        const QString texto = grid->text(fila, 1);
        // A value left as shown keeps what is stored.
        if (!EsNuevo && fila < ValoresCargados.size() && texto == ValoresCargados[fila])
            continue;
        const QString columna = grid->text(fila, 0);
        // A name the open recordset does not have is not checked here.
        if (!rs.isOpen() || !rs.hasField(columna))
            continue;
        try {
            // Called only for the DataError it may throw; its result is not used.
            ExtraDataRules::NumeroDeGrilla(texto, rs.field(columna));
        } catch (const DataError& e) {
            MsgBox(e.description(), MsgIcon::Critical, MsgButtons::Ok,
                   QStringLiteral("Error en conversion de datos"));
            for (int t = 0; t < SSTab1->count(); ++t)
                if (SSTab1->widget(t)->isAncestorOf(grid) && SSTab1->isTabEnabled(t))
                    SSTab1->setCurrentIndex(t);
            // The refused value is made the current cell, and false stops the save.
            grid->setCell(fila, 1);
            grid->setFocus();
            return false;
        }
    }
    return true;
}

// Fills each description label whose tag starts with TA_ (a table) or V_TA_ (a view) and matches
// the tag of campo's box. A table is searched by CODIGO and a view by the box's own column. An
// empty box shows "...". A code not found sets HayError with "CODIGO INCORRECTO" and stops at that
// label. Any exception during the lookup ends as a failure message.
void ExtraDataScreen::MostrarDescripcion(const QString& campo, QString& mensaje) {
    SessionInfo& session = SessionInfo::instance();
    try {
        for (QLabel* label : lblDetalle) {
            const QString t = label->property("tag").toString().trimmed();
            const bool vista = StartsWith(t, "V_TA_");
            if (!vista && !(StartsWith(t, "TA_") && !t.isEmpty()))
                continue;
            // The label is used only when its tag equals, ignoring case, the tag of the box
            // FieldTools finds for campo.
            const int i = FieldTools::instance().FieldIndex(campo, txtFields);
            if (i < 0 || t.compare(txtFields[size_t(i)]->tag().trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            FieldBox* const box = txtFields[size_t(i)];
            const QString codigo = box->text().trimmed();
            const QString clave = vista ? box->dataField().trimmed() : QStringLiteral("CODIGO");
            if (codigo.isEmpty()) {
                label->setText(QStringLiteral("..."));
                continue;
            }
            const Dialect& dialect = session.Connection().dialect();
            RecordSet found;
            // The key column name is checked, quoted and trimmed by the dialect, and the code goes
            // in as a bound value, not into the text.
            const QString condicion =
                QStringLiteral(" WHERE %1 = ?").arg(dialect.trim(dialect.name(CheckedName(clave))));
            if (session.Exists(t, QString(), clave, &found, 8, condicion, {codigo})) {
                const QVariant descripcion = found.value(QStringLiteral("DESCRIPCION"));
                // A row found with a null DESCRIPCION is thrown and so ends as the "No se pudo
                // verificar" message below, not as a blank label.
                if (descripcion.isNull())
                    throw DataError(
                        DataError::DatabaseFailure,
                        QStringLiteral("El código %1 de %2 no tiene descripción").arg(codigo, t));
                label->setText(descripcion.toString().trimmed());
            } else {
                mensaje = QStringLiteral("CODIGO INCORRECTO");
                HayError = true;
                return;
            }
        }
    } catch (const std::exception& e) {
        // The check fails; the operator is told why instead of a save that
        // silently does nothing.
        HayError = true;
        mensaje = QStringLiteral("No se pudo verificar el código: ") + QString::fromUtf8(e.what());
    }
}

// Opens a lookup for the box at IndiceCampo, whose tag names the source, writes the chosen key
// into a box and checks the box again. Four fixed tables get a plain code-and-description query
// ordered by code. Any other source takes its columns from CamposConsulta and, unless it is a
// view, is filtered by the Rangos_Adicionales condition. A cancelled lookup changes nothing.
void ExtraDataScreen::ConsultarCampo() {
    if (IndiceCampo < 0 || IndiceCampo >= qint16(txtFields.size()))
        return;
    FieldBox* const box = txtFields[size_t(IndiceCampo)];
    const QString t = box->tag().trimmed();
    if (t.isEmpty())
        return; // nothing to look up in
    SessionInfo& session = SessionInfo::instance();
    if (Is(t, "TA_CONDIVA") || Is(t, "TA_ESTADOS") || Is(t, "TA_PAISES") ||
        Is(t, "TA_TIPODOCUMENTO")) {
        const std::optional<QString> clave =
            session.LookupQuery(QStringLiteral("SELECT CODIGO,DESCRIPCION FROM ") + CheckedName(t) +
                                    QStringLiteral(" ORDER BY CODIGO"),
                                QStringLiteral("CODIGO"), {}, t);
        if (!clave)
            return;
        box->setText(clave->trimmed());
        Campo_valida(IndiceCampo, box);
        return;
    }
    QString descripcion, codigo, secundario;
    // The outputs stay empty when CamposConsulta has no rule for t.
    CamposConsulta(t, descripcion, codigo, secundario);
    QString filtro;
    QVariantList binds;
    if (!StartsWith(t, "V_TA_")) {
        QString rangos;
        Rangos_Adicionales(rangos, binds);
        // Without a range no account takes additional data: none is offered.
        filtro = QStringLiteral(" WHERE ") +
                 (rangos.trimmed().isEmpty() ? QStringLiteral("1 = 0") : rangos);
    }
    const std::optional<QString> clave =
        session.ShowLookup(t, codigo, secundario, descripcion, filtro, binds);
    if (!clave)
        return;
    // The key is written to the box FieldTools finds for this box's column; when none is found,
    // the box keeps its text but is still checked.
    const int i = FieldTools::instance().FieldIndex(box->dataField(), txtFields);
    if (i >= 0)
        txtFields[size_t(i)]->setText(clave->trimmed());
    Campo_valida(IndiceCampo, box);
}

// Shows the amount box at index again in the operator's form and reports whether it could be read;
// an empty box passes unchanged. The scale is the column's, or 2 when the recordset lacks the
// column or its scale is negative: 1234.5 in a column of scale 3 is shown with three decimals.
bool ExtraDataScreen::ReescribirImporte(int index, bool avisar) {
    // at() throws std::out_of_range for an index outside txtFields.
    FieldBox* const box = txtFields.at(size_t(index));
    const QString text = box->text();
    if (text.trimmed().isEmpty())
        return true;
    const QString columna = box->dataField().trimmed();
    try {
        const FieldInfo info =
            rs.isOpen() && rs.hasField(columna) ? rs.field(columna) : FieldInfo{};
        // An amount left as loaded is kept whole, whatever its decimals.
        const bool cargado = index < TextosCargados.size() && TextosCargados[index] == text;
        // A changed text is read by ImporteEscrito against the column, which can refuse it with
        // DataError; a text equal to the loaded one is read by AmountText::read.
        const Decimal importe =
            cargado ? AmountText::read(text) : ExtraDataRules::ImporteEscrito(text, info);
        box->setText(AmountText::show(importe, info.scale >= 0 ? info.scale : 2));
        return true;
    } catch (const DataError&) {
        if (avisar) {
            const FieldInfo info =
                rs.isOpen() && rs.hasField(columna) ? rs.field(columna) : FieldInfo{};
            MsgBox(ExtraDataRules::MensajeImporte(box->property("rotulo").toString(), text,
                                                  info.scale),
                   MsgIcon::Critical, MsgButtons::Ok,
                   QStringLiteral("Error en conversion de datos"));
        }
        return false;
    }
}

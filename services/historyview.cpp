/*
 * Turns what the account history stores into the operator's words and shows it. ScreenHistory
 * builds the recorder for one screen from the current session. HistoryCaptions maps stored screen
 * names, column names and values to captions through fixed tables. Whenever a name or value is not
 * recognised, it returns the stored text, so unknown entries still show unchanged.
 * ShowAccountHistory reads an account's entries, drops one column, and rewrites the date, screen,
 * column, before and after cells through HistoryCaptions before handing the rows to the sheet
 * dialog.
 */
#include "historyview.h"

#include "dialogs.h"
#include "estructura.h"
#include "sessioninfo.h"

#include <QDateTime>
#include <QHash>
#include <optional>

// Each call builds a new recorder from the session as it is at that moment, always under program
// "kt410" and the given screen.
History ScreenHistory(const QString& screen) {
    SessionInfo& session = SessionInfo::instance();
    return History(session.Connection(), session.user, QStringLiteral("kt410"), screen);
}

namespace {

// Columns by their name in capitals, as the history stores them.
const QHash<QString, QString>& ColumnCaptions() {
    // Built once on first use. Keys must be in capitals because column() and text() upper-case the
    // stored name before the lookup.
    static const QHash<QString, QString> captions = {
        // The chart screen.
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("DESCRIPCION"), QStringLiteral("Nombre")},
        {QStringLiteral("TITULO"), QStringLiteral("Tipo de Cuenta")},
        {QStringLiteral("DV"), QStringLiteral("Dígito Verificador")},
        {QStringLiteral("AJUSTE"), QStringLiteral("Ajustable")},
        {QStringLiteral("INDICE"), QStringLiteral("Indice Utilizado")},
        {QStringLiteral("BLOQUEO"), QStringLiteral("Bloqueo")},
        {QStringLiteral("LIBRO_IVA_COMPRAS"), QStringLiteral("Libro de I.V.A. Compras")},
        {QStringLiteral("LIBRO_IVA_VENTAS"), QStringLiteral("Libro de I.V.A. Ventas")},
        {QStringLiteral("BIENES"), QStringLiteral("Bienes de Uso")},
        {QStringLiteral("DADA_DE_BAJA"), QStringLiteral("Dada de Baja")},
        {QStringLiteral("TIPOVISTA"), QStringLiteral("Tipo de Vista")},
        {QStringLiteral("PIDEVENCIMIENTO"), QStringLiteral("Vencimiento")},
        // The manual screen.
        {QStringLiteral("MANUAL"), QStringLiteral("Se debita por")},
        {QStringLiteral("MANUAL_HABER"), QStringLiteral("Se acredita por")},
        // The additional-data screen.
        {QStringLiteral("CONTACTO"), QStringLiteral("Contacto")},
        {QStringLiteral("CALLE"), QStringLiteral("Calle")},
        {QStringLiteral("NUMERO"), QStringLiteral("Número")},
        {QStringLiteral("PISO"), QStringLiteral("Piso")},
        {QStringLiteral("DEPARTAMENTO"), QStringLiteral("Departamento")},
        {QStringLiteral("CPOSTAL"), QStringLiteral("Código Postal")},
        {QStringLiteral("LOCALIDAD"), QStringLiteral("Localidad")},
        {QStringLiteral("PROVINCIA"), QStringLiteral("Provincia")},
        {QStringLiteral("PAIS"), QStringLiteral("País")},
        {QStringLiteral("TELEFONO"), QStringLiteral("Teléfono")},
        {QStringLiteral("FAX"), QStringLiteral("Fax")},
        {QStringLiteral("MAIL"), QStringLiteral("E-Mail")},
        {QStringLiteral("DOCUMENTO_TIPO"), QStringLiteral("Tipo de Documento")},
        {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Número de Documento")},
        {QStringLiteral("IVA"), QStringLiteral("Condición de I.V.A.")},
        {QStringLiteral("OBSERVACIONES"), QStringLiteral("Observaciones")},
        {QStringLiteral("IDCOND_CPRA_VTA"), QStringLiteral("Condición de Compra/Venta")},
        {QStringLiteral("LIMITE_CREDITO"), QStringLiteral("Límite de Crédito")},
        {QStringLiteral("IDCATEGORIA"), QStringLiteral("Categoría")},
    };
    return captions;
}

// Columns whose stored value is a yes/no flag, which value() shows as "Sí" or "No". TITULO is
// handled apart because its two states get their own words.
bool IsFlag(const QString& column) {
    static const QStringList flags = {QStringLiteral("AJUSTE"),
                                      QStringLiteral("BLOQUEO"),
                                      QStringLiteral("LIBRO_IVA_COMPRAS"),
                                      QStringLiteral("LIBRO_IVA_VENTAS"),
                                      QStringLiteral("BIENES"),
                                      QStringLiteral("DADA_DE_BAJA"),
                                      QStringLiteral("PIDEVENCIMIENTO")};
    return flags.contains(column);
}

// A stored flag: 0/1 on every kind, "true"/"false" where a driver spells it.
std::optional<bool> Flag(const QString& stored) {
    // Trimmed and lower-cased first, so " TRUE " and "-1" both give true. Anything else, such as
    // "2" or a blank text, gives no answer, and the caller then keeps the stored text.
    const QString t = stored.trimmed().toLower();
    if (t == u"1" || t == u"-1" || t == u"true")
        return true;
    if (t == u"0" || t == u"false")
        return false;
    return std::nullopt;
}

} // namespace

HistoryCaptions::HistoryCaptions(std::function<QString(const QString&)> formatCode)
    : formatCode_(std::move(formatCode)) {}

QString HistoryCaptions::screen(const QString& stored) {
    static const QHash<QString, QString> titles = {
        {QStringLiteral("ChartScreen"), QStringLiteral("Plan de cuentas")},
        {QStringLiteral("ExtraDataScreen"), QStringLiteral("Datos adicionales")},
        {QStringLiteral("CostCentreScreen"), QStringLiteral("Centros de costo")},
        {QStringLiteral("ManualScreen"), QStringLiteral("Manual de cuentas")},
    };
    // An unknown screen name comes back unchanged rather than empty.
    return titles.value(stored, stored);
}

QString HistoryCaptions::column(const QString& stored) {
    // The lookup trims and upper-cases, so " descripcion" finds "Nombre". A miss returns the
    // argument untouched, spaces included.
    return ColumnCaptions().value(stored.trimmed().toUpper(), stored);
}

QString HistoryCaptions::value(const QString& column, const QString& stored) const {
    // Uses the same normalisation as column(), so the stored column's case or spacing does not
    // change which rule applies.
    const QString name = column.trimmed().toUpper();
    if (name == u"CODIGO")
        return formatCode_ && !stored.trimmed().isEmpty() ? formatCode_(stored.trimmed()) : stored;
    if (name == u"TITULO" || IsFlag(name)) {
        const std::optional<bool> on = Flag(stored);
        // An unreadable flag, such as "S", is shown as stored rather than guessed.
        if (!on)
            return stored;
        if (name == u"TITULO")
            return *on ? QStringLiteral("Título") : QStringLiteral("Imputable");
        return *on ? QStringLiteral("Sí") : QStringLiteral("No");
    }
    return stored;
}

QString HistoryCaptions::text(const QString& column, const QString& stored) const {
    if (!column.trimmed().isEmpty())
        return value(column, stored);
    // This is a shortcut: the loop would also return an empty text unchanged, because its one
    // empty pair has no '='.
    if (stored.isEmpty())
        return stored;
    // A whole row: every pair must name a known column, or the text is
    // something else (a distribution's lines) and is shown as stored.
    const QStringList pairs = stored.split(QStringLiteral("; "));
    QStringList shown;
    for (const QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        // A result of eq <= 0 rejects both a pair with no '=' and one that starts with it, since
        // an empty name cannot be a column. For example, "CODIGO=1101; BLOQUEO=1" becomes
        // "Código=<formatted code>; Bloqueo=Sí", but "CODIGO=1101; X=2" is returned whole because
        // X is unknown.
        if (eq <= 0)
            return stored;
        const QString name = pair.left(eq);
        if (!ColumnCaptions().contains(name.toUpper()))
            return stored;
        // Each value goes through value() under its own pair's name, so flags and codes inside a
        // row read the same as in a single-column entry.
        shown << HistoryCaptions::column(name) + u'=' + value(name, pair.mid(eq + 1));
    }
    return shown.join(QStringLiteral("; "));
}

void ShowAccountHistory(const QString& account) {
    const QString code = account.trimmed();
    if (code.isEmpty()) {
        MsgBox(QStringLiteral("No hay una cuenta en pantalla: consulte una para ver su historial."),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    // The formatter from CodeFormatter() stays in captions and serves both the title and every
    // CODIGO value below.
    const HistoryCaptions captions(CodeFormatter());
    SheetRequest request;
    request.title = QStringLiteral("Historial de la cuenta %1")
                        .arg(captions.value(QStringLiteral("CODIGO"), code));
    // The account is in the title: each line says when, who, where and what.
    request.columns = History::columns();
    // Column 4 is dropped from the headers here and from each row below, so both keep the same
    // width. Every index used afterwards counts without it.
    request.columns.removeAt(4);
    request.rows.setColumnCount(int(request.columns.size()));
    for (QVariantList row : History::read(SessionInfo::instance().Connection(), code)) {
        row.removeAt(4);
        // Day first, as the operators read dates.
        row[0] = row[0].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Where, which column and its values in the operator's words.
        const QString column = row[5].toString();
        row[3] = HistoryCaptions::screen(row[3].toString());
        row[5] = HistoryCaptions::column(column);
        // With an empty column name, cells 6 and 7 each hold a whole row, which text() recaptions
        // pair by pair.
        row[6] = captions.text(column, row[6].toString());
        row[7] = captions.text(column, row[7].toString());
        request.rows.appendRow(row);
    }
    Dialogs::get().sheet(request);
}

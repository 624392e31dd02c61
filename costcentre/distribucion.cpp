/*
 * Holds the cost-centre lines of one account, checks them cell by cell and as a whole, and stores
 * them in the table named by Tabla. Each cell check first writes the value into Lineas, growing it
 * through Extender, and answers a message that is empty when the value is accepted. ValidarLineas
 * and ValidarTotal recheck every line before a save. Cargar reads the stored rows and keeps their
 * text and the account. Grabar, inside one transaction, compares that kept text with a fresh read
 * before it deletes and rewrites the account's rows.
 */
#include "distribucion.h"

#include "connection.h"
#include "dataerror.h"
#include "errorreporter.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QDateTime>
#include <cmath>
#include <optional>

const QString Distribucion::M1 = QStringLiteral("Debe Ingresar una Cuenta");
const QString Distribucion::M2 = QStringLiteral("La cuenta es inexistente");
const QString Distribucion::M3 = QStringLiteral("La Cuenta debe ser imputable");
const QString Distribucion::M4 = QStringLiteral("Codigo_Inexistente");
const QString Distribucion::M5 =
    QStringLiteral("El centro de Costo ingresado ya fue informado anteriormente");
const QString Distribucion::M6 = QStringLiteral("El porcentaje debe estar en un rango de 0 a 100");
const QString Distribucion::M7 =
    QStringLiteral("La suma de los porcentajes debe estar entre 0 y 100");
const QString Distribucion::M8 =
    QStringLiteral("La suma de los porcentajes debe estar en un rango de 0 a 100");
// SelectGuardadas and the DELETE in Grabar both use this name, so every read and write of stored
// lines goes to this one table.
const QString Distribucion::Tabla = QStringLiteral("MA_CUENTASCCOSTO");

namespace {

struct CentroDeCosto {
    QString codigo, descripcion;
};

// The cost centre whose code is the trimmed value, compared without regard to
// case (an exact spelling first); nothing when the table has none.
std::optional<CentroDeCosto> BuscarCentro(const QString& valor) {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& d = db.dialect();
    // CODIGO is trimmed through the dialect, so a stored code padded with blanks still matches;
    // the same expression serves the exact-spelling ordering.
    const QString codigo = d.trim(QStringLiteral("CODIGO"));
    RecordSet rs;
    // Both placeholders get the trimmed value: the first for the case-blind match, the second so
    // that an exact spelling sorts first when several codes differ only in case; selectFirst keeps
    // one row.
    rs.open(db,
            d.selectFirst(1, QStringLiteral("CODIGO, DESCRIPCION FROM TA_CCOSTO WHERE UPPER(%1) = "
                                            "UPPER(?) ORDER BY CASE WHEN %1 = ? THEN 0 ELSE 1 END")
                                 .arg(codigo)),
            {valor.trimmed(), valor.trimmed()});
    if (rs.eof())
        return std::nullopt;
    const ErrorReporter& er = ErrorReporter::instance();
    // The code is trimmed because the stored column may be padded; the description is kept as
    // read.
    return CentroDeCosto{er.NullToEmpty(rs.value(QStringLiteral("CODIGO"))).trimmed(),
                         er.NullToEmpty(rs.value(QStringLiteral("DESCRIPCION")))};
}

// Ordering by CCOSTO makes two reads of the same stored rows give the same list, so texts built by
// LeerGuardadas and Cargar compare equal; Grabar also opens this query to add rows.
QString SelectGuardadas() {
    return QStringLiteral("SELECT * FROM %1 WHERE CODIGO = ? ORDER BY CCOSTO")
        .arg(Distribucion::Tabla);
}

} // namespace

void Distribucion::Extender(int indice) {
    if (indice > Ultima())
        Lineas.resize(size_t(indice) + 1);
}

double Distribucion::Valor(const QString& porcentaje) {
    return ErrorReporter::instance().TextToPercent(porcentaje);
}

QString Distribucion::ValidarCCosto(int fila, const QString& valor) {
    Extender(fila);
    Linea& linea = Lineas[size_t(fila)];
    // Stored before any check, so a refused code still shows on its line; only an accepted or
    // blank value replaces it below.
    linea.setCCosto(valor);
    std::optional<CentroDeCosto> centro;
    if (!valor.isEmpty()) {
        centro = BuscarCentro(valor);
        if (!centro)
            return M4;
        // A duplicate is another line whose trimmed code equals the trimmed value, compared
        // without regard to case; line fila is skipped because it was just set to the value.
        for (int i = 0; i <= Ultima(); ++i)
            if (i != fila &&
                Lineas[size_t(i)].CCosto().compare(valor.trimmed(), Qt::CaseInsensitive) == 0)
                return M5;
        linea.setDescripcion(centro->descripcion);
    }
    // The code as the cost-centre table spells it.
    linea.setCCosto(centro ? centro->codigo : QString());
    // An empty value leaves centro unset, so the code becomes empty and the whole line, percentage
    // and description included, is cleared.
    if (linea.CCosto().isEmpty())
        linea.clear();
    return {};
}

QString Distribucion::ValidarPorcentaje(int fila, const QString& valor) {
    Extender(fila);
    // Stored before the checks, so the sum below already counts the new value.
    Lineas[size_t(fila)].setPorcentaje(valor);
    // An empty cell skips the range check; a value that Valor reads as 100.5 gives M6.
    if (!valor.isEmpty()) {
        const double v = Valor(valor);
        if (v < 0 || v > 100)
            return M6;
    }
    QString mensaje;
    if (!ValidarSuma(mensaje))
        return mensaje;
    return {};
}

bool Distribucion::ValidarSuma(QString& mensaje) const {
    const ErrorReporter& er = ErrorReporter::instance();
    qint32 total = 0;
    for (const Linea& l : Lineas)
        if (!er.IsEmptyText(l.Porcentaje()))
            total += qint32(std::nearbyint(Valor(l.Porcentaje()))); // halves to even
    if (total > 100 || total < 0) {
        mensaje = M7;
        return false;
    }
    return true;
}

QString Distribucion::ValidarTotal() const {
    double total = 0;
    for (int i = 1; i <= Ultima(); ++i)
        total += Valor(Lineas[size_t(i)].Porcentaje());
    return (total < 0 || total > 100) ? M8 : QString();
}

QString Distribucion::ValidarLineas() const {
    for (int i = 1; i <= Ultima(); ++i) {
        const QString codigo = Lineas[size_t(i)].CCosto();
        if (codigo.isEmpty())
            continue;
        if (!BuscarCentro(codigo))
            return M4;
        // Only earlier lines are compared, so of two equal codes the later line is the one
        // refused; each non-empty code costs one cost-centre lookup.
        for (int j = 1; j < i; ++j)
            if (Lineas[size_t(j)].CCosto().compare(codigo, Qt::CaseInsensitive) == 0)
                return M5;
    }
    return {};
}

QString Distribucion::ValidarCuenta(const QString& cuenta) {
    if (cuenta.isEmpty())
        return M1;
    auto& session = SessionInfo::instance();
    if (!session.Exists(QStringLiteral("ma_cuentas"), cuenta, QStringLiteral("codigo"), nullptr, 8))
        return M2;
    const QString titulo = session.LookupText(QStringLiteral("ma_cuentas"), cuenta,
                                              QStringLiteral("TITULO"), QStringLiteral("CODIGO"));
    // A TITULO that reads as a nonzero number refuses the account; an empty or non-numeric one
    // reads as 0 and passes.
    if (titulo.trimmed().toInt() != 0)
        return M3;
    return {};
}

QString Distribucion::DescripcionCuenta(const QString& cuenta) {
    return SessionInfo::instance().LookupText(QStringLiteral("MA_CUENTAS"), cuenta,
                                              QStringLiteral("DESCRIPCION"),
                                              QStringLiteral("CODIGO"));
}

QStringList Distribucion::LeerGuardadas(const QString& cuenta) {
    const ErrorReporter& er = ErrorReporter::instance();
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::ReadOnly,
                                          {cuenta});
    QStringList filas;
    // One tab-joined text per row, with nulls read as empty, in the order of SelectGuardadas.
    // Grabar compares whole lists, so a changed, added or removed row, or a new stamp, makes them
    // differ.
    for (; !rs.eof(); rs.moveNext())
        filas << er.NullToEmpty(rs.value(QStringLiteral("CCOSTO"))) + u'\t' +
                     er.NullToEmpty(rs.value(QStringLiteral("PORCENTAJE"))) + u'\t' +
                     er.NullToEmpty(rs.value(QStringLiteral("FECHAHORA_MODIFICACION")));
    return filas;
}

bool Distribucion::Cargar(const QString& cuenta) {
    const ErrorReporter& er = ErrorReporter::instance();
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::ReadOnly,
                                          {cuenta});
    QStringList leidas;
    std::vector<Linea> lineas(1);
    for (; !rs.eof(); rs.moveNext()) {
        const QString codigo = er.NullToEmpty(rs.value(QStringLiteral("CCOSTO")));
        // The percentage is written with "." whatever the user's locale, so
        // that the save reads it back unchanged.
        const QString porcentaje = er.NullToEmpty(rs.value(QStringLiteral("PORCENTAJE")));
        Linea l;
        l.setCCosto(codigo);
        // Looked up with the whole stored code, even when the line cuts it.
        const auto centro = BuscarCentro(codigo);
        l.setDescripcion(centro ? centro->descripcion : QString());
        l.setPorcentaje(porcentaje);
        lineas.push_back(l);
        // Built the way LeerGuardadas builds its texts, so a save with nothing changed in the
        // meantime finds the same list.
        leidas << codigo + u'\t' + porcentaje + u'\t' +
                      er.NullToEmpty(rs.value(QStringLiteral("FECHAHORA_MODIFICACION")));
    }
    // Kept even when no row was read: a later Grabar of this account then requires that nothing
    // has been stored since.
    cuentaLeida_ = cuenta;
    leidas_ = leidas;
    if (lineas.size() == 1)
        return false;
    Lineas = std::move(lineas);
    return true;
}

void Distribucion::Grabar(const QString& cuenta, bool soloBorrar) {
    auto& session = SessionInfo::instance();
    auto& db = session.Connection();
    const ErrorReporter& er = ErrorReporter::instance();
    // Opened first, so the comparison, the delete and the inserts are one unit; a throw before
    // commit leaves the Transaction to undo them all.
    Transaction transaccion(db);
    // The save replaces what the operator saw: lines stored, changed or
    // removed by someone else since then are not overwritten unseen.
    const QStringList antes = cuenta == cuentaLeida_ ? leidas_ : QStringList();
    if (LeerGuardadas(cuenta) != antes)
        throw DataError(DataError::ChangedByOther,
                        QStringLiteral("La distribución de la cuenta %1 fue modificada por otro "
                                       "operador")
                            .arg(cuenta));
    // Every stored row of the account goes first, so lines removed on screen disappear and kept
    // ones are written anew.
    session.Execute(QStringLiteral("DELETE FROM %1 WHERE CODIGO = ?").arg(Tabla), {cuenta});
    if (!soloBorrar) {
        RecordSet rs;
        // Opened after the delete, so it holds no rows and only serves to add new ones with the
        // table's column sizes.
        session.OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::Updatable, {cuenta});
        // The code is fitted to the column's defined width, or to the line's own width when the
        // column reports none.
        const int largo = rs.field(QStringLiteral("CCosto")).size;
        // One stamp for every row of this save.
        const QDateTime ahora = QDateTime::currentDateTime();
        for (int i = 1; i <= Ultima(); ++i) {
            const Linea& l = Lineas[size_t(i)];
            if (l.CCosto().isEmpty() || er.IsEmptyText(l.CCosto()))
                continue;
            rs.addNew();
            rs.setValue(QStringLiteral("CCOSTO"),
                        er.FitToWidth(er.NullToEmpty(l.CCostoRelleno()),
                                      largo > 0 ? largo : Linea::AnchoCCosto));
            rs.setValue(QStringLiteral("CODIGO"), cuenta);
            // Written as the number Valor reads from the line's text.
            rs.setValue(QStringLiteral("PORCENTAJE"), Valor(l.Porcentaje()));
            rs.setValue(QStringLiteral("FECHAHORA_MODIFICACION"), ahora);
            rs.update();
        }
    }
    transaccion.commit();
    // What is stored now is what the screen saw.
    cuentaLeida_ = cuenta;
    // Read after the commit, so the stamps just written are in the list; a failed commit throws
    // before this point and the old list stays.
    leidas_ = LeerGuardadas(cuenta);
}

bool Distribucion::TieneMov(const QString& cuenta) {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& d = db.dialect();
    // At most one row is fetched, and scalar gives a null value when there is none, so any posting
    // of the trimmed account with a non-null Importe makes the answer true.
    return !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM MV_ASIENTOSCCOSTO WHERE %1 = ? AND "
                                                      "Importe IS NOT NULL")
                                           .arg(d.trim(QStringLiteral("CUENTA")))),
                      {cuenta.trimmed()})
                .isNull();
}

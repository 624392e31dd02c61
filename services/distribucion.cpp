/*
 * Checks and stores how an account is split among cost centres. The screen edits Lineas through
 * ValidarCCosto and ValidarPorcentaje, which normalise each cell and refuse duplicate centres or a
 * total out of range; index 0 is left out of the totals, the final checks and saving. Cargar reads
 * the stored rows and keeps a snapshot of them in cuentaLeida_, leidas_ and guardadas_. Grabar
 * refuses to save when the stored rows no longer match that snapshot, and renews it after
 * committing. For an account that Cargar never read, the snapshot counts as empty.
 */
#include "distribucion.h"

#include "connection.h"
#include "dataerror.h"
#include "errorreporter.h"
#include "historyview.h"
#include "recordset.h"
#include "sessioninfo.h"

#include <QDateTime>
#include <algorithm>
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
const QString Distribucion::NoEsNumero =
    QStringLiteral("El porcentaje debe ser un número, por ejemplo 12,5");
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
    const QString codigo = d.trim(QStringLiteral("CODIGO"));
    RecordSet rs;
    // Example: with "adm" and "ADM" both in the table, typing "ADM" gets "ADM", because the exact
    // spelling sorts first. The trimmed value is bound twice, once for each placeholder.
    rs.open(db,
            d.selectFirst(1, QStringLiteral("CODIGO, DESCRIPCION FROM TA_CCOSTO WHERE UPPER(%1) = "
                                            "UPPER(?) ORDER BY CASE WHEN %1 = ? THEN 0 ELSE 1 END")
                                 .arg(codigo)),
            {valor.trimmed(), valor.trimmed()});
    if (rs.eof())
        return std::nullopt;
    const ErrorReporter& er = ErrorReporter::instance();
    return CentroDeCosto{er.NullToEmpty(rs.value(QStringLiteral("CODIGO"))).trimmed(),
                         er.NullToEmpty(rs.value(QStringLiteral("DESCRIPCION")))};
}

// CODIGO is trimmed in the query, so rows stored with a padded account code match too. The order
// by CCOSTO keeps the read snapshots comparable row by row.
QString SelectGuardadas() {
    return QStringLiteral("SELECT * FROM %1 WHERE LTRIM(RTRIM(CODIGO)) = ? ORDER BY CCOSTO")
        .arg(Distribucion::Tabla);
}

} // namespace

// Grows Lineas with empty lines until the index fits; it never shrinks it.
void Distribucion::Extender(int indice) {
    if (indice > Ultima())
        Lineas.resize(size_t(indice) + 1);
}

QString Distribucion::ValidarCCosto(int fila, const QString& valor) {
    Extender(fila);
    const QString codigo = valor.trimmed();
    // Blanking a code clears the whole line and is always accepted.
    if (codigo.isEmpty()) {
        Lineas[size_t(fila)].clear();
        return {};
    }
    const std::optional<CentroDeCosto> centro = BuscarCentro(codigo);
    if (!centro)
        return M4;
    // The trimmed typed code is compared, ignoring case, with every other line, so "adm" on one
    // row and "ADM" on another count as the same centre.
    for (int i = 0; i <= Ultima(); ++i)
        if (i != fila && Lineas[size_t(i)].CCosto().compare(codigo, Qt::CaseInsensitive) == 0)
            return M5;
    Linea& linea = Lineas[size_t(fila)];
    // The line takes the table's spelling and description, not the typed text.
    linea.setCCosto(centro->codigo);
    linea.setDescripcion(centro->descripcion);
    return {};
}

QString Distribucion::ValidarPorcentaje(int fila, const QString& valor) {
    Extender(fila);
    const std::optional<porcentaje::Unidades> v = porcentaje::Leer(valor);
    if (!v)
        return NoEsNumero;
    if (*v < 0 || *v > porcentaje::Cien)
        return M6;
    // The line as it would be, kept only when the total allows it; a value
    // the operator left unchanged keeps its text, whatever its length.
    Linea& linea = Lineas[size_t(fila)];
    const QString antes = linea.Porcentaje();
    // Unchanged means both blank, or both the same number: "12,5" typed over "12,50" keeps
    // "12,50". A changed value is stored in the form porcentaje::Mostrar writes.
    const bool igual = antes.isEmpty() == valor.trimmed().isEmpty() &&
                       porcentaje::Numero(antes) == porcentaje::Numero(valor);
    if (!igual)
        linea.setPorcentaje(
            valor.trimmed().isEmpty() ? QString() : porcentaje::Mostrar(porcentaje::Numero(valor)));
    QString mensaje;
    // The whole distribution is checked with the new value in place. If the total is refused, the
    // line gets its previous text back, so this method never leaves a refused total in Lineas.
    if (!ValidarSuma(mensaje)) {
        linea.setPorcentaje(antes);
        return mensaje;
    }
    return {};
}

porcentaje::Unidades Distribucion::Total() const {
    porcentaje::Unidades total = 0;
    // A blank or unreadable percentage counts as zero.
    for (int i = 1; i <= Ultima(); ++i)
        total += porcentaje::Leer(Lineas[size_t(i)].Porcentaje()).value_or(0);
    return total;
}

bool Distribucion::ValidarSuma(QString& mensaje) const {
    if (porcentaje::TotalEnRango(Total()))
        return true;
    mensaje = M7;
    return false;
}

// The same test as ValidarSuma, but it returns M8 instead of the M7 that ValidarPorcentaje passes
// on.
QString Distribucion::ValidarTotal() const {
    return porcentaje::TotalEnRango(Total()) ? QString() : M8;
}

QString Distribucion::ValidarLineas() const {
    // Before saving, checks again that every filled code still exists and that none repeats an
    // earlier line; the first problem found is returned.
    for (int i = 1; i <= Ultima(); ++i) {
        const QString codigo = Lineas[size_t(i)].CCosto();
        if (codigo.isEmpty())
            continue;
        if (!BuscarCentro(codigo))
            return M4;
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
    // An account whose TITULO reads as a whole number other than zero is refused. A blank or
    // non-numeric TITULO reads as 0 and passes.
    if (titulo.trimmed().toInt() != 0)
        return M3;
    return {};
}

QString Distribucion::DescripcionCuenta(const QString& cuenta) {
    return SessionInfo::instance().LookupText(QStringLiteral("MA_CUENTAS"), cuenta,
                                              QStringLiteral("DESCRIPCION"),
                                              QStringLiteral("CODIGO"));
}

// One text per stored row, with the cost centre, percentage and modification time joined by tabs,
// in SelectGuardadas order. Because the time is included, a rewrite of the same values by someone
// else also makes the list differ.
QStringList Distribucion::LeerGuardadas(const QString& cuenta) {
    const ErrorReporter& er = ErrorReporter::instance();
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::ReadOnly,
                                          {cuenta});
    QStringList filas;
    for (; !rs.eof(); rs.moveNext())
        filas << er.NullToEmpty(rs.value(QStringLiteral("CCOSTO"))) + u'\t' +
                     er.NullToEmpty(rs.value(QStringLiteral("PORCENTAJE"))) + u'\t' +
                     er.NullToEmpty(rs.value(QStringLiteral("FECHAHORA_MODIFICACION")));
    return filas;
}

namespace {

// A stored percentage as the grid shows it; Null stays empty.
QString PorcentajeGuardado(const QVariant& valor) {
    if (valor.isNull())
        return {};
    bool ok = false;
    const double v = valor.toDouble(&ok);
    return ok ? porcentaje::Mostrar(v) : valor.toString().trimmed();
}

} // namespace

bool Distribucion::Cargar(const QString& cuenta) {
    const ErrorReporter& er = ErrorReporter::instance();
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::ReadOnly,
                                          {cuenta});
    QStringList leidas;
    std::vector<Linea> lineas(1);
    for (; !rs.eof(); rs.moveNext()) {
        const QString codigo = er.NullToEmpty(rs.value(QStringLiteral("CCOSTO")));
        Linea l;
        l.setCCosto(codigo);
        const auto centro = BuscarCentro(codigo);
        l.setDescripcion(centro ? centro->descripcion : QString());
        l.setPorcentaje(PorcentajeGuardado(rs.value(QStringLiteral("PORCENTAJE"))));
        lineas.push_back(l);
        leidas << codigo + u'\t' + er.NullToEmpty(rs.value(QStringLiteral("PORCENTAJE"))) + u'\t' +
                      er.NullToEmpty(rs.value(QStringLiteral("FECHAHORA_MODIFICACION")));
    }
    // The snapshot is renewed even when nothing is stored, so a later Grabar expects no rows.
    // Lineas is replaced only when rows were found.
    cuentaLeida_ = cuenta;
    leidas_ = leidas;
    guardadas_.assign(lineas.begin() + 1, lineas.end());
    if (lineas.size() == 1)
        return false;
    Lineas = std::move(lineas);
    return true;
}

bool Distribucion::IgualALoGuardado() const {
    std::vector<const Linea*> nuevas;
    for (int i = 1; i <= Ultima(); ++i)
        if (!Lineas[size_t(i)].CCosto().isEmpty())
            nuevas.push_back(&Lineas[size_t(i)]);
    // Filled lines are compared with the stored ones as sets. Order does not matter, codes must
    // match exactly and percentages must match as numbers.
    if (nuevas.size() != guardadas_.size())
        return false;
    for (const Linea& g : guardadas_) {
        const auto igual = [&](const Linea* n) {
            return n->CCosto() == g.CCosto() &&
                   n->Porcentaje().isEmpty() == g.Porcentaje().isEmpty() &&
                   porcentaje::Numero(n->Porcentaje()) == porcentaje::Numero(g.Porcentaje());
        };
        if (std::none_of(nuevas.begin(), nuevas.end(), igual))
            return false;
    }
    return true;
}

void Distribucion::Grabar(const QString& cuenta, bool soloBorrar) {
    auto& session = SessionInfo::instance();
    auto& db = session.Connection();
    const ErrorReporter& er = ErrorReporter::instance();
    Transaction transaccion(db);
    try {
        // Locks the account's row with a wait bounded by EsperaMs. Another save that holds it past
        // the wait becomes a ChangedByOther refusal; every other error passes on unchanged.
        for (const Dialect::Bound& s : db.dialect().lockRow(
                 QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), cuenta, EsperaMs))
            db.execute(s.sql, s.binds);
    } catch (const DataError& e) {
        if (e.number() != DataError::DatabaseBusy)
            throw;
        throw DataError(DataError::ChangedByOther,
                        QStringLiteral("Otro operador está grabando la distribución de la cuenta "
                                       "%1")
                            .arg(cuenta));
    }
    // Held now: an account deleted meanwhile is said so, not left to the
    // database's refusal of the lines.
    const Dialect& d = db.dialect();
    if (db.scalar(d.selectFirst(1, QStringLiteral("1 FROM MA_CUENTAS WHERE %1 = ?")
                                       .arg(d.trim(QStringLiteral("CODIGO")))),
                  {cuenta.trimmed()})
            .isNull())
        throw DataError(DataError::ChangedByOther, M2);
    // The save replaces what the operator saw: lines stored, changed or
    // removed by someone else since then are not overwritten unseen.
    const QStringList antes = cuenta == cuentaLeida_ ? leidas_ : QStringList();
    if (LeerGuardadas(cuenta) != antes)
        throw DataError(DataError::ChangedByOther,
                        QStringLiteral("La distribución de la cuenta %1 fue modificada por otro "
                                       "operador")
                            .arg(cuenta));
    // Nothing to write, so committing ends the transaction without touching the rows, their times
    // or the history.
    if (!soloBorrar && cuenta == cuentaLeida_ && IgualALoGuardado()) {
        transaccion.commit();
        return;
    }
    QStringList lineasAntes, lineasDespues;
    for (const QString& fila : antes) {
        const QStringList partes = fila.split(u'\t');
        // The lines from before are written as "code=percentage" in the Mostrar form that
        // lineasDespues also uses, so equal values compare equal.
        lineasAntes << partes.value(0).trimmed() + u'=' + PorcentajeGuardado(partes.value(1));
    }
    // Lines an earlier version stored with a padded code go too.
    session.Execute(QStringLiteral("DELETE FROM %1 WHERE LTRIM(RTRIM(CODIGO)) = ?").arg(Tabla),
                    {cuenta});
    if (!soloBorrar) {
        RecordSet rs;
        session.OpenRecordset(SelectGuardadas(), rs, RecordSet::Mode::Updatable, {cuenta});
        const QDateTime ahora = QDateTime::currentDateTime();
        for (int i = 1; i <= Ultima(); ++i) {
            const Linea& l = Lineas[size_t(i)];
            if (l.CCosto().isEmpty() || er.IsEmptyText(l.CCosto()))
                continue;
            rs.addNew();
            // As the cost-centre table spells it: never padded nor cut.
            rs.setValue(QStringLiteral("CCOSTO"), l.CCosto());
            rs.setValue(QStringLiteral("CODIGO"), cuenta);
            rs.setValue(QStringLiteral("PORCENTAJE"), porcentaje::Numero(l.Porcentaje()));
            // Every line written in one save gets the same modification time.
            rs.setValue(QStringLiteral("FECHAHORA_MODIFICACION"), ahora);
            rs.update();
            lineasDespues << l.CCosto() + u'=' +
                                 porcentaje::Mostrar(porcentaje::Numero(l.Porcentaje()));
        }
    }
    // Lines deleted and written again as they were are no change.
    lineasAntes.sort();
    lineasDespues.sort();
    // History is written only when the sorted lists differ. It holds the account, whether this was
    // a save or a delete, and both lists joined by "; ".
    if (lineasAntes != lineasDespues) {
        const QString que = soloBorrar ? History::DistributionDeleted : History::DistributionSaved;
        ScreenHistory(QStringLiteral("CostCentreScreen"))
            .record({cuenta,
                     que,
                     {},
                     lineasAntes.join(QStringLiteral("; ")),
                     lineasDespues.join(QStringLiteral("; "))});
    }
    // What is stored now, read before the commit: nothing after it can fail.
    QStringList guardadasAhora = LeerGuardadas(cuenta);
    transaccion.commit();
    // After the commit the snapshot holds what this save stored, so the next save of the same
    // account compares against it. After a delete, guardadas_ stays empty.
    cuentaLeida_ = cuenta;
    leidas_ = std::move(guardadasAhora);
    guardadas_.clear();
    if (!soloBorrar)
        for (int i = 1; i <= Ultima(); ++i)
            if (!Lineas[size_t(i)].CCosto().isEmpty())
                guardadas_.push_back(Lineas[size_t(i)]);
}

// True when any cost-centre journal line of the account, matched on trimmed codes, has an amount
// that is not Null.
bool Distribucion::TieneMov(const QString& cuenta) {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& d = db.dialect();
    return !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM MV_ASIENTOSCCOSTO WHERE %1 = ? AND "
                                                      "Importe IS NOT NULL")
                                           .arg(d.trim(QStringLiteral("CUENTA")))),
                      {cuenta.trimmed()})
                .isNull();
}

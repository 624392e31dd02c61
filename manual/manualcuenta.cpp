/*
 * Reads and writes the two manual texts (Manual and Manual_Haber) of one account row. Abrir or
 * Buscar opens the row, and Leidos keeps both the raw values and their text form. Debe and Haber
 * return those texts. Difiere compares them with what the screen shows after making line ends
 * alike. Grabar writes only the differing columns through ManualWriter, passing the raw values
 * read as the before state. After a commit, the saved values replace what was read; after a
 * ChangedByOther failure, the row is read again.
 */
#include "manualcuenta.h"

#include "dataerror.h"
#include "errorreporter.h"
#include "historyview.h"
#include "manualwriter.h"
#include "sessioninfo.h"

bool ManualCuenta::Abrir(const QString& tabla, const QString& codigo) {
    // Any earlier row is closed first. An empty code returns false without a query and leaves the
    // object closed, so TieneFila is false.
    Cerrar();
    tabla_ = tabla;
    codigo_ = codigo.trimmed();
    if (codigo_.isEmpty())
        return false;
    auto& session = SessionInfo::instance();
    const Dialect& dialect = session.Connection().dialect();
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(dialect.name(CheckedName(tabla)), dialect.trim(QStringLiteral("CODIGO")));
    // The code goes in as a bound value. abierto_ is set only after the open, so an OpenRecordset
    // that throws leaves the object closed.
    session.OpenRecordset(sql, rs_, RecordSet::Mode::ReadOnly, {codigo_});
    abierto_ = true;
    Leidos();
    return TieneFila();
}

bool ManualCuenta::Buscar(const QString& codigo) {
    Cerrar();
    tabla_ = QStringLiteral("MA_CUENTAS");
    codigo_ = codigo.trimmed();
    abierto_ = true;
    // The result of Exists is returned, while Debe, Haber and Grabar rely on TieneFila, which
    // looks at the recordset itself.
    const bool hallada =
        SessionInfo::instance().Exists(tabla_, codigo_, QStringLiteral("Codigo"), &rs_, 8);
    Leidos();
    return hallada;
}

void ManualCuenta::Leidos() {
    // crudos_ keeps the stored values as read, nulls included, to serve as the before state of a
    // write; leidos_ keeps their text form, which Difiere compares with.
    crudos_[0] = TieneFila() ? rs_.value(QStringLiteral("Manual")) : QVariant();
    crudos_[1] = TieneFila() ? rs_.value(QStringLiteral("Manual_Haber")) : QVariant();
    leidos_[0] = Texto("Manual");
    leidos_[1] = Texto("Manual_Haber");
}

void ManualCuenta::Cerrar() {
    if (abierto_)
        rs_.close();
    abierto_ = false;
}

bool ManualCuenta::TieneFila() const {
    // False when closed or when positioned before the first row or after the last, which is how an
    // empty result shows.
    return abierto_ && !rs_.bof() && !rs_.eof();
}

QString ManualCuenta::Texto(const char* columna) const {
    if (!TieneFila())
        return QString();
    return ErrorReporter::instance().NullToEmpty(rs_.value(QString::fromLatin1(columna)));
}

QString ManualCuenta::Descripcion() const {
    return Texto("Descripcion");
}

QString ManualCuenta::Debe() const {
    return TieneFila() ? leidos_[0] : QString();
}

QString ManualCuenta::Haber() const {
    return TieneFila() ? leidos_[1] : QString();
}

QString ManualCuenta::EnPantalla(const QString& guardado) {
    QString t = guardado;
    // CRLF becomes LF: "a\r\nb" is shown as "a\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString ManualCuenta::AGuardar(const QString& enPantalla) {
    QString t = EnPantalla(enPantalla);
    // The text is normalised before LF becomes CRLF, so "a\r\nb" and "a\nb" both store as "a\r\nb"
    // and no CR is doubled.
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.isNull() ? QStringLiteral("") : t; // a null text would be bound as NULL
}

bool ManualCuenta::Difiere(bool debe, const QString& enPantalla) const {
    // Both sides are normalised, so a text that differs only in its line ends is not written.
    return TieneFila() && EnPantalla(leidos_[debe ? 0 : 1]) != EnPantalla(enPantalla);
}

void ManualCuenta::Grabar(const QString& debe, const QString& haber) {
    if (!TieneFila())
        return;
    // Each column is decided on its own: both before values are sent, but only the changed after
    // values.
    const bool escribeDebe = Difiere(true, debe), escribeHaber = Difiere(false, haber);
    if (!escribeDebe && !escribeHaber)
        return;
    const QString columnas[2] = {QStringLiteral("MANUAL"), QStringLiteral("MANUAL_HABER")};
    const QVariantMap antes{{columnas[0], crudos_[0]}, {columnas[1], crudos_[1]}};
    QVariantMap despues;
    if (escribeDebe)
        despues.insert(columnas[0], AGuardar(debe));
    if (escribeHaber)
        despues.insert(columnas[1], AGuardar(haber));
    QVariantMap guardado;
    try {
        ManualWriter(SessionInfo::instance().Connection(),
                     ScreenHistory(QStringLiteral("ManualScreen")))
            .save(codigo_, antes, despues, &guardado);
    } catch (const DataError& e) {
        if (e.number() == DataError::ChangedByOther) {
            // The stored texts are read again, so that the caller can show
            // them and a later write goes over them only when asked (or
            // finds no row, when the account was removed).
            const QString tabla = tabla_, codigo = codigo_;
            try {
                Abrir(tabla, codigo);
            } catch (const DataError&) {
                Cerrar(); // nothing is held that a later write could go to
            }
        }
        // The error is always rethrown, after any reread.
        throw;
    }
    // Committed: what is stored now is what the next write is compared with.
    const ErrorReporter& er = ErrorReporter::instance();
    for (int i = 0; i < 2; ++i) {
        // guardado is what save reports as stored; a column it lacks becomes a null QVariant and
        // an empty text.
        crudos_[i] = guardado.value(columnas[i]);
        leidos_[i] = er.NullToEmpty(crudos_[i]);
    }
}

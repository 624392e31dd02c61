#include "manualcuenta.h"

#include "dataerror.h"
#include "errorreporter.h"
#include "historyview.h"
#include "sessioninfo.h"

bool ManualCuenta::Abrir(const QString& tabla, const QString& codigo) {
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
    session.OpenRecordset(sql, rs_, RecordSet::Mode::Updatable, {codigo_});
    abierto_ = true;
    Leidos();
    return TieneFila();
}

bool ManualCuenta::Buscar(const QString& codigo) {
    Cerrar();
    tabla_ = QStringLiteral("MA_CUENTAS");
    codigo_ = codigo.trimmed();
    abierto_ = true;
    const bool hallada =
        SessionInfo::instance().Exists(tabla_, codigo_, QStringLiteral("Codigo"), &rs_, 8);
    Leidos();
    return hallada;
}

void ManualCuenta::Leidos() {
    leidos_[0] = Debe();
    leidos_[1] = Haber();
}

void ManualCuenta::Cerrar() {
    if (abierto_)
        rs_.close();
    abierto_ = false;
}

bool ManualCuenta::TieneFila() const {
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
    return Texto("Manual");
}

QString ManualCuenta::Haber() const {
    return Texto("Manual_Haber");
}

QString ManualCuenta::EnPantalla(const QString& guardado) {
    QString t = guardado;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString ManualCuenta::AGuardar(const QString& enPantalla) {
    QString t = EnPantalla(enPantalla);
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.isNull() ? QStringLiteral("") : t; // a null text would be bound as NULL
}

bool ManualCuenta::Difiere(bool debe, const QString& enPantalla) const {
    return TieneFila() && EnPantalla(leidos_[debe ? 0 : 1]) != EnPantalla(enPantalla);
}

void ManualCuenta::Grabar(const QString& debe, const QString& haber) {
    if (!TieneFila())
        return;
    const bool escribeDebe = Difiere(true, debe), escribeHaber = Difiere(false, haber);
    if (!escribeDebe && !escribeHaber)
        return;
    try {
        // The row as an earlier write brought it back may already hold
        // another operator's text where this one would go.
        if ((escribeDebe && Debe() != leidos_[0]) || (escribeHaber && Haber() != leidos_[1]))
            throw DataError(DataError::ChangedByOther,
                            QStringLiteral("El manual de la cuenta %1 fue modificado por otro "
                                           "operador")
                                .arg(codigo_));
        // Each column alone: the row set checks only the columns it writes
        // against what was read.
        auto& db = SessionInfo::instance().Connection();
        Transaction transaccion(db);
        const History historial = ScreenHistory(QStringLiteral("ManualScreen"));
        if (escribeDebe)
            rs_.setValue(QStringLiteral("Manual"), AGuardar(debe));
        if (escribeHaber)
            rs_.setValue(QStringLiteral("Manual_haber"), AGuardar(haber));
        rs_.update();
        if (escribeDebe)
            historial.record({codigo_, History::ManualChanged, QStringLiteral("MANUAL"), leidos_[0],
                              AGuardar(debe)});
        if (escribeHaber)
            historial.record({codigo_, History::ManualChanged, QStringLiteral("MANUAL_HABER"),
                              leidos_[1], AGuardar(haber)});
        transaccion.commit();
        Leidos();
    } catch (const DataError& e) {
        rs_.cancelUpdate();
        if (e.number() == DataError::ChangedByOther) {
            const QString tabla = tabla_, codigo = codigo_;
            try {
                Abrir(tabla, codigo);
            } catch (const DataError&) {
                Cerrar(); // nothing is held that a later write could go to
            }
        }
        throw;
    }
}

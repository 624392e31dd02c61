#include "manualcuenta.h"

#include "dataerror.h"
#include "errorreporter.h"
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
    return TieneFila();
}

bool ManualCuenta::Buscar(const QString& codigo) {
    Cerrar();
    tabla_ = QStringLiteral("MA_CUENTAS");
    codigo_ = codigo.trimmed();
    abierto_ = true;
    return SessionInfo::instance().Exists(tabla_, codigo_, QStringLiteral("Codigo"), &rs_, 8);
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

void ManualCuenta::Grabar(const QString& debe, const QString& haber) {
    if (!TieneFila())
        return;
    // A null text would be bound as NULL: the columns keep an empty text.
    auto texto = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    try {
        rs_.setValue(QStringLiteral("Manual"), texto(debe));
        rs_.setValue(QStringLiteral("Manual_haber"), texto(haber));
        rs_.update();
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

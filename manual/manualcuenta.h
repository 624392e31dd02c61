#pragma once

#include "recordset.h"

#include <QString>

// The manual of one account: its MA_CUENTAS row, whose Manual column says
// what is posted to the debit side and Manual_Haber what to the credit side.
// Codes are compared trimmed on both sides, with the code as a bound value.
class ManualCuenta {
public:
    // Reads the row of the code from the table (a checked name); an empty
    // code finds nothing. True when found.
    bool Abrir(const QString& tabla, const QString& codigo);
    // Reads the row of the code from MA_CUENTAS through the session's
    // existence look-up. True when found.
    bool Buscar(const QString& codigo);
    // Releases the row.
    void Cerrar();

    // The account's row is held (anything written goes to it).
    bool TieneFila() const;
    QString Codigo() const { return codigo_; }
    // The row's texts, a Null one as the empty text ("" without a row).
    QString Descripcion() const;
    QString Debe() const;
    QString Haber() const;

    // Writes both texts to the row, an empty one as the empty text (never
    // Null); without a row it writes nothing. When the database refuses the
    // write it throws the DataError, and the row is left as stored: after a
    // change by another operator (3197) it is read again, so that the next
    // write goes over what that operator stored (or finds no row, when the
    // account was removed).
    void Grabar(const QString& debe, const QString& haber);

private:
    QString Texto(const char* columna) const;
    RecordSet rs_;
    QString tabla_;
    QString codigo_;
    bool abierto_ = false;
};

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

    // A stored text as a text box holds it: line breaks as a bare LF.
    static QString EnPantalla(const QString& guardado);
    // A text box's text as it is stored: line breaks as CR LF, the way the
    // suite's other programs read them.
    static QString AGuardar(const QString& enPantalla);
    // The text differs from the row's as last read or written (debe:
    // Manual, else Manual_Haber), both taken as a text box holds them.
    // Without a row nothing differs.
    bool Difiere(bool debe, const QString& enPantalla) const;

    // Writes the texts that differ from the row's, each alone (a text the
    // operator did not change is never written back), an empty one as the
    // empty text (never Null); without a row it writes nothing. When the
    // database refuses the write it throws the DataError, and the row is
    // left as stored: after a change by another operator of a text being
    // written (3197) it is read again, so that the caller can show the
    // stored texts and a later write goes over them only when asked (or
    // finds no row, when the account was removed).
    void Grabar(const QString& debe, const QString& haber);

private:
    QString Texto(const char* columna) const;
    // The row's texts become those the next write is compared with.
    void Leidos();
    QString leidos_[2];
    QVariant crudos_[2]; // the same as stored (Null kept apart from the empty text)
    RecordSet rs_;
    QString tabla_;
    QString codigo_;
    bool abierto_ = false;
};

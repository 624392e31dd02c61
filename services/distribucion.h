#pragma once

#include "porcentaje.h"

#include <QString>
#include <QStringList>
#include <vector>

// One line of a distribution: a cost centre and its percentage, held as
// shown (the code as the cost-centre table spells it, the percentage with a
// decimal comma) and written back whole: the widths below limit typing only.
class Linea {
public:
    static constexpr int AnchoCCosto = 4;
    static constexpr int AnchoPorcentaje = 6;

    QString CCosto() const { return ccosto_; }
    QString Descripcion() const { return descripcion_; }
    QString Porcentaje() const { return porcentaje_; }

    void setCCosto(const QString& v) { ccosto_ = v.trimmed(); }
    void setDescripcion(const QString& v) { descripcion_ = v.trimmed(); }
    void setPorcentaje(const QString& v) { porcentaje_ = v.trimmed(); }
    void clear() { *this = Linea(); }

private:
    QString ccosto_, descripcion_, porcentaje_;
};

// The distribution of one postable account over cost centres and the rules
// that decide what is accepted and what a save writes. It touches no widget:
// the screen shows what it holds and the messages it answers.
//
// Lineas[0] exists but never holds a line; line i is shown in grid row i.
class Distribucion {
public:
    // The checks' messages (empty: the check passed).
    static const QString M1, M2, M3, M4, M5, M6, M7, M8;
    // A percentage that is not a number.
    static const QString NoEsNumero;
    static const QString Tabla; // "MA_CUENTASCCOSTO"

    std::vector<Linea> Lineas{1};

    void Reducir() { Lineas.assign(1, Linea()); }
    // Lineas reaches index at least (existing lines kept).
    void Extender(int indice);
    int Ultima() const { return int(Lineas.size()) - 1; }

    // ---- rules of an edited cell ----
    // An accepted value goes into line fila; a refused one leaves the line as
    // it was. A blank cost centre empties the whole line; a known one takes
    // the code and the description as the cost-centre table spells them.
    QString ValidarCCosto(int fila, const QString& valor);
    // A percentage is a number (NoEsNumero), within 0 to 100 (M6), and the
    // lines' total with it stays within 0 to 100 (M7). It is held as the
    // grid shows it: "12.5" becomes "12,5".
    QString ValidarPorcentaje(int fila, const QString& valor);
    // Exact total of the lines, rounded to six decimals, within 0 to 100;
    // otherwise mensaje is M7.
    bool ValidarSuma(QString& mensaje) const;
    // The same total before a save (M8 otherwise).
    QString ValidarTotal() const;
    // The lines' exact total (an unreadable percentage counts 0).
    porcentaje::Unidades Total() const;
    // Before a save: every cost centre on a line exists (M4) and is on one
    // line only (M5), so a code refused without a message when its cell was
    // left is never written.
    QString ValidarLineas() const;

    // ---- the account ----
    // The account exists (M2) and is postable (M3); empty is M1.
    static QString ValidarCuenta(const QString& cuenta);
    static QString DescripcionCuenta(const QString& cuenta);

    // Reads the stored lines of the account; with none, Lineas keeps what it
    // held and the answer is false. What was read is kept to tell, at save
    // time, whether another operator changed the distribution meanwhile.
    bool Cargar(const QString& cuenta);

    // Replaces the stored lines of the account by those with a cost centre
    // (only deletes them with soloBorrar), in one transaction: everything or
    // nothing is written, and lines equal to those stored are not written
    // at all. The account's row is locked before the stored lines are
    // compared with those read by Cargar, so another operator's save cannot
    // slip between the check and the write. Throws DataError 3197, with a
    // sentence for the operator, when the stored lines are no longer those
    // read or another save held the account longer than EsperaMs; any other
    // database failure as it comes.
    void Grabar(const QString& cuenta, bool soloBorrar);
    // How long a save waits for another one of the same account.
    int EsperaMs = 5000;

    // True when a cost-centre posting of the account has an amount.
    static bool TieneMov(const QString& cuenta);

private:
    // The stored rows as read, one text per row (code, percentage, stamp).
    static QStringList LeerGuardadas(const QString& cuenta);
    // The lines as read (or last saved): a save of the same lines writes nothing.
    bool IgualALoGuardado() const;
    std::vector<Linea> guardadas_;
    QStringList leidas_;
    QString cuentaLeida_;
};

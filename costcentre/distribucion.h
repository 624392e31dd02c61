#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One line of a distribution: a cost centre and its percentage, in fields of
// fixed width. Storing a value cuts it to its field's width; readers get it
// trimmed.
class Linea {
public:
    static constexpr int AnchoCCosto = 4;
    static constexpr int AnchoDescripcion = 50;
    static constexpr int AnchoPorcentaje = 6;

    QString CCosto() const { return ccosto_.trimmed(); }
    QString Descripcion() const { return descripcion_.trimmed(); }
    QString Porcentaje() const { return porcentaje_.trimmed(); }
    // The cost centre as held: blank-filled to its width.
    QString CCostoRelleno() const { return ccosto_.leftJustified(AnchoCCosto, u' '); }

    void setCCosto(const QString& v) { ccosto_ = v.left(AnchoCCosto); }
    void setDescripcion(const QString& v) { descripcion_ = v.left(AnchoDescripcion); }
    void setPorcentaje(const QString& v) { porcentaje_ = v.left(AnchoPorcentaje); }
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
    static const QString Tabla; // "MA_CUENTASCCOSTO"

    std::vector<Linea> Lineas{1};

    void Reducir() { Lineas.assign(1, Linea()); }
    // Lineas reaches index at least (existing lines kept).
    void Extender(int indice);
    int Ultima() const { return int(Lineas.size()) - 1; }

    // ---- rules of an edited cell; they store the value into line fila first ----
    // A blank cost centre empties the whole line; a known one takes the code
    // and the description as the cost-centre table spells them.
    QString ValidarCCosto(int fila, const QString& valor);
    QString ValidarPorcentaje(int fila, const QString& valor);
    // Rounded total (halves to even) within 0 to 100; otherwise mensaje is M7.
    bool ValidarSuma(QString& mensaje) const;
    // Exact total of lines 1 to the last within 0 to 100 (M8 otherwise).
    QString ValidarTotal() const;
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
    // nothing is written. Throws DataError 3197 when the stored lines are no
    // longer those read by Cargar, and any database failure as it comes.
    void Grabar(const QString& cuenta, bool soloBorrar);

    // True when a cost-centre posting of the account has an amount.
    static bool TieneMov(const QString& cuenta);

    // Percentage of a line's text: "." is the only decimal separator.
    static double Valor(const QString& porcentaje);

private:
    // The stored rows as read, one text per row (code, percentage, stamp).
    static QStringList LeerGuardadas(const QString& cuenta);
    QStringList leidas_;
    QString cuentaLeida_;
};

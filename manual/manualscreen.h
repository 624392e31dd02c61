#pragma once

#include "manualcuenta.h"

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class AccountTree;
class MultiLineBox;
class QLabel;
class QModelIndex;
class QPushButton;

// frmMa_ManualCuentas: the account manual. The account tree on the left; on
// the right, what is posted to the debit side and what to the credit side
// of the account on display. Both texts are written as soon as either box
// loses the focus; there is no save command.
class ManualScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManualScreen(QWidget* parent = nullptr);
    ~ManualScreen() override;

    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    void Generar(const QString& tabla);
    void TreeV_NodeClick(const QString& key);
    // Writes both texts to the account on display (nothing without one).
    void txtFields_LostFocus(int index);
    void CmdActualizar_Click();
    void ChkRama_Click();
    void cmdClose_Click();
    // The unload has run: the screen is on its way out and opens no more.
    bool Descargada() const { return descargada_; }
    // The manual screen that is open, if any.
    static ManualScreen* Abierta();

    // ---- screen state ----
    QString NombreTabla;
    ManualCuenta cuenta; // the screen's record set: the account on display

    // ---- controls ----
    QPushButton* cmdClose = nullptr;
    QPushButton* ChkRama = nullptr; // a check box drawn as a button
    QPushButton* CmdActualizar = nullptr;
    QLabel* LblCuenta = nullptr;
    std::vector<MultiLineBox*> txtFields; // 0 debit, 1 credit
    std::array<QLabel*, 2> lblTitulo{};
    AccountTree* TreeV = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void ConectarEventos();
    void MostrarCuenta(const QString& codigo);
    void LlenarArbol();
    // Marks the account on display in the tree without running a node click.
    void MarcarEnArbol(const QString& codigo);
    void NodoActual(const QModelIndex& index);
    // Writes the texts; false when the database refused them (reported, the
    // texts stay in their boxes).
    bool Grabar();
    // Another operator changed the texts being written: the stored ones are
    // on display where this operator changed nothing; where both changed,
    // the operator is asked whether to keep their own text (written next)
    // or take the stored one.
    void ResolverCambioDeOtro(const QString& codigo, const bool cambios[2]);
    // The row was removed meanwhile: tells the operator, whose texts stay.
    void InformarBorrada(const QString& codigo);
    // Texts on screen that differ from the account's stored ones.
    bool HayTextosSinGrabar() const;
    bool descargada_ = false;
    bool grabando_ = false; // a write and its report are running
    bool llenando_ = false; // the tree is being filled or marked from code
};

#pragma once

#include "recordset.h"

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class ActBar;
class NavBar;
class AccountTree;
class FieldBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolBar;
class QAction;
class QButtonGroup;

// FrmMA_CUENTAS: the start-up screen. The account tree on the left, one
// account's record on the right, the action bar on top, the navigation bar
// and the toolbar at the bottom.
class ChartScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChartScreen(QWidget* parent = nullptr);
    ~ChartScreen() override;

    // ---- load, reset and modes (chartscreen.cpp) ----
    void Form_Load();
    void Form_Unload();
    void LimpiarPantalla();
    void InicializarDatos();
    void ModoEdicion(bool editing);

    // ---- tree and row set (charttree.cpp) ----
    void Generar(const QString& tabla);
    void Treev_Estado(bool show);
    void TreeV_NodeClick(const QString& key);
    void TreeV_KeyPress(int key);

    // ---- record display (chartdisplay.cpp) ----
    void AsignarDatos();
    void OptTipoCuenta_Click(int index);
    void CheckBox_Click(QCheckBox* box);

    // ---- validation (chartvalidate.cpp) ----
    void Campo_Valida(int index, FieldBox* box);
    void ConsultarCampo();

    // ---- save and delete (chartsave.cpp) ----
    void ActualizarDatos();
    void EliminarDetalleCash(const QString& code);
    bool ValidaCuentaSubD(const QString& queCuenta);
    struct VistaRango {
        QString rango, vista, tipoVista;
        bool pideVencimiento = false;
    };
    // Sets the outputs that the caller asks for (the others keep their value).
    void ObtieneVistaRangoVto(const QString& cuenta, QString* rango, QString* vista,
                              QString* tipoVista, bool* pideVencimiento);

    // ---- commands (chartcommands.cpp) ----
    void ActBar1_Click(const QString& word);
    void NavBar1_Click(const QString& word);
    void Tbar_ButtonClick(int button); // 1..7
    bool ValidarCampos();

    // ---- companion screens (chartopeners.cpp) ----
    void OpenExtraDataScreen();
    void OpenManualScreen();
    void OpenCostCentreScreen();

    // ---- form-level state ----
    RecordSet rs; // the screen's row set
    bool EsNuevo = false;
    bool SoloBorrar = false;
    bool EsExistente = false;
    bool Grabando = false;
    bool HayError = false;
    bool MostrarArbol = false;
    bool Modificado = false;
    qint16 IndiceCampo = 0;
    QString NombreTabla;
    QString CodigoTecleado; // the code box text without "-"

    // ---- controls ----
    AccountTree* TreeV = nullptr;
    ActBar* ActBar1 = nullptr;
    NavBar* NavBar1 = nullptr;
    QFrame* Frame1 = nullptr;
    std::vector<FieldBox*> txtFields;   // 0 code, 1 description
    std::array<QLabel*, 8> lblTitulo{}; // 0..7 as laid out
    QLabel* LblDV = nullptr;
    std::array<QRadioButton*, 2> OptTipoCuenta{}; // 0 Imputable, 1 Título
    QComboBox* CmbIndices = nullptr;
    QCheckBox* CHKAjustable = nullptr;
    QWidget* Picture1 = nullptr;
    std::array<QRadioButton*, 3> optLibros{};
    QLabel* Label1 = nullptr;
    QCheckBox* ChkBdu = nullptr;
    QCheckBox* ChkBloqueo = nullptr;
    QCheckBox* ChkVto = nullptr;
    QToolBar* Tbar = nullptr;
    std::array<QAction*, 7> TbarButtons{}; // buttons 1..7 at index 0..6

    // ---- small helpers shared by the procedures ----
    // Caret of the code box at the length of its trimmed text, focus on it.
    void FocoEnCodigo();
    // Selects an account type from code; the type rule runs even when the
    // option was selected already, as it does for the operator's click.
    void SeleccionarTipoCuenta(int index);
    // Selects one VAT-book option (-1: none of the three).
    void SeleccionarLibro(int index);
    // Sizes the code box to the session's code structure.
    void AjustarCajaCodigo();
    // The code box holds as many characters as the structure has digits
    // (separators not counted, a selection about to be replaced left out).
    bool CodigoCompleto() const;
    // The CANCELAR question: true when the operator abandons the entry.
    bool ConfirmaAbandono();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls, wiring and key handling (chartscreen.cpp).
    void CrearControles();
    void ConectarEventos();
    bool txtFields_KeyDown(int index, int key);
    void txtFields_GotFocus(int index);
    void txtFields_KeyUp(int index, int key);
    void ConsultarSegunEtiqueta(int index);
    QButtonGroup* grpTipoCuenta = nullptr;
    QButtonGroup* grpLibros = nullptr;
    bool descargada_ = false; // the unload has run
    // While ValidarCampos checks every box: the type and code whose rule
    // passed already, so the next box does not ask the database again.
    std::optional<QString> tipoValidado_;

private:
    // Existence look-up of a typed code (chartvalidate.cpp): replaces the row
    // set, except during a save of an account on display. otherAccount is set
    // when that save meets another existing account (the row set is kept).
    bool LookUpCode(const QString& code, bool& otherAccount);
    // Save helpers (chartsave.cpp).
    struct SaveSteps;
    void EscribirCuenta(SaveSteps& steps);
    void BorrarCuenta(SaveSteps& steps);
    void DarDeBajaEnLugarDeBorrar(const QString& code);
};

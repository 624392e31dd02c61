#pragma once

#include "distribucion.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class ActBar;
class FieldBox;
class Grid;
class QLabel;

// Frmta_asigccosto: the distribution of one postable account over cost
// centres. The account box on top, the lines in a grid below, edited through
// the grid's floating edit box. Not modal: it runs beside the chart screen.
class CostCentreScreen : public QWidget {
    Q_OBJECT
public:
    explicit CostCentreScreen(QWidget* parent = nullptr);
    ~CostCentreScreen() override;

    // The screen already open (not being unloaded), if any.
    static CostCentreScreen* Abierta();
    // The unload has run: the screen is on its way out and opens no more.
    bool Descargada() const { return descargada_; }

    // ---- load, reset and modes (costcentrescreen.cpp) ----
    void Form_Load();
    void Form_Unload();
    void LimpiarPantalla();
    void Generar(const QString& tabla);
    void ModoEdicion(bool editing);

    // ---- grid (costcentregrid.cpp) ----
    struct Columna {
        QString Titulo, Tabla, Campo;
        qint16 Largo = 0;
        bool Editable = false;
    };
    void MsFlex_Inicializa();
    void MostrarLinea(int p);
    void Brw_Propiedades(double columna);
    void EditarCelda(int k);
    void MSFlex_EditKeyCode(int key, int shift = 0);
    // Closes the open edit box as Enter does: its text is checked (a refusal
    // shows its message and keeps the box open with the focus) and, when
    // accepted, shown from the line. True when no box is left open.
    bool CerrarEditor();
    // "Total: 99,99 %" below the grid, marked above 100.
    void MostrarTotal();

    // ---- checks and save (costcentrevalidate.cpp) ----
    void ValidarDato(FieldBox* control, int index, bool mostrar);
    bool ValidarCampos();
    bool ValidarSuma(QString& mensaje) const { return dist.ValidarSuma(mensaje); }
    void Actualizar_Datos();
    bool TieneMov(const QString& cuenta);

    // ---- commands (costcentrecommands.cpp) ----
    void ActBar1_Click(const QString& word);
    void AbrirConsulta();

    // ---- state ----
    bool Menu = false; // at load: the account box starts empty
    QString NombreTabla;
    bool EsNuevo = false;
    bool EsExistente = false;
    bool SoloBorrar = false;
    bool Grabando = false;
    bool HayError = false;
    bool Modificado = false;
    qint16 IndiceCuenta = -2;
    qint16 IndiceEditor = 0;
    qint16 FilaActual = 0;
    Distribucion dist; // Lineas and the rules
    std::vector<Linea>& Lineas = dist.Lineas;
    std::array<Columna, 4> Columnas{};
    // The account whose lines are on display, accepted by the account check:
    // the save and the delete act on it, whatever CuentaActual says by then
    // (another screen may have published another account meanwhile).
    QString CuentaAceptada;

    // ---- controls ----
    ActBar* ActBar1 = nullptr;
    QLabel* Label1 = nullptr;
    std::vector<FieldBox*> txtCuenta; // one member
    QLabel* lblDescripcion = nullptr;
    Grid* FGCCosto = nullptr;
    QLabel* lblTotal = nullptr;
    std::vector<FieldBox*> BrwTxt; // one member: the grid's edit box

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CrearControles();
    void ConectarEventos();
    void txtCuenta_GotFocus(int index);
    bool txtCuenta_KeyDown(int index, int key);
    // Grid and edit-box events (costcentregrid.cpp).
    void FGCCosto_Click();
    void FGCCosto_EnterCell();
    void FGCCosto_GotFocus();
    void FGCCosto_LeaveCell(int row, int col);
    void BrwTxt_GotFocus(int index);
    bool BrwTxt_KeyDown(int index, int key);
    QChar BrwTxt_KeyPress(int index, QChar ch);
    void ConsultarSegunColumna();
    void SiguienteCelda();
    void SiguienteFila();
    void Desplazar();
    std::array<int, 4> AnchosDeColumna() const; // pixels
    // Shows a check's message when asked and records the failure.
    void Fallar(const QString& mensaje, bool mostrar);
    bool descargada_ = false;
    bool cerrandoEditor_ = false; // CerrarEditor moves the focus itself
};

// Runs a command or an event of the screen: a failure ends it with its
// description in a message box ("Aviso al operador").
void CostCentreProtegido(const std::function<void()>& fn);

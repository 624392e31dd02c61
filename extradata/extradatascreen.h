#pragma once

#include "recordset.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <vector>

class ActBar;
class NavBar;
class FieldBox;
class Grid;
class QFrame;
class QLabel;
class QTabWidget;

// frmMA_CUENTASADIC: the additional data of one account (MA_CUENTASADIC):
// address and identity on the first tab, the commercial conditions its
// range's view selects on the second, the custom "P_" columns in a grid on
// the third. It works on the account in CuentaActual when it was loaded.
class ExtraDataScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExtraDataScreen(QWidget* parent = nullptr);
    ~ExtraDataScreen() override;
    // The screen that is open (loaded and not unloaded yet), or none.
    static ExtraDataScreen* Abierta();
    // The unload has run: the screen is on its way out and opens no more.
    bool Descargada() const { return descargada_; }

    // ---- load, reset, display and views (extradatascreen.cpp) ----
    void Form_Load();
    void Form_Unload();
    void Generar(const QString& tabla);
    void LimpiarPantalla();
    void MostrarRegistro();
    void DetalleOn(bool Off);
    void DeterminaVista(const QString& cuenta);
    // The condition of the account lookup: every code inside some range. Its
    // bounds are bound values, appended to binds.
    void Rangos_Adicionales(QString& condicion, QVariantList& binds);

    // ---- checks and lookups (extradatavalidate.cpp) ----
    void Campo_valida(int index, FieldBox* box);
    bool ValidarCampos();
    // The typed numbers of the custom columns read as their columns take them;
    // the first that does not is named and made the current cell.
    bool ValidarPersonalizados();
    void MostrarDescripcion(const QString& campo, QString& mensaje);
    void ConsultarCampo();

    // ---- save and delete (extradatasave.cpp) ----
    void ActualizarDatos();

    // ---- custom fields (extradatagrid.cpp) ----
    void AsignarPersonalizados(Grid* grid, RecordSet& Lrcs);
    // false when the operator chose to leave after a value was refused.
    bool GrabarPersonalizados(Grid* grid, QVariantMap& valores);
    void MsflexGridEdt(Grid* grid, FieldBox* Edt, int KeyAscii);
    void EditKeyCode(Grid* grid, FieldBox* Edt, int KeyCode, int Shift);

    // ---- commands (extradatacommands.cpp) ----
    void ActBar1_Click(const QString& word);
    void NavBar1_Click(const QString& word);

    // ---- form-level state ----
    RecordSet rs;
    QString NombreTabla;
    bool EsNuevo = false;
    bool SoloBorrar = false;
    bool EsExistente = false;
    bool Grabando = false;
    bool HayError = false;
    qint16 IndiceCampo = 0;
    QString Cuenta; // the account the screen was loaded for
    // Per grid row: whether its custom column holds numbers (the decimal
    // separator rule of the cell editor applies only to those).
    std::vector<bool> FilasNumericas;
    // Per grid row: whether the grid edits its custom column (not a flag nor
    // bytes); a column it does not edit is shown and kept as stored.
    std::vector<bool> FilasEditables;
    // What the boxes and the grid's values showed once the account was
    // loaded: a save writes only what differs, and leaving asks when
    // something does.
    QStringList TextosCargados;
    QStringList ValoresCargados;
    // Whether the account's view hid the box (a box on a tab not shown yet is
    // not hidden).
    static bool OcultaPorVista(const QWidget* box);
    // Whether a box or a grid value differs from what was loaded.
    bool HayCambios() const;
    // Leaving the screen: true when nothing differs from what was loaded or
    // the operator confirms leaving the changes.
    bool ConfirmaSalir();

    // ---- controls ----
    ActBar* ActBar1 = nullptr;
    NavBar* NavBar1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLabel* lblTitulo = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* FrmMasDatos = nullptr;
    std::vector<FieldBox*> txtFields;    // 0..19 as in the table's columns
    std::array<QLabel*, 16> lblLabels{}; // captions of tab 0
    std::array<QLabel*, 4> Label1{};     // captions of tab 1: 0, 1 and 3
    std::array<QLabel*, 6> lblDetalle{}; // descriptions of the coded boxes
    Grid* MSFlexGrid1 = nullptr;
    FieldBox* TxtEdit = nullptr; // the grid's cell editor

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CrearControles();
    void ConectarEventos();
    void txtFields_GotFocus(int index);
    bool txtFields_KeyDown(int index, int key);
    void txtFields_RightClick(int index);
    // The grid and its editor (extradatagrid.cpp).
    void ConectarGrilla();
    QChar TxtEdit_KeyPress(QChar ch);
    void TomarCargados();
    // The amount box of index shows its value again in the operator's form;
    // false when it cannot be read, with the conversion message shown when
    // avisar.
    bool ReescribirImporte(int index, bool avisar = true);
    void Borrar();
    bool descargada_ = false;
};

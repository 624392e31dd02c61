#pragma once

#include "recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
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
class QLineEdit;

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
    bool ValidaCuentaSubD(const QString& queCuenta);
    // The additional-data ranges as a save reads them (LeerRangos).
    struct RangoDatosAdic {
        QString desde, hasta, descripcion, vista;
        QVariant pideVencimiento, tipoVista;
    };
    struct RangosDatosAdic {
        std::vector<RangoDatosAdic> rangos;
        QVariant tipoSinVista;
        QVariantList antes;
    };
    // Sets the outputs that the caller asks for (the others keep their value);
    // enRango tells whether any range holds the account. The ranges are read
    // unless the caller read them already (leidos).
    void ObtieneVistaRangoVto(const QString& cuenta, QString* rango, QString* vista,
                              QString* tipoVista, bool* pideVencimiento, bool* enRango = nullptr,
                              const RangosDatosAdic* leidos = nullptr);
    // The additional-data ranges in the order of their lower bound, each with
    // its view's type (Null: no such view), the type of the view whose name is
    // blank (for a code no range holds), and first the values of the scalar
    // expressions `antes`, read in the same statement (their values in binds).
    RangosDatosAdic LeerRangos(const QStringList& antes = {}, QVariantList binds = {});
    // A save's check of a postable code (CheckPostableCode): its parent's type
    // is read with whether accounts lie below the code and with the ranges, in
    // one statement, kept in lecturaGrabacion_ for the write.
    bool VerificarImputable(const QString& text, QString& message);

    // ---- commands (chartcommands.cpp) ----
    void ActBar1_Click(const QString& word);
    void NavBar1_Click(const QString& word);
    void Tbar_ButtonClick(int button); // 1..7
    bool ValidarCampos();

    // ---- companion screens (chartopeners.cpp) ----
    void OpenExtraDataScreen();
    void OpenManualScreen();
    void OpenCostCentreScreen();

    // ---- browsing the chart (chartbrowse.cpp) ----
    // What the record's controls hold, to tell whether the operator changed
    // anything since the account (or the empty record) was put on display.
    struct Registro {
        QStringList textos; // the field boxes
        bool titulo = false, ajustable = false, bloqueo = false, bdu = false;
        int indice = 0, libro = -1;
        bool operator==(const Registro&) const = default;
    };
    Registro LeerPantalla() const;
    void RecordarPantalla();
    // Something typed differs from what was put on display.
    bool HayCambios() const;
    // Shows the account of that code in full: to edit it (as confirming its
    // code does) or to look at it in browse mode. False when it does not exist.
    bool MostrarCuenta(const QString& code, bool editar);
    // The find box of FILTRAR: opens it; the search shows the matching
    // accounts and the titles above them; Escape gives the whole tree back.
    void AbrirBusqueda();
    void Buscar(const QString& text);
    void CerrarBusqueda();
    bool TreeFiltrado() const { return arbolFiltrado_; }
    // The lowest free code one level below the title whose code the box holds
    // (or, with nothing typed, debajoDe or the title selected in the tree):
    // formatted and selected in the code box. Says so when that level is
    // full, and, when avisar is set, when there is no title to propose below.
    void ProponerCodigoLibre(bool avisar = true, const QString& debajoDe = {});
    // The tree highlights the account of that code, its branch opened, or
    // nothing for an empty code or one it does not hold: the account the
    // record shows, set wherever the record changes.
    void SeguirArbol(const QString& code);
    // Lays the screen out for its size: the tree and the record share the
    // width at the splitter; the name box, the tree and the bars follow it.
    void Acomodar();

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
    QWidget* Divisor = nullptr;            // the handle between the tree and the record
    QLineEdit* txtBuscar = nullptr;        // the find box above the tree
    QLabel* LblBaja = nullptr;             // shown while a dropped account is on display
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
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls, wiring and key handling (chartscreen.cpp).
    void CrearControles();
    void ConectarEventos();
    bool txtFields_KeyDown(int index, int key);
    void txtFields_GotFocus(int index);
    void txtFields_KeyUp(int index, int key);
    void ConsultarSegunEtiqueta(int index);
    bool MoverEnGrupo(QRadioButton* opcion, int key);
    void TabEnGrupo(QButtonGroup* grupo);
    QButtonGroup* grpTipoCuenta = nullptr;
    QButtonGroup* grpLibros = nullptr;
    bool descargada_ = false; // the unload has run
    // While ValidarCampos checks every box: the type and code whose rule
    // passed already, so the next box does not ask the database again.
    std::optional<QString> tipoValidado_;
    // What a save's pass over the boxes read with a postable code's parent
    // type, for the write to use instead of asking again (VerificarImputable).
    struct LecturaGrabacion {
        QString codigo;
        bool nivelInferior = false; // accounts lie below the code
        RangosDatosAdic rangos;
    };
    std::optional<LecturaGrabacion> lecturaGrabacion_;
    // The code that the code box's check last accepted for the entry, and
    // what the record held when it was put on display.
    QString codigoAceptado_;
    Registro registroMostrado_;
    QString codigoMostrado_; // the account the record shows, as SeguirArbol took it
    bool arbolFiltrado_ = false;
    // The tree's share of the window's width in ten-thousandths: the operator sets it
    // by dragging the divider, and the tree grows and shrinks with the window.
    int partesArbol_ = 0;
    // The size the program gave the window last; once the operator makes it
    // another, showing or hiding the tree keeps the operator's.
    QSize tamanoPropio_;
    bool redimensionada_ = false;
    bool acomodando_ = false;   // the program itself is sizing the window
    bool anchoElegido_ = false; // the tree's share came from the INI file or the divider

public:
    // The tree's width at the window's present width (the record keeps its room).
    int AnchoArbol() const;
    void FijarAnchoArbol(int pixels);
    // The window's size for the program's own layout changes (not the operator's).
    void TamanoPropio(const QSize& size);

private:
    void TreeV_Current(const QString& key);

private:
    // Existence look-up of a typed code (chartvalidate.cpp): replaces the row
    // set, except during a save of an account on display. otherAccount is set
    // when that save meets another existing account (the row set is kept).
    bool LookUpCode(const QString& code, bool& otherAccount);
    // Save helpers (chartsave.cpp): each hands one request to the writer.
    void EscribirCuenta();
    void BorrarCuenta();
};

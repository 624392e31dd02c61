/*
 * Builds the window that distributes one account over cost centres, wires its controls to the grid
 * and check handlers, and runs its load, reset, unload and edit-mode switching. The constructor
 * creates the controls and connects their events; Form_Load then runs its steps in order and stops
 * at the first one that fails. An accepted account turns edit mode on, which puts the grid on row
 * 1, "C. Costo" and opens the edit box there. Closing asks first while something is modified, and
 * the unload runs once, guarded by descargada_.
 */
#include "costcentrescreen.h"

#include "bars.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "prepararventana.h"
#include "session.h"
#include "sessioninfo.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>

namespace {

// Every position on this screen is given in twips and placed through TwipsRect.
void Ubicar(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

} // namespace

// Only exceptions derived from std::exception are caught and shown; anything else passes on to the
// caller.
void CostCentreProtegido(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgIcon::Critical, MsgButtons::Ok,
               QStringLiteral("Aviso al operador"));
    }
}

CostCentreScreen::CostCentreScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Frmta_asigccosto"));
    setWindowTitle(QStringLiteral("Actualización de Centros de Costos"));
    // Twips, as for every control below.
    resize(Twips(6405), Twips(3825));
    QFont letra = font();
    letra.setPointSize(8);
    setFont(letra);
    CrearControles();
    ConectarEventos();
}

CostCentreScreen::~CostCentreScreen() = default;

CostCentreScreen* CostCentreScreen::Abierta() {
    return OpenScreen<CostCentreScreen>();
}

void CostCentreScreen::CrearControles() {
    // The account box first: it leads the focus chain.
    Label1 = new QLabel(QStringLiteral("Cuenta"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrita = font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    // Up to the account box, so that the bold caption shows whole.
    Ubicar(Label1, 0, 720, 825, 255);

    auto* cuenta = new FieldBox(this);
    cuenta->setObjectName(QStringLiteral("txtCuenta(0)"));
    cuenta->setTag(QStringLiteral("ma_cuentas"));
    cuenta->setDataField(QStringLiteral("codigo"));
    cuenta->setToolTip(QStringLiteral("Cuenta"));
    Ubicar(cuenta, 840, 720, 1695, 285);
    // txtCuenta holds this one box, and the loops in ConectarEventos and ValidarCampos run over
    // it.
    txtCuenta = {cuenta};

    // Shows the account's description once the account is checked; LimpiarPantalla clears it.
    lblDescripcion = new QLabel(QStringLiteral("..."), this);
    lblDescripcion->setObjectName(QStringLiteral("lblDescripcion"));
    lblDescripcion->setAutoFillBackground(true);
    QPalette amarillo = lblDescripcion->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 192));
    lblDescripcion->setPalette(amarillo);
    lblDescripcion->setWordWrap(true);
    lblDescripcion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Ubicar(lblDescripcion, 2685, 720, 3525, 435);

    FGCCosto = new Grid(this);
    FGCCosto->setObjectName(QStringLiteral("FGCCosto"));
    // The total of the lines below the grid, which gives up its last row's height.
    Ubicar(FGCCosto, 0, 1200, 6375, 2235);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ubicar(lblTotal, 0, 3465, 6255, 300);
    // The edit box belongs to the grid and is reached only as BrwTxt[0], which every grid handler
    // uses.
    FieldBox* editor = FGCCosto->editor();
    editor->setObjectName(QStringLiteral("BrwTxt(0)"));
    editor->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    BrwTxt = {editor};

    ActBar1 = new ActBar(this);
    ActBar1->setObjectName(QStringLiteral("ActBar1"));
    Ubicar(ActBar1, 0, 0, 6375, 735);
    // Tab goes from the account box straight to the grid, skipping the edit box.
    setTabOrder(cuenta, FGCCosto);
}

void CostCentreScreen::ConectarEventos() {
    // Every key the preview passes on reaches the command bar first.
    InstallKeyPreview(this, [this](int key) { ActBar1->KeyDown(key); });
    connect(ActBar1, &ActBar::Click, this, &CostCentreScreen::ActBar1_Click);

    for (int i = 0; i < int(txtCuenta.size()); ++i) {
        FieldBox* box = txtCuenta[size_t(i)];
        connect(box, &FieldBox::focused, this, [this, i] { txtCuenta_GotFocus(i); });
        // keyDown and keyPress are callbacks set on the box, not signals, and each is bound to its
        // box's index i.
        box->keyDown = [this, i](int key) { return txtCuenta_KeyDown(i, key); };
        connect(box, &FieldBox::rightClicked, this, [this] { AbrirConsulta(); });
    }

    // A click on the grid while the edit box is open checks the box first.
    FGCCosto->viewport()->installEventFilter(this);
    // Each grid event runs inside CostCentreProtegido, so a std::exception in a handler ends as a
    // message box and does not leave the slot.
    connect(FGCCosto, &QTableWidget::cellClicked, this,
            [this] { CostCentreProtegido([this] { FGCCosto_Click(); }); });
    // 32 is not above 32, so EditarCelda counts nothing as typed and opens the box on the cell's
    // stored text.
    connect(FGCCosto, &QTableWidget::cellDoubleClicked, this,
            [this] { CostCentreProtegido([this] { EditarCelda(32); }); });
    connect(FGCCosto, &Grid::enterCell, this,
            [this] { CostCentreProtegido([this] { FGCCosto_EnterCell(); }); });
    connect(FGCCosto, &Grid::leaveCell, this, [this](int row, int col) {
        CostCentreProtegido([this, row, col] { FGCCosto_LeaveCell(row, col); });
    });
    connect(FGCCosto, &Grid::gotFocus, this,
            [this] { CostCentreProtegido([this] { FGCCosto_GotFocus(); }); });
    connect(FGCCosto, &Grid::characterTyped, this,
            [this](QChar ch) { CostCentreProtegido([this, ch] { EditarCelda(ch.unicode()); }); });

    for (int i = 0; i < int(BrwTxt.size()); ++i) {
        FieldBox* box = BrwTxt[size_t(i)];
        connect(box, &FieldBox::focused, this, [this, i] { BrwTxt_GotFocus(i); });
        box->keyDown = [this, i](int key) { return BrwTxt_KeyDown(i, key); };
        box->keyPress = [this, i](QChar ch) { return BrwTxt_KeyPress(i, ch); };
        connect(box, &FieldBox::rightClicked, this, [this] { AbrirConsulta(); });
    }
}

// ---- load and unload ----

void CostCentreScreen::Form_Load() {
    ErrorSteps steps(QStringLiteral("Form_Load"));
    const std::function<void()> pasos[] = {
        [this] {
            // A step that fails ends the load, and the steps after it do not run.
            ErrorReporter::instance().PlaceForm(this, 0);
            PrepararVentana(this);
        },
        [this] {
            // NombreTabla is later handed to Generar and to FieldTools::SizeFields.
            NombreTabla = Distribucion::Tabla;
            setWindowTitle(QStringLiteral("Actualización de Centros de Costos"));
        },
        [this] { LimpiarPantalla(); },
        [this] { txtCuenta[0]->setText(Menu ? QString() : CuentaActual); },
        [this] { Generar(NombreTabla); },
        [this] { FieldTools::instance().SizeFields(BrwTxt, NombreTabla); },
        [this] { lblDescripcion->setText(Distribucion::DescripcionCuenta(CuentaActual)); },
        [this] {
            // These commands stay off until the account check turns edit mode on.
            for (const char* w : {"NUEVO", "BORRAR", "GRABAR", "REPORTE"})
                ActBar1->setCommandEnabled(QString::fromLatin1(w), false);
            // The listing of every distribution is this screen's; the chart
            // report is the additional-data screen's.
            ActBar1->setCommandEnabled(QStringLiteral("PLANILLA"), true);
        },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// Every step is attempted and nothing is reported.
void CostCentreScreen::Form_Unload() {
    if (descargada_)
        return;
    // The flag is set before anything else, so a second call returns at once.
    descargada_ = true;
    try {
        hide();
    } catch (...) {
    }
    CuentaActual.clear();
    // The screen is deleted only once control returns to the event loop.
    deleteLater();
}

// Closing the window with a distribution being edited asks first, as
// CANCELAR does; CERRAR itself is only offered while nothing is edited.
void CostCentreScreen::closeEvent(QCloseEvent* e) {
    // The question is asked only while Modificado is set; any answer but Yes, No by default,
    // ignores the close and leaves the window open.
    if (!descargada_ && Modificado &&
        MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"), MsgIcon::Exclamation,
               MsgButtons::YesNo, QStringLiteral("Atención!!!"), MsgAnswer::No) != MsgAnswer::Yes) {
        e->ignore();
        return;
    }
    e->accept();
    // Cleared so that nothing asks again during the unload.
    Modificado = false;
    Form_Unload();
}

// ---- reset, load of the lines, modes ----

void CostCentreScreen::LimpiarPantalla() {
    try {
        EsNuevo = false;
        SoloBorrar = false;
        EsExistente = false;
        Grabando = false;
        FieldTools::instance().ClearForm(this);
        // The lines are cut back before the grid is rebuilt with its heading and 19 empty rows.
        dist.Reducir();
        MsFlex_Inicializa();
        ModoEdicion(false);
        txtCuenta[0]->setText(QString());
        lblDescripcion->clear(); // no account, no name
        MostrarTotal();
        txtCuenta[0]->setFocus();
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgIcon::Critical, MsgButtons::Ok,
               QStringLiteral("AVISO AL OPERADOR"));
    }
}

void CostCentreScreen::Generar(const QString&) {
    // During a save nothing is reloaded, so the lines being written stay as they are.
    if (Grabando)
        return;
    bool hay = false;
    // A load that fails leaves EsNuevo, EsExistente and SoloBorrar as they were.
    if (!ErrorSteps(QStringLiteral("Generar")).run([&] { hay = dist.Cargar(CuentaActual); }))
        return;
    EsNuevo = !hay;
    EsExistente = hay;
    SoloBorrar = false;
    // For example, an account with three stored lines sets EsExistente and shows rows 1 to 3 and
    // the total; an account with none sets EsNuevo and keeps the empty grid.
    if (!hay)
        return;
    for (int n = 1; n <= dist.Ultima(); ++n)
        MostrarLinea(n);
    MostrarTotal();
}

void CostCentreScreen::MostrarTotal() {
    const porcentaje::Unidades total = dist.Total();
    // A total outside 0 to 100 gets a note and is drawn red and bold.
    const bool excede = !porcentaje::TotalEnRango(total);
    lblTotal->setText(QStringLiteral("Total: %1 %").arg(porcentaje::MostrarTotal(total)) +
                      (excede ? QStringLiteral("  (fuera de 0 a 100)") : QString()));
    // The palette and font are taken from the window each time, so a total back in range loses its
    // red and bold.
    QPalette paleta = palette();
    if (excede)
        paleta.setColor(QPalette::WindowText, Qt::red);
    lblTotal->setPalette(paleta);
    QFont letra = font();
    letra.setBold(excede);
    lblTotal->setFont(letra);
}

void CostCentreScreen::ModoEdicion(bool editing) {
    for (FieldBox* box : txtCuenta)
        box->setEnabled(!editing);
    ActBar1->setCommandEnabled(QStringLiteral("NUEVO"), !editing);
    ActBar1->setCommandEnabled(QStringLiteral("GRABAR"), editing);
    ActBar1->setCommandEnabled(QStringLiteral("CANCELAR"), editing);
    ActBar1->setCommandEnabled(QStringLiteral("CERRAR"), !editing);
    // BORRAR is offered only for a distribution that already exists.
    ActBar1->setCommandEnabled(QStringLiteral("BORRAR"), editing && !EsNuevo);
    if (!editing)
        return;
    FGCCosto->setCell(1, 1);
    // If FilaActual still differs from the row after setCell, the cell-entry handler is run here
    // by hand.
    if (FilaActual != FGCCosto->row())
        FGCCosto_EnterCell();
    MostrarLinea(1);
    EditarCelda(32);
}

// ---- the account box ----

void CostCentreScreen::txtCuenta_GotFocus(int index) {
    // -2 marks that the account box, not the grid's edit box, holds the focus.
    IndiceEditor = -2;
    IndiceCuenta = qint16(index);
    // The box's tag is "ma_cuentas", so CONSULTAR is offered while the account box has the focus.
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"),
                               !txtCuenta[size_t(index)]->tag().trimmed().isEmpty());
}

// A move key checks the account; it moves on only by the check's own doing
// (an accepted account opens the grid's edit box).
bool CostCentreScreen::txtCuenta_KeyDown(int index, int key) {
    // Keys that are not move keys are left to the box.
    if (!FieldTools::instance().IsMoveKey(key))
        return false;
    // A move key is always consumed, whether the check passes or fails.
    CostCentreProtegido([&] { ValidarDato(txtCuenta[size_t(index)], index, true); });
    return true;
}

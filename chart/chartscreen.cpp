#include "chartscreen.h"

#include "accounttree.h"
#include "bars.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "historyview.h"
#include "inistore.h"
#include "prepararventana.h"
#include "session.h"
#include "startup.h"
#include "systemparams.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

static void registerChartResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(chart);
        return true;
    }();
    (void)registered;
}

namespace {

const QString kIni = QStringLiteral("KT410.INI");
// Characters of a stored code (the column's size): the code box takes at
// least as many, besides the separators.
constexpr int kLargoCodigo = 15;
const QString kClaveArbol = QStringLiteral("Mostrar Treeview");
// The tree's share of the window's width, in ten-thousandths, as the operator left the divider.
const QString kClaveAncho = QStringLiteral("Ancho Treeview");
// The window's size in pixels, once the operator has sized it.
const QString kClaveVentana = QStringLiteral("Ventana");

// The handle between the tree and the record: dragged sideways, it hands the
// tree's new width to moved.
class DivisorArbol : public QWidget {
public:
    DivisorArbol(QWidget* parent, std::function<int()> width, std::function<void(int)> moved)
        : QWidget(parent), width_(std::move(width)), moved_(std::move(moved)) {
        setCursor(Qt::SplitHCursor);
        setToolTip(QStringLiteral("Arrastre para repartir el ancho entre el árbol y la cuenta"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        from_ = int(e->globalPosition().x());
        start_ = width_();
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton)
            moved_(start_ + int(e->globalPosition().x()) - from_);
    }

private:
    std::function<int()> width_;
    std::function<void(int)> moved_;
    int from_ = 0;
    int start_ = 0;
};

void Ubicar(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

QLabel* Etiqueta(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    Ubicar(label, left, top, width, height);
    return label;
}

// The stored "Mostrar Treeview" text: "True" or "False" (any case), or a
// number (non-zero is true). Anything else is refused so that the load reports it.
bool TextoABooleano(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    throw std::invalid_argument(
        QStringLiteral("El valor \"%1\" de la clave \"%2\" de %3 no es True ni False")
            .arg(text, kClaveArbol, kIni)
            .toStdString());
}

// Runs an event handler of the screen under ReportError, so that no failure
// leaves through Qt's event loop.
void Protegido(const char* procedure, const std::function<void()>& fn) {
    ErrorSteps(QString::fromLatin1(procedure)).run(fn);
}

} // namespace

ChartScreen::ChartScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FrmMA_CUENTAS"));
    setWindowTitle(QStringLiteral("Actualización Plan General de Cuentas"));
    // The size the tree's toggle gives the screen, so that showing and hiding
    // the tree never changes it, and tall enough for the navigation bar.
    TamanoPropio(QSize(Twips(9480), Twips(3885)));
    setMinimumSize(Twips(6480), Twips(3885));
    UseScreenFont(this);
    CrearControles();
    ConectarEventos();
}

ChartScreen::~ChartScreen() = default;

void ChartScreen::CrearControles() {
    // The record first: its controls lead the focus chain, the code box first.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Ubicar(Frame1, 3000, 720, 6375, 2415);

    lblTitulo[0] = Etiqueta(Frame1, QStringLiteral("Código...........:"), 120, 240, 1335, 255);
    auto* codigo = new FieldBox(Frame1);
    codigo->setObjectName(QStringLiteral("txtFields(0)"));
    codigo->setDataField(QStringLiteral("Codigo"));
    codigo->setTag(QStringLiteral("MA_CUENTAS"));
    codigo->setMaxLength(kLargoCodigo);
    // The box's name in messages is its tooltip's first line.
    codigo->setToolTip(
        QStringLiteral("Código\nF4: próximo código libre debajo de la cuenta Título\n"
                       "Ctrl+H: historial de la cuenta en pantalla"));
    Ubicar(codigo, 1680, 240, 2175, 285);
    LblBaja = Etiqueta(Frame1, QStringLiteral("CUENTA DADA DE BAJA"), 3960, 0, 2295, 240);
    LblBaja->setObjectName(QStringLiteral("LblBaja"));
    LblBaja->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LblBaja->hide();
    lblTitulo[5] = Etiqueta(Frame1, QStringLiteral("Dígito Verificador"), 3960, 240, 1575, 255);
    LblDV = Etiqueta(Frame1, QStringLiteral("0"), 5640, 240, 615, 255);
    LblDV->setObjectName(QStringLiteral("LblDV"));
    LblDV->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LblDV->setAlignment(Qt::AlignCenter);

    lblTitulo[1] = Etiqueta(Frame1, QStringLiteral("Nombre..........:"), 120, 600, 1455, 255);
    auto* nombre = new FieldBox(Frame1);
    nombre->setObjectName(QStringLiteral("txtFields(1)"));
    nombre->setDataField(QStringLiteral("DESCRIPCION"));
    nombre->setMaxLength(30);
    nombre->setToolTip(QStringLiteral("Nombre"));
    Ubicar(nombre, 1680, 600, 4575, 285);
    txtFields = {codigo, nombre};

    lblTitulo[3] = Etiqueta(Frame1, QStringLiteral("Tipo de Cuenta"), 120, 960, 1335, 255);
    OptTipoCuenta[1] = new QRadioButton(QStringLiteral("Título"), Frame1);
    OptTipoCuenta[1]->setObjectName(QStringLiteral("OptTipoCuenta(1)"));
    Ubicar(OptTipoCuenta[1], 1680, 960, 1095, 255);
    OptTipoCuenta[0] = new QRadioButton(QStringLiteral("Imputable"), Frame1);
    OptTipoCuenta[0]->setObjectName(QStringLiteral("OptTipoCuenta(0)"));
    Ubicar(OptTipoCuenta[0], 2760, 960, 1095, 255);
    grpTipoCuenta = new QButtonGroup(this);
    grpTipoCuenta->addButton(OptTipoCuenta[0], 0);
    grpTipoCuenta->addButton(OptTipoCuenta[1], 1);

    lblTitulo[4] = Etiqueta(Frame1, QStringLiteral("Indice Utilizado"), 4440, 960, 1455, 255);
    lblTitulo[2] = Etiqueta(Frame1, QStringLiteral("Ajustable"), 120, 1320, 1335, 255);
    CHKAjustable = new QCheckBox(QStringLiteral("No"), Frame1);
    CHKAjustable->setObjectName(QStringLiteral("CHKAjustable"));
    Ubicar(CHKAjustable, 1680, 1320, 735, 255);
    CmbIndices = new QComboBox(Frame1);
    CmbIndices->setObjectName(QStringLiteral("CmbIndices"));
    Ubicar(CmbIndices, 4320, 1200, 1935, 315);

    // The three VAT-book options may all be unselected, which an exclusive
    // group only allows while its exclusivity is switched off (SeleccionarLibro).
    Picture1 = new QWidget(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Ubicar(Picture1, 2760, 1440, 3255, 855);
    optLibros[0] = new QRadioButton(QStringLiteral("Ningún Libro de I.V.A."), Picture1);
    Ubicar(optLibros[0], 0, 120, 1935, 255);
    optLibros[1] = new QRadioButton(QStringLiteral("Asignar a Libro de I.V.A. Compras"), Picture1);
    Ubicar(optLibros[1], 0, 360, 3615, 255);
    optLibros[2] = new QRadioButton(QStringLiteral("Asignar a Libro de I.V.A. Ventas"), Picture1);
    Ubicar(optLibros[2], 0, 600, 3015, 255);
    // The two book options carry the name of the flag column they stand for.
    optLibros[1]->setProperty("tag", QStringLiteral("Libro_Iva_Compras"));
    optLibros[2]->setProperty("tag", QStringLiteral("Libro_Iva_Ventas"));
    grpLibros = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optLibros[i]->setObjectName(QStringLiteral("optLibros(%1)").arg(i));
        grpLibros->addButton(optLibros[i], i);
    }

    Label1 = Etiqueta(Frame1, QStringLiteral("Bienes de Uso"), 120, 1560, 1335, 255);
    ChkBdu = new QCheckBox(QStringLiteral("No"), Frame1);
    ChkBdu->setObjectName(QStringLiteral("ChkBdu"));
    Ubicar(ChkBdu, 1680, 1560, 735, 255);
    lblTitulo[7] = Etiqueta(Frame1, QStringLiteral("Bloqueo"), 120, 1800, 1335, 255);
    ChkBloqueo = new QCheckBox(QStringLiteral("No"), Frame1);
    ChkBloqueo->setObjectName(QStringLiteral("ChkBloqueo"));
    Ubicar(ChkBloqueo, 1680, 1800, 855, 255);
    lblTitulo[6] = Etiqueta(Frame1, QStringLiteral("Vencimiento"), 120, 2040, 1335, 255);
    ChkVto = new QCheckBox(QStringLiteral("No"), Frame1);
    ChkVto->setObjectName(QStringLiteral("ChkVto"));
    Ubicar(ChkVto, 1680, 2040, 855, 255);
    for (size_t i = 0; i < lblTitulo.size(); ++i)
        lblTitulo[i]->setObjectName(QStringLiteral("lblTitulo(%1)").arg(i));
    Label1->setObjectName(QStringLiteral("Label1"));

    QWidget* orden[] = {codigo,       nombre,     OptTipoCuenta[1], OptTipoCuenta[0],
                        CHKAjustable, CmbIndices, optLibros[0],     optLibros[1],
                        optLibros[2], ChkBdu,     ChkBloqueo,       ChkVto};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    TreeV = new AccountTree(this);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    // The tree browses with the arrows; a typed character goes to the code box.
    TreeV->setPassKeys(false);
    Ubicar(TreeV, 0, 0, 2895, 3135);
    partesArbol_ = int(std::lround(TreeV->width() * 10000.0 / width()));
    Divisor = new DivisorArbol(
        this, [this] { return AnchoArbol(); }, [this](int w) { FijarAnchoArbol(w); });
    Divisor->setObjectName(QStringLiteral("Divisor"));
    Ubicar(Divisor, 2895, 0, 105, 3135);
    txtBuscar = new QLineEdit(this);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar->setPlaceholderText(QStringLiteral("Buscar nombre o código"));
    txtBuscar->setToolTip(QStringLiteral(
        "Parte del nombre o del código; Enter busca, Escape vuelve al árbol completo"));
    txtBuscar->setClearButtonEnabled(true);
    txtBuscar->hide();

    ActBar1 = new ActBar(this);
    ActBar1->setObjectName(QStringLiteral("ActBar1"));
    Ubicar(ActBar1, 3000, 0, 6375, 735);
    // Stored switched off with the layout; this screen never offers them.
    ActBar1->setCommandEnabled(QStringLiteral("PLANILLA"), false);
    ActBar1->setCommandEnabled(QStringLiteral("REPORTE"), false);

    NavBar1 = new NavBar(this);
    NavBar1->setObjectName(QStringLiteral("NavBar1"));
    Ubicar(NavBar1, 0, 3120, 9480, 495);

    // Created last so that it lies over the navigation bar it overlaps.
    registerChartResources();
    Tbar = new QToolBar(this);
    Tbar->setObjectName(QStringLiteral("Tbar"));
    Tbar->setMovable(false);
    Tbar->setFloatable(false);
    Tbar->setIconSize(QSize(16, 16));
    Tbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Ubicar(Tbar, 6720, 3120, 2655, 420);
    struct Boton {
        const char* texto; // the button's identifier
        const char* ayuda;
        const char* imagen;
    };
    static const Boton botones[7] = {
        {"Actualizar Jerarquías de Cuentas", "Actualizar el árbol de cuentas",
         ":/chart/refresh.png"},
        {"Datos Adicionales", "Datos adicionales de la cuenta", ":/chart/extradata.png"},
        {"Manual de Cuentas", "Manual de la cuenta", ":/chart/manual.png"},
        {"Centros de Costos", "Distribución por centros de costos", ":/chart/costcentre.png"},
        {"Jerarquías de Cuentas", "Ver las jerarquías del plan de cuentas",
         ":/chart/hierarchy.png"},
        {"Adjuntar Jerarquías ", "Mostrar u ocultar el árbol de cuentas", ":/chart/tree.png"},
        {"Actualizar Cash Flow", "Actualizar la estructura de Cash-Flow", ":/chart/cashflow.png"},
    };
    for (int n = 0; n < 7; ++n) {
        QAction* a = Tbar->addAction(QIcon(QString::fromLatin1(botones[n].imagen)),
                                     QString::fromUtf8(botones[n].texto));
        // Ctrl and the button's number reach it from the keyboard; a hidden or
        // disabled button's key does nothing.
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n)));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(
            QStringLiteral("%1 (Ctrl+%2)").arg(QString::fromUtf8(botones[n].ayuda)).arg(n + 1));
        TbarButtons[n] = a;
    }
    TbarButtons[5]->setCheckable(true);

    codigo->setFocus();
}

void ChartScreen::ConectarEventos() {
    InstallKeyPreview(this, [this](int key) { ActBar1->KeyDown(key); });
    connect(ActBar1, &ActBar::Click, this, &ChartScreen::ActBar1_Click);
    connect(NavBar1, &NavBar::Click, this, &ChartScreen::NavBar1_Click);
    // triggered comes from the operator only: pressing button 6 from code
    // (at load) runs no command.
    for (int n = 0; n < 7; ++n)
        connect(TbarButtons[n], &QAction::triggered, this, [this, n] { Tbar_ButtonClick(n + 1); });

    for (int i = 0; i < int(txtFields.size()); ++i) {
        FieldBox* box = txtFields[i];
        connect(box, &FieldBox::focused, this, [this, i] { txtFields_GotFocus(i); });
        box->keyDown = [this, i](int key) { return txtFields_KeyDown(i, key); };
        box->keyPress = [this, i](QChar ch) {
            const QChar tecla(char16_t(AjustarTecla(ch.unicode())));
            // A code takes as many characters as the structure has digits;
            // the separators come on top.
            if (i == 0 && tecla != u'-' && CodigoCompleto())
                return QChar();
            return tecla;
        };
    }
    txtFields[0]->keyUp = [this](int key, const QString&) { txtFields_KeyUp(0, key); };

    CmbIndices->installEventFilter(this);
    for (QRadioButton* o : OptTipoCuenta)
        o->installEventFilter(this);
    for (QRadioButton* o : optLibros)
        o->installEventFilter(this);
    TreeV->installEventFilter(this);
    connect(TreeV, &AccountTree::nodeClicked, this, [this](const QString& key) {
        Protegido("TreeV_NodeClick", [&] { TreeV_NodeClick(key); });
    });
    connect(TreeV, &AccountTree::currentMoved, this, [this](const QString& key) {
        Protegido("TreeV_NodeClick", [&] { TreeV_NodeClick(key); });
    });
    txtBuscar->installEventFilter(this);
    connect(txtBuscar, &QLineEdit::returnPressed, this,
            [this] { Protegido("Buscar", [&] { Buscar(txtBuscar->text()); }); });

    // Keys of the screen's own: the next free code, and the navigation bar's
    // commands (which a line edit does not take for itself).
    auto tecla = [this](QKeySequence key, std::function<void()> fn) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(fn));
    };
    tecla(QKeySequence(Qt::CTRL | Qt::Key_T), [this] {
        Protegido("TreeV_Estado", [&] {
            if (!MostrarArbol) {
                TbarButtons[5]->setChecked(true);
                Treev_Estado(true);
            }
            // The highlight stays on the account on display, or on none: the
            // first arrow then goes to the first node.
            TreeV->setFocus();
        });
    });
    tecla(QKeySequence(Qt::Key_F4),
          [this] { Protegido("ProponerCodigoLibre", [&] { ProponerCodigoLibre(); }); });
    tecla(QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        Protegido("Historial", [&] {
            ShowAccountHistory(
                History::text(History::rowValues(rs).value(QStringLiteral("CODIGO"))));
        });
    });
    const std::pair<QKeyCombination, const char*> navegacion[] = {
        {Qt::ALT | Qt::Key_Home, "PRIMERO"},       {Qt::ALT | Qt::Key_PageUp, "ANTERIOR"},
        {Qt::ALT | Qt::Key_PageDown, "SIGUIENTE"}, {Qt::ALT | Qt::Key_End, "ULTIMO"},
        {Qt::CTRL | Qt::Key_F, "FILTRAR"},
    };
    for (const auto& [key, word] : navegacion) {
        tecla(QKeySequence(key), [this, word = QString::fromLatin1(word)] {
            if (NavBar1->isEnabled() && NavBar1->isVisible())
                NavBar1_Click(word);
        });
        NavBar1->setCommandKey(QString::fromLatin1(word), QKeySequence(key));
    }

    for (QCheckBox* box : {CHKAjustable, ChkBloqueo, ChkBdu})
        connect(box, &QCheckBox::stateChanged, this, [this, box] { CheckBox_Click(box); });
    connect(grpTipoCuenta, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            OptTipoCuenta_Click(id);
        TabEnGrupo(grpTipoCuenta);
    });
    connect(grpLibros, &QButtonGroup::idToggled, this, [this] { TabEnGrupo(grpLibros); });
    TabEnGrupo(grpTipoCuenta);
    TabEnGrupo(grpLibros);
}

// Tab reaches an option group at its chosen option (the first one while none
// is), so the focus frame never sits on an option that is not the chosen one;
// the arrows move within the group.
void ChartScreen::TabEnGrupo(QButtonGroup* grupo) {
    QAbstractButton* destino = grupo->checkedButton();
    if (!destino && !grupo->buttons().isEmpty())
        destino = grupo->buttons().first();
    for (QAbstractButton* b : grupo->buttons())
        b->setFocusPolicy(b == destino ? Qt::StrongFocus : Qt::ClickFocus);
}

// ---- load and unload ----

void ChartScreen::Form_Load() {
    auto& params = SystemParams::instance();
    ErrorSteps steps(QStringLiteral("Form_Load"));
    const std::function<void()> pasos[] = {
        [] { IniciarSesion(); },
        [this] {
            ErrorReporter::instance().PlaceForm(this, 0);
            PrepararVentana(this);
        },
        [this] {
            const int i = FieldTools::instance().FieldIndex(QStringLiteral("CODIGO"), txtFields);
            txtFields.at(size_t(i))->clear();
        },
        [&] {
            const bool dv = params.IsSet(QStringLiteral("USADIGITOVERIFICADOR"));
            LblDV->setVisible(dv);
            lblTitulo[5]->setVisible(dv);
        },
        [&] { TbarButtons[3]->setVisible(params.IsSet(QStringLiteral("USACCOSTO"))); },
        [this] {
            NombreTabla = QStringLiteral("MA_CUENTAS");
            Generar(NombreTabla);
        },
        [] {
            CargarDigitos();
            CargarPosiciones();
        },
        [&] {
            MostrarArbol = TextoABooleano(
                IniStore::instance().ReadKey(kIni, params.GetParam(QStringLiteral("NOMBRE")),
                                             kClaveArbol, QStringLiteral("False")));
        },
        [&] {
            bool ok = false;
            const int ancho = IniStore::instance()
                                  .ReadKey(kIni, params.GetParam(QStringLiteral("NOMBRE")),
                                           kClaveAncho, QString())
                                  .toInt(&ok);
            if (ok && ancho > 0) {
                partesArbol_ = std::clamp(ancho, 1, 9000);
                anchoElegido_ = true;
            }
            // The window as the operator left it, once sized by hand.
            const QStringList tamano = IniStore::instance()
                                           .ReadKey(kIni, params.GetParam(QStringLiteral("NOMBRE")),
                                                    kClaveVentana, QString())
                                           .split(u'x');
            const int w = tamano.value(0).toInt(), h = tamano.size() == 2 ? tamano[1].toInt() : 0;
            if (w > 0 && h > 0) {
                redimensionada_ = true;
                resize(w, h);
            }
        },
        [this] { LimpiarPantalla(); },
        [this] { Generar(NombreTabla); },
        [this] {
            // Showing the tree fills it; a second fill right after could
            // only give the same nodes, at the cost of a second read of
            // the chart and of both node sets alive at once.
            if (MostrarArbol) {
                TbarButtons[5]->setChecked(true);
                Treev_Estado(true);
            } else {
                TbarButtons[5]->setChecked(false);
                Treev_Estado(false);
            }
        },
        [this] { TbarButtons[6]->setVisible(false); },
        [&] {
            const bool bienes = params.IsSet(QStringLiteral("USA BIENES DE USO"));
            Label1->setVisible(bienes);
            ChkBdu->setVisible(bienes);
        },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// Closing the screen ends the program, whatever the operator answers to a
// failing step and whatever other screen is open.
void ChartScreen::Form_Unload() {
    if (descargada_)
        return;
    // The program ends with this screen: every other open screen is closed
    // through its own close first, and one that stays open (its question
    // answered No, its texts refused) keeps the program running.
    if (!CloseOtherWindows(this))
        return;
    descargada_ = true;
    ErrorSteps steps(QStringLiteral("Unload"));
    const std::function<void()> pasos[] = {
        [this] {
            const QString seccion = SystemParams::instance().GetParam(QStringLiteral("NOMBRE"));
            IniStore::instance().WriteKey(kIni, seccion, kClaveArbol,
                                          MostrarArbol ? QStringLiteral("True")
                                                       : QStringLiteral("False"));
            // The layout is written once the operator has changed it.
            if (anchoElegido_)
                IniStore::instance().WriteKey(kIni, seccion, kClaveAncho,
                                              QString::number(partesArbol_));
            if (redimensionada_)
                IniStore::instance().WriteKey(kIni, seccion, kClaveVentana,
                                              QStringLiteral("%1x%2").arg(width()).arg(height()));
        },
        [] { CuentaActual.clear(); },
        [this] {
            rs.close();
            hide();
            deleteLater();
        },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            break;
    EndProgram(0);
}

// Closing the window with an entry that differs from what was shown asks, as
// CANCELAR does; No keeps the window and what was typed.
void ChartScreen::closeEvent(QCloseEvent* e) {
    if (!descargada_ && HayCambios() && !ConfirmaAbandono()) {
        e->ignore();
        return;
    }
    e->accept();
    Form_Unload();
    if (!descargada_)
        e->ignore(); // another screen stayed open
}

// ---- reset and modes ----

void ChartScreen::LimpiarPantalla() {
    EsNuevo = false;
    SoloBorrar = false;
    EsExistente = false;
    CargarDigitos();
    CargarPosiciones();
    auto& tools = FieldTools::instance();
    tools.ClearForm(txtFields);
    tools.SizeFields(txtFields, NombreTabla);
    AjustarCajaCodigo();
    InicializarDatos();
    SeleccionarTipoCuenta(0);
    LblDV->setText(QStringLiteral("0"));
    CHKAjustable->setChecked(false);
    ChkBloqueo->setChecked(false);
    ChkBdu->setChecked(false);
    SeleccionarLibro(-1);
    ModoEdicion(false);
    LblBaja->hide();
    codigoAceptado_.clear();
    RecordarPantalla();
    SeguirArbol({});
}

void ChartScreen::InicializarDatos() {
    FieldTools::instance().ClearForm(txtFields, 1);
    LblDV->setText(QStringLiteral("0"));
    CHKAjustable->setChecked(false);
    CHKAjustable->setEnabled(OptTipoCuenta[0]->isChecked());
    // Four entries always, empty names included: the entry's position is the
    // index stored in the account.
    auto& params = SystemParams::instance();
    QStringList names;
    for (int k = 1; k <= 4; ++k)
        names << params.GetParam(QStringLiteral("Nombre_Indice%1").arg(k));
    // Filled again only when the names changed: the screen resets after every save.
    bool same = CmbIndices->count() == int(names.size());
    for (int i = 0; same && i < CmbIndices->count(); ++i)
        same = CmbIndices->itemText(i) == names.at(i);
    if (!same) {
        CmbIndices->clear();
        CmbIndices->addItems(names);
    }
    CmbIndices->setCurrentIndex(0);
}

void ChartScreen::ModoEdicion(bool editing) {
    // The code box stays open in both modes; never closing it keeps the
    // focus in it when the screen returns to browsing.
    for (size_t i = 1; i < txtFields.size(); ++i)
        txtFields[i]->setEnabled(editing);
    const QString abiertos[] = {QStringLiteral("GRABAR"), QStringLiteral("BORRAR"),
                                QStringLiteral("CANCELAR")};
    // NUEVO stays offered while editing: it asks first when something typed
    // would be lost, as the tree and the navigation bar do.
    ActBar1->setCommandEnabled(QStringLiteral("NUEVO"), true);
    const QString cerrados[] = {QStringLiteral("CERRAR")};
    for (const QString& w : abiertos)
        ActBar1->setCommandEnabled(w, editing);
    for (const QString& w : cerrados)
        ActBar1->setCommandEnabled(w, !editing);
    // The navigation bar stays in both modes: stepping away from an entry
    // asks first when something typed would be lost.
    NavBar1->setEnabled(true);
    NavBar1->setVisible(true);
    if (editing) {
        OptTipoCuenta[0]->setEnabled(true);
        OptTipoCuenta[1]->setEnabled(true);
        return;
    }
    // Browsing holds no entry to lose.
    Modificado = false;
    txtFields[0]->setEnabled(true);
    CHKAjustable->setEnabled(false);
    ChkBloqueo->setEnabled(false);
    OptTipoCuenta[0]->setEnabled(false);
    OptTipoCuenta[1]->setEnabled(false);
    TbarButtons[3]->setEnabled(false);
    ChkBdu->setChecked(false);
    ChkBdu->setEnabled(false);
    SeleccionarLibro(-1);
    for (QRadioButton* o : optLibros)
        o->setEnabled(false);
}

// The box holds the longest code of the structure (or of the column, when
// that is longer) with its separators: a shorter box would cut a code that
// the program sets, and a save would then reach another account.
void ChartScreen::AjustarCajaCodigo() {
    const int digitos = std::max<int>(Estructura.totalEnd, kLargoCodigo);
    txtFields[0]->setMaxLength(int(FormatCode(QString(digitos, u'0'), Estructura).size()));
}

bool ChartScreen::CodigoCompleto() const {
    const FieldBox* box = txtFields[0];
    if (Estructura.totalEnd <= 0)
        return false;
    QString queda = box->text();
    if (box->hasSelectedText())
        queda.remove(box->selectionStart(), box->selectedText().size());
    return queda.size() - queda.count(u'-') >= Estructura.totalEnd;
}

void ChartScreen::FocoEnCodigo() {
    FieldBox* box = txtFields[0];
    box->setCursorPosition(int(box->text().trimmed().size()));
    box->setFocus();
}

// ---- keyboard ----

void ChartScreen::ConsultarSegunEtiqueta(int index) {
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"),
                               !txtFields[size_t(index)]->tag().trimmed().isEmpty());
}

void ChartScreen::txtFields_GotFocus(int index) {
    IndiceCampo = qint16(index);
    ConsultarSegunEtiqueta(index);
}

// Boxes other than the last validate on a move key and move on only when the
// value passed. The move key is consumed either way: a failed check keeps the
// focus where it is.
bool ChartScreen::txtFields_KeyDown(int index, int key) {
    if (index >= int(txtFields.size()) - 1)
        return false;
    bool consumida = false;
    Protegido("txtFields_KeyDown", [&] {
        auto& tools = FieldTools::instance();
        if (tools.IsMoveKey(key)) {
            consumida = true;
            Campo_Valida(index, txtFields[size_t(index)]);
            if (!HayError)
                tools.MoveFocus(key);
        }
        // "CONSULTAR" follows this box unless the focus went on to another
        // field box, which set it from its own tag when it got the focus.
        auto* ahora = qobject_cast<FieldBox*>(QApplication::focusWidget());
        const bool otraCaja =
            ahora && ahora != txtFields[size_t(index)] &&
            std::find(txtFields.begin(), txtFields.end(), ahora) != txtFields.end();
        if (!otraCaja)
            ConsultarSegunEtiqueta(index);
    });
    return consumida;
}

// Releasing a digit or a letter reformats the code box; other keys (the
// minus sign among them) leave the text as typed until the next one.
void ChartScreen::txtFields_KeyUp(int index, int key) {
    static const QString caracteres =
        QStringLiteral("0123456789.ABCDEFGHIJKLMNÑOPQRSTUVWXYZ.abcdefghijklmnñopqrstuvwxyz");
    if (index != 0 || key <= 0 || key > 0xFFFF ||
        !caracteres.contains(QChar(char16_t(key)), Qt::CaseInsensitive))
        return;
    // A command key (Ctrl+A, Ctrl+C...) typed nothing: the selection it made stays.
    const Qt::KeyboardModifiers mods = txtFields[0]->releaseModifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier))
        return;
    Protegido("txtFields_KeyUp", [this] {
        FieldBox* box = txtFields[0];
        CodigoTecleado = ErrorReporter::instance().ReplaceText(box->text(), QStringLiteral("-"));
        const QString formateado = FormatearCuenta(CodigoTecleado);
        // A key that changed nothing (Ctrl+A among them) keeps the selection.
        if (formateado == box->text())
            return;
        box->setText(formateado);
        box->setCursorPosition(int(box->text().trimmed().size()));
    });
}

// An arrow key in an option group selects the option it moves to, as in
// every desktop option group (the frame never sits on an option that is not
// the chosen one). The options are taken in reading order; at either end,
// and over disabled options, the key does nothing.
bool ChartScreen::MoverEnGrupo(QRadioButton* opcion, int key) {
    QButtonGroup* grupo = opcion->group();
    const bool adelante = key == Qt::Key_Right || key == Qt::Key_Down;
    const bool atras = key == Qt::Key_Left || key == Qt::Key_Up;
    if (!grupo || (!adelante && !atras))
        return false;
    QList<QAbstractButton*> botones = grupo->buttons();
    std::sort(botones.begin(), botones.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    qsizetype i = botones.indexOf(opcion);
    for (i += adelante ? 1 : -1; i >= 0 && i < botones.size(); i += adelante ? 1 : -1) {
        QAbstractButton* destino = botones.at(i);
        if (!destino->isEnabled() || !destino->isVisible())
            continue;
        destino->setFocus(Qt::TabFocusReason);
        if (!destino->isChecked())
            destino->click();
        break;
    }
    return true;
}

bool ChartScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    // The index list takes no typed character: Enter moves on as Tab would.
    // Arrows and the other keys that type nothing still choose an entry.
    if (watched == CmbIndices) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SendTab();
            return true;
        }
        return !tab && !k->text().isEmpty();
    }
    if (auto* opcion = qobject_cast<QRadioButton*>(watched))
        return MoverEnGrupo(opcion, k->key());
    if (watched == txtBuscar && k->key() == Qt::Key_Escape) {
        Protegido("Buscar", [&] { CerrarBusqueda(); });
        return true;
    }
    if (watched == TreeV) {
        switch (k->key()) {
        case Qt::Key_Asterisk: // the tree's own: open the whole branch, open, close
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TreeV->currentIndex().isValid())
                Protegido("TreeV_NodeClick",
                          [&] { TreeV_NodeClick(TreeV->keyAt(TreeV->currentIndex())); });
            return true;
        case Qt::Key_Escape:
            if (arbolFiltrado_ || !txtBuscar->isHidden()) {
                Protegido("Buscar", [&] { CerrarBusqueda(); });
                return true;
            }
            return false;
        default:
            break;
        }
    }
    // A character typed in the tree starts a new code in the code box: it is
    // typed there, through the box's key filter, and the ones after it follow.
    if (watched == TreeV && !tab && !k->text().isEmpty()) {
        Protegido("TreeV_KeyPress", [&] { TreeV_KeyPress(k->key()); });
        FieldBox* codigo = txtFields[0];
        if (k->text().at(0).isPrint() && codigo->hasFocus()) {
            QKeyEvent tecla(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                            ushort(k->count()));
            QCoreApplication::sendEvent(codigo, &tecla);
            // Its release comes to the box; shown formatted at once all the same.
            txtFields_KeyUp(0, k->key());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

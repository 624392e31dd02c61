/*
 * Builds and drives the additional-data window of one account. The constructor lays out the
 * widgets from the kCajas table in twips and wires their events. Form_Load opens rs through
 * Generar, decides EsNuevo and EsExistente, shows the row and the view, and finally records the
 * loaded texts with TomarCargados, which HayCambios and the save compare against. The field-box
 * events check a box before the focus moves, and rewrite amounts and the keypad decimal key.
 * LimpiarPantalla resets the flags and boxes after a save or delete. Form_Unload runs once,
 * guarded by descargada_, and closeEvent asks for confirmation only when HayCambios finds a
 * difference.
 */
#include "extradatascreen.h"

#include "bars.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "extradatarules.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "prepararventana.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <functional>

namespace {

// Tops inside a tab are given from the tab control's top edge, which the
// tab bar takes the first twips of.
constexpr int kBarraPestanas = 330;

void Ubicar(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

// Every label is 255 twips tall; only its position and width vary.
QLabel* Etiqueta(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* label = new QLabel(text, parent);
    Ubicar(label, left, top, width, 255);
    return label;
}

// Runs an event handler under ReportError, so that no failure leaves through
// Qt's event loop.
void Protegido(const char* procedure, const std::function<void()>& fn) {
    ErrorSteps(QString::fromLatin1(procedure)).run(fn);
}

// One field box of the layout.
struct Caja {
    // The slot in txtFields, which also gives the object name txtFields(index); slot 0 is the code
    // box, built apart.
    int index;
    char labelKind; // 'L' lblLabels, '1' Label1
    int label;      // index in its label array
    // Shown in the label and, with colons removed and trimmed, stored as the box's "rotulo".
    const char* caption;
    const char* dataField;
    // A non-empty tag enables CONSULTAR while the box has focus.
    const char* tag;
    const char* tip;
    int maxLength; // 0: none
    // In twips, inside Frame1 or FrmMasDatos.
    int top, labelLeft, boxLeft, width;
    int detail = -1; // lblDetalle index
    // Used only when detail is 0 or more.
    int detailLeft = 0, detailWidth = 0;
};

// In tab order. Rows of tab 0 lie in Frame1, those of tab 1 in FrmMasDatos.
const Caja kCajas[] = {
    {1, 'L', 1, "Contacto:", "CONTACTO", "", "", 30, 240, 120, 1680, 6015},
    {2, 'L', 2, "Calle", "CALLE", "", "Calle", 30, 600, 120, 1680, 2895},
    {3, 'L', 3, "Número", "NUMERO", "", "Número", 6, 600, 4680, 5520, 735},
    {4, 'L', 4, "Piso", "PISO", "", "", 2, 600, 6360, 6840, 855},
    {5, 'L', 5, "Departamento", "DEPARTAMENTO", "", "", 2, 960, 120, 1680, 855},
    {6, 'L', 6, "Cod.Postal", "CPOSTAL", "", "Código Postal", 10, 960, 2640, 3720, 855},
    {7, 'L', 7, "Localidad", "LOCALIDAD", "", "Localidad", 30, 960, 4680, 5760, 1935},
    {8, 'L', 8, "Provincia", "PROVINCIA", "TA_ESTADOS", "Provincia", 4, 1320, 120, 1680, 615, 0,
     2400, 1695},
    {9, 'L', 9, "Pais:", "PAIS", "TA_PAISES", "Pais", 4, 1320, 4200, 4680, 495, 1, 5280, 2415},
    {10, 'L', 10, "Teléfono", "TELEFONO", "", "", 20, 1680, 120, 1680, 6015},
    {15, 'L', 0, "Fax", "FAX", "", "", 20, 2040, 120, 1680, 2175},
    {16, 'L', 15, "E-Mail", "MAIL", "", "", 0, 2040, 3960, 4560, 3135},
    {11, 'L', 11, "Tipo de Documento:", "DOCUMENTO_TIPO", "TA_TIPODOCUMENTO", "Tipo de Documento",
     50, 2520, 120, 2040, 615, 2, 2760, 1455},
    {12, 'L', 12, "Número:", "NUMERO_DOCUMENTO", "", "Número de Documento", 13, 2520, 4320, 5160,
     2655},
    {13, 'L', 13, "Cond. de IVA:", "IVA", "TA_CONDIVA", "Condición de I.V.A.", 4, 2880, 120, 1680,
     615, 3, 2400, 2535},
    {14, 'L', 14, "Observaciones", "OBSERVACIONES", "", "", 50, 3240, 120, 1680, 6135},
    {17, '1', 0, "Condición de Compra/Venta:", "IDCOND_Cpra_Vta", "V_TA_Cpra_Vta", "", 4, 240, 120,
     2760, 735, 4, 3600, 4215},
    {18, '1', 3, "Límite de Crédito", "LIMITE_CREDITO", "", "", 0, 600, 120, 2760, 1335},
    {19, '1', 1, "Categoría", "idcategoria", "V_TA_CATEGORIA", "", 0, 960, 120, 2760, 735, 5, 3600,
     4215},
};

// Indexed by Caja::detail; each detail label receives its entry as its "tag" property.
const char* const kEtiquetasDetalle[6] = {"TA_ESTADOS", "TA_PAISES",     "TA_TIPODOCUMENTO",
                                          "TA_CONDIVA", "V_TA_CPRA_VTA", "V_TA_CATEGORIA"};

} // namespace

// Controls are created before events are connected, because ConectarEventos walks txtFields and
// TxtEdit, which CrearControles fills.
ExtraDataScreen::ExtraDataScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMA_CUENTASADIC"));
    setWindowTitle(QStringLiteral("Plan General de Cuentas - Datos Adicionales -"));
    resize(Twips(8295), Twips(6120));
    UseScreenFont(this);
    CrearControles();
    ConectarEventos();
}

ExtraDataScreen::~ExtraDataScreen() {
    // The boxes outlive this part of the screen: their last focus change
    // must not reach it.
    for (FieldBox* box : txtFields)
        if (box)
            box->removeEventFilter(this);
    // TxtEdit had the same filter installed by ConectarEventos.
    if (TxtEdit)
        TxtEdit->removeEventFilter(this);
}

ExtraDataScreen* ExtraDataScreen::Abierta() {
    return OpenScreen<ExtraDataScreen>();
}

void ExtraDataScreen::CrearControles() {
    QFont negrita = font();
    negrita.setBold(true);

    ActBar1 = new ActBar(this);
    ActBar1->setObjectName(QStringLiteral("ActBar1"));
    Ubicar(ActBar1, 0, 0, 8175, 735);
    // The layout stores every command switched off.
    for (const char* w :
         {"NUEVO", "BORRAR", "GRABAR", "PLANILLA", "CONSULTAR", "REPORTE", "CERRAR", "CANCELAR"})
        ActBar1->setCommandEnabled(QString::fromLatin1(w), false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    Ubicar(SSTab1, 60, 780, 8175, 5280);
    QWidget* pestanas[3];
    const char* titulos[3] = {"&Carga de Datos", "&Más Datos", "Campos &Personalizados"};
    for (int i = 0; i < 3; ++i) {
        pestanas[i] = new QWidget;
        SSTab1->addTab(pestanas[i], QString::fromUtf8(titulos[i]));
    }
    // Tops in the layout are measured from the tab control's edge, while tab contents sit on the
    // page, so the bar height is taken off: 480 becomes 150, and anything under 330 becomes 0.
    auto enPestana = [](int top) { return qMax(0, top - kBarraPestanas); };

    // Twenty slots: slot 0 holds the code box, and kCajas fills indices 1 through 19, each exactly
    // once, so no slot stays null.
    txtFields.assign(20, nullptr);
    auto* codigo = new FieldBox(pestanas[0]);
    codigo->setDataField(QStringLiteral("CODIGO"));
    codigo->setTag(QStringLiteral("MA_CUENTAS"));
    codigo->setMaxLength(30);
    Ubicar(codigo, 120, enPestana(480), 1935, 285);
    txtFields[0] = codigo;

    lblTitulo = new QLabel(QStringLiteral("Cuenta"), pestanas[0]);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setFont(negrita);
    lblTitulo->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setAutoFillBackground(true);
    QPalette amarillo = lblTitulo->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 192));
    lblTitulo->setPalette(amarillo);
    Ubicar(lblTitulo, 2280, enPestana(480), 5775, 255);

    Frame1 = new QFrame(pestanas[0]);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Ubicar(Frame1, 120, enPestana(840), 7935, 3735);

    NavBar1 = new NavBar(pestanas[0]);
    NavBar1->setObjectName(QStringLiteral("NavBar1"));
    Ubicar(NavBar1, 120, enPestana(4560), 7935, 375);

    FrmMasDatos = new QFrame(pestanas[1]);
    FrmMasDatos->setObjectName(QStringLiteral("FrmMasDatos"));
    FrmMasDatos->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Ubicar(FrmMasDatos, 120, enPestana(360), 7935, 1455);

    for (const Caja& c : kCajas) {
        // Kind 'L' rows go into Frame1 on the first tab; the others go into FrmMasDatos on the
        // second.
        QWidget* marco = c.labelKind == 'L' ? Frame1 : FrmMasDatos;
        auto* box = new FieldBox(marco);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(c.index));
        box->setDataField(QString::fromLatin1(c.dataField));
        box->setTag(QString::fromLatin1(c.tag));
        box->setToolTip(QString::fromUtf8(c.tip));
        // The caption beside the box, as messages name it.
        box->setProperty("rotulo", QString::fromUtf8(c.caption).remove(u':').trimmed());
        // A zero maxLength leaves the box's default length.
        if (c.maxLength > 0)
            box->setMaxLength(c.maxLength);
        Ubicar(box, c.boxLeft, c.top, c.width, 285);
        txtFields[size_t(c.index)] = box;

        // The label fills the gap up to the box, less 60 twips, with 300 at least: box 1680 and
        // label 120 give 1500.
        const int labelWidth = qMax(300, c.boxLeft - c.labelLeft - 60);
        QLabel* label =
            Etiqueta(marco, QString::fromUtf8(c.caption), c.labelLeft, c.top, labelWidth);
        label->setFont(negrita);
        // DeterminaVista shows and hides Label1 entries 0, 1 and 3, which these rows fill.
        if (c.labelKind == 'L') {
            label->setObjectName(QStringLiteral("lblLabels(%1)").arg(c.label));
            lblLabels[size_t(c.label)] = label;
        } else {
            label->setObjectName(QStringLiteral("Label1(%1)").arg(c.label));
            Label1[size_t(c.label)] = label;
        }
        if (c.detail >= 0) {
            QLabel* d = Etiqueta(marco, QStringLiteral("..."), c.detailLeft, c.top, c.detailWidth);
            d->setObjectName(QStringLiteral("lblDetalle(%1)").arg(c.detail));
            d->setFrameStyle(QFrame::Box | QFrame::Plain);
            d->setProperty("tag", QString::fromLatin1(kEtiquetasDetalle[c.detail]));
            lblDetalle[size_t(c.detail)] = d;
        }
    }
    // The code box takes the name of slot 0, matching the names the loop gave the other boxes.
    codigo->setObjectName(QStringLiteral("txtFields(0)"));

    MSFlexGrid1 = new Grid(pestanas[2]);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    Ubicar(MSFlexGrid1, 120, enPestana(480), 7935, 4335);
    // Column 0 is fixed. Values sit in column 1, the one TomarCargados and HayCambios read.
    MSFlexGrid1->setCols(2);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setRows(1);
    // eventFilter recognises the grid's editor by comparing the watched box with TxtEdit.
    TxtEdit = MSFlexGrid1->editor();
    TxtEdit->setObjectName(QStringLiteral("TxtEdit"));
}

void ExtraDataScreen::ConectarEventos() {
    InstallKeyPreview(this, [this](int key) { ActBar1->KeyDown(key); });
    connect(ActBar1, &ActBar::Click, this, &ExtraDataScreen::ActBar1_Click);
    connect(NavBar1, &NavBar::Click, this, &ExtraDataScreen::NavBar1_Click);
    // Each handler captures its slot i, so it knows which box fired. keyDown reports whether it
    // consumed the key, and keyPress maps each character through AjustarTecla.
    for (int i = 0; i < int(txtFields.size()); ++i) {
        FieldBox* box = txtFields[size_t(i)];
        connect(box, &FieldBox::focused, this, [this, i] { txtFields_GotFocus(i); });
        connect(box, &FieldBox::rightClicked, this, [this, i] { txtFields_RightClick(i); });
        box->keyDown = [this, i](int key) { return txtFields_KeyDown(i, key); };
        box->keyPress = [](QChar ch) { return QChar(char16_t(AjustarTecla(ch.unicode()))); };
        box->installEventFilter(this);
    }
    TxtEdit->installEventFilter(this);
    ConectarGrilla();
}

// ---- load and unload ----

void ExtraDataScreen::Form_Load() {
    // The steps run in order under one ErrorSteps and stop at the first failure. Generar opens rs
    // before FindAccount uses it. Exists then replaces rs with the account's row before
    // MostrarRegistro shows it. TomarCargados runs last, so the snapshot includes the code put
    // into slot 0 and the amounts as MostrarRegistro formats them.
    Cuenta = CuentaActual.trimmed();
    SystemParams& params = SystemParams::instance();
    ErrorSteps steps(QStringLiteral("Form_Load"));
    const std::function<void()> pasos[] = {
        [this] {
            ErrorReporter::instance().PlaceForm(this, 0);
            PrepararVentana(this);
        },
        [this] { NombreTabla = QStringLiteral("MA_CUENTASADIC"); },
        [this] { Generar(NombreTabla); },
        [this] { LimpiarPantalla(); },
        [&] {
            // Whether the account has a row of additional data, not whether
            // it is in the chart: an account without one is new.
            if (params.FindAccount(Cuenta, rs, NombreTabla)) {
                EsExistente = true;
                EsNuevo = false;
            } else {
                FieldTools::instance().ClearForm(this, 1);
                EsNuevo = true;
                EsExistente = false;
            }
        },
        [&] { lblTitulo->setText(params.AccountDescription(Cuenta)); },
        [this] {
            RecordSet found;
            SessionInfo::instance().Exists(NombreTabla, Cuenta, QStringLiteral("CODIGO"), &found,
                                           8);
            // rs is replaced by the found set, whose current row MostrarRegistro shows.
            rs = std::move(found);
        },
        [this] { DetalleOn(true); },
        [this] { MostrarRegistro(); },
        [this] {
            // The code box is disabled because the account is fixed for this window.
            txtFields[0]->setEnabled(false);
            txtFields[0]->setText(Cuenta);
        },
        [this] { NavBar1->setVisible(false); },
        // The operator sees the commercial fields of the account's view
        // while typing, not only once the save applies it.
        [this] { DeterminaVista(Cuenta); },
        [this] {
            if (QWidget* primera = txtFields[1])
                primera->setFocus();
        },
        [this] { TomarCargados(); },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// descargada_ makes a second call, such as one reached again through closeEvent, return at once;
// deleteLater follows hide.
void ExtraDataScreen::Form_Unload() {
    if (descargada_)
        return;
    descargada_ = true;
    ErrorSteps steps(QStringLiteral("Form_Unload"));
    steps.run([this] { rs.close(); });
    hide();
    deleteLater();
}

void ExtraDataScreen::closeEvent(QCloseEvent* e) {
    // Once the window is unloaded, closing no longer asks.
    if (!descargada_ && !ConfirmaSalir()) {
        e->ignore();
        return;
    }
    e->accept();
    Form_Unload();
}

// Takes every box's text and every grid row's column 1, row 0 included, as the baseline for
// HayCambios and the save.
void ExtraDataScreen::TomarCargados() {
    TextosCargados.clear();
    for (FieldBox* box : txtFields)
        TextosCargados << box->text();
    ValoresCargados.clear();
    for (int fila = 0; fila < MSFlexGrid1->rows(); ++fila)
        ValoresCargados << MSFlexGrid1->text(fila, 1);
}

// With no snapshot taken, the first box already counts as changed. The grid counts as changed when
// its row count differs from the snapshot, or when column 1 differs from row 1 onward.
bool ExtraDataScreen::HayCambios() const {
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (qsizetype(i) >= TextosCargados.size() ||
            txtFields[i]->text() != TextosCargados[qsizetype(i)])
            return true;
    const Grid* grid = MSFlexGrid1;
    if (grid->rows() != ValoresCargados.size())
        return true;
    for (int fila = 1; fila < grid->rows(); ++fila)
        if (grid->text(fila, 1) != ValoresCargados[fila])
            return true;
    // A value still being typed into the grid's editor is a change too.
    return grid->editorVisible() && TxtEdit->text() != grid->text(grid->row(), grid->col());
}

bool ExtraDataScreen::ConfirmaSalir() {
    if (!HayCambios())
        return true;
    // No is the default answer, so accepting the dialog without choosing keeps the screen open.
    return MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                  MsgIcon::Exclamation, MsgButtons::YesNo, QStringLiteral("Atención!!!"),
                  MsgAnswer::No) == MsgAnswer::Yes;
}

// Opens rs updatable on at most the first row of the table, whose name passes through CheckedName.
void ExtraDataScreen::Generar(const QString& tabla) {
    ErrorSteps(QStringLiteral("Generar")).run([&] {
        SessionInfo& session = SessionInfo::instance();
        session.OpenRecordset(session.Connection().dialect().selectFirst(
                                  1, QStringLiteral("* FROM ") + CheckedName(tabla)),
                              rs, RecordSet::Mode::Updatable);
    });
}

// The flags are reset first, so even when a later step fails the screen is neither new nor
// existing, and a save does nothing.
void ExtraDataScreen::LimpiarPantalla() {
    FieldTools& tools = FieldTools::instance();
    ErrorSteps steps(QStringLiteral("Form_Unload"));
    const std::function<void()> pasos[] = {
        [this] {
            EsNuevo = false;
            SoloBorrar = false;
            EsExistente = false;
        },
        [&] { tools.ClearForm(this); },
        [&] { tools.SizeFields(txtFields, NombreTabla); },
        [this] { lblTitulo->setText(QStringLiteral("...")); },
        [&] {
            // Runs after SizeFields, so 13 replaces whatever length SizeFields gave the
            // document-number box.
            const int i = tools.FieldIndex(QStringLiteral("numero_documento"), txtFields);
            txtFields.at(size_t(i))->setMaxLength(13);
        },
        [this] { Generar(NombreTabla); },
        [this] { SSTab1->setCurrentIndex(0); },
        [this] { DetalleOn(false); },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// EsExistente is set first. Then the row is shown, amounts and codes are reformatted, detail
// descriptions are refreshed, and the custom grid is filled, each as its own step.
void ExtraDataScreen::MostrarRegistro() {
    ErrorSteps steps(QStringLiteral("Form_Load"));
    const std::function<void()> pasos[] = {
        [this] { EsExistente = true; },
        [this] {
            // A set without a current row (no data for the account, or moved
            // past an end) shows empty boxes.
            if (rs.isOpen() && !rs.bof() && !rs.eof())
                FieldTools::instance().ShowFields(txtFields, rs);
            else
                for (FieldBox* box : txtFields)
                    box->clear();
        },
        [this] {
            // Amounts in the operator's form, with the column's decimals; codes
            // as their tables spell them (older rows may hold them padded).
            const bool enFila = rs.isOpen() && !rs.bof() && !rs.eof();
            SessionInfo& session = SessionInfo::instance();
            for (FieldBox* box : txtFields) {
                const QString columna = box->dataField().trimmed();
                if (!rs.isOpen() || columna.isEmpty() || !rs.hasField(columna))
                    continue;
                const FieldInfo info = rs.field(columna);
                const bool importe =
                    session.IsNumericTypeA(info.type) || session.IsNumericTypeB(info.type);
                // Set whether or not there is a row, so a new account's amount boxes get the
                // keypad comma and the focus-out rewrite too.
                box->setProperty("importe", importe);
                if (enFila && importe)
                    box->setText(ExtraDataRules::ImporteAMostrar(rs.value(columna), info));
                else if (enFila && ExtraDataRules::EsCodigoComercial(columna))
                    box->setText(box->text().trimmed());
            }
        },
        [this] {
            for (FieldBox* box : txtFields) {
                // Only what MostrarDescripcion does is wanted; the text it returns is discarded.
                QString descartado;
                MostrarDescripcion(box->dataField(), descartado);
            }
        },
        [this] { AsignarPersonalizados(MSFlexGrid1, rs); },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// True enables every box and tabs 1 and 2 and hides NavBar1; false does the opposite. The commands
// are set the same either way: BORRAR, REPORTE, GRABAR and CANCELAR on; NUEVO, PLANILLA and
// CONSULTAR off.
void ExtraDataScreen::DetalleOn(bool Off) {
    for (FieldBox* box : txtFields)
        box->setEnabled(Off);
    ActBar1->setCommandEnabled(QStringLiteral("NUEVO"), false);
    ActBar1->setCommandEnabled(QStringLiteral("BORRAR"), true);
    // The listing the cost-centre screen leaves off is the one offered here.
    ActBar1->setCommandEnabled(QStringLiteral("PLANILLA"), false);
    ActBar1->setCommandEnabled(QStringLiteral("REPORTE"), true);
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"), false);
    ActBar1->setCommandEnabled(QStringLiteral("GRABAR"), true);
    ActBar1->setCommandEnabled(QStringLiteral("CANCELAR"), true);
    NavBar1->setVisible(!Off);
    SSTab1->setTabEnabled(1, Off);
    SSTab1->setTabEnabled(2, Off);
}

// Nothing changes when the account lies in no range or a lookup fails. When
// ErrorReporter::ReplaceText leaves nothing of the field list, the whole second-tab frame is
// disabled. Otherwise each of the three commercial boxes, with its label, is shown only when its
// caption appears in the list.
void ExtraDataScreen::DeterminaVista(const QString& cuenta) {
    using namespace ExtraDataRules;
    ErrorSteps steps(QStringLiteral("DeterminaVista"));
    QString vista, campos;
    if (!steps.run([&] { vista = VistaDeCuenta(cuenta); }) || vista.isEmpty())
        return;
    if (!steps.run([&] { campos = CamposDeVista(vista); }))
        return;
    if (ErrorReporter::instance().ReplaceText(campos, QStringLiteral("|")).isEmpty()) {
        FrmMasDatos->setEnabled(false);
        return;
    }
    FrmMasDatos->setEnabled(true);
    struct Campo {
        const char* etiqueta;
        const char* dataField;
        QLabel* label;
    };
    // The captions are matched as substrings of the view's field names. The labels are the Label1
    // entries kCajas gives these fields: 0, 3 and 1.
    const Campo comerciales[] = {
        {"Condición de Compra Venta", "IDCOND_Cpra_Vta", Label1[0]},
        {"Limite de Crédito", "LIMITE_CREDITO", Label1[3]},
        {"Categoría", "IDCATEGORIA", Label1[1]},
    };
    for (const Campo& c : comerciales) {
        // The result of run is ignored, so every field is tried even when one fails.
        steps.run([&] {
            const bool muestra = VistaMuestra(campos, QString::fromUtf8(c.etiqueta));
            const int i =
                FieldTools::instance().FieldIndex(QString::fromLatin1(c.dataField), txtFields);
            txtFields.at(size_t(i))->setVisible(muestra);
            c.label->setVisible(muestra);
        });
    }
}

// The rule fills a local list, which is appended only after the rule returns, so a failure partway
// leaves binds unchanged.
void ExtraDataScreen::Rangos_Adicionales(QString& condicion, QVariantList& binds) {
    ErrorSteps(QStringLiteral("Form_Unload")).run([&] {
        QVariantList valores;
        condicion = ExtraDataRules::Rangos_Adicionales(valores);
        binds << valores;
    });
}

// ---- field-box events ----

// The numeric keypad's decimal key types the decimal comma into an amount box,
// whatever the keyboard layout makes of it.
bool ExtraDataScreen::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // Left by a click elsewhere too: the amount shows how it was read. An
        // unreadable one stays as typed, for the check to name.
        auto* box = qobject_cast<FieldBox*>(watched);
        // A box outside txtFields is ignored; otherwise the amount is rewritten in its slot.
        if (box && box->property("importe").toBool()) {
            const auto it = std::find(txtFields.begin(), txtFields.end(), box);
            if (it != txtFields.end())
                ReescribirImporte(int(it - txtFields.begin()), false);
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* box = qobject_cast<FieldBox*>(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        // So does it into a number of the custom-columns grid.
        if (box && box == TxtEdit && (key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
            // Column 0, and rows outside FilasNumericas, are left to the grid's normal key
            // handling.
            const int fila = MSFlexGrid1->row();
            if (MSFlexGrid1->col() != 0 && fila >= 0 && fila < int(FilasNumericas.size()) &&
                FilasNumericas[size_t(fila)]) {
                // The key is consumed even when a comma is already there, so the point is never
                // typed into a number.
                if (!box->text().contains(u','))
                    box->insert(QStringLiteral(","));
                return true;
            }
        }
        if (box && box->property("importe").toBool() && (key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
            // In an amount box the comma is inserted and the key consumed, with no check for an
            // existing comma.
            box->insert(QStringLiteral(","));
            return true;
        }
    }
    // Every other event goes on to the usual handling.
    return QWidget::eventFilter(watched, e);
}

void ExtraDataScreen::txtFields_GotFocus(int index) {
    // Records the focused slot, which the check and lookup commands act on.
    IndiceCampo = qint16(index);
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"),
                               !txtFields[size_t(index)]->tag().trimmed().isEmpty());
}

// A move key checks the box and moves on only when it passed; the key is
// consumed either way, so a failed check keeps the focus where it is.
bool ExtraDataScreen::txtFields_KeyDown(int index, int key) {
    FieldTools& tools = FieldTools::instance();
    // A key that is not a move key returns false, so the box handles it normally.
    if (!tools.IsMoveKey(key))
        return false;
    Protegido("txtFields_KeyDown", [&] {
        Campo_valida(index, txtFields[size_t(index)]);
        // The focus moves only when HayError is still false after the check.
        if (!HayError)
            tools.MoveFocus(key);
    });
    return true;
}

void ExtraDataScreen::txtFields_RightClick(int index) {
    // The slot is recorded first, because ConsultarCampo takes no index.
    IndiceCampo = qint16(index);
    Protegido("txtFields_MouseDown", [this] { ConsultarCampo(); });
}

#include "manualscreen.h"

#include "accounttree.h"
#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "multilinebox.h"
#include "prepararventana.h"
#include "session.h"
#include "systemparams.h"
#include "widgets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <functional>

namespace {

void Ubicar(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

// One property of a control, in twips. A size below zero cannot be given
// to a control: that step is left out and the others still run.
void Izquierda(QWidget* w, int twips) {
    w->move(Twips(twips), w->y());
}
void Arriba(QWidget* w, int twips) {
    w->move(w->x(), Twips(twips));
}
void Ancho(QWidget* w, int twips) {
    if (twips >= 0)
        w->resize(Twips(twips), w->height());
}
void Alto(QWidget* w, int twips) {
    if (twips >= 0)
        w->resize(w->width(), Twips(twips));
}

QPushButton* BotonConImagen(QWidget* parent, const char* nombre, QStyle::StandardPixmap imagen,
                            const QString& ayuda) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setIcon(parent->style()->standardIcon(imagen));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(ayuda);
    // Enter presses it as Space does; a click takes the focus, so a text
    // being typed is written before the button acts.
    b->setAutoDefault(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Runs an event handler under ReportError, so that no failure leaves
// through Qt's event loop.
void Protegido(const char* procedure, const std::function<void()>& fn) {
    ErrorSteps(QString::fromLatin1(procedure)).run(fn);
}

} // namespace

ManualScreen::ManualScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMa_ManualCuentas"));
    setWindowTitle(QStringLiteral("Manual de Cuentas"));
    resize(Twips(9315), Twips(3870));
    CrearControles();
    ConectarEventos();
}

// The controls outlive this part of the screen: their focus changes while
// the window goes must not reach it.
ManualScreen::~ManualScreen() {
    descargada_ = true;
    for (MultiLineBox* box : txtFields)
        disconnect(box, nullptr, this, nullptr);
    disconnect(TreeV->selectionModel(), nullptr, this, nullptr);
}

void ManualScreen::CrearControles() {
    // Created in tab order: the close button, the tree switch, the debit
    // text, the refresh button, the credit text, the tree.
    cmdClose =
        BotonConImagen(this, "cmdClose", QStyle::SP_DialogCloseButton, QStringLiteral("Cerrar"));
    Ubicar(cmdClose, 1560, 0, 615, 525);
    ChkRama = BotonConImagen(this, "ChkRama", QStyle::SP_ToolBarVerticalExtensionButton,
                             QStringLiteral("Contraer/Expander"));
    ChkRama->setCheckable(true);
    Ubicar(ChkRama, 120, 0, 615, 495);

    auto* debe = new MultiLineBox(this);
    debe->setObjectName(QStringLiteral("txtFields(0)"));
    Ubicar(debe, 3720, 840, 5535, 1335);

    LblCuenta = new QLabel(QStringLiteral("..."), this);
    LblCuenta->setObjectName(QStringLiteral("LblCuenta"));
    LblCuenta->setAutoFillBackground(true);
    QPalette amarillo = LblCuenta->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 192));
    amarillo.setColor(QPalette::WindowText, Qt::black);
    LblCuenta->setPalette(amarillo);
    Ubicar(LblCuenta, 2400, 120, 6855, 255);

    CmdActualizar = BotonConImagen(this, "CmdActualizar", QStyle::SP_BrowserReload,
                                   QStringLiteral("Actualizar"));
    Ubicar(CmdActualizar, 840, 0, 615, 525);

    auto* haber = new MultiLineBox(this);
    haber->setObjectName(QStringLiteral("txtFields(1)"));
    Ubicar(haber, 3720, 2520, 5535, 1215);
    txtFields = {debe, haber};

    QFont negrita(QStringLiteral("MS Sans Serif"));
    negrita.setPointSizeF(8.25);
    negrita.setBold(true);
    lblTitulo[0] = new QLabel(QStringLiteral("Se debita por: "), this);
    Ubicar(lblTitulo[0], 3840, 600, 1215, 255);
    lblTitulo[1] = new QLabel(QStringLiteral("Se Acredita por:"), this);
    Ubicar(lblTitulo[1], 3840, 2280, 1455, 255);
    for (size_t i = 0; i < lblTitulo.size(); ++i) {
        lblTitulo[i]->setObjectName(QStringLiteral("lblTitulo(%1)").arg(i));
        lblTitulo[i]->setFont(negrita);
        // A bold face wider than the one the places were drawn for must not
        // cut the caption.
        lblTitulo[i]->resize(std::max(lblTitulo[i]->width(), lblTitulo[i]->sizeHint().width()),
                             lblTitulo[i]->height());
    }

    TreeV = new AccountTree(this);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    // The tree browses with the keys as any tree does; moving to a node
    // shows its account as a click does.
    TreeV->setPassKeys(false);
    Ubicar(TreeV, 0, 600, 3615, 3255);

    QWidget* orden[] = {cmdClose, ChkRama, debe, CmdActualizar, haber, TreeV};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);
    cmdClose->setFocus();
}

void ManualScreen::ConectarEventos() {
    for (int i = 0; i < int(txtFields.size()); ++i) {
        MultiLineBox* box = txtFields[size_t(i)];
        box->keyPress = [](QChar ch) { return QChar(char16_t(AjustarTecla(ch.unicode()))); };
        connect(box, &MultiLineBox::lostFocus, this, [this, i](Qt::FocusReason reason) {
            // The box's own menu takes the focus for a moment: still typing.
            if (reason != Qt::PopupFocusReason)
                txtFields_LostFocus(i);
        });
    }
    connect(TreeV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { NodoActual(index); });
    connect(CmdActualizar, &QPushButton::clicked, this, [this] { CmdActualizar_Click(); });
    connect(ChkRama, &QPushButton::clicked, this, [this] { ChkRama_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

ManualScreen* ManualScreen::Abierta() {
    return OpenScreen<ManualScreen>();
}

// ---- load and unload ----

void ManualScreen::Form_Load() {
    ErrorSteps steps(QStringLiteral("Form_Load"));
    const std::function<void()> pasos[] = {
        [this] {
            ErrorReporter::instance().PlaceForm(this, 0);
            PrepararVentana(this);
        },
        [this] { LlenarArbol(); },
        [this] {
            for (MultiLineBox* box : txtFields) {
                box->setText(QString());
                box->setEnabled(false);
            }
        },
        [this] {
            NombreTabla = QStringLiteral("Ma_Cuentas");
            Generar(NombreTabla);
        },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

// Every step is tried whatever became of the one before. CuentaActual is
// left as it is.
void ManualScreen::Form_Unload() {
    if (descargada_)
        return;
    descargada_ = true;
    const std::function<void()> pasos[] = {
        [this] { cuenta.Cerrar(); },
        [this] { hide(); },
        [this] { deleteLater(); },
    };
    for (const auto& paso : pasos) {
        try {
            paso();
        } catch (...) {
        }
    }
}

// Texts typed and not yet written (the focus never left their box) are
// written first; when the database refuses them the screen stays open with
// them.
void ManualScreen::closeEvent(QCloseEvent* e) {
    if (!descargada_ && HayTextosSinGrabar() && !Grabar()) {
        e->ignore();
        return;
    }
    e->accept();
    Form_Unload();
}

// ---- the account on display ----

void ManualScreen::Generar(const QString& tabla) {
    ErrorSteps steps(QStringLiteral("Generar"));
    bool hallada = false;
    if (!steps.run([&] { hallada = cuenta.Abrir(tabla, CuentaActual); }) || !hallada)
        return;
    const std::function<void()> pasos[] = {
        [this] {
            LblCuenta->setText(QStringLiteral("Cuenta: ") + cuenta.Codigo() + u' ' +
                               cuenta.Descripcion());
        },
        [this] {
            txtFields[0]->setText(ManualCuenta::EnPantalla(cuenta.Debe()));
            txtFields[1]->setText(ManualCuenta::EnPantalla(cuenta.Haber()));
        },
        [this] {
            for (MultiLineBox* box : txtFields)
                box->setEnabled(true);
        },
        [this] { MarcarEnArbol(cuenta.Codigo()); },
    };
    for (const auto& paso : pasos)
        if (!steps.run(paso))
            return;
}

void ManualScreen::TreeV_NodeClick(const QString& key) {
    const QString codigo = key.mid(1);
    for (MultiLineBox* box : txtFields) {
        box->setText(QString());
        box->setEnabled(true);
    }
    if (cuenta.Buscar(codigo)) {
        LblCuenta->setText(QStringLiteral("Cuenta: ") + codigo + u' ' + cuenta.Descripcion());
        txtFields[0]->setText(ManualCuenta::EnPantalla(cuenta.Debe()));
        txtFields[1]->setText(ManualCuenta::EnPantalla(cuenta.Haber()));
    } else {
        LblCuenta->clear();
        for (MultiLineBox* box : txtFields)
            box->setText(QString());
    }
}

// A node becomes the current one by a click or by the keys: either shows
// its account. Nodes marked from code show nothing new. Texts still waiting
// to be written (their write was refused) are written first; refused again,
// they stay on display with their account.
void ManualScreen::NodoActual(const QModelIndex& index) {
    if (llenando_ || descargada_ || grabando_ || !index.isValid())
        return;
    if (HayTextosSinGrabar() && !Grabar()) {
        MarcarEnArbol(cuenta.Codigo());
        return;
    }
    const QString key = TreeV->keyAt(index);
    Protegido("TreeV_NodeClick", [&] { TreeV_NodeClick(key); });
}

void ManualScreen::MarcarEnArbol(const QString& codigo) {
    const QModelIndex index = TreeV->indexOfKey(QStringLiteral("C") + codigo);
    if (!index.isValid())
        return;
    llenando_ = true;
    TreeV->setCurrentIndex(index);
    TreeV->scrollTo(index);
    llenando_ = false;
}

void ManualScreen::LlenarArbol() {
    llenando_ = true;
    try {
        SystemParams::instance().FillAccountTree(*TreeV);
    } catch (...) {
        llenando_ = false;
        throw;
    }
    llenando_ = false;
}

// ---- saving ----

void ManualScreen::txtFields_LostFocus(int index) {
    Q_UNUSED(index) // both texts are written whichever box was left
    if (grabando_ || descargada_ || !cuenta.TieneFila())
        return;
    Grabar();
}

bool ManualScreen::HayTextosSinGrabar() const {
    return cuenta.Difiere(true, txtFields[0]->text()) ||
           cuenta.Difiere(false, txtFields[1]->text());
}

// The report of a refusal takes the focus from the screen for a while; the
// focus changes it causes write nothing meanwhile.
bool ManualScreen::Grabar() {
    grabando_ = true;
    struct Fin {
        bool& flag;
        ~Fin() { flag = false; }
    } fin{grabando_};
    const QString codigo = cuenta.Codigo();
    for (;;) {
        const QString debe = txtFields[0]->text(), haber = txtFields[1]->text();
        const bool cambios[2] = {cuenta.Difiere(true, debe), cuenta.Difiere(false, haber)};
        try {
            cuenta.Grabar(debe, haber);
            // A text left untouched shows what is stored now (another
            // operator's, when the write brought it back).
            for (int i = 0; i < 2; ++i) {
                const QString guardado =
                    ManualCuenta::EnPantalla(i == 0 ? cuenta.Debe() : cuenta.Haber());
                if (!cambios[i] && txtFields[size_t(i)]->text() != guardado)
                    txtFields[size_t(i)]->setText(guardado);
            }
            return true;
        } catch (const std::exception& e) {
            const auto* data = dynamic_cast<const DataError*>(&e);
            if (data && data->number() == DataError::ChangedByOther) {
                if (!cuenta.TieneFila()) {
                    InformarBorrada(codigo);
                    return false;
                }
                // What still differs from the texts just read is written next.
                ResolverCambioDeOtro(codigo, cambios);
                continue;
            }
            if (data && data->number() == DataError::DatabaseBusy) {
                MsgBox(data->description(), MsgIcon::Exclamation, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            }
            if (ErrorReporter::instance().ReportError(e, QStringLiteral("txtFields_LostFocus")) !=
                ReportAnswer::Retry) {
                MsgBox(QStringLiteral("El manual no se grabó: el texto sigue en pantalla."),
                       MsgIcon::Exclamation, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            }
        }
    }
}

// The row was read again after another operator's change. A text this
// operator did not touch shows what is stored now; for one both changed,
// the operator sees the stored text and chooses: keep their own (it is
// written over it) or take the stored one.
void ManualScreen::ResolverCambioDeOtro(const QString& codigo, const bool cambios[2]) {
    static const char* const titulos[2] = {"Se debita por:", "Se Acredita por:"};
    QString detalle;
    std::vector<int> enConflicto;
    for (int i = 0; i < 2; ++i) {
        MultiLineBox* box = txtFields[size_t(i)];
        const QString guardado = ManualCuenta::EnPantalla(i == 0 ? cuenta.Debe() : cuenta.Haber());
        if (!cambios[i]) {
            box->setText(guardado);
        } else if (box->text() != guardado) {
            enConflicto.push_back(i);
            detalle += QStringLiteral("\n\n«%1» grabado por el otro operador:\n%2\n\nSu texto:\n%3")
                           .arg(QString::fromLatin1(titulos[i]), guardado, box->text());
        }
    }
    if (enConflicto.empty())
        return;
    const QString pregunta =
        QStringLiteral("Otro operador modificó el manual de la cuenta %1 mientras usted lo "
                       "editaba.")
            .arg(codigo) +
        detalle +
        QStringLiteral("\n\n¿Graba su texto en lugar del grabado? (No: queda el texto grabado)");
    if (MsgBox(pregunta, MsgIcon::Exclamation, MsgButtons::YesNo,
               QStringLiteral("Aviso al Operador"), MsgAnswer::No) == MsgAnswer::Yes)
        return;
    for (int i : enConflicto)
        txtFields[size_t(i)]->setText(
            ManualCuenta::EnPantalla(i == 0 ? cuenta.Debe() : cuenta.Haber()));
}

void ManualScreen::InformarBorrada(const QString& codigo) {
    MsgBox(QStringLiteral("Otro operador borró la cuenta %1 mientras usted editaba su manual: "
                          "sus textos no se grabaron.\nSus textos siguen en pantalla.")
               .arg(codigo),
           MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("Aviso al Operador"));
}

// ---- buttons ----

void ManualScreen::CmdActualizar_Click() {
    Protegido("CmdActualizar_Click", [this] {
        LlenarArbol();
        MarcarEnArbol(cuenta.Codigo());
    });
}

void ManualScreen::ChkRama_Click() {
    Protegido("ChkRama_Click", [this] {
        if (ChkRama->isChecked())
            TreeV->expandAllNodes();
        else
            TreeV->collapseAllNodes();
    });
}

void ManualScreen::cmdClose_Click() {
    close();
}

// ---- layout ----

void ManualScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void ManualScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Resize();
}

// The tree takes the left third and the full height below the buttons; the
// two texts share the rest, one above the other, each with its caption.
// Outer sizes are the window's with its frame; inner ones its client area.
void ManualScreen::Form_Resize() {
    const int innerW = ToTwips(width()), innerH = ToTwips(height());
    const QRect marco = frameGeometry();
    const int outerW = ToTwips(marco.width()), outerH = ToTwips(marco.height());
    MultiLineBox* debe = txtFields[0];
    MultiLineBox* haber = txtFields[1];
    const std::function<void()> pasos[] = {
        [&] { Alto(TreeV, innerH - 600); },
        [&] { Ancho(TreeV, innerW / 3); },
        [&] { Izquierda(debe, ToTwips(TreeV->width()) + 50); },
        [&] { Alto(debe, outerH / 2 - 1000); },
        [&] { Ancho(debe, outerW - ToTwips(TreeV->width()) - 150); },
        [&] { Izquierda(lblTitulo[0], ToTwips(debe->x())); },
        [&] { Izquierda(haber, ToTwips(TreeV->width()) + 50); },
        [&] { Alto(haber, outerH / 2 - 1000); },
        [&] { Ancho(haber, outerW - ToTwips(TreeV->width()) - 150); },
        [&] { Arriba(haber, ToTwips(debe->y()) + ToTwips(debe->height()) + 600); },
        [&] { Arriba(lblTitulo[1], ToTwips(haber->y()) - ToTwips(lblTitulo[1]->height()) - 200); },
        [&] { Izquierda(lblTitulo[1], ToTwips(haber->x())); },
    };
    for (const auto& paso : pasos) {
        try {
            paso();
        } catch (...) {
        }
    }
}

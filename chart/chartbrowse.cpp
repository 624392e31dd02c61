// Browsing the chart from the chart screen: the tree, the navigation bar, the
// find box and the next free code; and the screen's layout at any size.

#include "chartscreen.h"

#include "accountreader.h"
#include "accounttree.h"
#include "bars.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "estructura.h"
#include "fieldbox.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "widgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolBar>
#include <cmath>

namespace {

QString WithoutSeparators(const QString& text) {
    return ErrorReporter::instance().ReplaceText(text, QStringLiteral("-")).trimmed();
}

bool IsTitle(const QString& code) {
    RecordSet row;
    return !code.isEmpty() && SystemParams::instance().FindAccount(code, row) &&
           row.value(QStringLiteral("TITULO")).toInt() != 0;
}

} // namespace

ChartScreen::Registro ChartScreen::LeerPantalla() const {
    Registro r;
    for (const FieldBox* box : txtFields)
        r.textos << box->text();
    r.titulo = OptTipoCuenta[1]->isChecked();
    r.ajustable = CHKAjustable->isChecked();
    r.indice = CmbIndices->currentIndex();
    r.bloqueo = ChkBloqueo->isChecked();
    r.bdu = ChkBdu->isChecked();
    r.libro = grpLibros->checkedId();
    return r;
}

void ChartScreen::RecordarPantalla() {
    registroMostrado_ = LeerPantalla();
}

bool ChartScreen::HayCambios() const {
    return Modificado && LeerPantalla() != registroMostrado_;
}

bool ChartScreen::MostrarCuenta(const QString& code, bool editar) {
    RecordSet found;
    if (!SystemParams::instance().FindAccount(code, found))
        return false;
    rs = std::move(found);
    CodigoTecleado = code.trimmed();
    EsNuevo = false;
    SoloBorrar = false;
    if (!editar)
        ModoEdicion(false);
    AsignarDatos();
    if (editar) {
        CuentaActual = CodigoTecleado;
        ModoEdicion(true);
        Modificado = true;
        codigoAceptado_ = CodigoTecleado;
    } else {
        // Browsing shows every flag as stored, closed to changes.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 CHKAjustable, ChkBloqueo, ChkBdu, CmbIndices, OptTipoCuenta[0], OptTipoCuenta[1],
                 optLibros[0], optLibros[1], optLibros[2]})
            w->setEnabled(false);
        TbarButtons[3]->setEnabled(false);
    }
    RecordarPantalla();
    SeguirArbol(CodigoTecleado);
    return true;
}

void ChartScreen::SeguirArbol(const QString& code) {
    codigoMostrado_ = code.trimmed();
    if (!TreeV)
        return;
    QItemSelectionModel* seleccion = TreeV->selectionModel();
    const QModelIndex at = codigoMostrado_.isEmpty()
                               ? QModelIndex()
                               : TreeV->indexOfKey(QStringLiteral("C") + codigoMostrado_);
    if (!at.isValid()) {
        seleccion->clear();
        return;
    }
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
        TreeV->expand(p);
    seleccion->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    TreeV->scrollTo(at);
}

// A node chosen by a click, the arrow keys or Enter shows its account in
// full; when something typed differs from what is on display, the CANCELAR
// question comes first.
void ChartScreen::TreeV_NodeClick(const QString& key) {
    const QString code = key.mid(1).trimmed();
    if (code.isEmpty())
        return;
    if (EsExistente && Modificado && code.compare(codigoAceptado_, Qt::CaseInsensitive) == 0)
        return; // the account on display
    if (HayCambios() && !ConfirmaAbandono()) {
        SeguirArbol(codigoMostrado_); // the record stays: so does its node
        return;
    }
    if (!MostrarCuenta(code, true)) {
        // Gone meanwhile (another operator's delete): nothing to show.
        LimpiarPantalla();
        Generar(NombreTabla);
    }
}

// The character typed starts a new code: the code box takes the focus with
// its text selected, for the character (passed on by the key filter) to
// replace it.
void ChartScreen::TreeV_KeyPress(int key) {
    Q_UNUSED(key)
    FocoEnCodigo();
    txtFields[0]->selectAll();
}

// The navigation bar steps through the whole chart in code order, from the
// account on display (or the code typed), one keyed read a step; at either
// end it stays. The account is shown in browse mode, dropped ones marked.
void ChartScreen::NavBar1_Click(const QString& word) {
    const QString command = word.trimmed().toUpper();
    ErrorSteps steps(QStringLiteral("NavBar1_Click"));
    if (command == QLatin1String("FILTRAR")) {
        steps.run([&] { AbrirBusqueda(); });
        return;
    }
    using Step = AccountReader::Step;
    Step step;
    if (command == QLatin1String("PRIMERO"))
        step = Step::First;
    else if (command == QLatin1String("ANTERIOR"))
        step = Step::Previous;
    else if (command == QLatin1String("SIGUIENTE"))
        step = Step::Next;
    else if (command == QLatin1String("ULTIMO"))
        step = Step::Last;
    else
        return;
    if (HayCambios() && !ConfirmaAbandono())
        return;
    QString from;
    if (!steps.run([&] {
            from = EsExistente && rs.isOpen() && !rs.bof() && !rs.eof()
                       ? rs.value(QStringLiteral("CODIGO")).toString().trimmed()
                       : WithoutSeparators(txtFields[0]->text());
        }))
        return;
    std::optional<QString> code;
    if (!steps.run(
            [&] { code = AccountReader(SessionInfo::instance().Connection()).step(step, from); }))
        return;
    if (!code)
        return;
    steps.run([&] {
        if (!MostrarCuenta(*code, false)) {
            LimpiarPantalla();
            Generar(NombreTabla);
        }
    });
}

void ChartScreen::AbrirBusqueda() {
    if (!MostrarArbol) {
        TbarButtons[5]->setChecked(true);
        Treev_Estado(true);
    }
    txtBuscar->show();
    Acomodar();
    txtBuscar->setFocus();
    txtBuscar->selectAll();
}

void ChartScreen::Buscar(const QString& text) {
    const AccountSearch search(text);
    if (search.isEmpty()) {
        CerrarBusqueda();
        return;
    }
    AccountNodes nodes = AccountReader(SessionInfo::instance().Connection()).matching(text);
    const bool any = nodes.size() > 0;
    TreeV->setAccounts(std::move(nodes), [](const QString& code) { return FormatearCuenta(code); });
    arbolFiltrado_ = true;
    TreeV->expandAll();
    if (!any) {
        MsgBox(QStringLiteral("Ninguna cuenta contiene \"%1\"").arg(text.trimmed()),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        txtBuscar->setFocus();
        return;
    }
    // The first account that matched (titles above it come first).
    const AccountSearch wanted(text);
    QModelIndex first;
    for (QModelIndex i = TreeV->model()->index(0, 0); i.isValid(); i = TreeV->indexBelow(i)) {
        const QString code = TreeV->keyAt(i).mid(1);
        const QString name = i.data().toString().section(QStringLiteral("  "), 1);
        if (wanted.matches(code, name)) {
            first = i;
            break;
        }
    }
    TreeV->setFocus();
    // Choosing it is the operator's: Enter or a click shows it.
    TreeV->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    TreeV->scrollTo(first);
}

void ChartScreen::CerrarBusqueda() {
    const bool filtrado = arbolFiltrado_;
    arbolFiltrado_ = false;
    txtBuscar->hide();
    Acomodar();
    if (filtrado)
        SystemParams::instance().FillAccountTree(*TreeV);
    // Back on the account on display, if any.
    SeguirArbol(codigoMostrado_);
    if (TreeV->isVisible())
        TreeV->setFocus();
}

void ChartScreen::ProponerCodigoLibre(bool avisar, const QString& debajoDe) {
    FieldBox* box = txtFields[0];
    QString base = WithoutSeparators(box->text());
    if (base.isEmpty())
        base = debajoDe.trimmed();
    if (base.isEmpty() && MostrarArbol && TreeV->currentIndex().isValid())
        base = TreeV->keyAt(TreeV->currentIndex()).mid(1);
    if (!IsTitle(base)) {
        if (avisar)
            MsgBox(QStringLiteral("El próximo código libre se propone debajo de una cuenta Título: "
                                  "escriba su código o elíjala en el árbol"),
                   MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    CargarDigitos();
    CargarPosiciones();
    int length = 0;
    for (qint16 end : Estructura.end)
        if (end > base.size()) {
            length = end;
            break;
        }
    const QStringList taken =
        AccountReader(SessionInfo::instance().Connection()).codesBelow(base, length);
    const std::optional<QString> free =
        NextFreeCode(base.toUpper(), length, taken,
                     SystemParams::instance().IsSet(QStringLiteral("CUENTASALFANUMERICAS")));
    if (!free) {
        MsgBox(QStringLiteral("No quedan códigos libres en el nivel siguiente a la cuenta %1")
                   .arg(FormatearCuenta(base)),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    CodigoTecleado = *free;
    box->setText(FormatearCuenta(*free));
    box->setFocus();
    box->selectAll();
}

void ChartScreen::TamanoPropio(const QSize& size) {
    tamanoPropio_ = size;
    const bool antes = acomodando_;
    acomodando_ = true;
    resize(size);
    acomodando_ = antes;
}

void ChartScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!acomodando_ && e->size() != tamanoPropio_)
        redimensionada_ = true;
    Acomodar();
}

// The tree keeps room for a code and a few letters of a name, the record its
// designed width.
void ChartScreen::FijarAnchoArbol(int pixels) {
    const int maximo = width() - Twips(6375) - Twips(105) - Divisor->width();
    const int ancho = std::max(Twips(900), std::min(pixels, std::max(maximo, Twips(900))));
    partesArbol_ = std::max(1, int(std::lround(ancho * 10000.0 / std::max(width(), 1))));
    anchoElegido_ = true;
    Acomodar();
}

int ChartScreen::AnchoArbol() const {
    const int ancho = int(std::lround(double(partesArbol_) * width() / 10000.0));
    return std::max(Twips(900), std::min(ancho, width() - Twips(105) - Twips(105) - Twips(6375)));
}

void ChartScreen::Acomodar() {
    if (!Divisor)
        return;
    const int margen = Twips(105);
    const int navY = height() - Twips(765);
    const bool arbol = !TreeV->isHidden();
    // The tree gives way when the window is too narrow for it and the record.
    const int anchoArbol = AnchoArbol();
    const int buscarAlto = arbol && !txtBuscar->isHidden() ? txtBuscar->sizeHint().height() : 0;
    txtBuscar->setGeometry(0, 0, anchoArbol, buscarAlto);
    TreeV->setGeometry(0, buscarAlto, anchoArbol, navY + Twips(15) - buscarAlto);
    Divisor->setGeometry(anchoArbol, 0, Twips(3000) - Twips(2895), navY);
    Divisor->setVisible(arbol);
    const int x = arbol ? anchoArbol + Divisor->width() : 0;
    const int ancho = std::max(width() - x - margen, Twips(6375));
    ActBar1->setGeometry(x, 0, ancho, Twips(735));
    Frame1->setGeometry(x, Twips(720), ancho, navY + Twips(15) - Twips(720));
    txtFields[1]->resize(ancho - Twips(1680) - Twips(120), txtFields[1]->height());
    NavBar1->setGeometry(0, navY, width(), Twips(495));
    Tbar->move(width() - Tbar->width(), navY);
}

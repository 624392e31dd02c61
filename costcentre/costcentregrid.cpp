// The lines in the grid FGCCosto and their floating edit box BrwTxt(0).

#include "costcentrescreen.h"

#include "bars.h"
#include "estructura.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr int UltimaColumna = 3;
constexpr int FilasIniciales = 20; // the heading and 19 lines
} // namespace

void CostCentreScreen::MsFlex_Inicializa() {
    FGCCosto->closeEditor(false);
    IndiceEditor = 0;
    Columnas = {{
        {QStringLiteral("Linea"), QString(), QString(), 5, false},
        {QStringLiteral("C. Costo"), QStringLiteral("TA_CCOSTO"), QStringLiteral("CCOSTO"), 4,
         false},
        {QStringLiteral("Descripción"), QString(), QStringLiteral("DESCRIPCION"), 52, false},
        {QStringLiteral("Porcentaje"), QString(), QStringLiteral("PORCENTAJE"), 10, false},
    }};
    FGCCosto->clearCells();
    FGCCosto->setCols(int(Columnas.size()));
    FGCCosto->setRows(FilasIniciales);
    FGCCosto->setFixedRows(1);
    FGCCosto->setFixedCols(1);
    FGCCosto->setCell(0, 0);
    const std::array<int, 4> anchos = AnchosDeColumna();
    for (int c = 0; c < int(Columnas.size()); ++c) {
        const Columna& col = Columnas[size_t(c)];
        FGCCosto->setColumnWidth(c, anchos[size_t(c)]);
        FGCCosto->setColAlignment(
            c, col.Campo.compare(QLatin1String("porcentaje"), Qt::CaseInsensitive) == 0
                   ? Qt::AlignRight | Qt::AlignBottom
                   : Qt::AlignLeft | Qt::AlignVCenter);
        FGCCosto->setText(0, c, col.Titulo);
    }
    for (int r = 1; r < FilasIniciales; ++r)
        FGCCosto->setText(r, 0, QString::number(r));
}

// Each column is Largo x 80 + 80 twips wide, widened where the screen's font
// needs more for its heading or, in "C. Costo", for a whole code; the
// description gives up what the others took, so the grid keeps its width.
std::array<int, 4> CostCentreScreen::AnchosDeColumna() const {
    const QFontMetrics fm(FGCCosto->font());
    const int margen = fm.horizontalAdvance(QStringLiteral("  ")) + 4;
    std::array<int, 4> anchos{};
    int agregado = 0;
    for (size_t c = 0; c < Columnas.size(); ++c) {
        const int diseno = Twips(Columnas[c].Largo * 80 + 80);
        int necesario = fm.horizontalAdvance(Columnas[c].Titulo) + margen;
        if (c == 1)
            necesario = std::max(necesario, fm.horizontalAdvance(QStringLiteral("WWWW")) + margen);
        anchos[c] = std::max(diseno, necesario);
        agregado += anchos[c] - diseno;
    }
    anchos[2] = std::max(anchos[2] - agregado, fm.horizontalAdvance(Columnas[2].Titulo) + margen);
    return anchos;
}

void CostCentreScreen::MostrarLinea(int p) {
    Columnas[1].Editable = true;
    if (p <= 0)
        return;
    if (p > dist.Ultima()) {
        // A row without a line has no cost centre: its percentage stays closed.
        Columnas[3].Editable = false;
        return;
    }
    if (p >= FGCCosto->rows())
        FGCCosto->setRows(p + 1);
    const Linea& l = Lineas[size_t(p)];
    FGCCosto->setText(p, 0, QString::number(p));
    FGCCosto->setText(p, 1, l.CCosto());
    FGCCosto->setText(p, 2, l.Descripcion());
    FGCCosto->setText(p, 3, l.Porcentaje());
    Columnas[3].Editable = !l.CCosto().isEmpty();
    Columnas[2].Editable = false;
}

void CostCentreScreen::Brw_Propiedades(double columna) {
    const int c = int(columna);
    if (c < 0 || c >= int(Columnas.size()))
        return;
    FieldBox* box = BrwTxt[0];
    const Columna& col = Columnas[size_t(c)];
    box->setDataField(col.Campo);
    box->setEnabled(col.Editable);
    // What the operator types in "Porcentaje" has six characters at most;
    // the column is drawn wider.
    box->setMaxLength(c == UltimaColumna ? Linea::AnchoPorcentaje : col.Largo);
    box->setTag(col.Tabla);
}

void CostCentreScreen::EditarCelda(int k) {
    if (k == 13) {
        MSFlex_EditKeyCode(Qt::Key_Return, 0);
        return;
    }
    const int col = FGCCosto->col();
    if (col < 0 || col >= int(Columnas.size()) || !Columnas[size_t(col)].Editable)
        return;
    FieldBox* box = BrwTxt[0];
    auto& tools = FieldTools::instance();
    // The column's length first, so that the text put in is not cut to the
    // previous column's.
    Brw_Propiedades(col);
    const bool tecleado = k > 32 && tools.FilterKey(box, k) != 0;
    const QString celda = FGCCosto->text(FGCCosto->row(), col);
    // A stored value opens whole, whatever its length: unchanged, it is kept.
    if (!tecleado && celda.size() > box->maxLength())
        box->setMaxLength(int(celda.size()));
    // The typed character meets the box's key rules, as those typed after it.
    box->setText(tecleado ? QString(QChar(char16_t(AjustarTecla(k)))) : celda);
    box->setCursorPosition(int(box->text().size()));
    FGCCosto->showEditor();
    tools.FilterKey(box, k);
}

// Failures (a focus that cannot move) are skipped; the procedure reports nothing.
void CostCentreScreen::MSFlex_EditKeyCode(int key, int) {
    try {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SiguienteCelda();
            break;
        case Qt::Key_Escape:
            // The line never took a refused value: the cell shows it as it was.
            FGCCosto->closeEditor(false);
            FGCCosto->setFocus();
            MostrarLinea(FGCCosto->row());
            break;
        case Qt::Key_Up:
            FGCCosto->setFocus();
            if (FGCCosto->row() > FGCCosto->fixedRows())
                FGCCosto->setCell(FGCCosto->row() - 1, FGCCosto->col());
            break;
        case Qt::Key_Down:
            SiguienteFila();
            break;
        default:
            break;
        }
        Desplazar();
    } catch (...) {
    }
}

// Enter: on to the next editable column of the row ("Porcentaje" only when
// the line has a cost centre), else to "C. Costo" of the next row.
void CostCentreScreen::SiguienteCelda() {
    FGCCosto->setFocus();
    int col = FGCCosto->col();
    if (col == UltimaColumna) {
        SiguienteFila();
        col = 0;
    }
    int c = col + 1;
    while (c < UltimaColumna && !Columnas[size_t(c)].Editable)
        ++c;
    FGCCosto->setCell(FGCCosto->row(), c);
    if (c == UltimaColumna && !Columnas[size_t(c)].Editable) {
        SiguienteFila();
        FGCCosto->setCell(FGCCosto->row(), 1);
    }
}

// Down: the next row, or a new empty one after the last (its line number
// stays empty until a line is shown there).
void CostCentreScreen::SiguienteFila() {
    FGCCosto->setFocus();
    const int row = FGCCosto->row();
    if (row <= FGCCosto->rows() - 2) {
        FGCCosto->setCell(row + 1, FGCCosto->col());
        return;
    }
    FGCCosto->setRows(FGCCosto->rows() + 1);
    FGCCosto->setCell(FGCCosto->rows() - 1, 1);
}

// Keeps the current cell in the upper half of the grid: one row down
// whenever its bottom edge lies below the middle.
void CostCentreScreen::Desplazar() {
    const QRect cell = FGCCosto->cellRect(FGCCosto->row(), FGCCosto->col());
    if (FGCCosto->height() < 2 * (cell.top() + cell.height()))
        FGCCosto->setTopRow(FGCCosto->topRow() + 1);
}

// ---- grid events ----

void CostCentreScreen::ConsultarSegunColumna() {
    const int col = FGCCosto->col();
    const bool tabla =
        col >= 0 && col < int(Columnas.size()) && !Columnas[size_t(col)].Tabla.trimmed().isEmpty();
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"), tabla);
}

void CostCentreScreen::FGCCosto_Click() {
    IndiceCuenta = -2;
    IndiceEditor = 0;
    const int col = FGCCosto->col();
    const bool consulta = col >= 0 && col < int(Columnas.size()) &&
                          Columnas[size_t(col)].Editable &&
                          !Columnas[size_t(col)].Tabla.trimmed().isEmpty();
    ActBar1->setCommandEnabled(QStringLiteral("CONSULTAR"), consulta);
}

void CostCentreScreen::FGCCosto_EnterCell() {
    IndiceCuenta = -2;
    IndiceEditor = 0;
    ConsultarSegunColumna();
    const int row = FGCCosto->row();
    if (row != FilaActual)
        MostrarLinea(FilaActual); // the row being left shows its line as checked
    FilaActual = qint16(row);
    Brw_Propiedades(FGCCosto->col());
    MostrarLinea(FilaActual);
}

// The grid takes the focus from the open edit box (a click on it, Tab):
// the box is closed as Enter closes it, or stays open with its message.
void CostCentreScreen::FGCCosto_GotFocus() {
    IndiceCuenta = -2;
    IndiceEditor = 0;
    ConsultarSegunColumna();
    if (!cerrandoEditor_)
        CerrarEditor();
}

// Another cell became current with the edit box still open: its text is
// checked as Enter checks it; refused, the box's cell becomes current again.
void CostCentreScreen::FGCCosto_LeaveCell(int row, int col) {
    if (cerrandoEditor_ || !FGCCosto->editorVisible())
        return;
    if (CerrarEditor())
        return;
    cerrandoEditor_ = true;
    FGCCosto->setCell(row, col);
    cerrandoEditor_ = false;
    BrwTxt[0]->setFocus();
}

bool CostCentreScreen::CerrarEditor() {
    if (!FGCCosto->editorVisible())
        return true;
    FieldBox* box = BrwTxt[0];
    // The box holds the focus while its message shows: closing the message
    // gives the focus back to it, not to the grid, which would check again.
    if (!box->hasFocus()) {
        cerrandoEditor_ = true;
        box->setFocus();
        cerrandoEditor_ = false;
    }
    ValidarDato(box, 0, true);
    if (HayError) {
        box->setFocus();
        return false;
    }
    cerrandoEditor_ = true;
    FGCCosto->setFocus(); // before the box hides, so the focus stays on the grid
    FGCCosto->closeEditor(false);
    cerrandoEditor_ = false;
    MostrarLinea(FilaActual);
    return true;
}

// A press on the grid's cells: the grid took the focus first and closed the
// edit box (FGCCosto_GotFocus); a box still open holds a refused text, and
// the current cell stays where the box is.
bool CostCentreScreen::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FGCCosto->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        FGCCosto->editorVisible())
        return true;
    return QWidget::eventFilter(watched, e);
}

// ---- edit-box events ----

void CostCentreScreen::BrwTxt_GotFocus(int index) {
    IndiceCuenta = -2;
    IndiceEditor = qint16(index);
}

// A move key checks the text and, when it passes, moves on; a refused text
// keeps the box open on its cell. Escape drops the text typed.
bool CostCentreScreen::BrwTxt_KeyDown(int index, int key) {
    auto& tools = FieldTools::instance();
    FieldBox* box = BrwTxt[size_t(index)];
    if (key == Qt::Key_Escape) {
        MSFlex_EditKeyCode(key, 0);
        return true;
    }
    if (!tools.IsMoveKey(key))
        return false;
    CostCentreProtegido([&] {
        tools.FilterKey(box, 13);
        if (!CerrarEditor())
            return;
        MSFlex_EditKeyCode(key, 0);
    });
    return true;
}

QChar CostCentreScreen::BrwTxt_KeyPress(int index, QChar ch) {
    const int k = FieldTools::instance().FilterKey(BrwTxt[size_t(index)], ch.unicode());
    if (k == 0)
        return QChar();
    return QChar(char16_t(AjustarTecla(k)));
}

// The custom fields: every "P_" column of the table, one grid row each,
// edited in place through the grid's floating editor.

#include "extradatascreen.h"

#include "errorreporter.h"
#include "extradatarules.h"
#include "fieldbox.h"
#include "fieldtools.h"
#include "grid.h"
#include "sessioninfo.h"

#include <QApplication>

namespace {

// A move of the current cell; one beyond the grid is an invalid call.
void Mover(Grid* grid, int row, int col) {
    if (row < grid->fixedRows() || row >= grid->rows() || col < grid->fixedCols() ||
        col >= grid->cols())
        throw InvalidCall();
    grid->setCell(row, col);
}

} // namespace

void ExtraDataScreen::AsignarPersonalizados(Grid* grid, RecordSet& Lrcs) {
    ErrorSteps steps(QStringLiteral("UltimoNumero$"));
    if (grid->editorVisible())
        grid->closeEditor(false);
    grid->setFixedRows(0);
    grid->setRows(1);
    grid->setText(0, 0, QStringLiteral("Campo"));
    grid->setText(0, 1, QStringLiteral("Valor"));
    FilasNumericas.assign(1, false);
    FilasEditables.assign(1, false);
    QList<FieldInfo> campos;
    if (!steps.run([&] { campos = Lrcs.fields(); }))
        return;
    const bool enFila = Lrcs.isOpen() && !Lrcs.bof() && !Lrcs.eof();
    SessionInfo& session = SessionInfo::instance();
    for (const FieldInfo& campo : campos) {
        if (!ExtraDataRules::EsPersonalizado(campo.name))
            continue;
        if (!steps.run([&] {
                const int fila = grid->rows();
                grid->setRows(fila + 1);
                grid->setText(fila, 0, campo.name.trimmed());
                const bool numerico =
                    session.IsNumericTypeA(campo.type) || session.IsNumericTypeB(campo.type);
                FilasNumericas.push_back(numerico);
                // A flag or bytes cannot be typed back as they are stored.
                FilasEditables.push_back(campo.type != QMetaType::Bool &&
                                         campo.type != QMetaType::QByteArray);
                if (enFila)
                    grid->setText(fila, 1,
                                  ExtraDataRules::ValorDeGrilla(Lrcs.value(campo.name), numerico));
            }))
            return;
    }
    grid->setColWidthTwips(0, 2000);
    grid->setColWidthTwips(1, 4000);
    if (grid->rows() > 1) {
        grid->setFixedRows(1);
        grid->setCell(1, 1);
    }
}

bool ExtraDataScreen::GrabarPersonalizados(Grid* grid, QVariantMap& valores) {
    // A value still in the editor (the save key pressed while typing) is the
    // operator's latest word on that cell.
    if (grid->editorVisible())
        grid->closeEditor(true);
    if (grid->rows() <= 1)
        return true;
    ErrorSteps steps(QStringLiteral("UltimoNumero$"));
    for (int fila = 1; fila < grid->rows(); ++fila) {
        // A value left as shown keeps what is stored, whatever its type or
        // decimals; numbers are read back from the decimal comma they show.
        const QString texto = grid->text(fila, 1);
        if (!EsNuevo && fila < ValoresCargados.size() && texto == ValoresCargados[fila])
            continue;
        const bool numerico = fila < int(FilasNumericas.size()) && FilasNumericas[size_t(fila)];
        if (!steps.run([&] {
                const QString columna = grid->text(fila, 0);
                valores.insert(columna.toUpper(),
                               rs.converted(columna, numerico ? ExtraDataRules::NumeroDeGrilla(
                                                                    texto, rs.field(columna))
                                                              : QVariant(texto)));
            }))
            return false;
    }
    return true;
}

void ExtraDataScreen::MsflexGridEdt(Grid* grid, FieldBox* Edt, int KeyAscii) {
    // Only a value cell of a custom column the grid can edit is edited.
    if (grid->rows() <= grid->fixedRows() || grid->row() < grid->fixedRows() ||
        grid->col() < grid->fixedCols())
        return;
    if (grid == MSFlexGrid1 &&
        (grid->row() >= int(FilasEditables.size()) || !FilasEditables[size_t(grid->row())]))
        return;
    if (KeyAscii > 32 || KeyAscii < 0) {
        // The character that opens the box meets the box's own key rules.
        QChar tecla{char16_t(KeyAscii)};
        if (Edt->keyPress)
            tecla = Edt->keyPress(tecla);
        Edt->setText(tecla.isNull() ? QString() : QString(tecla));
    } else
        Edt->setText(grid->text(grid->row(), grid->col()));
    Edt->setCursorPosition(int(Edt->text().size()));
    grid->showEditor();
    // showEditor leaves the box as it was: the text set above stays.
    Edt->setFocus();
}

void ExtraDataScreen::EditKeyCode(Grid* grid, FieldBox* Edt, int KeyCode, int /*Shift*/) {
    ErrorSteps steps(QStringLiteral("EditKeyCode"));
    // Only an invalid move may be ignored; any other failure is reported.
    auto paso = [&](const std::function<void()>& fn) {
        return steps.run([&] {
            try {
                fn();
            } catch (const InvalidCall&) {
            }
        });
    };
    auto alaGrilla = [&] {
        grid->setFocus();
        QApplication::processEvents();
    };
    switch (KeyCode) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!paso(alaGrilla))
            return;
        paso([&] {
            if (grid->col() == grid->cols() - 1) {
                if (grid->row() != grid->rows() - 1)
                    Mover(grid, grid->row() + 1, 1);
            } else {
                Mover(grid, grid->row(), grid->col() + 1);
            }
        });
        break;
    case Qt::Key_Escape:
        if (!paso([&] {
                Edt->clear();
                grid->closeEditor(false);
            }))
            return;
        paso([&] { grid->setFocus(); });
        break;
    case Qt::Key_Up:
        if (!paso(alaGrilla))
            return;
        paso([&] {
            if (grid->row() > grid->fixedRows())
                Mover(grid, grid->row() - 1, grid->col());
        });
        break;
    case Qt::Key_Down:
        if (!paso(alaGrilla))
            return;
        paso([&] {
            if (grid->row() != grid->rows() - 1)
                Mover(grid, grid->row() + 1, grid->col());
        });
        break;
    default:
        break;
    }
}

// "," and "." typed into a number become the decimal separator, and a second
// one is refused; a text column takes every character as typed.
// Numbers are typed as in the amount boxes: "." between thousands, one ","
// before the decimals, nothing of either after it.
QChar ExtraDataScreen::TxtEdit_KeyPress(QChar ch) {
    Grid* grid = MSFlexGrid1;
    if (grid->col() == 0 || (ch != u',' && ch != u'.'))
        return ch;
    const int fila = grid->row();
    if (fila < 0 || fila >= int(FilasNumericas.size()) || !FilasNumericas[size_t(fila)])
        return ch;
    if (TxtEdit->text().contains(u','))
        return QChar();
    return ch;
}

void ExtraDataScreen::ConectarGrilla() {
    Grid* grid = MSFlexGrid1;
    connect(grid, &Grid::characterTyped, this,
            [this, grid](QChar ch) { MsflexGridEdt(grid, TxtEdit, int(ch.unicode())); });
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this, grid](int, int) { MsflexGridEdt(grid, TxtEdit, 32); });
    auto guardar = [grid] {
        if (grid->editorVisible())
            grid->closeEditor(true);
    };
    connect(grid, &Grid::gotFocus, this, guardar);
    connect(grid, &Grid::leaveCell, this, guardar);
    TxtEdit->keyDown = [this, grid](int key) {
        const bool propia = key == Qt::Key_Return || key == Qt::Key_Enter ||
                            key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down;
        if (propia)
            EditKeyCode(grid, TxtEdit, key, 0);
        return propia;
    };
    TxtEdit->keyPress = [this](QChar ch) { return TxtEdit_KeyPress(ch); };
}
